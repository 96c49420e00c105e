/*
 * Builds the limiter's fades and per-segment weights at compile time. Each segment length gets a
 * rising window and a list of pointers to weight sets, one per rate. Segments of equal duration
 * point to the same set, and a null pointer marks a segment that would last too long.
 */
#include "dynamics/peak_limiter_tables.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "base/const_math.h"
#include "base/numbers.h"

namespace tav {
namespace {

constexpr float quantise(double x) {
    // The cap matters at the top of a window: the last of 256 entries is 32767.69 before rounding
    // and would become 32768.
    return static_cast<float>(std::min(const_math::round(x * kQ15One), kQ15One - 1.0) / kQ15One);
}

template <size_t Length>
constexpr std::array<float, Length> raised_cosine_rise() {
    // Sampling half a step in makes entries i and Length - 1 - i add up to 1 before rounding, so
    // the reversed window serves as the fall.
    return const_math::tabulate<float, Length>(
        [](size_t i) { return quantise(0.5 - 0.5 * const_math::cos_turns((i + 0.5) / (2 * Length))); });
}

// The test below cross-multiplies because the arguments arrive reduced: 32 at 88200 comes as 4 at
// 11025.
constexpr tav_gmx_pvt_zvlim_coefs coefs_for(int32_t samples, int32_t rate) {
    // The set for 32 samples at 88.2 kHz is tuned for a slightly longer segment than its 0.3628 ms.
    const double segment_ms = samples * 88200 == 32 * rate ? 0.3632 : 1000.0 * samples / rate;
    // 64 samples at 48 kHz last 1.333 ms, so a half-life of 40 ms gives 2^(-1.333/40), about
    // 0.977.
    const auto decay = [=](double half_life_ms) { return quantise(const_math::exp2(-segment_ms / half_life_ms)); };
    // Complements are taken from the rounded weights, so each pair adds up to exactly 1 and a slow
    // gain of 1 stays at 1.
    return {decay(40), 1 - decay(40), decay(160), 1 - decay(160), decay(5), decay(10)};
}

// The fraction is in lowest terms, so segments of one duration share a set.
template <int32_t Samples, int32_t Rate>
constexpr tav_gmx_pvt_zvlim_coefs kCoefs = coefs_for(Samples, Rate);

template <int32_t Samples, int32_t Rate>
constexpr const tav_gmx_pvt_zvlim_coefs* shared_coefs() {
    // 64 at 96 kHz and 32 at 48 kHz both reduce to 1 / 1500.
    constexpr int32_t kCommon = std::gcd(Samples, Rate);
    // No look-ahead is longer than 128 samples at 48 kHz.
    return Samples * 48000 > 128 * Rate ? nullptr : &kCoefs<Samples / kCommon, Rate / kCommon>;
}

template <int32_t Samples>
constexpr LimiterCoefsByRate coefs_by_rate() {
    return []<size_t... Index>(std::index_sequence<Index...>) {
        return LimiterCoefsByRate{shared_coefs<Samples, kLimiterRates[Index]>()...};
    }
    (std::make_index_sequence<kLimiterRates.size()>());
}

}  // namespace
}  // namespace tav

constexpr float TAV_GMX_PVT_ZVLIM_ONE_OVER_256_L = tav::kUnityLimiterBoost;
constexpr float TAV_GMX_PVT_ZVLIM_ONE_OVER_256_S = tav::kUnityLimiterBoost;

constexpr std::array<float, 32> TAV_GMX_PVT_a_zvlim_win_32 = tav::raised_cosine_rise<32>();
constexpr std::array<float, 40> TAV_GMX_PVT_a_zvlim_win_40 = tav::raised_cosine_rise<40>();
constexpr std::array<float, 64> TAV_GMX_PVT_a_zvlim_win_64 = tav::raised_cosine_rise<64>();
constexpr std::array<float, 128> TAV_GMX_PVT_a_zvlim_win_128 = tav::raised_cosine_rise<128>();
constexpr std::array<float, 256> TAV_GMX_PVT_a_zvlim_win_256 = tav::raised_cosine_rise<256>();

// Lengths up to 64 serve every listed rate; 128 needs at least 48 kHz and 256 at least 96 kHz.
constexpr tav::LimiterCoefsByRate TAV_GMX_PVT_ap_zvlim_coefs_32 = tav::coefs_by_rate<32>();
constexpr tav::LimiterCoefsByRate TAV_GMX_PVT_ap_zvlim_coefs_40 = tav::coefs_by_rate<40>();
constexpr tav::LimiterCoefsByRate TAV_GMX_PVT_ap_zvlim_coefs_64 = tav::coefs_by_rate<64>();
constexpr tav::LimiterCoefsByRate TAV_GMX_PVT_ap_zvlim_coefs_128 = tav::coefs_by_rate<128>();
constexpr tav::LimiterCoefsByRate TAV_GMX_PVT_ap_zvlim_coefs_256 = tav::coefs_by_rate<256>();
