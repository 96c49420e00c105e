// The per-pair speaker virtualizer, against a design in double precision and on blocks of bins.
#include <gtest/gtest.h>

#include <complex>
#include <numbers>

#include "signal/pair_mix.h"
#include "spatial/speaker/pair.h"
#include "support/exact.h"
#include "support/hybrid_block.h"
#include "support/memory.h"

namespace tav::test {
namespace {

constexpr double kPi = std::numbers::pi;
// The weights run from -0.25 upwards by 0.01, so they differ from bin to bin and an exponent taken
// from the wrong bin shows.
constexpr auto kWeights = const_math::tabulate<float, kBins>([](size_t bin) { return -0.25 + 0.01 * bin; });

// One set of filters for a target angle and a loudspeaker angle, built inside the memory that the
// struct owns. The pair is symmetric: the direct filter serves left to left and right to right,
// and the cross filter serves both crossings.
struct Set {
    Set(int32_t target, int32_t speakers, const float* weights = nullptr, uint32_t rate = 48000) {
        const int32_t angles[] = {target, speakers};
        const auto& grid = band_layout(rate);
        coefs = TAV_GMX_PVT_sv_coefs_gen(kBins, kMaxBands, TAV_GMX_PVT_A_TAV_GMX_HCQMF_NORMALIZED_FREQUENCIES.data(),
                                         grid.bin_frequencies.data(), grid.band_ends.data(), rate, angles, 0, weights,
                                         memory.get());
    }

    Exact direct(uint32_t bin) const { return exact(coefs->first_to_first[bin]); }
    Exact cross(uint32_t bin) const { return exact(coefs->first_to_second[bin]); }

    Memory memory{TAV_GMX_PVT_sv_coefs_query_memory(kBins, kMaxBands, 1)};
    tav_gmx_pvt_sv_coefs* coefs;
};

// To the near and the far ear of a sphere of 9 cm, up to a common factor.
std::array<Exact, 2> ear_paths(double degrees, double frequency, double rate) {
    const double angle = degrees * kPi / 180;
    // At 48 kHz the radius is 0.09 / 343 * 48000 = 12.6 samples. Frequencies are in cycles per
    // sample, so z is a delay of one sample.
    const double radius_samples = 0.09 / 343 * rate;
    const Exact z = std::polar(1.0, -2 * kPi * frequency);
    const auto shelf = [&](double side) {
        return (1.0 + z) / radius_samples + (1 + side * std::sin(angle)) * (1.0 - z);
    };
    // The way round the head delays the far ear by radius * (angle + sin(angle)): at 30 degrees
    // that is 12.6 * (0.524 + 0.5), or about 12.9 samples. At 0 degrees both paths are equal.
    return {shelf(1), shelf(-1) * std::polar(1.0, -2 * kPi * frequency * radius_samples * (angle + std::sin(angle)))};
}

TEST(PairFilters, GiveTheEarsWhatTheTargetPairWouldAtUnitPower) {
    // The second number is the target as the model sees it: -100 degrees lies as far to the side
    // as 80, mirrored about 90. The sign of a loudspeaker angle does not matter either.
    for (const auto& [target, folded, speakers, rate] :
         {std::array{30, 30, 10, 48000}, {-100, 80, -1, 44100}, {90, 90, 30, 32000}, {10, 10, 10, 48000}}) {
        const Set set(target, speakers, nullptr, rate);
        for (uint32_t bin = 0; bin < kBins; ++bin) {
            const auto [near, far] = ear_paths(std::abs(speakers), bin_centre(bin), rate);
            const auto [wanted_near, wanted_far] = ear_paths(folded, bin_centre(bin), rate);
            const Exact near_gain = (near * set.direct(bin) + far * set.cross(bin)) / wanted_near;
            const Exact far_gain = (far * set.direct(bin) + near * set.cross(bin)) / wanted_far;
            // Both ears have to get the same positive real gain against the target pair. The level
            // may vary from bin to bin, because it is set by the filters' power being 1.
            EXPECT_LT(std::abs(far_gain / near_gain - 1.0), 2e-3) << target << " " << bin;
            EXPECT_NEAR(std::arg(near_gain), 0, 2e-3) << target << " " << bin;
            EXPECT_NEAR(std::norm(set.direct(bin)) + std::norm(set.cross(bin)), 1, 1e-5);
        }
    }
    // With the loudspeakers at 0 degrees the near and far paths are the same and cannot be
    // separated, so the direct filter is expected to pass the sound unchanged.
    EXPECT_EQ(Set(30, 0).direct(5), Exact(1));
}

TEST(PairFilters, AreEqualizedByTheirPowerAlongTheListeningLineUpToTwoKilohertz) {
    const Set plain(90, -10);
    const Set equalized(90, -10, kWeights.data());
    for (uint32_t bin = 0; bin < 20; ++bin) {
        const double hz = std::floor(bin_centre(bin) * 48000);
        double sum = 0;
        for (int place = -30; place <= 30; ++place) {
            const auto path = [&](double side) {
                const double metres = std::hypot(0.00762 * place + side * 0.6858 * std::tan(kPi / 18), 0.6858);
                return std::polar(1.0, -2 * kPi * 0.011661808 * metres * hz);
            };
            sum += std::norm(plain.direct(bin) * path(1) + plain.cross(bin) * path(-1));
        }
        // Bins 18 and 19 have weights of -0.07 and -0.06 but must stay as they were, which checks
        // the upper limit of the equalizer.
        const double gain = bin < 18 ? std::pow(sum / 62, kWeights[bin]) : 1;
        EXPECT_LT(std::abs(equalized.direct(bin) / plain.direct(bin) / gain - 1.0), 1.5e-3) << bin;
        EXPECT_LT(std::abs(equalized.cross(bin) / plain.cross(bin) / gain - 1.0), 1.5e-3) << bin;
    }
}

TEST(PairFilters, StopLowerForWiderLoudspeakers) {
    // At 48 kHz the filters stop at bin 27 for 10 degrees and at bin 18 for 30. At 2 and at 31
    // degrees they cover all 77 bins, so the limit applies only in between.
    for (const auto& [angle, rate, bins, bands] : {std::array{-10, 48000, 27, 14},
                                                   {30, 48000, 18, 10},
                                                   {2, 48000, 77, 20},
                                                   {3, 32000, 77, 19},
                                                   {31, 48000, 77, 20}}) {
        const Set set(90, angle, nullptr, rate);
        EXPECT_EQ(set.coefs->cutoff_bin, bins) << angle;
        EXPECT_EQ(set.coefs->band_count, bands) << angle;
    }
    // The tables, angles and memory are all null here, so the refusal has to come before any of
    // them is read.
    EXPECT_EQ(TAV_GMX_PVT_sv_coefs_gen(kBins, kMaxBands, {}, {}, {}, 48000, {}, 1, {}, {}), nullptr);
}

// The same layout function first measures the bytes and then places the pair in them, so size and
// layout cannot drift apart. The memory has to be ready before the constructor body runs, and the
// pair must not outlive it.
struct Pair {
    Pair() {
        Arena arena(memory.get());
        pair = lay_out_pair(arena);
    }

    // The first channel is 1 in every bin.
    void run(float second, float amount, int32_t nominal, uint32_t start_bin = 0) {
        for (uint32_t slot = 0; slot < kSlots; ++slot) {
            std::fill_n(&block.at(kLeft, slot, 0), kBins, vmr_complex{1, 0});
            std::fill_n(&block.at(kRight, slot, 0), kBins, vmr_complex{second, 0});
        }
        tav_speaker_virtualizer_process_channel(&pair, block.view.data[kLeft], block.view.data[kRight], kSlots, amount,
                                                kBands48k.bin_frequencies.data(), kBands48k.band_ends.data(), 48000,
                                                nominal, 10, start_bin, nullptr, nullptr);
    }

    Exact out(uint32_t channel, uint32_t bin) { return exact(block.at(channel, kSlots - 1, bin)); }

    Memory memory{bytes_for(lay_out_pair)};
    tav_gmx_pvt_sv_pair pair;
    HybridBlock block{2};
};

TEST(PairVirtualizer, SendsMoreOfANarrowerImageAroundTheFilters) {
    const Set set(90, 10);
    // The share is the part of the mid signal that bypasses the filters. For a second channel of
    // 0.5 the mid is 0.75 and two thirds of it, 0.5, goes around. The filters then get 1 - 0.5 =
    // 0.5 on the left and nothing on the right.
    for (const auto& [second, share] : {std::pair{1.0f, 0.98}, {0.5f, 2.0 / 3}, {0.0f, 0.02}, {-1.0f, 0.0}}) {
        Pair widened;
        widened.run(second, 1, 90, 5);
        const double centre = share * (1 + second) / 2;
        for (uint32_t bin = 0; bin < kBins; ++bin) {
            // Outside the start bin and the filters' last bin, direct is 1 and cross is 0, so the
            // bypassed part and the rest add up to the input again.
            const bool is_inside = bin >= 5 && bin < 27;
            const Exact direct = is_inside ? set.direct(bin) : 1;
            const Exact cross = is_inside ? set.cross(bin) : 0;
            EXPECT_LT(std::abs(centre + direct * (1 - centre) + cross * (second - centre) - widened.out(kLeft, bin)),
                      1e-5);
            EXPECT_LT(std::abs(centre + cross * (1 - centre) + direct * (second - centre) - widened.out(kRight, bin)),
                      1e-5);
        }
    }
}

TEST(PairVirtualizer, FollowsAChangeOfWidthWithTheBandsTimeConstant) {
    Pair widened;
    // Equal channels fill the mid energy, then opposite ones leave it without input. Taking the
    // ratio makes the level reached in the first five blocks irrelevant; twelve blocks leave
    // exp(-64 / 63), about 0.36.
    for (int block = 0; block < 5; ++block) widened.run(1, 1, 30);
    const float before = widened.pair.state->mid_energies[9];
    for (int block = 0; block < 12; ++block) widened.run(-1, 1, 30);
    EXPECT_NEAR(widened.pair.state->mid_energies[9] / before, std::exp(-64.0 / 63), 2e-3);
}

TEST(PairVirtualizer, TheAmountBlendsTheTwoNearestFeedAngles) {
    // The feed angle runs from 10 degrees to the nominal one with the square of the amount,
    // limited to 1. An amount of 0.5 towards 90 gives 10 + 0.25 * 80 = 30 degrees, which lies 0.4
    // of the way from 28 to 33.
    const struct {
        float amount;
        int32_t nominal, from, to;
        double share;
    } cases[] = {{0, 90, 10, 10, 0},      {0.5f, 90, 28, 33, 0.4}, {0.9f, 90, 71, 80, 3.8 / 9}, {1.2f, 90, 90, 90, 0},
                 {0.9f, 30, 25, 27, 0.6}, {0.5f, 10, 10, 10, 0},   {0.5f, 12, 10, 11, 0.5}};
    Pair widened;
    for (const auto& [amount, nominal, from, to, share] : cases) {
        // Opposite channels have no mid signal, so nothing bypasses the filters and the left
        // output is simply direct minus cross.
        widened.run(-1, amount, nominal);
        const Set a(from, 10);
        const Set b(to, 10);
        for (const uint32_t bin : {0, 17, 26}) {
            const Exact expected =
                (1 - share) * (a.direct(bin) - a.cross(bin)) + share * (b.direct(bin) - b.cross(bin));
            EXPECT_LT(std::abs(widened.out(kLeft, bin) - expected), 1e-5) << amount << " " << nominal;
        }
    }
}

TEST(PairMixes, ChangeExactlyTheirBins) {
    HybridBlock block(2);
    for (const uint32_t bin : {0, 76, 77}) block.at(kLeft, 3, bin) = {3, 1}, block.at(kRight, 3, bin) = {1, -1};
    TAV_GMX_PVT_shuffle_process_inplace(&block.view);
    // The shuffle turns 3 + j and 1 - j into 4 and 2 + 2j, times 0.707. The mix then gives 1 * 4 +
    // 2 * (2 + 2j) = 8 + 4j and 3 * 4 + 4 * (2 + 2j) = 20 + 8j. Bin 77 lies just past the last bin
    // and must not change.
    TAV_GMX_PVT_VMRcand_CLCLmixCLCLSSSSU_inplace(&block.at(kLeft, 3, 0), &block.at(kRight, 3, 0), 1, 2, 3, 4, kBins);
    for (const uint32_t bin : {0, 76}) {
        EXPECT_LT(std::abs(exact(block.at(kLeft, 3, bin)) - 0.70700073 * Exact(8, 4)), 1e-5);
        EXPECT_LT(std::abs(exact(block.at(kRight, 3, bin)) - 0.70700073 * Exact(20, 8)), 1e-5);
    }
    EXPECT_EQ(exact(block.at(kLeft, 3, 77)), Exact(3, 1));
}

}  // namespace
}  // namespace tav::test
