/*
 * Tests a modulated filterbank, which turns slots of samples into complex bands, and the hybrid
 * and Nyquist filters that split its three lowest bands further. Analysis, Hybrid and Split own
 * the memory behind a library state and keep its history from call to call, while synthesise
 * starts afresh each time. Signals are stored channel after channel, and Rows builds the pointer
 * tables the library calls take. Results are compared with closed formulas computed in double
 * precision, with delayed copies of the input, or with a second form of the same filter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <span>
#include <vector>

#include "dsp/complex_math.h"
#include "dsp/filterbank/hybrid.h"
#include "dsp/filterbank/modulated.h"
#include "dsp/filterbank/nyquist_filters.h"
#include "dsp/filterbank/table_layout.h"
#include "dsp/filterbank/tables/prototypes.h"
#include "support/dft.h"
#include "support/memory.h"
#include "support/meters.h"
#include "support/signals.h"

namespace tav::test {
namespace {

using Bins = std::vector<vmr_complex>;  // slot after slot
using std::numbers::pi;

constexpr Exact kJ(0, 1);

// Prototype, twiddles, analysis and synthesis have to match, so they travel together. The defaults
// are the processes of the low-delay banks; the symmetric and legacy banks name their own. The
// table pointers are borrowed.
struct Bank {
    const char* name;
    uint32_t bands;
    const float* prototype;
    const float* twiddles;
    MfbAnalysisProcess* analysis = TAV_GMX_PVT_mfb_rcp10km_ana_process;
    MfbSynthesisProcess* synthesis = TAV_GMX_PVT_mfb_rcp10km_syn_process_even_0;
};

constexpr auto kSymmetricPrototype = mfb_prototype(prototypes::kSymmetric64);

const Bank kLowDelay8{"8", 8, TAV_GMX_PVT_MFB_RCP10KM_P4_319SC_8.data(), TAV_GMX_PVT_MFB_TWID8O.data()};
const Bank kLowDelay64{"64", 64, TAV_GMX_PVT_MFB_RCP10KM_P4_319SC.data(), TAV_GMX_PVT_MFB_TWID64E.data()};
const Bank kLowDelay128{"128", 128, TAV_GMX_PVT_MFB_RCP10KM_P4_319SC_128M.data(), TAV_GMX_PVT_MFB_TWID128E.data()};
const Bank kLowDelay256{"256", 256, TAV_GMX_PVT_MFB_RCP10KM_P4_319SC_256M.data(), TAV_GMX_PVT_MFB_TWID256E.data()};
const Bank kSymmetric{"symmetric",
                      64,
                      kSymmetricPrototype.data(),
                      TAV_GMX_PVT_MFB_TWID64E.data(),
                      TAV_GMX_PVT_mfb_rcp10km_ana_process,
                      TAV_GMX_PVT_mfb_rcp10km_syn_process_symmetric};
const Bank kLegacy{"legacy",
                   64,
                   TAV_GMX_PVT_MFB_RCP10KM_P64QRZ301_LEGACY.data(),
                   TAV_GMX_PVT_MFB_TWID64O.data(),
                   TAV_GMX_PVT_mfb_rcp10km_ana_process_legacy,
                   TAV_GMX_PVT_mfb_rcp10km_syn_process_legacy};

Bank with_synthesis(Bank bank, MfbSynthesisProcess* synthesis) {
    bank.synthesis = synthesis;
    return bank;
}

// A [slot][channel] table over channels that lie one after the other in memory.
template <typename T>
class Rows {
public:
    // Row i belongs to slot i / channels and channel i % channels, and a channel's slots are
    // contiguous. With 2 channels, 3 slots and 64 bands, row 3 is slot 1 of channel 1 and starts
    // at (1 * 3 + 1) * 64 = 256. The values stay with the caller and must outlive the table.
    Rows(std::span<T> values, uint32_t channels, uint32_t bands) : slots(values.size() / channels / bands) {
        for (uint32_t i = 0; i < slots * channels; ++i) {
            rows_.push_back(&values[(i % channels * slots + i / channels) * bands]);
        }
        // These entries point into rows_, so they can be taken only once it has stopped growing; a
        // later push_back could move its storage.
        for (uint32_t slot = 0; slot < slots; ++slot) table_.push_back(&rows_[slot * channels]);
    }
    T* const* const* table() const { return table_.data(); }

    const uint32_t slots;

private:
    std::vector<T*> rows_;
    std::vector<T* const*> table_;
};

struct Analysis {
    explicit Analysis(const Bank& form, uint32_t channel_count = 1) : bank(form), channels(channel_count) {}

    // Yields one bin per sample and continues from the history the previous call left. The sample
    // count has to be a whole number of slots for each channel. A rotation selects the legacy
    // analysis with extra factors in place of the bank's own process.
    Bins run(const Signal& samples, const float* rotation = nullptr) {
        Bins bins(samples.size());
        const Rows<const float> in(samples, channels, bank.bands);
        const Rows<vmr_complex> out(bins, channels, bank.bands);
        if (rotation) {
            TAV_GMX_PVT_mfb_rcp10km_ana_process_legacy_twiddle(state, bank.prototype, bank.twiddles, rotation,
                                                               scratch.get(), channels, in.slots, bank.bands,
                                                               out.table(), in.table());
        } else {
            bank.analysis(state, bank.prototype, bank.twiddles, scratch.get(), channels, in.slots, bank.bands,
                          out.table(), in.table());
        }
        return bins;
    }

    // Members are initialised in the order of declaration: the sizes need bank and channels, and
    // the state is built inside memory. Reordering them would use values that are not set yet.
    Bank bank;
    uint32_t channels;
    Memory memory{TAV_GMX_PVT_mfb_rcp10km_ana_query_mem(channels, 0, bank.bands)};
    Memory scratch{TAV_GMX_PVT_mfb_rcp10km_ana_query_scratch(channels, 0, bank.bands)};
    tav_gmx_pvt_mfb_analysis* state = TAV_GMX_PVT_mfb_rcp10km_ana_init(channels, 0, bank.bands, memory.get());
};

Signal synthesise(const Bank& bank, const Bins& bins, uint32_t channels = 1) {
    Memory memory(TAV_GMX_PVT_mfb_rcp10km_syn_query_mem(channels, 0, bank.bands));
    Memory scratch(TAV_GMX_PVT_mfb_rcp10km_syn_query_scratch(channels, 0, bank.bands));
    Signal samples(bins.size());
    const Rows<const vmr_complex> in(bins, channels, bank.bands);
    const Rows<float> out(samples, channels, bank.bands);
    bank.synthesis(TAV_GMX_PVT_mfb_rcp10km_syn_init(channels, 0, bank.bands, memory.get()), bank.prototype,
                   bank.twiddles, scratch.get(), channels, in.slots, bank.bands, out.table(), in.table());
    return samples;
}

// The delays are 4 slots for the low-delay banks (4 * 64 = 256) and 9 slots for the 64-band
// symmetric and legacy ones (576), plus one sample for the extra-latency form. The two channels
// carry different noise and are checked separately, so mixing them up would show as a residual.
TEST(ModulatedFilterbank, EveryPairReconstructsEachChannelAtItsDelay) {
    const struct {
        Bank bank;
        size_t delay;
        double residual_db;
    } cases[] = {{kLowDelay64, 256, -70},
                 {kLowDelay128, 512, -70},
                 {kLowDelay256, 1024, -70},
                 {kSymmetric, 576, -80},
                 {kLegacy, 576, -80},
                 {with_synthesis(kLegacy, TAV_GMX_PVT_mfb_rcp10km_syn_process_legacy_extra_latency), 577, -80}};
    for (const auto& [bank, delay, limit_db] : cases) {
        const size_t length = 60 * bank.bands;
        const Signal in = uniform_noise(2 * length, 1);
        const Signal out = synthesise(bank, Analysis(bank, 2).run(in), 2);
        for (const size_t start : {size_t{0}, length}) {
            EXPECT_LT(residual_db(Samples(out).subspan(start, length), Samples(in).subspan(start, length), delay),
                      limit_db)
                << bank.name << ", delay " << delay;
        }
    }
}

// The phases cancel in a round trip, but the split of the lowest bands depends on them.
TEST(ModulatedFilterbank, BandsAreTheModulatedPrototype) {
    using Modulation = std::function<Exact(int band, int tap)>;
    // Band b is centred at (2b + 1) / (2 * bands) of half the sampling rate. The sign alternates
    // from band to band and also turns the direction of the phase offset.
    const auto plain = [](double bands, double offset) -> Modulation {
        return [=](int band, int tap) {
            const double sign = band % 2 == 0 ? 1 : -1;
            return sign * kJ * std::polar(1.0, -pi * ((2 * band + 1) * tap + sign * offset) / (2 * bands));
        };
    };
    // The legacy window is passed without its first coefficient, so tap i here is coefficient i +
    // 1 of the prototype; the phase uses tap + 1 for that reason.
    const Modulation legacy = [](int band, int tap) { return std::polar(1.0, -pi * (2 * band + 1) * (tap + 1) / 128); };
    const struct {
        Bank bank;
        Samples window;
        Modulation modulation;
    } cases[] = {{kLowDelay8, prototypes::kLowDelay8, plain(8, 0)},
                 {kLowDelay64, prototypes::kLowDelay64, plain(64, 0.5)},
                 {kLegacy, Samples(prototypes::kSymmetric64).subspan(1), legacy}};

    for (const auto& [bank, window, modulation] : cases) {
        const Signal in = uniform_noise(23 * bank.bands, 2);
        const Bins bins = Analysis(bank).run(in);
        // The bins of the last slot depend on the latest kMfbTaps slots alone. Window and samples
        // both run from oldest to newest, so they are multiplied index by index without reversal.
        const Samples last_slots = Samples(in).last(kMfbTaps * bank.bands);
        for (uint32_t band = 0; band < bank.bands; ++band) {
            Exact sum;
            for (size_t i = 0; i < window.size(); ++i) {
                sum += modulation(band, i) * double{window[i]} * double{last_slots[i]};
            }
            EXPECT_LT(std::abs(exact(bins[bins.size() - bank.bands + band]) - sum * (0.5 / bank.bands)), 2e-7)
                << bank.name << ", band " << band;
        }
    }
}

TEST(ModulatedFilterbankLong, RaisingOneBandLeavesLittleAlias) {
    constexpr double kRate = 48000;
    constexpr double kBandHz = kRate / 128;
    constexpr size_t kRaised = 10;
    for (const auto& [bank, limit_db] : {std::pair{kLegacy, -50}, {kLowDelay64, -42}}) {
        for (double place = kRaised - 1.95; place < kRaised + 3; place += 0.1) {
            const Signal in = sine(240 * 64, place * kBandHz, kRate, -20);
            Bins bins = Analysis(bank).run(in);
            for (size_t i = kRaised; i < bins.size(); i += 64) bins[i] = bins[i] * 4.0f;
            const Signal out = synthesise(bank, bins);

            double alias_power = 0;
            for (int edge = 1; edge < 2 * static_cast<int>(kRaised) + 2; ++edge) {
                // A hop of 64 samples makes spectra repeat every 48000 / 64 = 750 Hz, which is two
                // bands, so images of the tone lie at even band edges plus and minus its place.
                // For place 9.05, edge 5 gives 0.95 as the mirrored image, and edge 4 gives 8 +
                // 1.05 = 9.05, the tone itself, which is skipped below. Negative places are
                // skipped too.
                for (const double image : {2 * edge - place, 2 * edge + std::fmod(place, 2)}) {
                    if (image < 0 || std::abs(image - place) < 0.05) continue;
                    alias_power += std::norm(tone(second_half(out), image * kBandHz, kRate));
                }
            }
            EXPECT_LT(db_from_power(alias_power) - rms_db(in), limit_db) << bank.name << ", tone in band " << place;
        }
    }
}

// Both analyses hear the same noise, then one has channel 0 reset. On silence, the first half of
// the bins, channel 0, must be exactly zero, and the second half must equal the analysis that was
// not reset.
TEST(ModulatedFilterbank, ResetSilencesOneChannelAndLeavesTheOtherInStep) {
    const Signal first = uniform_noise(2 * 4 * 64, 3);
    const Signal silence(2 * 10 * 64);
    Analysis reset(kLowDelay64, 2);
    Analysis untouched(kLowDelay64, 2);
    reset.run(first);
    untouched.run(first);
    TAV_GMX_PVT_mfb_rcp10km_ana_reset_channel(reset.state, 64, 0);

    const Bins tail = reset.run(silence);
    const Bins expected = untouched.run(silence);
    for (size_t i = 0; i < tail.size(); ++i) {
        ASSERT_EQ(exact(tail[i]), i < tail.size() / 2 ? 0 : exact(expected[i])) << i;
    }
    // Makes sure channel 1 still rings from its history; otherwise the comparison above could pass
    // with zeros on both sides.
    EXPECT_GT(power(tail[tail.size() / 2]), 0);
}

TEST(ModulatedFilterbank, SkippingSilenceChangesNothing) {
    // Clicks ever further apart, in every place of a pass.
    Signal clicks(64 * 143);
    // The gap grows by one each time, so clicks fall in slots 0, 8, 17, 27 and so on up to 125,
    // each on the last sample of its slot.
    for (size_t slot = 0, gap = 8; slot < 143; slot += gap++) clicks[64 * slot + 63] = 1;
    const Bins skipped = Analysis(kLowDelay64).run(clicks);
    // The added 1e-20 keeps every slot from being exactly zero, so nothing can be skipped in this
    // run. Its own effect is far below the bound, a power of 1e-24 or an amplitude of 1e-12.
    const Bins whole = Analysis(kLowDelay64).run(mixed(clicks, Signal(clicks.size(), 1e-20f)));
    for (size_t i = 0; i < whole.size(); ++i) ASSERT_LT(power(skipped[i] - whole[i]), 1e-24f) << "slot " << i / 64;
}

TEST(ModulatedFilterbank, RotatedAnalysisReadsItsFactorsFromTheMiddle) {
    const Signal in = uniform_noise(6 * 64, 4);
    const Bins factors = complex_noise(64, 5);
    const Bins plain = Analysis(kLegacy).run(in);
    const Bins rotated = Analysis(kLegacy).run(in, as_floats(&factors[32]));
    for (size_t i = 0; i < plain.size(); ++i) {
        const size_t band = i % 64;
        // The pointer passed in is the middle of the table. Bands 0 to 31 read forwards from it,
        // factors 32 to 63; bands 32 to 63 read backwards, factors 31 down to 0, conjugated and
        // turned by a quarter.
        const Exact factor = band < 32 ? -exact(factors[32 + band]) : kJ * std::conj(exact(factors[63 - band]));
        ASSERT_LT(std::abs(exact(rotated[i]) - exact(plain[i]) * factor), 1e-7) << i;
    }
}

TEST(ModulatedFilterbank, EvenFormsDifferByQuarterTurns) {
    Bins bins = complex_noise(12 * 64, 6);
    const Bins original = bins;
    // The turns accumulate in bins, so the list must stay in order: even_1 is compared with one
    // quarter turn put through even_0, even_2 with two and even_3 with three. The forms under test
    // get the untouched original.
    for (auto* form : {TAV_GMX_PVT_mfb_rcp10km_syn_process_even_1, TAV_GMX_PVT_mfb_rcp10km_syn_process_even_2,
                       TAV_GMX_PVT_mfb_rcp10km_syn_process_even_3}) {
        // The even bands are conjugated on their way in.
        for (size_t i = 0; i < bins.size(); ++i) bins[i] = bins[i] * vmr_complex{0, i % 2 == 0 ? -1.0f : 1.0f};
        EXPECT_LT(
            residual_db(synthesise(with_synthesis(kLowDelay64, form), original), synthesise(kLowDelay64, bins), 0),
            -120);
    }
}

constexpr size_t kSlots = 30;

// The size variables are shared by both queries, so the analysis buffers must be allocated before
// the synthesis query overwrites them. The buffers live as long as the two handles opened on them.
struct Hybrid {
    explicit Hybrid(vmr_hybrid_config config) {
        uint32_t data_bytes, scratch_bytes, object_bytes;
        VMR_hybrid_analysisCL_query_mem(config, &data_bytes, &scratch_bytes, &object_bytes);
        data = Memory(data_bytes);
        object = Memory(object_bytes);
        analysis = VMR_hybrid_analysisCL_open(config, data.get(), nullptr, object.get());
        VMR_hybrid_synthesisCL_query_mem(config, &data_bytes, &scratch_bytes, &object_bytes);
        synthesis_object = Memory(object_bytes);
        synthesis = VMR_hybrid_synthesisCL_open(config, nullptr, nullptr, synthesis_object.get());
    }

    Memory data{0}, object{0}, synthesis_object{0};
    vmr_hybrid_analysis* analysis;
    vmr_hybrid_synthesis* synthesis;
};

// The sub-bands of the slot that ends `history`, from the closed form of the filters.
std::vector<Exact> expected_sub_bands(vmr_hybrid_config config, std::span<const vmr_complex> history) {
    // Filters one band with 13 taps modulated to a given number of turns per slot. The phase is
    // zero at tap 6, the centre, and tap n reads the slot n places back, three values per slot.
    // Where the history is shorter the sum stops, which equals silence before the start: the first
    // slot uses tap 0 alone.
    const auto filtered = [&](size_t band, double turns_per_slot, const auto& tap) {
        Exact sum;
        for (int n = 0; n < 13 && 3u * n < history.size(); ++n) {
            sum += tap(n) * std::polar(1.0, 2 * pi * turns_per_slot * (n - 6)) *
                   exact(history[history.size() - 3 * n - 3 + band]);
        }
        return sum;
    };
    const auto tap8 = [](int n) -> double { return std::abs(vmr_hyb_p8_13[n]); };
    // The sign comes from the position, not the table: the two outermost taps on each side are
    // negative.
    const auto tap4 = [](int n) -> double { return std::abs(vmr_hyb_p4_13[n]) * (n < 2 || n > 10 ? -1 : 1); };
    const auto tap2 = [](int n) -> double { return n % 2 == 1 ? vmr_hyb_p2_6[n / 2] : n == 6 ? 0.5 : 0; };

    std::vector<Exact> x;
    for (int k = 0; k < 8; ++k) x.push_back(filtered(0, (k + 0.5) / 8, tap8));
    // Band 0 yields six values, since two pairs of its eight sub-bands are added, and bands 1 and
    // 2 yield two each: ten in all.
    if (config == kHybridMode622) {
        return {x[0],
                x[1],
                x[2] + x[5],
                x[3] + x[4],
                x[6],
                x[7],
                filtered(1, 0, tap2),
                filtered(1, 0.5, tap2),
                filtered(2, 0, tap2),
                filtered(2, 0.5, tap2)};
    }
    for (int k = 0; k < 8; ++k) x.push_back(filtered(1 + k / 4, (k % 4 + 0.5) / 4, tap4));
    if (config == kHybridMode844) return x;
    // Sub-bands 6 and 7 of band 0 are centred at 6.5/8 and 7.5/8 turns, which are -1.5/8 and
    // -0.5/8. Conjugation mirrors them to positive frequencies, so they stand beside x[1] and
    // x[0].
    return {x[0],  std::conj(x[7]), x[1], std::conj(x[6]), x[2],  x[9], x[3], x[4], x[10], x[5],
            x[11], x[15],           x[8], x[12],           x[13], x[14]};
}

void expect_near(const vmr_complex* values, const std::vector<Exact>& expected) {
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_LT(std::abs(exact(values[i]) - expected[i]), 1e-6) << "value " << i;
    }
}

std::vector<Exact> delayed_slot(const Bins& in, size_t slot, size_t delay) {
    // Before the first delayed slot arrives, the synthesis must give zeros.
    if (slot < delay) return std::vector<Exact>(3);
    const vmr_complex* bands = &in[3 * (slot - delay)];
    return {exact(bands[0]), exact(bands[1]), exact(bands[2])};
}

TEST(HybridFilterbank, MatchesItsClosedFormAndReconstructsSixSlotsLater) {
    const Bins in = complex_noise(3 * kSlots, 7);
    for (const vmr_hybrid_config config : {0u, 1u, 5u}) {
        SCOPED_TRACE(config);
        Hybrid bank(config);
        Bins sub_bands(config == kHybridMode622 ? 10 : 16);
        VMR_CLhybrid_analysisCL(bank.analysis, sub_bands.data(), in.data());
        // One slot has already gone in, so this must clear the history; otherwise that slot would
        // add to the sums, and the closed form, which knows nothing of it, would differ.
        VMR_hybrid_analysisCL_init(bank.analysis);
        for (size_t slot = 0; slot < kSlots; ++slot) {
            vmr_complex merged[3];
            VMR_CLhybrid_analysisCL(bank.analysis, sub_bands.data(), &in[3 * slot]);
            VMR_CLhybrid_synthesisCL(bank.synthesis, merged, sub_bands.data());
            expect_near(sub_bands.data(), expected_sub_bands(config, std::span(in).first(3 * slot + 3)));
            expect_near(merged, delayed_slot(in, slot, VMR_hybrid_analysisCL_get_delay(bank.analysis)));
        }
    }
}

TEST(HybridFilterbank, RefusesUnknownModes) {
    for (const vmr_hybrid_config config : {2u, 3u, 6u, 7u}) {
        const Hybrid bank(config);
        EXPECT_EQ(bank.analysis, nullptr);
        EXPECT_EQ(bank.synthesis, nullptr);
    }
}

// The scale counts the doublings that keep the largest magnitude below 1. For 0.1 it is 3 (0.8),
// and after a shift by 2 the history holds 0.4, which leaves 1. The value sits in the last
// imaginary part, so a scan that ends early misses it.
TEST(HybridFilterbank, RescalesItsWholeHistory) {
    Hybrid bank(kHybridMode844);
    const vmr_complex in[3] = {{0, 0}, {0, 0}, {0, 0.1f}};
    vmr_complex out[16];
    VMR_CLhybrid_analysisCL(bank.analysis, out, in);
    EXPECT_EQ(VMR_hybrid_analysisCL_get_scale(bank.analysis), 3);
    VMR_hybrid_analysisCL_shl(bank.analysis, 2);
    EXPECT_EQ(VMR_hybrid_analysisCL_get_scale(bank.analysis), 1);
}

// Holds filters for two channels, each with its own history. A call to run takes one slot of three
// bands and advances the given channel. The config is declared first because the memory size and
// the state depend on its taps.
struct Split {
    explicit Split(const tav_gmx_pvt_nyquist_filters_844_config& filters) : config(filters) {}

    Bins run(uint32_t channel, const vmr_complex* bands) {
        Bins bins(16);
        TAV_GMX_PVT_nyquist_filters_844_analyse_channel(state, &config, channel, bins.data(), bands);
        return bins;
    }

    tav_gmx_pvt_nyquist_filters_844_config config;
    Memory memory{TAV_GMX_PVT_nyquist_filters_844_query_memory(2, config.taps)};
    tav_gmx_pvt_nyquist_filters_844* state = TAV_GMX_PVT_nyquist_filters_844_init(memory.get(), 2, config.taps);
};

TEST(NyquistFilters, StandardFiltersEqualTheReorderedHybridAnalysis) {
    const Bins in = complex_noise(3 * kSlots, 8);
    Split split(TAV_GMX_PVT_NYQUIST_FILTERS_844_STANDARD);
    for (size_t slot = 0; slot < kSlots; ++slot) {
        expect_near(split.run(1, &in[3 * slot]).data(), expected_sub_bands(5, std::span(in).first(3 * slot + 3)));
    }
}

TEST(NyquistFilters, LowLatencyFiltersReconstructThreeSlotsAfterAReset) {
    const Bins in = complex_noise(3 * kSlots, 9);
    Split split(TAV_GMX_PVT_NYQUIST_FILTERS_844_LOW_LATENCY);
    // Fills the history with noise first, so that the zeros expected in the first three slots
    // below prove the reset worked.
    for (size_t slot = 0; slot < kSlots; ++slot) split.run(1, &in[3 * slot]);
    TAV_GMX_PVT_nyquist_filters_844_reset_channel(split.state, split.config.taps, 1);
    for (size_t slot = 0; slot < kSlots; ++slot) {
        vmr_complex merged[3];
        // Feeding the other channel between the slots of channel 1 must not disturb it; the result
        // is dropped.
        split.run(0, in.data());
        TAV_GMX_PVT_nyquist_filters_844_synthesise_channel(merged, split.run(1, &in[3 * slot]).data());
        expect_near(merged, delayed_slot(in, slot, 3));
    }
}

TEST(NyquistFilters, BinsRiseWithFrequency) {
    // Tone frequencies in filterbank bands, and the bin that is centred on each and nearest to its band's centre.
    const std::pair<double, ptrdiff_t> cases[] = {{0.125, 0}, {0.375, 2}, {0.625, 4}, {0.875, 6},
                                                  {1.25, 8},  {1.75, 10}, {2.25, 13}, {2.75, 14}};
    for (const auto& [bank, filters] : {std::pair{kLowDelay64, TAV_GMX_PVT_NYQUIST_FILTERS_844_LOW_LATENCY},
                                        {kLegacy, TAV_GMX_PVT_NYQUIST_FILTERS_844_STANDARD}}) {
        for (const auto& [place, bin] : cases) {
            // At a rate of 128 one unit of frequency is one band. A slot is half a turn per unit,
            // so place 0.375 is 1.5/8 turns, sub-band 1 of band 0, which the order above puts in
            // bin 2.
            const Bins bands = Analysis(bank).run(sine(kSlots * 64, place, 128, -10));
            Split split(filters);
            Bins bins;
            // The bins of the last slot remain, when the filters have long been filled by the
            // tone.
            for (size_t slot = 0; slot < kSlots; ++slot) bins = split.run(0, &bands[64 * slot]);
            EXPECT_EQ(std::ranges::max_element(bins, {}, power<vmr_complex>) - bins.begin(), bin)
                << bank.name << ", tone in band " << place;
        }
    }
}

}  // namespace
}  // namespace tav::test
