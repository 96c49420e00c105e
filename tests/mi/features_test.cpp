/*
 * Feeds made-up spectra, series and noise through the feature extraction and compares the results
 * with values worked out from simple formulas. The tests of the vector routines, the history, the
 * rhythm and the rap features call their code directly, while the spectral and spatial ones run a
 * whole Analyser and read its clip or cues. The classifier has scaled those by then, so clip_of
 * doubles the clip and the cue test multiplies by 64 before comparing.
 */
#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

#include "mi/analyser.h"
#include "mi/features/history.h"
#include "mi/features/rap.h"
#include "mi/features/rhythm.h"
#include "mi/vector_math.h"

namespace {

using namespace tav;
using namespace tav::mi;
using namespace tav::test;

constexpr double kTurn = 2 * std::numbers::pi;

// The clip of a mono input with magnitude_of(frame, bin), without the classifier's halving.
std::vector<float> clip_of(uint32_t frames, const std::function<double(uint32_t, uint32_t)>& magnitude_of,
                           int32_t rate = 48000) {
    Analyser analyser(mi_defaults(kSteeringMode, 0, rate));
    analyser.run(1, frames, [&](HybridBlock& block, uint32_t frame) {
        for (uint32_t bin = 0; bin < kBins; ++bin) {
            const auto magnitude = static_cast<float>(magnitude_of(frame, bin));
            // All slots get the same purely real value, so the magnitude does not depend on how
            // slots are combined into a frame's average.
            for (uint32_t slot = 0; slot < kSlots; ++slot) block.at(0, slot, bin) = {magnitude, 0};
        }
    });
    // This doubles the whole clip, so positions that the classifier does not halve come out at
    // twice their size.
    scale(analyser.clip, 2.0f);
    return analyser.clip;
}

TEST(MiMath, ApproximationsFollowTheExactFunctions) {
    // The second argument is added to the logarithm and the sum is divided by 64, which the factor
    // here undoes.
    for (double x = 1e-15; x < 1; x *= 1.37) EXPECT_NEAR(64 * TAV_GMX_PVT_mi_vec_log2(x, 3), std::log2(x) + 3, 1e-3);
    EXPECT_EQ(TAV_GMX_PVT_mi_vec_log2(1.0f, 0), 0.0f);
    // Zero has a floor in place of minus infinity: it counts as 2^-60, and -60 + 10 = -50.
    EXPECT_EQ(TAV_GMX_PVT_mi_vec_log2(0.0f, 10), -50.0f / 64);
    for (double turns = -0.49; turns < 0.5; turns += 0.035) {
        // The cosine comes first, unlike in std::atan2, and the angle is returned in turns. The
        // loop stops short of half a turn, where the sign flips.
        EXPECT_NEAR(TAV_GMX_PVT_mi_vec_atan(std::cos(kTurn * turns), std::sin(kTurn * turns)), turns, 2e-4);
    }
    for (double x = -0.85; x < 0.85; x += 0.07) {
        // Multiplying by the exact inverse makes the tolerance relative, which matters where the
        // value itself is close to 1e-6.
        EXPECT_NEAR(falling_logistic(x) * (1 + std::exp(16 * x)), 1.0, 1e-5);
    }
    // The exact value would be 1.1e-7. The approximation is already level at 9.0e-7 here, so the
    // loop above has to end before that floor is reached.
    EXPECT_NEAR(falling_logistic(1.0f), 9.0e-7, 1e-8);
    EXPECT_NEAR(TAV_GMX_PVT_mi_vec_root(3, 27.0f), 3.0f, 1e-6);
    // The root of a negative number gives 1 here, not NaN.
    EXPECT_EQ(TAV_GMX_PVT_mi_vec_root(2, -4.0f), 1.0f);
}

TEST(MiMath, PeaksTiesAndNormalising) {
    const float x[] = {0.01f, 0.03f, 0.03f, -0.1f, -0.1f, 0.02f};
    EXPECT_EQ(TAV_GMX_PVT_mi_vec_max_index(x, 6), 1u);
    for (int i = 0; i < 6; ++i) {
        // Of two equal neighbours the later one is the peak or the valley, so a plateau counts
        // once, while max_index above picks the earlier. The ends do not qualify: 0.02 at the
        // right end tops its only neighbour and is still no peak.
        EXPECT_EQ(TAV_GMX_PVT_mi_vec_check_peak(x, 6, i, 1), i == 2);
        EXPECT_EQ(TAV_GMX_PVT_mi_vec_check_valley(x, 6, i, 1), i == 4);
    }
    float out[6];
    // The largest magnitude is 0.1, from a negative value, and it can be doubled three times, to
    // 0.8, before it passes 1. The last argument caps the doublings, hence 2 in the final case.
    EXPECT_EQ(TAV_GMX_PVT_mi_vec_norm(x, out, 6, 10), 3);
    EXPECT_EQ(out[3], -0.8f);
    EXPECT_EQ(TAV_GMX_PVT_mi_vec_norm(x, out, 6, 2), 2);
}

TEST(MiMath, AutocorrelationIsUnbiased) {
    for (const uint32_t n : {12u, 32u, 256u}) {
        const Signal x = uniform_noise(n, n);
        const uint32_t lags = std::min(n, 25u);
        std::vector<float> out(lags);
        TAV_GMX_PVT_mi_vec_auto_correlation(x.data(), n, lags, out.data());
        const auto mean_product = [&](uint32_t lag) {
            return std::inner_product(x.begin() + lag, x.end(), x.begin(), 0.0) / (n - lag);
        };
        // Each lag is averaged over its own n - lag products, so long lags are not pulled towards
        // zero; with n = 12 the last lag has a single product. Dividing by 16 times the value at
        // lag 0 makes lag 0 itself read 1/16.
        for (uint32_t lag = 0; lag < lags; ++lag) EXPECT_NEAR(out[lag], mean_product(lag) / mean_product(0) / 16, 1e-6);
    }
}

TEST(MiHistory, ClipsComeOldestFirstAndAShortFirstOneIsMirrored) {
    vmr_milib_init_config config = mi_defaults();
    config.clip_start_frame = 16;
    History<1> history{};
    history.init(feature_config_of(config));
    Clip<1> clip;
    float series[32];
    float next = 1;
    const auto clip_after = [&](int frames) {
        for (int i = 0; i < frames; ++i) history.push({next++});
        history.take_clip(clip);
        const Values values = clip.gather(series, [](const auto& row) { return row[0]; });
        return std::vector<float>{values[0], values[1], values[2], values[15], values[16], values[31]};
    };
    // The 16 frames fill positions 16 to 31 with 1 to 16. The half before them mirrors these, from
    // 1 at position 15 up to 14 at position 2, and the two oldest positions stay zero.
    EXPECT_EQ(clip_after(16), (std::vector<float>{0, 0, 14, 1, 1, 16}));
    // Two more frames move everything by two places, so the 14 goes from position 2 to 0. The
    // mirrored part moves along with the rest and is not built anew.
    EXPECT_EQ(clip_after(2), (std::vector<float>{14, 13, 12, 2, 3, 18}));
}

TEST(MiFeatures, SteadyFlatSpectrumHasLevelAndSharesButNoMovement) {
    constexpr double kMagnitude = 0.01;
    // The clip holds the last 32 of the 36 frames, so the very first frame, which has no steady
    // one before it, has left it.
    const std::vector<float> clip = clip_of(36, [](uint32_t, uint32_t) { return kMagnitude; });
    // 128 * 77 * 0.01 = 98.56, which makes this ln(99.56) / 32, about 0.144.
    EXPECT_NEAR(clip[0], std::log(1 + 128 * kBins * kMagnitude) / 32, 1e-4);
    EXPECT_NEAR(clip[1], 1.0 / 32, 1e-6);
    EXPECT_NEAR(clip[2], 4.0 / kBins, 1e-6);
    EXPECT_NEAR(clip[3], std::log(1 + 128 * 4 * kMagnitude) / 32, 1e-4);
    EXPECT_NEAR(clip[4 + 7], 6.0 / kBins, 1e-6);
    EXPECT_NEAR(clip[12 + 7], 6.0 / kBins / 16, 1e-6);
    EXPECT_NEAR(clip[40 + 2], (3.0 - 5.0) / kBins / 16, 1e-6);
    // The first peak is bins 0 to 4, the second bins 5 to 9.
    EXPECT_NEAR(clip[kResidualSlot.first], 72.0 / kBins / 32, 1e-6);
    EXPECT_NEAR(clip[kResidualSlot.first + 1], 67.0 / kBins / 32, 1e-6);
    EXPECT_NEAR(clip[kResidualSlot.first + 6], 72.0 / kBins / 32, 1e-6);
    // No frame differs from the one before and no bin from its neighbour, so slots that measure
    // either kind of difference must be zero.
    for (const ClipSlot still : {ClipSlot{20, 20}, ClipSlot{58, 155}, kVariationSlot, kContrastSlot, kCepstralFluxSlot,
                                 kSpectralFluxSlot, kCepstralDeltaSlot}) {
        for (uint32_t i = still.first; i < still.end(); ++i) EXPECT_NEAR(clip[i], 0, 1e-6) << i;
    }
}

TEST(MiFeatures, CombShowsAsContrastAndVariation) {
    const std::vector<float> clip = clip_of(32, [](uint32_t, uint32_t bin) { return bin % 2 ? 0.1 : 0.01; });
    // Of the 77 bins, 38 are odd at 0.1 and 39 even at 0.01, so the norm is 0.6196. Four steps of
    // 0.09 averaged over five then give 0.072 / 0.6196 = 0.116.
    const double norm = std::sqrt(38 * 0.1 * 0.1 + 39 * 0.01 * 0.01);
    EXPECT_NEAR(clip[kVariationSlot.first], 4 * 0.09 / 5 / norm, 1e-5);
    for (uint32_t band = 0; band < kSubbands; ++band) {
        // The loud and quiet bins differ tenfold in each band, whatever its width.
        EXPECT_NEAR(clip[kContrastSlot.first + band], std::log(10) / 32, 1e-4);
    }
}

TEST(MiFeatures, TremoloShowsInItsModulationBinAndInTheFlux) {
    // Three whole cycles fit into 32 frames, so nothing leaks into the neighbouring modulation
    // bins.
    const auto gain = [](uint32_t frame) { return 1 + 0.6 * std::cos(kTurn * 3 * frame / 32); };
    const std::vector<float> clip = clip_of(40, [&](uint32_t frame, uint32_t) { return 0.05 * gain(frame); });
    // The bins of a row count from one cycle, so three cycles land in bin 2, at half of the 0.6
    // swing.
    for (uint32_t i = 0; i < 8 * 16; ++i) EXPECT_NEAR(clip[58 + i], i % 16 == 2 ? 0.3 : 0, 1e-5) << i;

    // The level crosses several exponents.
    double flux = 0;
    for (uint32_t i = 0; i < 32; ++i) {
        // The clip is the last 32 of 40 frames, hence i + 8, and each frame is set against the one
        // before it. Dividing by the sum of both levels cancels the 0.05.
        flux += TAV_GMX_PVT_hamming_weight_frm32_tab[i] / 24 * std::abs(gain(i + 8) - gain(i + 7)) /
                (gain(i + 8) + gain(i + 7));
    }
    EXPECT_NEAR(clip[kSpectralFluxSlot.first], flux, 1e-5);
}

TEST(MiFeatures, CepstraFollowTheTiltButNotTheLevel) {
    const auto cepstra = [](double level, double tilt) {
        const auto clip = clip_of(32, [=](uint32_t, uint32_t bin) { return level * std::pow(tilt, bin); });
        return std::vector<float>(&clip[kCepstrumSlot.first], &clip[kCepstrumSlot.first + 8]);
    };
    const std::vector<float> dull = cepstra(0.5, 0.9);
    const std::vector<float> quiet = cepstra(0.013, 0.9);
    for (uint32_t i = 0; i < 8; ++i) EXPECT_NEAR(quiet[i], dull[i], 1e-4);
    // A falling spectrum lifts the first coefficient well above that of a flat one, which shows
    // that the match above does not come from coefficients that ignore the input.
    EXPECT_GT(dull[0], cepstra(0.5, 1.0)[0] + 0.1);
}

TEST(MiFeatures, BandsKeepTheirFrequenciesAtEveryRate) {
    struct Case {
        int32_t rate;
        double bass_bins;
        double top_band_bins;
        uint32_t last_mel_bin;
    };
    // A bin's width goes with the rate, so a fixed span of frequency needs more bins as the rate
    // falls: from 48 to 32 kHz the bass grows from 4 bins to 6, a factor of 1.5.
    for (const Case& c : {Case{48000, 4, 6, 33}, Case{44100, 4, 7, 35}, Case{32000, 6, 9, 44}}) {
        SCOPED_TRACE(c.rate);
        const std::vector<float> flat = clip_of(
            32, [](uint32_t, uint32_t) { return 0.01; }, c.rate);
        EXPECT_NEAR(flat[2], c.bass_bins / kBins, 1e-6);
        EXPECT_NEAR(flat[4 + 7], c.top_band_bins / kBins, 1e-6);

        const auto first_cepstrum = [&](uint32_t tone_bin) {
            return clip_of(
                2, [=](uint32_t, uint32_t bin) { return 0.1 * (bin == tone_bin); }, c.rate)[kCepstrumSlot.first];
        };
        // The two checks pin the upper edge from both sides: a tone in the last bin moves the
        // coefficient, and one bin higher it leaves no trace.
        EXPECT_LT(first_cepstrum(c.last_mel_bin), -1e-3);
        EXPECT_NEAR(first_cepstrum(c.last_mel_bin + 1), 0, 1e-6);
    }
}

TEST(MiFeatures, GatesCloseOnFaintNoise) {
    struct Case {
        float amplitude;
        bool has_cues;
        bool has_shape;
    };
    // The gates close one after the other: cues stop between 1e-4 and 1e-7, the spectral shape
    // between 1e-7 and 1e-11.
    for (const Case& c :
         {Case{1e-4f, true, true}, Case{1e-7f, false, true}, Case{1e-11f, false, false}, Case{0.0f, false, false}}) {
        SCOPED_TRACE(c.amplitude);
        Analyser analyser;
        analyser.run(2, 4, pulsing_noise(c.amplitude));
        const Values histograms = Values(analyser.cues).first(66);
        EXPECT_EQ(sum(histograms) > 0, c.has_cues);
        EXPECT_EQ(analyser.clip[kContrastSlot.first] > 0, c.has_shape);
        EXPECT_EQ(analyser.clip[kSpectralFluxSlot.first] > 0, c.has_shape);
        // A NaN or an infinity in any value would carry into the sum, so one check covers them
        // all. Exact silence is the hard case for logarithms and divisions.
        EXPECT_TRUE(std::isfinite(sum(analyser.clip) + sum(analyser.cues)));
    }
}

TEST(MiRhythm, TellsABeatFromRandomAndSteadyLevels) {
    Memory scratch(TAV_GMX_PVT_sben_rhythm_query_scratch());
    const auto rhythm_of = [&](auto level_at) {
        LongSeries series;
        for (uint32_t i = 0; i < kLongFrames; ++i) series[i] = level_at(i);
        std::array<float, kRhythmValues> rhythm;
        // The scratch is passed on from call to call without clearing, so no result may depend on
        // what the previous call left there.
        TAV_GMX_PVT_sben_rhythm_calc(series.data(), series.data(), kLongFrames, rhythm.data(), scratch.get());
        return rhythm;
    };
    const auto beat = rhythm_of([](uint32_t i) { return i % 8 == 4 ? 1.0f : 0.0f; });
    EXPECT_NEAR(beat[0], std::log(1 + 2 * 8 * 0.5413411) / 32, 1e-4);
    EXPECT_EQ(beat[1], 1.0f / 8);
    EXPECT_NEAR(beat[2], 1.0 / 16, 1e-6);

    Random random(3);
    EXPECT_LT(rhythm_of([&](uint32_t) { return random.uniform() + 1; })[2], 0.03);
    // A steady level matches itself at every lag, yet it must give exact zeros and not a perfect
    // beat.
    EXPECT_EQ(rhythm_of([](uint32_t) { return 1.0f; }), (std::array<float, kRhythmValues>{}));
}

TEST(MiRap, DescribesPausesAndSyllables) {
    Memory memory(TAV_GMX_PVT_sben_rap_query_memory());
    Memory scratch(TAV_GMX_PVT_sben_rap_query_scratch());
    tav_gmx_pvt_sben_rap_state* state = TAV_GMX_PVT_sben_rap_init(memory.get());
    // In every 32 frames: three syllables and a pause. The middle band never pauses.
    const auto level = [](uint32_t frame) {
        constexpr float kSyllable[] = {1.0f, 1.0f, 1.5f, 2.0f, 2.0f, 1.5f, 1.2f, 1.1f};
        return frame % 32 < 24 ? kSyllable[frame % 8] : 0.0f;
    };
    std::array<float, 28> out{};
    // The 288 frames are one 32-frame period more than the 256 over which syllables are counted.
    // The output is overwritten on each call, and only the last is checked.
    for (uint32_t frame = 0; frame < 288; frame += 8) {
        float low[8];
        float middle[8];
        for (uint32_t i = 0; i < 8; ++i) low[i] = level(frame + i), middle[i] = 1.0f;
        TAV_GMX_PVT_sben_rap_process(state, low, middle, 8, out.data(), scratch.get());
    }
    const float* low = &out[4];
    // Smoothing makes the frames at both edges of a pause quiet too.
    EXPECT_EQ(low[0], 9.0f / 32);
    // Eight periods with three syllables each make 24. The two equal tops of 2.0 within a syllable
    // must therefore count once.
    EXPECT_EQ(low[2], 24.0f / 256);
    EXPECT_NEAR(low[6], 3.0 / 8, 1e-6);
    EXPECT_NEAR(low[8], 1.0, 1e-6);
    // The periods are all alike, so the deviations vanish.
    for (const int deviation : {3, 5, 7, 9}) EXPECT_NEAR(low[deviation], 0, 1e-6);
    EXPECT_EQ(std::count(&out[18], out.end(), 0.0f), 10);
}

TEST(MiSpatialCues, FindLevelAndTimeDifferences) {
    // Time cells are about 1/16 ms wide, with no delay at 15: 0.25 ms lies four cells up and -0.13
    // ms two down. Level cells start at 0 for equal channels, and a gain of 20 falls into the end
    // cell, 10.
    struct Case {
        float amplitude;
        float right_gain;
        double right_delay_s;
        uint32_t level_cell;
        uint32_t time_cell;
    };
    // The last one is loud enough for a negative frame exponent.
    for (const Case& c : {Case{0.05f, 1.0f, 0, 0, 15}, Case{0.001f, 0.35f, 0.25e-3, 4, 19},
                          Case{0.05f, 20.0f, -0.13e-3, 10, 13}, Case{2.0f, 0.7f, 0, 1, 15}}) {
        std::array<vmr_complex, kBins> path;
        for (uint32_t bin = 0; bin < kBins; ++bin) {
            // Turning each bin by -2 pi * frequency * delay is a pure delay, so a positive value
            // makes the right channel lag the left.
            const double angle = -kTurn * bin_centre(bin) * 48000 * c.right_delay_s;
            path[bin] = {static_cast<float>(c.right_gain * std::cos(angle)),
                         static_cast<float>(c.right_gain * std::sin(angle))};
        }
        Analyser analyser;
        TAV_GMX_PVT_vmr_milib_set_legacy_enable(analyser.library, 0);
        Random random(1);
        analyser.run(2, 6, [&](HybridBlock& block, uint32_t) {
            block.fill_with_noise(0, random, c.amplitude);
            for (uint32_t i = 0; i < kSlots * kBins; ++i) {
                const auto [re, im] = block.at(0, i / kBins, i % kBins);
                const vmr_complex h = path[i % kBins];
                block.at(1, i / kBins, i % kBins) = {re * h.re - im * h.im, re * h.im + im * h.re};
            }
        });
        // Six of the clip's 48 frames are filled.
        const auto mean = [&](uint32_t column) { return analyser.cues[column] * 64 * 8; };
        // mean() undoes two factors: 64 from the classifier, and 8 because 6 of 48 frames are
        // filled. A single source puts a frame's whole weight into one cell.
        EXPECT_NEAR(mean(22 + c.level_cell), 1, 1e-5);
        EXPECT_NEAR(mean(33 + c.level_cell), 1, 1e-5);
        // The weight may fall into either of the two top cells, so only their sum is fixed.
        EXPECT_NEAR(mean(44 + 9) + mean(44 + 10), 1, 1e-5);
        EXPECT_NEAR(mean(66 + c.time_cell), 18, 1e-4);
        EXPECT_NEAR(mean(98), 1, 1e-5);
        // The deviations follow the 100 means. A column that is 1 in an eighth of the frames and 0
        // in the others has a variance of 1/8 * 7/8 = 7/64.
        EXPECT_NEAR(analyser.cues[100 + 98] * 64, std::sqrt(7.0) / 8, 1e-5);
    }
}

}  // namespace
