// The parts of the two bass paths that do not show well through the core.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "dynamics/bass/data_bass/wet_path.h"
#include "dynamics/bass/virtual_bass/transposer.h"
#include "support/exact.h"
#include "support/hybrid_block.h"
#include "support/memory.h"

namespace tav::test {
namespace {

// Checks two ways of adding bass harmonics. The DataBass fixture ties parameters, state, scratch
// memory and a two-channel block together: a test requests settings, commit turns them into
// coefficients, and process runs one block, so fades, gain shifts and the emptying of the wet path
// are seen as they happen across blocks. One test chains synthesis, analysis and split by hand to
// measure their delay. The transposer functions need no fixture, since they are fed constant
// spectra whose result has a closed formula.
vmr_complex from_polar(double magnitude, double phase) {
    return {static_cast<float>(magnitude * std::cos(phase)), static_cast<float>(magnitude * std::sin(phase))};
}

// GoogleTest builds a new fixture for each test, so nothing carries over between tests. Within a
// test the state does carry over from one process call to the next, and the fade and shift tests
// count on that.
class DataBass : public ::testing::Test {
protected:
    static constexpr uint32_t kChannels = 2;

    DataBass() { tav_gmx_pvt_data_bass_params_init(&params, 48000); }

    // The flag is set by hand because some tests assign mode_requested directly, without a request
    // call that could mark the parameters as changed.
    void commit() {
        params.dirty = true;
        commit_data_bass(params, *state);
    }

    // With ones in bin 40, which no harmonic reaches.
    void process(int32_t mode) {
        // The block is processed in place, so it has to be refilled before each call; otherwise
        // the output of the last call would be the next input.
        block.reset(kChannels);
        for (uint32_t slot = 0; slot < kSlots; ++slot) block.at(0, slot, 40) = {1, 0};
        TAV_GMX_PVT_data_bass_process(state, &params.coefs, mode, &block.view, scratch.get());
    }

    tav_gmx_pvt_data_bass_params params;
    Memory memory{TAV_GMX_PVT_data_bass_query_memory(kChannels)};
    Memory scratch{TAV_GMX_PVT_data_bass_query_scratch(kChannels)};
    // Members are initialised in the order of their declaration, so memory must stay above state,
    // which is built inside it.
    tav_gmx_pvt_data_bass_state* state = TAV_GMX_PVT_data_bass_init(&kDataBassCoefBlock, kChannels, memory.get());
    HybridBlock block{kChannels};
};

TEST_F(DataBass, TheDefaultGainsGiveTheDefaultCoefficients) {
    const HarmonicPolynomials defaults = params.coefs.poly;
    // Both blends must do without a shift. The coefficients compared below are those of the second
    // commit, with blend 10.
    for (const int32_t blend : {0, 10}) {
        params.blend.request(blend);
        commit();
        EXPECT_EQ(params.coefs.gain_shift, 0);
    }
    for (uint32_t band = 0; band < kSourceBands; ++band) {
        for (uint32_t term = 1; term < kPolyTerms; ++term) {
            EXPECT_NEAR(params.coefs.poly[band][term] / defaults[band][term], 1, 0.01) << band << ", " << term;
        }
    }
    EXPECT_NEAR(params.coefs.comp_fall_coef, 0.99890053, 2e-7);
    EXPECT_NEAR(params.coefs.comp_detect_coef, 0.92056179, 2e-7);
}

TEST_F(DataBass, FadesTake65BlocksButTheFirstBlockHasNone) {
    process(1);
    EXPECT_EQ(state->fade_state, WetFade::kNone);
    for (const int32_t mode : {0, 2}) {
        int blocks = 0;
        // The loop runs at least one block, because the fade starts only when process sees the new
        // mode. The bound of 100 turns a fade that never ends into a failed expectation instead of
        // a hang.
        do process(mode);
        while (++blocks < 100 && state->fade_state != WetFade::kNone);
        EXPECT_EQ(blocks, 65);
        EXPECT_EQ(state->fade_gain, mode == 0 ? 0 : 1);
    }
}

// Switched off, the wet path is emptied once the harmonics have faded out; gone silent, it keeps what it had.
TEST_F(DataBass, OnlyASwitchOffEmptiesTheWetPathWhenItsFadeEnds) {
    // Both rounds pass mode 0 to process and fade out alike. They differ in whether the committed
    // parameters also ask for mode 0, and that alone decides if the envelopes return to rest.
    for (const bool is_switched_off : {true, false}) {
        params.mode_requested = 1;
        commit();
        for (int i = 0; i < 3; ++i) process(1);
        if (is_switched_off) {
            params.mode_requested = 0;
            commit();
        }
        int blocks = 0;
        do process(0);
        while (++blocks < 100 && state->fade_state != WetFade::kNone);
        EXPECT_EQ(state->wet[0].envelopes[0] == DataBassChannel::kRestingEnvelope, is_switched_off);
    }
}

// Rescaling by powers of two is exact, so the gains without the shift must not move by a bit.
TEST_F(DataBass, AMakeupGainRaisesTheShiftAndKeepsTheGains) {
    params.harmonic_gains.request({-2080, 480, 0, 0});
    params.hybrid_gains.request({48, 48, 48, 48, 48, 48});
    params.blend.request(kFullBlend);
    commit();
    const auto unscaled = [&] {
        HarmonicPolynomials poly = params.coefs.poly;
        for (auto& terms : poly) {
            // The polynomials are stored divided by two to the power of the shift, so multiplying
            // by that power makes two commits comparable. The constant 8 scales both sides alike
            // and drops out of the comparison.
            for (float& term : terms) term *= std::ldexp(1.0f, params.coefs.gain_shift - 8);
        }
        return poly;
    };
    const int32_t shift = params.coefs.gain_shift;
    const HarmonicPolynomials gains = unscaled();
    ASSERT_GT(shift, 0);
    // Gains are in sixteenths of a decibel, so 160 is 10 dB. One shift step is about 6.02 dB, and
    // 10 / 6.02 = 1.66 steps, hence a rise of one or two.
    params.compressor.request({.makeup = 160});
    commit();
    EXPECT_GE(params.coefs.gain_shift, shift + 1);
    EXPECT_LE(params.coefs.gain_shift, shift + 2);
    EXPECT_EQ(unscaled(), gains);
}

TEST_F(DataBass, AFourthHarmonicBelowMinus14DbIsNotMade) {
    // In sixteenths of a decibel -224 is exactly -14 dB and still made, while -225 is the first
    // value below it and lowers the mode from 3 to 2.
    for (const auto& [fourth, mode] : {std::pair(-224, 3), {-225, 2}, {480, 3}}) {
        params.harmonic_gains.request({-2080, -48, -528, fourth});
        params.mode_requested = 3;
        commit();
        EXPECT_EQ(params.coefs.mode, mode) << fourth;
    }
}

TEST_F(DataBass, ANewGainShiftDropsSevenSlots) {
    for (int i = 0; i < 3; ++i) process(1);
    params.harmonic_gains.request({-2080, 480, 0, 0});
    commit();
    ASSERT_GT(params.coefs.gain_shift, 0);
    // A block has four slots, each with an energy of one from bin 40. Seven dropped slots are the
    // whole first block and three slots of the second, so 0, 1 and then 4 come through.
    for (const double slots_passed : {0, 1, 4}) {
        process(1);
        EXPECT_EQ(block.energy(0), slots_passed);
    }
}

TEST_F(DataBass, TheLouderChannelSetsTheCompressorsGain) {
    // Threshold -20 dB, ratio 4, knee 8 dB.
    params.compressor.request({.threshold = -320, .ratio = 64, .knee = 128, .fall_ms = 5, .rise_ms = 5});
    commit();
    // Set after the commit, which works out a shift of its own. With a shift of 2 the rows hold a
    // quarter of the real amplitude, which is why the level below is divided by 4.
    params.coefs.gain_shift = 2;
    // At 0 dB the excess of 20 dB is cut by 20 * (1 - 1/4) = 15. Inside the knee, from -24 to -16
    // dB, the cut is 0.75 * (level + 24)^2 / 16: 0.75 dB at -20 and 1.6875 at -18. At -25 the knee
    // is not reached.
    for (const auto& [level_db, gain_db] : {std::pair(0.0, -15.0), {-20, -0.75}, {-18, -1.6875}, {-25, 0}}) {
        std::array<WetRows, kChannels> rows{};
        // The rows are refilled each time because the compressor scales them in place. Repeating
        // the block lets the detector and the gain settle before the last one is measured.
        for (int i = 0; i < 20; ++i) {
            rows[0][0].re.fill(1e-3f);
            // The loud signal is in the other channel and in the imaginary part, so the gain
            // measured on channel 0 proves both the linking and the use of the complex magnitude.
            rows[1][0].im.fill(static_cast<float>(amplitude_from_db(level_db) / 4));
            TAV_GMX_PVT_data_bass_dynamic_compressor(state, &params.coefs, kChannels, rows.data());
        }
        EXPECT_NEAR(20 * std::log10(rows[0][0].re.back() / 1e-3), gain_db, 0.02) << level_db;
    }
}

// Without the power series, a source bin goes to the time domain and back. The two filters take 4 slots together only
// when the interpolator matches the analysis prototype, and the split takes 3: as long as the dry signal waits.
TEST_F(DataBass, TheWetPathGivesASourceBackAfter7Slots) {
    constexpr size_t kSlotCount = 800;
    constexpr uint32_t kBand = 1;
    std::vector<Exact> source, wet;
    for (size_t slot = 0; slot < kSlotCount; slot += kSlots) {
        for (uint32_t i = 0; i < kSlots; ++i) {
            const auto time = static_cast<double>(slot + i);
            // The wobbling phase makes the delay measurable. A steady tone would correlate equally
            // well at every lag, since only the magnitude of the sum is kept.
            const vmr_complex value = from_polar(1, 3 * std::numbers::pi / 8 * time + 2 * std::sin(0.1 * time));
            state->ring.row(0, i)[kSourceBins[kBand]] = value;
            source.push_back(exact(value));
        }
        std::array<vmr_complex, kSlots> gathered;
        WetRows rows;
        WetSlots bins;
        TAV_GMX_PVT_data_bass_subqmf_synthesis(state, &params.coefs, 1, kSlots, gathered.data(), &rows, nullptr);
        // The analysis is run for one band and reads row 0, so the row of the band under test is
        // moved there.
        rows[0] = rows[kBand];
        TAV_GMX_PVT_data_bass_subqmf_analysis(state, 1, kSlots, &bins, &rows, scratch.get());
        TAV_GMX_PVT_data_bass_hybrid_ana(state, &params.coefs, 1, kSlots, &bins);
        // The split spreads the bin over several outputs; adding these three gives the bin back
        // for the comparison.
        for (const auto& row : bins) wet.push_back(exact(row[0] + row[2] + row[4]));
    }
    std::vector<double> likeness;
    for (size_t lag = 0; lag < 30; ++lag) {
        Exact sum = 0;
        // Starting halfway skips the filters' run-in and keeps slot - lag from going below zero.
        for (size_t slot = kSlotCount / 2; slot < kSlotCount; ++slot) sum += wet[slot] * conj(source[slot - lag]);
        likeness.push_back(abs(sum));
    }
    EXPECT_EQ(std::ranges::max_element(likeness) - likeness.begin(), 7);
}

TEST(Transposer, KeepsTheMagnitudeAndMultipliesThePhaseOnBothSides) {
    constexpr double kMagnitude = 0.25;
    constexpr double kPhase = 0.3;
    Spectrum spectrum, phasors;
    spectrum.fill(from_polar(kMagnitude, kPhase));
    phasors.fill(from_polar(1, kPhase));
    const SlopeRow& slopes = TAV_GMX_PVT_AAA_TAV_GMX_SLOPE_GAIN_TAB_INFO[2][0];
    std::array<Spectrum, kHarmonicOrders> out{};
    TAV_GMX_PVT_transposer_2nd_order(phasors.data(), spectrum.data(), 30, 92, 2, &slopes[0], out[0].data());
    TAV_GMX_PVT_transposer_3rd_order(phasors.data(), spectrum.data(), 30, 92, 0.5f, 2, &slopes[1], out[1].data());
    TAV_GMX_PVT_transposer_4th_order(phasors.data(), spectrum.data(), 30, 92, 2, &slopes[2], out[2].data());

    // The slope begins at bin 14. The fourth order begins at 15, with the gain that is meant for 14.
    const struct {
        int order, first, last, last_negative, slope_lag;
    } cases[] = {{2, 7, 23, 15, 0}, {3, 11, 34, 23, 0}, {4, 15, 46, 31, 1}};
    // The ranges follow from the bounds 30 and 92 times order / 8, rounded down: for the third
    // order 11.25 gives 11 and 34.5 gives 34. The negative side ends earlier, at 8 * order - 1.
    for (const auto& [order, first, last, last_negative, slope_lag] : cases) {
        for (int bin = -128; bin < 128; ++bin) {
            const bool is_written = std::abs(bin) >= first && bin <= last && -bin <= last_negative;
            // The slope counts octaves above bin 13 and is flat below. For the fourth order at bin
            // 27 the lag gives 26 / 13, one octave, so the gain falls by log2(4) = 2 dB.
            const double octaves = std::log2(std::max(std::abs(bin) - slope_lag, 13) / 13.0);
            const Exact expected = std::polar(2 * kMagnitude * amplitude_from_db(-std::log2(order) * octaves),
                                              order * kPhase + (order - 1) * std::numbers::pi / 4);
            // Negative bins sit in the upper half of the 256 entries, and the mask maps -1 to 255.
            // Bins outside the range must still hold the zeros they started with.
            EXPECT_LT(abs(exact(out[order - 2][bin & 255]) - (is_written ? expected : 0)), 1e-5)
                << "order " << order << ", bin " << bin;
        }
    }
}

}  // namespace
}  // namespace tav::test
