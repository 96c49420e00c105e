#include "spatial/speaker/pair_filters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/arena.h"
#include "base/const_math.h"
#include "base/numbers.h"
#include "dsp/complex_math.h"
#include "signal/fast_math.h"

using namespace tav;

namespace {

// The head has a radius of 9 cm.
constexpr float kShadowCornerTerm = 476.3889f;  // the speed of sound over 8 radii
constexpr float kDelayTerm = 0.0020991254f;     // its inverse

// The listener sits 27 inches from the line of the loudspeakers.
constexpr double kListenerDistanceM = 0.6858;
constexpr float kListenerDistanceSquared = 0.47032163f;
// Four over the speed of sound, and one more than there are positions. Both are on purpose: the equalization weights
// are tuned with them.
constexpr float kTurnsPerMetreAndHz = 0.011661808f;
constexpr float kPowerDivisor = 62.0f;
constexpr float kHighestEqualizedHz = 2000.0f;

tav_gmx_pvt_sv_coefs* lay_out(Arena& arena, uint32_t bins, uint32_t bands, bool is_symmetric) {
    const auto filter = [&] { return arena.make<vmr_complex>(round_up_to_lanes(bins), kRowAlignment); };
    auto* set = arena.take<tav_gmx_pvt_sv_coefs>(1, kRowAlignment);
    vmr_complex* direct = filter();
    vmr_complex* cross = filter();
    vmr_complex* other_cross = is_symmetric ? cross : filter();
    vmr_complex* other_direct = is_symmetric ? direct : filter();
    auto* smoothing = arena.take<float>(bands);
    if (set) *set = {direct, cross, other_cross, other_direct, smoothing, 0, 0};
    return set;
}

vmr_complex lag_by(float turns) {
    const float radians = 2 * kPi * (turns - std::round(turns));
    return {std::cos(radians), -std::sin(radians)};
}

// [[direct, cross], [cross, direct]]
struct SymmetricPair {
    vmr_complex direct;
    vmr_complex cross;
};

// The way from a pair of sources to the ears: a first-order shelf for each ear, and a delay for the far one. The
// shelves' common pole is left out, since it cancels between target and loudspeakers.
class SphericalHead {
public:
    SphericalHead(int32_t degrees, uint32_t sample_rate) {
        const int32_t magnitude = std::abs(degrees);
        const float angle = static_cast<float>(std::abs(magnitude > 90 ? 180 - magnitude : magnitude)) * (kPi / 180);
        const auto nyquist = static_cast<float>(sample_rate / 2);  // NOLINT(bugprone-integer-division): whole Hz
        const float corner = kShadowCornerTerm / nyquist;
        const float shadow = std::sin(angle) / 4;
        near_ = {corner + 0.25f + shadow, corner - 0.25f - shadow};
        far_ = {corner + 0.25f - shadow, corner - 0.25f + shadow};
        scale_ = 0.5f / std::max(near_.largest_gain(), far_.largest_gain());
        delay_samples_ = nyquist * kDelayTerm * (angle + std::sin(angle)) / 4;
    }

    // `unit_delay` is the response of one sample's delay at `frequency`, a fraction of the rate.
    SymmetricPair paths(float frequency, vmr_complex unit_delay) const {
        return {near_.response(unit_delay) * scale_,
                far_.response(unit_delay) * scale_ * lag_by(delay_samples_ * frequency)};
    }

private:
    struct Shelf {
        float now;
        float before;

        float largest_gain() const { return std::fabs(now) + std::fabs(before); }
        vmr_complex response(vmr_complex unit_delay) const { return vmr_complex{now, 0.0f} + unit_delay * before; }
    };

    Shelf near_{};
    Shelf far_{};
    float scale_;
    float delay_samples_;
};

// The target's paths times the inverse of the loudspeakers', at unit power. Loudspeakers in one place have no inverse,
// and pass unchanged.
SymmetricPair widening_filter(const SymmetricPair& target, const SymmetricPair& speakers) {
    const vmr_complex determinant = speakers.direct * speakers.direct - speakers.cross * speakers.cross;
    const vmr_complex direct = times_conj(speakers.direct * target.direct - speakers.cross * target.cross, determinant);
    const vmr_complex cross = times_conj(speakers.direct * target.cross - target.direct * speakers.cross, determinant);
    const float norm = std::sqrt(power(direct) + power(cross));
    if (norm == 0.0f) return {{1.0f, 0.0f}, {}};
    return {direct * (1.0f / norm), cross * (1.0f / norm)};
}

// The power with which one input arrives along the listening line. The line is symmetric, so only the cosine of the
// phase between the two loudspeakers counts, and one half of it tells all.
class ListeningLine {
public:
    explicit ListeningLine(int32_t speaker_angle) {
        const float offset = TAV_GMX_PVT_A_SV_LATERAL_OFFSETS[std::abs(speaker_angle)];
        const auto distance = [](float across) { return std::sqrt(across * across + kListenerDistanceSquared); };
        for (size_t i = 0; i < half_phases_per_hz_.size(); ++i) {
            const float x = TAV_GMX_PVT_A_SV_LISTENING_LINE[i];
            half_phases_per_hz_[i] = kPi * kTurnsPerMetreAndHz * (distance(x + offset) - distance(x - offset));
        }
    }

    // As the power on the centre line plus what the other places add, which does not cancel in the lowest bins.
    float mean_power(const SymmetricPair& filter, float hz) const {
        float spread = 0.0f;
        for (const float half_phase_per_hz : half_phases_per_hz_) {
            const float sine = std::sin(half_phase_per_hz * hz);
            spread += 2 * sine * sine;
        }
        const float in_phase = kListeningPositions * power(filter.direct + filter.cross);
        return (in_phase - 4 * times_conj(filter.direct, filter.cross).re * spread) / kPowerDivisor;
    }

private:
    std::array<float, kListeningPositions / 2> half_phases_per_hz_{};
};

// Gives back some of the bass that the two loudspeakers take from each other.
void equalize(tav_gmx_pvt_sv_coefs& set, uint32_t bins, const float* normalized_frequencies, uint32_t sample_rate,
              int32_t speaker_angle, const float* weights) {
    const ListeningLine line(speaker_angle);
    for (uint32_t bin = 0; bin < bins; ++bin) {
        const float hz = std::floor(normalized_frequencies[bin] * static_cast<float>(sample_rate));
        if (hz > kHighestEqualizedHz) continue;
        const SymmetricPair filter = {set.first_to_first[bin], set.first_to_second[bin]};
        const float gain = fast_exp2(weights[bin] * fast_log2_cubic(line.mean_power(filter, hz)));
        set.first_to_first[bin] = filter.direct * gain;
        set.first_to_second[bin] = filter.cross * gain;
    }
}

// The lower of two that are equally near.
uint32_t nearest_bin(const uint32_t* bin_frequencies, uint32_t bins, uint32_t hz) {
    const auto above =
        static_cast<uint32_t>(std::lower_bound(bin_frequencies, bin_frequencies + bins, hz) - bin_frequencies);
    if (above == 0) return 0;
    return above == bins || hz - bin_frequencies[above - 1] <= bin_frequencies[above] - hz ? above - 1 : above;
}

}  // namespace

constexpr std::array<float, kMaxBands> TAV_GMX_PVT_A_SV_SMOOTHING_COEFS = {
    0.9866f, 0.9861f, 0.9855f, 0.9848f, 0.9841f, 0.9833f, 0.9824f, 0.9814f, 0.9803f, 0.9791f,
    0.9777f, 0.976f,  0.9742f, 0.972f,  0.9695f, 0.9664f, 0.9626f, 0.9579f, 0.9518f, 0.9437f};

constexpr std::array<uint32_t, kWidestSpeakerAngle> TAV_GMX_PVT_A_SV_CUTOFF_FREQUENCIES = {
    56954, 27507, 17970, 13285, 10510, 8679, 7382, 6416, 5670, 5076, 4593, 4192, 3854, 3565, 3316,
    3099,  2908,  2738,  2587,  2452,  2329, 2218, 2117, 2024, 1939, 1861, 1789, 1722, 1660, 1602};

constexpr std::array<float, kWidestSpeakerAngle + 1> TAV_GMX_PVT_A_SV_LATERAL_OFFSETS =
    const_math::tabulate<float, kWidestSpeakerAngle + 1>([](size_t degrees) {
        const double turns = static_cast<double>(degrees) / 360;
        return kListenerDistanceM * const_math::sin_turns(turns) / const_math::cos_turns(turns);
    });

// Nine inches to either side.
constexpr std::array<float, kListeningPositions> TAV_GMX_PVT_A_SV_LISTENING_LINE =
    const_math::tabulate<float, kListeningPositions>([](size_t i) { return 0.00762 * (static_cast<double>(i) - 30); });

uint32_t TAV_GMX_PVT_sv_coefs_query_memory(uint32_t bins, uint32_t bands, int32_t symmetric) {
    return bytes_for(lay_out, bins, bands, symmetric != 0);
}

tav_gmx_pvt_sv_coefs* TAV_GMX_PVT_sv_coefs_init(uint32_t bins, uint32_t bands, void* memory) {
    Arena arena(memory);
    tav_gmx_pvt_sv_coefs* set = lay_out(arena, bins, bands, true);
    std::copy_n(TAV_GMX_PVT_A_SV_SMOOTHING_COEFS.begin(), bands, set->smoothing);
    return set;
}

tav_gmx_pvt_sv_coefs* TAV_GMX_PVT_sv_coefs_gen(uint32_t bins, uint32_t bands, const float* normalized_frequencies,
                                               const uint32_t* bin_frequencies, const uint32_t* band_ends,
                                               uint32_t sample_rate, const int32_t* angles, int32_t asymmetric,
                                               const float* eq_weights, void* memory) {
    if (asymmetric != 0) return nullptr;
    tav_gmx_pvt_sv_coefs* set = TAV_GMX_PVT_sv_coefs_init(bins, bands, memory);
    const int32_t speaker_angle = angles[1];
    const SphericalHead target(angles[0], sample_rate);
    const SphericalHead speakers(speaker_angle, sample_rate);
    for (uint32_t bin = 0; bin < bins; ++bin) {
        const float frequency = normalized_frequencies[bin];
        const vmr_complex unit_delay = lag_by(frequency);
        const SymmetricPair filter =
            widening_filter(target.paths(frequency, unit_delay), speakers.paths(frequency, unit_delay));
        set->first_to_first[bin] = filter.direct;
        set->first_to_second[bin] = filter.cross;
    }
    if (eq_weights != nullptr) equalize(*set, bins, normalized_frequencies, sample_rate, speaker_angle, eq_weights);
    TAV_GMX_PVT_sv_get_cutoff_bins(bin_frequencies, bins, band_ends, bands, speaker_angle, &set->cutoff_bin,
                                   &set->band_count);
    return set;
}

void TAV_GMX_PVT_sv_get_cutoff_bins(const uint32_t* bin_frequencies, uint32_t bins, const uint32_t* band_ends,
                                    uint32_t bands, int32_t speaker_angle, uint32_t* cutoff_bin, uint32_t* band_count) {
    *cutoff_bin = bins;
    *band_count = bands;
    const auto angle = static_cast<uint32_t>(std::abs(speaker_angle));
    if (angle == 0 || angle > kWidestSpeakerAngle) return;
    const uint32_t last_bin = nearest_bin(bin_frequencies, bins, TAV_GMX_PVT_A_SV_CUTOFF_FREQUENCIES[angle - 1]);
    *cutoff_bin = last_bin + 1;
    *band_count = static_cast<uint32_t>(std::upper_bound(band_ends, band_ends + bands, last_bin) - band_ends) + 1;
}
