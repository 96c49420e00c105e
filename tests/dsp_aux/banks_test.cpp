/*
 * Runs analysis and synthesis filter banks back to back and checks that noise comes out as the
 * same noise, delayed by a known number of samples, within a small error. Other checks cover how
 * well a band rejects its neighbours, phase turns between modes, moving state between banks,
 * refused configurations and table layout. The banks keep state from one call to the next, so
 * exact comparisons depend on both sides having seen the same history. Buffers hold kSlots slots
 * of one row each, and the helpers at the top build and judge such buffers. Two closing tests
 * check a modulation kernel and time stamp arithmetic by themselves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <span>
#include <vector>

#include "dsp_aux/dct_tables.h"
#include "dsp_aux/modulated_twin.h"
#include "dsp_aux/qmf/analysis.h"
#include "dsp_aux/qmf/modulation.h"
#include "dsp_aux/qmf/qmf_tables.h"
#include "dsp_aux/qmf/synthesis.h"
#include "dsp_aux/time_stamp.h"
#include "support/exact.h"
#include "support/memory.h"
#include "support/meters.h"
#include "support/signals.h"

namespace tav::test {
namespace {

using Bins = std::vector<vmr_complex>;  // slot after slot
using std::numbers::pi;

// Must stay well above the length of a bank's delay, because only samples after the delay test the
// reconstruction. With order 5 the delay is 9 slots and one sample, which leaves almost 31 slots
// to compare.
constexpr uint32_t kSlots = 40;
constexpr uint32_t kHalfBandMode = 1;

// The pointers borrow from the buffer, which must hold at least kSlots * bands values and must not
// be resized while they are in use. T is deduced as const for a const buffer, so the same helper
// serves input and output rows.
template <typename T>
std::vector<T*> rows_of(T* values, uint32_t bands) {
    std::vector<T*> rows;
    for (uint32_t slot = 0; slot < kSlots; ++slot) rows.push_back(values + slot * bands);
    return rows;
}

// The expected signal is the input pushed back behind leading zeros, so the start of the output
// must be near silence too. With a delay of 3 and five samples a to e, the output is compared with
// 0, 0, 0, a, b. The delay must not exceed the input length.
double largest_error(const Signal& out, const Signal& in, size_t delay) {
    Signal expected(delay);
    expected.insert(expected.end(), in.begin(), in.end() - static_cast<ptrdiff_t>(delay));
    return peak(mixed(scaled(expected, -1), out));
}

// The ratio (band + 0.5) / (2 * bands) is the centre of the band in cycles per sample when the
// range from 0 to 1/2 is cut into equal bands. Band 11 of 64 gives 11.5 / 128.
Signal tone_in_band(uint32_t band, uint32_t bands) { return sine(kSlots * bands, band + 0.5, 2 * bands, -10); }

// The two direct neighbours overlap the band, so they get the caller's looser limit and the rest
// must be 48 dB down. For band 11 that means 10 and 12 use neighbour_db.
void expect_selective(std::span<const vmr_complex> row, uint32_t band, double neighbour_db) {
    for (uint32_t b = 0; b < row.size(); ++b) {
        if (b == band) continue;
        // Testing b + 1 == band rather than b == band - 1 avoids unsigned wraparound when band is
        // 0.
        const double limit_db = b + 1 == band || b == band + 1 ? neighbour_db : 48;
        EXPECT_LT(db_from_power(power(row[b]) / power(row[band])), -limit_db) << "band " << b;
    }
}

TEST(ModulatedTwin, EveryPairReconstructsAndSeparatesBands) {
    const struct Pair {
        MfbAnalysisProcess* analysis;
        MfbSynthesisProcess* synthesis;
        Samples prototype;
        Samples twiddles;
        size_t delay;
        double neighbour_db;
    } pairs[] = {{VMR_CLmfb_p10km_analysisL_legacy, VMR_Lmfb_p10km_synthesisCL_legacy, VMR_MFB_P10KM_P64QRZ301_LEGACY,
                  VMR_MFB_TWID64O, 576, 30},
                 {VMR_CLmfb_p10km_analysisL_legacy, VMR_Lmfb_p10km_synthesisCL_legacy_extra_latency,
                  VMR_MFB_P10KM_P64QRZ301_LEGACY, VMR_MFB_TWID64O, 577, 30},
                 {VMR_CLmfb_p10km_analysisL, VMR_Lmfb_p10km_synthesisCL_symmetric, VMR_MFB_P10KM_P64QRZ301,
                  VMR_MFB_TWID64O, 576, 30},
                 {VMR_CLmfb_p10km_analysisL, VMR_Lmfb_p10km_synthesisCL_even_0, VMR_MFB_P10KM_P4_319SC, VMR_MFB_TWID64E,
                  256, 26},
                 {VMR_CLmfb_p10km_analysisL, VMR_Lmfb_p10km_synthesisCL_even_0, VMR_MFB_P10KM_P4_319SC_128M,
                  VMR_MFB_TWID128E, 512, 26},
                 {VMR_CLmfb_p10km_analysisL, VMR_Lmfb_p10km_synthesisCL_even_0, VMR_MFB_P10KM_P4_319SC_256M,
                  VMR_MFB_TWID256E, 1024, 26}};

    for (const Pair& pair : pairs) {
        SCOPED_TRACE(&pair - pairs);
        // The twiddle table has two entries per band, so its size gives the band count and the
        // pairs need no separate field for it.
        const uint32_t bands = pair.twiddles.size() / 2;
        // Created anew for each pair, so no state leaks from one pair to the next, and kept alive
        // until the pair's last call.
        Memory analysis_memory(VMR_mfb_p10km_analysisL_query_mem(1, 0, bands));
        Memory analysis_scratch(VMR_mfb_p10km_analysisL_query_scratch(1, 0, bands));
        Memory synthesis_memory(VMR_mfb_p10km_synthesisCL_query_mem(1, 0, bands));
        Memory synthesis_scratch(VMR_mfb_p10km_synthesisCL_query_scratch(1, 0, bands));
        auto* analysis = VMR_CLmfb_p10km_analysisL_init(1, 0, bands, analysis_memory.get());
        auto* synthesis = VMR_Lmfb_p10km_synthesisCL_init(1, 0, bands, synthesis_memory.get());

        Bins row(bands);
        // The signal is taken by value and processed in place: synthesis overwrites the slot that
        // analysis has just read, and the caller's copy stays intact for comparison. Afterwards
        // row still holds the bands of the last slot.
        const auto round_trip = [&](Signal signal) {
            for (float* samples : rows_of(signal.data(), bands)) {
                // The functions take two levels of pointer arrays above the data. Here each level
                // has one entry, so the address of a single pointer serves as the array.
                vmr_complex* const values = row.data();
                float* const* const sample_rows = &samples;
                vmr_complex* const* const band_rows = &values;
                pair.analysis(analysis, pair.prototype.data(), pair.twiddles.data(), analysis_scratch.get(), 1, 1,
                              bands, &band_rows, &sample_rows);
                pair.synthesis(synthesis, pair.prototype.data(), pair.twiddles.data(), synthesis_scratch.get(), 1, 1,
                               bands, &sample_rows, &band_rows);
            }
            return signal;
        };
        const Signal noise = uniform_noise(kSlots * bands, 1);
        EXPECT_LT(largest_error(round_trip(noise), noise, pair.delay), 5e-4);
        // The returned signal is dropped because the call is made for what it leaves in row. The
        // state still holds noise at the start, but only the last slot, 39 slots into the tone, is
        // judged.
        round_trip(tone_in_band(11, bands));
        expect_selective(row, 11, pair.neighbour_db);
    }
}

// The analysis and synthesis tables go to the matching open calls. The compact table is read only
// by the test that rebuilds the window from it.
struct Design {
    const char* name;
    uint32_t order;
    uint32_t bands;
    Samples analysis;
    Samples synthesis;
    Samples compact;
};

// Pastes the design's name into the names of its three tables and also keeps it as text for
// failure messages.
#define TAV_LIST_DESIGN(design, window, order, bands) \
    {#design,                                         \
     order,                                           \
     bands,                                           \
     vmr_qmf_filter_coeff_##design##_vec_ana,         \
     vmr_qmf_filter_coeff_##design##_vec_syn,         \
     vmr_qmf_filter_coeff_##design},
const Design kDesigns[] = {TAV_QMF_DESIGNS(TAV_LIST_DESIGN)};
// These three pick designs by position, so they depend on the order of TAV_QMF_DESIGNS. Tests
// below size their signals for 64 bands with kOrder5 and 32 with kOrder4Of32, so a reordered list
// would break them.
const Design& kOrder5 = kDesigns[0];
const Design& kOrder4 = kDesigns[2];
const Design& kOrder4Of32 = kDesigns[3];

enum class Family { kL, kS };

// The three blocks of a bank, of exactly the queried sizes.
struct Blocks {
    // The parameter type is that of one query function, which decays to a pointer, so the analysis
    // and synthesis queries of both families fit. The order is passed as a flag that is true for
    // 5.
    Blocks(decltype(VMR_qmf_analysisL_query_mem) query, const Design& design) {
        uint32_t state_bytes, scratch_bytes, object_bytes;
        query(design.bands, design.order == 5, &state_bytes, &scratch_bytes, &object_bytes);
        state = Memory(state_bytes);
        scratch = Memory(scratch_bytes);
        object = Memory(object_bytes);
    }

    // Returns what the open function returns, which is null for a refused configuration. The
    // blocks must outlive the bank that was opened in them.
    template <typename Open>
    auto* open(Open open_bank, const Design& design, uint32_t mode, Samples prototype) {
        return open_bank(design.bands, kSlots, mode, design.order, prototype.data(), state.get(), scratch.get(),
                         object.get());
    }

    // The zero sizes are placeholders until the constructor body has the queried sizes.
    Memory state{0}, scratch{0}, object{0};
};

struct Qmf {
    explicit Qmf(const Design& design, uint32_t mode = qmf::kPlainMode, Family family = Family::kL)
        : bands(design.bands),
          is_s(family == Family::kS),
          analysis_blocks(is_s ? VMR_qmf_analysisS_query_mem : VMR_qmf_analysisL_query_mem, design),
          synthesis_blocks(is_s ? VMR_qmf_synthesisS_query_mem : VMR_qmf_synthesisL_query_mem, design),
          analysis(analysis_blocks.open(is_s ? vmr_qmf_analysisS_open : vmr_qmf_analysisL_open, design, mode,
                                        design.analysis)),
          synthesis(synthesis_blocks.open(is_s ? vmr_qmf_synthesisS_open : vmr_qmf_synthesisL_open, design, mode,
                                          design.synthesis)) {}

    // Each slot turns as many real samples into as many complex bands, so the output has the
    // length of the input. The input must hold kSlots slots, and a second call carries on from the
    // state the first one left.
    Bins analyse(const Signal& in) {
        Bins bins(in.size());
        (is_s ? VMR_CLqmf_analysisS : VMR_CLqmf_analysisL)(analysis, rows_of(bins.data(), bands).data(), in.data());
        return bins;
    }

    Signal synthesise(const Bins& bins) { return synthesise(bins, is_s ? VMR_Sqmf_synthesisCL : VMR_Lqmf_synthesisCL); }

    // Takes the function explicitly so that a test can run a variant with the same signature on
    // the same bank.
    Signal synthesise(const Bins& bins, decltype(VMR_Lqmf_synthesisCL) form) {
        Signal out(bins.size());
        form(synthesis, out.data(), rows_of(bins.data(), bands).data());
        return out;
    }

    Signal round_trip(const Signal& in) { return synthesise(analyse(in)); }

    // Members are initialised in this order, not in the order of the constructor's list. is_s must
    // come before the blocks, which choose their query by it, and the blocks before the handles
    // opened in them.
    uint32_t bands;
    bool is_s;
    Blocks analysis_blocks;
    Blocks synthesis_blocks;
    vmr_qmf_analysis* analysis;
    vmr_qmf_synthesis* synthesis;
};

// Order 5 with 64 bands gives 640 - 64 + 1 = 577 samples.
uint32_t delay_of_pair(const Design& design) { return 2 * design.order * design.bands - design.bands + 1; }
double error_limit(const Design& design) { return design.order == 5 ? 5e-4 : 1e-3; }

TEST(QmfBanks, ComplexPairsReconstructInEveryModeAndFamily) {
    for (const Design& design : kDesigns) {
        const Signal in = uniform_noise(kSlots * design.bands, 2);
        for (const auto& [mode, family] :
             {std::pair{qmf::kPlainMode, Family::kL}, {qmf::kPerBandMode, Family::kS}, {kHalfBandMode, Family::kL}}) {
            // This mode needs a multiple of 32 bands; a later test expects 48 bands to be refused
            // in it.
            if (mode == kHalfBandMode && design.bands % 32 != 0) continue;
            Qmf pair(design, mode, family);
            const uint32_t delay =
                VMR_qmf_analysisL_get_delay(pair.analysis) + VMR_qmf_synthesisL_get_delay(pair.synthesis);
            EXPECT_EQ(delay, delay_of_pair(design));
            EXPECT_LT(largest_error(pair.round_trip(in), in, delay), error_limit(design))
                << design.name << ", mode " << mode;
        }
    }
}

TEST(QmfBanks, RealPairsReconstructAndSkipTheGapsBetweenRows) {
    constexpr float kUntouched = 1234;
    // No table has four bands, but every second tap of a design is the same design for half as many.
    Signal four_bands;
    // Starting at tap 1 keeps the tables' offset of one tap from the symmetric window. Tap 2j + 1
    // of the table is window tap 2j + 2, which becomes tap j + 1 of the halved window; starting at
    // 0 would shift it by half a tap.
    for (size_t i = 1; i < vmr_qmf_filter_coeff_P5_p64qrz301_8_vec_ana.size(); i += 2) {
        four_bands.push_back(vmr_qmf_filter_coeff_P5_p64qrz301_8_vec_ana[i]);
    }
    // Kept as a named variable because the design only views its tables, so both vectors must live
    // as long as the design list.
    const Signal reversed(four_bands.rbegin(), four_bands.rend());
    std::vector<Design> designs(std::begin(kDesigns), std::end(kDesigns));
    designs.push_back({"four bands", 5, 4, four_bands, reversed, {}});

    for (const Design& design : designs) {
        const Signal in = uniform_noise(kSlots * design.bands, 3);
        // Leaves two floats between rows. Both banks need the same increment because synthesis
        // reads the buffer that analysis wrote.
        const uint32_t increment = design.bands + 2;
        Qmf pair(design);
        VMR_qmf_analysisL_set_slot_increment(pair.analysis, increment);
        VMR_qmf_synthesisL_set_slot_increment(pair.synthesis, increment);

        Signal rows(kSlots * increment, kUntouched);
        Signal out(in.size());
        VMR_Lqmf_analysisL(pair.analysis, rows.data(), in.data());
        VMR_Lqmf_synthesisL(pair.synthesis, out.data(), rows.data());
        EXPECT_LT(largest_error(out, in, delay_of_pair(design)), error_limit(design)) << design.name;
        // Two floats in each of 40 slots make 80 markers. Fewer would mean that a bank wrote into
        // a gap, and counting after synthesis covers both directions.
        EXPECT_EQ(std::ranges::count(rows, kUntouched), 2 * kSlots) << design.name;
    }
}

TEST(QmfBanks, AToneStaysInItsBand) {
    for (const Design& design : kDesigns) {
        SCOPED_TRACE(design.name);
        const Bins bins = Qmf(design).analyse(tone_in_band(5, design.bands));
        // The window spans 2 * order slots, so by the last slot it holds nothing but the steady
        // tone.
        expect_selective(std::span(bins).last(design.bands), 5, 30);
    }
}

// These turns cancel in a round trip.
TEST(QmfBanks, ModesTurnEachBandByItsOwnAngle) {
    for (const Design& design : kDesigns) {
        const double m = design.bands;
        // Band counts not listed, such as 64, get 0, so for them the per-band mode must match the
        // plain one.
        const double theta = m == 8    ? 7 * pi / 256
                             : m == 16 ? 3 * pi / 256
                             : m == 32 ? pi / 256
                             : m == 48 ? pi / 768
                                       : 0;
        const Signal in = uniform_noise(kSlots * design.bands, 4);
        const Bins plain = Qmf(design).analyse(in);
        for (const uint32_t mode : {qmf::kPerBandMode, kHalfBandMode}) {
            if (mode == kHalfBandMode && design.bands % 32 != 0) continue;
            const Bins turned = Qmf(design, mode).analyse(in);
            for (uint32_t b = 0; b < design.bands; ++b) {
                // With 32 bands, band 0 turns by pi / 256 in the per-band mode and by 127 pi / 128
                // in the half-band mode; for band 31 the angles are 63 pi / 256 and 65 pi / 128.
                const double angle = mode == kHalfBandMode ? pi - pi * (2 * b + 1) / (4 * m) : (2 * b + 1) * theta;
                const size_t i = plain.size() - design.bands + b;
                const Exact expected = Exact(plain[i].re, plain[i].im) * std::polar(1.0, angle);
                ASSERT_LT(std::abs(Exact(turned[i].re, turned[i].im) - expected), 1e-7)
                    << design.name << ", mode " << mode << ", band " << b;
            }
        }
    }
}

TEST(QmfBanks, HeadroomFormHalvesTheOutput) {
    for (const Design& design : {kOrder5, kOrder4}) {
        const Bins bins = Qmf(design).analyse(uniform_noise(kSlots * design.bands, 5));
        // Each side uses a new bank so that both start from the same state. Halving a binary float
        // only changes its exponent, which allows an exact comparison.
        EXPECT_EQ(Qmf(design).synthesise(bins, VMR_Lqmf_synthesisCL_Head1Bit),
                  scaled(Qmf(design).synthesise(bins), 0.5));
    }
}

TEST(QmfBanks, AnotherPairCarriesOnFromTransferredStates) {
    for (const Design& design : {kOrder5, kOrder4}) {
        const Signal in = uniform_noise(kSlots * design.bands, 6);
        Qmf first(design);
        Qmf second(design);
        first.round_trip(in);

        Signal history(VMR_qmf_analysisL_get_filter_state_length(design.order == 5, design.bands));
        VMR_Lunload_CLqmf_analysisL_filter_state(first.analysis, history.data());
        // The analysis state is simply the most recent input samples, oldest first.
        EXPECT_TRUE(std::ranges::equal(history, Samples(in).last(history.size())));
        VMR_load_CLqmf_analysisL_filter_stateL(second.analysis, history.data());
        // The destination comes first. Both halves of the pair need their state moved, or the next
        // outputs would differ at the start.
        VMR_qmf_synthesisL_copy_states(second.synthesis, first.synthesis);
        EXPECT_EQ(second.round_trip(in), first.round_trip(in));
    }
}

TEST(QmfBanks, CopyingStatesStopsAtTheShorterBank) {
    Qmf small(kOrder4Of32);
    Qmf large(kOrder5);
    // The banks differ in both order and band count, and their blocks have exactly the queried
    // sizes, so copying the longer length either way would run past a block.
    VMR_qmf_synthesisL_copy_states(large.synthesis, small.synthesis);
    VMR_qmf_synthesisL_copy_states(small.synthesis, large.synthesis);
    // Neither bank has processed anything, so the copied states are silent and zeros in must give
    // exact zeros out.
    EXPECT_EQ(large.round_trip(Signal(kSlots * 64)), Signal(kSlots * 64));
}

TEST(QmfBanks, ReconfigAndInitGiveAFreshBank) {
    const Signal in = uniform_noise(kSlots * 32, 7);
    Qmf used(kOrder5);
    Qmf fresh(kOrder4Of32, qmf::kPerBandMode);
    // Fills the state with unrelated noise, so anything that survives the reconfiguration would
    // show in the comparison.
    used.analyse(uniform_noise(kSlots * 64, 8));
    ASSERT_EQ(vmr_qmf_analysisL_reconfig(used.analysis, 32, kSlots, qmf::kPerBandMode, 4, kOrder4Of32.analysis.data()),
              0);
    VMR_qmf_analysisL_init(used.analysis);
    // The wrapper's own count sets the row spacing in analyse, and the bank's reconfiguration does
    // not touch it.
    used.bands = 32;

    const Signal expected = fresh.round_trip(in);
    // The round trip above has advanced this synthesis bank, so it is reset before it runs again
    // on the other bank's output.
    VMR_qmf_synthesisL_init(fresh.synthesis);
    EXPECT_EQ(fresh.synthesise(used.analyse(in)), expected);
}

// Among them the band counts without the DCT table that the real forms need: 12, 20, 24 and 28.
TEST(QmfBanks, RefuseConfigurationsThatWouldOverrunTheirTables) {
    const struct {
        uint32_t bands, mode, order;
    } cases[] = {{128, 0, 5}, {40, 0, 5}, {60, 8, 4}, {48, kHalfBandMode, 5},
                 {6, 0, 5},   {0, 0, 5},  {32, 0, 6}, {12, 0, 5},
                 {20, 8, 5},  {24, 0, 4}, {28, 0, 5}};
    Qmf open(kOrder5);
    for (const auto& [bands, mode, order] : cases) {
        // The tables are empty, so the configuration has to be rejected from its numbers alone.
        const Qmf refused({"refused", order, bands, {}, {}, {}}, mode);
        EXPECT_EQ(refused.analysis, nullptr) << bands;
        EXPECT_EQ(refused.synthesis, nullptr) << bands;
        EXPECT_NE(vmr_qmf_analysisL_reconfig(open.analysis, bands, 1, mode, order, nullptr), 0) << bands;
    }
    const Signal in = uniform_noise(kSlots * 64, 9);
    // Matching a new bank bit for bit shows that the refused reconfigurations left the open bank
    // unchanged.
    EXPECT_EQ(open.round_trip(in), Qmf(kOrder5).round_trip(in));
}

TEST(QmfBanks, CompactTablesHoldTheWholeWindow) {
    for (const Design& design : kDesigns) {
        const size_t length = design.analysis.size();
        Signal window(length + 1);  // delayed by one tap
        for (size_t i = 0; i < design.compact.size(); ++i) {
            // Compact entries are stored by phase, with 2 * order taps per phase spaced one band
            // count apart. For order 5 and 64 bands, entry 23 is step 3 of phase 2, so tap 3 * 64
            // + 2 = 194, and in a 640-tap window it is mirrored to 446.
            const size_t tap = i % (2 * design.order) * design.bands + i / (2 * design.order);
            window[tap] = window[length - tap] = design.compact[i];
        }
        for (size_t i = 0; i < length; ++i) {
            // Only magnitudes are compared, so sign differences between the two tables do not
            // count.
            ASSERT_NEAR(std::abs(design.analysis[i]), std::abs(window[i + 1]), 1e-7) << design.name;
        }
    }
}

TEST(QmfModulation, RealFormIsACosineSumAlsoInItsWorkspace) {
    constexpr int kBands = 16;
    const Signal x = uniform_noise(2 * kBands, 10);
    Signal out(kBands);
    // The output buffer is passed a second time as the workspace, so the function must not
    // overwrite intermediate values it still needs.
    vmr_forwardModulationReal(x.data(), out.data(), kBands, nullptr, vmr_dct_twiddle_table16_L16.data(), out.data());
    for (int b = 0; b < kBands; ++b) {
        double sum = 0;
        for (int n = 0; n < 2 * kBands; ++n) {
            // The phase is zero at n = 1.5 * kBands, which is sample 24 here, so every band's
            // cosine is 1 there.
            sum += x[n] * std::cos(pi * (2 * b + 1) * (n - 1.5 * kBands) / (2 * kBands));
        }
        EXPECT_NEAR(out[b], sum / (2 * kBands), 1e-6) << b;
    }
}

TEST(TimeStamps, AreUnsignedAndWrap) {
    vmr_time time;
    VMR_time_sub(&time, 0, 1);
    EXPECT_EQ(time, UINT64_MAX);
    // Read as a signed number this value would be -1 and compare as less than 1.
    EXPECT_EQ(VMR_time_lt(time, 1), 0);
    EXPECT_EQ(VMR_time_lt(1, time), 1);
    // Adding 4 to the largest value wraps to 3, and the division then gives 1.5, so it keeps the
    // fraction.
    VMR_time_add(&time, time, 4);
    EXPECT_EQ(VMR_time_div(time, 2), 1.5);
}

}  // namespace
}  // namespace tav::test
