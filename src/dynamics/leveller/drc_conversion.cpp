/*
 * Converts the two halves of the profile's curve separately, each to a straight knee and a line,
 * and lays them into one struct whose quadratic terms stay 0. The times take their own path:
 * clamped, quantised, then turned into one-pole weights by a power of two. The reference level
 * becomes the target and does not shift the curve. No state is kept, so a call depends on nothing
 * but its arguments.
 */
#include "dynamics/leveller/drc_conversion.h"

#include <algorithm>

using namespace tav;

namespace {

// The slope of the loudness curves at listening levels.
constexpr float kLoudnessPerDb = 0.003429012f;
constexpr float kLogGainPerDb = 0.007692307f;
constexpr int32_t kLowestReferenceDb = -31;
constexpr int32_t kHighestReferenceDb = -7;

// Times are rounded down to these steps.
constexpr int32_t kAttackStepMs = 5;
constexpr int32_t kReleaseStepMs = 40;
constexpr int32_t kFastReleaseStepMs = 20;
// Shortens the time, not the weight. The exponent grows by 1 / 0.33, so a weight of 0.9 becomes
// about 0.73.
constexpr float kAcceleration = 0.33f;

float loudness_from_db(int32_t db) { return static_cast<float>(db) * kLoudnessPerDb; }

// Widened first, because two extreme 32-bit values would overflow in the subtraction.
float difference(int32_t a, int32_t b) { return static_cast<float>(int64_t{a} - b); }

// 0 for a segment without width.
float per_db_between(int32_t a, int32_t b) {
    return a == b ? 0.0f : static_cast<float>(1.0 / static_cast<double>(int64_t{a} - b));
}

// A straight knee from the null band to the first point, a line on to the second, and flat beyond.
struct Side {
    float knee_end;
    float limit;
    float knee_slope = 0.0f;
    float offset = 0.0f;
    float slope = 0.0f;
};

Side convert_side(int32_t null_edge, int32_t point_count, const tav_gmx_drc_point (&points)[2]) {
    // Without points the knee and the line shrink to the null edge and every coefficient is 0, so
    // this side never changes the gain.
    if (point_count <= 0) return {loudness_from_db(null_edge), loudness_from_db(null_edge)};
    const tav_gmx_drc_point& near = points[0];
    // With a single point `far` is `near`, which leaves slope 0 and a constant gain from that
    // point on.
    const tav_gmx_drc_point& far = points[point_count > 1 ? 1 : 0];
    Side side = {.knee_end = loudness_from_db(near.level),
                 .limit = loudness_from_db(far.level),
                 .knee_slope = static_cast<float>(near.gain) * per_db_between(near.level, null_edge),
                 .offset = loudness_from_db(far.gain)};
    if (far.level != near.level) {
        const float per_db = per_db_between(far.level, near.level);
        // The line through both points. With near at 10 dB and gain -2, far at 20 dB and gain -8,
        // the slope is -0.6 and the offset (20 * -2 + 10 * 8) / 10 = 4 dB, so 15 dB gets -5. The
        // slope has no unit; the offset is in loudness because `limit` and `knee_end` already are.
        side.slope = difference(far.gain, near.gain) * per_db;
        side.offset =
            (side.limit * static_cast<float>(near.gain) - side.knee_end * static_cast<float>(far.gain)) * per_db;
    }
    return side;
}

tav_gmx_pvt_drc_curve convert_curve(const tav_gmx_drc_profile& profile) {
    const Side cut = convert_side(profile.null_band_top, profile.cut_point_count, profile.cut_points);
    const Side boost = convert_side(profile.null_band_bottom, profile.boost_point_count, profile.boost_points);
    tav_gmx_pvt_drc_curve curve{};
    curve.level_max = cut.limit;
    curve.cut_start = cut.knee_end;
    curve.null_top = loudness_from_db(profile.null_band_top);
    curve.null_bottom = loudness_from_db(profile.null_band_bottom);
    curve.boost_start = boost.knee_end;
    curve.level_min = boost.limit;
    curve.cut_offset = cut.offset;
    curve.cut_slope = cut.slope;
    curve.cut_knee_linear = cut.knee_slope;
    curve.boost_knee_linear = boost.knee_slope;
    curve.boost_offset = boost.offset;
    curve.boost_slope = boost.slope;
    return curve;
}

float quantised_time(int32_t ms, int32_t step_ms) {
    // At least one step, even for zero or negative times, so that the caller can divide by the
    // result; the upper bound keeps the fraction below 1. An attack of 23 ms makes 4 steps, or 20
    // / 10240.
    const int32_t steps = std::clamp(ms, step_ms, kFullProfileTimeMs - 1) / step_ms;
    return static_cast<float>(steps * step_ms) / kFullProfileTimeMs;
}

tav_gmx_pvt_leveler_timing convert_timing(const tav_gmx_drc_profile& profile, float time_scale) {
    // The weight nears 1 as the time grows. `time_scale` has to be negative, or the weights would
    // exceed 1 and the filters diverge.
    const auto weight = [=](float time) { return fast_exp2(1.0f / (time * time_scale)); };
    const float release = quantised_time(profile.release_ms, kReleaseStepMs);
    const float fast_release = quantised_time(profile.fast_release_ms, kFastReleaseStepMs);
    return {.attack = weight(quantised_time(profile.attack_ms, kAttackStepMs)),
            .fast_attack = weight(quantised_time(profile.fast_attack_ms, kAttackStepMs)),
            .release = weight(release),
            .fast_release = weight(fast_release),
            .accelerated_release = weight(kAcceleration * release),
            .accelerated_fast_release = weight(kAcceleration * fast_release)};
}

}  // namespace

int32_t TAV_GMX_PVT_tav_gmx_convert_drc_params(const tav_gmx_drc_profile* profile, float time_scale,
                                               tav_gmx_pvt_drc_curve* curve, tav_gmx_pvt_leveler_timing* timing,
                                               tav_gmx_pvt_log_gain* target) {
    // Whatever the profile holds, the target ends between about -0.238 and -0.054; a level of 0
    // counts as -7.
    const int32_t reference_db = std::clamp(profile->reference_level, kLowestReferenceDb, kHighestReferenceDb);
    *target = static_cast<float>(reference_db) * kLogGainPerDb;
    *curve = convert_curve(*profile);
    *timing = convert_timing(*profile, time_scale);
    return 0;
}
