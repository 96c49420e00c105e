/*
 * Finds one gain per segment from the loudest sample of all detecting rows and applies it to the
 * segment before, which waits in the delay line. The peak drives the fast stage, then the slow
 * stage, and a fade leads from the previous gain to the new one. Gains, last peak, hold history
 * and delay line carry over between segments, so blocks have to arrive in order. The sample rate
 * must be set first, as it supplies the weights of both stages.
 */
#include "dynamics/peak_limiter.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "base/arena.h"
#include "base/simd.h"
#include "signal/blend.h"

namespace tav {
namespace {

using Limiter = tav_gmx_pvt_zvlim_state;

// Cancels the 1/256 in the unity boost, so that the default boost multiplies by exactly 1.
constexpr float kBoostScale = 1 / kUnityLimiterBoost;

// Under sustained overload the slow stage takes over all but the last 1.5 dB, which stay with the fast stage.
constexpr float kFastShare = 0.841400146f;
constexpr float kInverseFastShare = 1.18849516f;

// `hold_segments` may not exceed kMaxHistory, the size of the state's history, and `window` needs
// `length` entries.
struct SegmentKind {
    uint32_t length;
    uint32_t hold_segments;
    const float* window;
    const LimiterCoefsByRate* coefs;
};

constexpr SegmentKind kSegmentKinds[] = {
    {32, 3, TAV_GMX_PVT_a_zvlim_win_32.data(), &TAV_GMX_PVT_ap_zvlim_coefs_32},
    {40, 2, TAV_GMX_PVT_a_zvlim_win_40.data(), &TAV_GMX_PVT_ap_zvlim_coefs_40},
    {64, 1, TAV_GMX_PVT_a_zvlim_win_64.data(), &TAV_GMX_PVT_ap_zvlim_coefs_64},
    {128, 1, TAV_GMX_PVT_a_zvlim_win_128.data(), &TAV_GMX_PVT_ap_zvlim_coefs_128},
    {256, 1, TAV_GMX_PVT_a_zvlim_win_256.data(), &TAV_GMX_PVT_ap_zvlim_coefs_256},
};

const SegmentKind* find_segment_kind(uint32_t length) {
    const auto* kind = std::ranges::find(kSegmentKinds, length, &SegmentKind::length);
    return kind == std::end(kSegmentKinds) ? nullptr : kind;
}

// Serves both to measure and to place the delay line, so the reported size and the memory used
// cannot drift apart. The row of channel c starts at c x segment_length.
float* lay_out_delay(Arena& arena, uint32_t channels, uint32_t segment_length) {
    return arena.make<float>(channels * segment_length, kRowAlignment);
}

void clear_delay(Limiter& limiter) { std::fill_n(limiter.delay, limiter.max_channels * limiter.segment_length, 0.0f); }

bool is_looking_ahead(const Limiter& limiter) { return limiter.enable && !limiter.hard_clip; }

// The two ways to reach four samples of a channel, from sample i on.
struct Contiguous {
    F4 load(const float* samples, size_t i) const { return F4::load(samples + i); }
    void store(float* samples, size_t i, F4 x) const { x.store(samples + i); }
};

struct Strided {
    uint32_t in_stride;
    uint32_t out_stride;

    F4 load(const float* samples, size_t i) const { return load_strided(samples + i * in_stride, in_stride); }
    void store(float* samples, size_t i, F4 x) const { store_strided(samples + i * out_stride, out_stride, x); }
};

// The lowest of this target and the latest ones.
float hold(Limiter& limiter, float target) {
    float held = target;
    // The minimum is taken before this target overwrites an entry, so it spans history_length
    // targets and the new one.
    for (uint32_t i = 0; i < limiter.history_length; ++i) held = std::min(held, limiter.history[i]);
    limiter.history[limiter.history_index] = target;
    if (++limiter.history_index == limiter.history_length) limiter.history_index = 0;
    return held;
}

void update_fast_stage(Limiter& limiter, float peak) {
    const float after_slow_stage = limiter.slow_gain * peak;
    // Silence fails the comparison and yields 1, so nothing is divided by zero. With a ceiling of
    // 1, a peak of 2 and a slow gain of 0.8, this stage sees 1.6 and asks for 0.625; `allowed`
    // becomes 0.5, which brings the peak to 1.
    const float target = limiter.peak < after_slow_stage ? limiter.peak / after_slow_stage : 1.0f;
    const float held = hold(limiter, target);
    const float allowed = target * limiter.slow_gain;
    // A lower gain is taken at once, without release or hold; the fade spreads the drop over the
    // segment.
    if (allowed < limiter.gain) {
        limiter.gain = allowed;
        limiter.fast_target = target;
        limiter.history_index = 0;
        return;
    }
    const float release = limiter.coefs->fast_release;
    // The release heads for the lowest recent target, so a short gap between peaks does not let
    // the gain up fully.
    limiter.fast_target = blend(release, limiter.fast_target, held);
    const float released = limiter.slow_gain * limiter.fast_target;
    // Here the gain can only rise, and no further than the current peak permits.
    if (limiter.gain < released) limiter.gain = std::min(allowed, released);
}

void update_slow_stage(Limiter& limiter) {
    const tav_gmx_pvt_zvlim_coefs& coefs = *limiter.coefs;
    float& slow = limiter.slow_gain;
    // The slow stage moves towards the whole reduction divided by kFastShare. With a ceiling of 1
    // and a steady peak of 2, the slow gain settles near 0.594 and the fast one near 0.841, whose
    // product is the 0.5 needed.
    if (limiter.fast_target < kFastShare) {
        slow =
            coefs.slow_attack * slow + coefs.slow_attack_complement * (slow * limiter.fast_target * kInverseFastShare);
    } else {
        slow = coefs.slow_recovery_complement + coefs.slow_recovery * slow;
    }
}

// Both ends of the fade keep the delayed segment under the ceiling, so every point between them does.
void update_gain(Limiter& limiter, float incoming_peak) {
    // Must come before the fast stage, which overwrites the gain that this fade starts from.
    limiter.last_gain = limiter.gain;
    // The new gain ends the fade over the delayed segment and starts the next one, over the
    // incoming segment, so it has to suit the louder of the two.
    update_fast_stage(limiter, std::max(limiter.last_peak, incoming_peak));
    update_slow_stage(limiter);
    limiter.last_peak = incoming_peak;
}

void make_fade(const Limiter& limiter, float* fade) {
    const size_t length = limiter.segment_length;
    const float* window = limiter.window;
    const F4 from = limiter.last_gain * limiter.last_boost * kBoostScale;
    const F4 to = limiter.gain * limiter.boost * kBoostScale;
    for (size_t i = 0; i < length; i += kLanes) {
        const F4 rise = F4::load(window + i);
        // The window read backwards is the falling half. Mirrored entries add up to 1 but for
        // rounding, so equal gains at both ends give a level fade.
        const F4 fall = reverse(F4::load(window + length - kLanes - i));
        (to * rise + from * fall).store(fade + i);
    }
}

struct Streams {
    float* const* out;
    const float* const* detect;
    const float* const* in;
    uint32_t channels;
};

template <typename Access>
float peak_of(const Streams& streams, Access access, size_t start, size_t length) {
    // One peak over all rows means one gain for all channels, which leaves their balance alone.
    F4 peak = 0.0f;
    for (const float* samples : std::span(streams.detect, streams.channels)) {
        if (!samples) continue;
        for (size_t i = 0; i < length; i += kLanes) peak = fast_max(peak, abs(access.load(samples, start + i)));
    }
    return max_lane(peak);
}

template <typename Access>
void limit_segment(Limiter& limiter, const Streams& streams, Access access, size_t start) {
    const size_t length = limiter.segment_length;
    // The peak is read before any sample is written, because `out` may be the same rows as
    // `detect` or `in`.
    update_gain(limiter, peak_of(streams, access, start, length));

    float fade[kMaxLimiterSegment];
    make_fade(limiter, fade);
    limiter.last_boost = limiter.boost;

    for (uint32_t channel = 0; channel < streams.channels; ++channel) {
        const float* in = streams.in[channel];
        if (!in) continue;
        float* out = streams.out[channel];
        float* delay = limiter.delay + channel * length;
        for (size_t i = 0; i < length; i += kLanes) {
            // Loaded first, since the store below overwrites these samples when `out` and `in` are
            // the same. The delay slot is refilled only after its old samples have left.
            const F4 incoming = access.load(in, start + i);
            access.store(out, start + i, F4::load(delay + i) * F4::load(fade + i));
            incoming.store(delay + i);
        }
    }
}

template <typename Access>
void clip(const Limiter& limiter, const Streams& streams, Access access) {
    // A new boost takes effect at once here, without a fade from last_boost.
    const F4 scale = limiter.boost * kBoostScale;
    for (uint32_t channel = 0; channel < limiter.channels; ++channel) {
        for (size_t i = 0; i < limiter.block_size; i += kLanes) {
            const F4 x = access.load(streams.in[channel], i);
            access.store(streams.out[channel], i, clamp(x, -limiter.peak, limiter.peak) * scale);
        }
    }
}

template <typename Access>
void limit_block(Limiter& limiter, const Streams& streams, Access access) {
    if (limiter.hard_clip) return clip(limiter, streams, access);
    for (size_t segment = 0; segment < limiter.segment_count; ++segment) {
        limit_segment(limiter, streams, access, segment * limiter.segment_length);
    }
}

}  // namespace
}  // namespace tav

using namespace tav;

const tav_gmx_pvt_zvlim_version* TAV_GMX_PVT_zvlim_get_version() {
    static constexpr tav_gmx_pvt_zvlim_version kVersion = {1, 8, 2};
    return &kVersion;
}

uint32_t TAV_GMX_PVT_zvlim_query_memory(uint32_t max_channels, uint32_t* state_bytes, uint32_t* delay_bytes,
                                        int32_t segment_length) {
    const uint32_t delay = bytes_for(lay_out_delay, max_channels, static_cast<uint32_t>(segment_length));
    if (state_bytes && delay_bytes) {
        *state_bytes = bytes_for<Limiter>();
        *delay_bytes = delay;
    }
    return bytes_for<Limiter>() + delay;
}

Limiter* TAV_GMX_PVT_zvlim_init(uint32_t max_channels, uint32_t segment_length, void* memory, void* delay_memory) {
    const SegmentKind* kind = find_segment_kind(segment_length);
    if (!kind) return nullptr;
    Limiter* state = make_in<Limiter>(memory);
    Arena delay_arena(delay_memory ? delay_memory : state + 1);
    state->delay = lay_out_delay(delay_arena, max_channels, segment_length);
    state->max_channels = max_channels;
    // One segment per block matches the default segment_count of 1. The channel count stays 0
    // until its setter runs.
    state->block_size = segment_length;
    state->segment_length = segment_length;
    state->window = kind->window;
    state->history_length = kind->hold_segments;
    return state;
}

void TAV_GMX_PVT_zvlim_reset_state(Limiter* state) {
    state->slow_gain = state->gain = state->fast_target = state->last_gain = 1.0f;
    state->last_peak = 0.0f;
    state->history_index = 0;
    clear_delay(*state);
}

void TAV_GMX_PVT_zvlim_set_enable(Limiter* state, int32_t on) {
    // Samples from before the limiter was switched off would otherwise play now. Repeating the
    // call while it is on leaves the delay line alone.
    if (on && !state->enable && !state->hard_clip) clear_delay(*state);
    state->enable = on;
}

void TAV_GMX_PVT_zvlim_set_hard_clip(Limiter* state, int32_t on) {
    // Clipping does not feed the delay line, so its content is stale by now. Together with the
    // test in set_enable this covers both ways into look-ahead limiting.
    if (!on && state->hard_clip && state->enable) clear_delay(*state);
    state->hard_clip = on;
}

void TAV_GMX_PVT_zvlim_set_peak(Limiter* state, float peak) { state->peak = peak; }

void TAV_GMX_PVT_zvlim_set_boost(Limiter* state, float start_boost, float boost) {
    state->last_boost = start_boost;
    state->boost = boost;
}

int32_t TAV_GMX_PVT_zvlim_set_sample_rate(Limiter* state, int32_t rate) {
    if (rate == state->sample_rate) return 0;
    const auto* known_rate = std::ranges::find(kLimiterRates, rate);
    if (known_rate == kLimiterRates.end()) return -1;
    // The sets follow the order of kLimiterRates, so the position found there is the index here.
    const auto* coefs = (*find_segment_kind(state->segment_length)->coefs)[known_rate - kLimiterRates.begin()];
    // A known rate may still not suit the segment length: 256 samples at 48 kHz have no set.
    if (!coefs) return -1;
    state->coefs = coefs;
    // `gain` stays, so the next fade starts from the level last reached instead of jumping.
    state->slow_gain = state->fast_target = 1.0f;
    state->sample_rate = rate;
    return 0;
}

int32_t TAV_GMX_PVT_zvlim_set_block_size(Limiter* state, uint32_t size) {
    // The look-ahead path counts segments while the clipper uses the size, so both change
    // together: 256 samples in segments of 64 make 4.
    if (size % state->segment_length != 0) return -1;
    state->segment_count = size / state->segment_length;
    state->block_size = size;
    return 0;
}

int32_t TAV_GMX_PVT_zvlim_set_num_channels(Limiter* state, uint32_t channels) {
    // The delay line was laid out with max_channels rows.
    if (channels > state->max_channels) return -1;
    state->channels = channels;
    return 0;
}

int32_t TAV_GMX_PVT_zvlim_get_enable(const Limiter* state) { return state->enable; }
int32_t TAV_GMX_PVT_zvlim_get_hard_clip(const Limiter* state) { return state->hard_clip; }
float TAV_GMX_PVT_zvlim_get_peak(const Limiter* state) { return state->peak; }
float TAV_GMX_PVT_zvlim_get_boost(const Limiter* state) { return state->boost; }
int32_t TAV_GMX_PVT_zvlim_get_sample_rate(const Limiter* state) { return state->sample_rate; }
uint32_t TAV_GMX_PVT_zvlim_get_block_size(const Limiter* state) { return state->block_size; }
uint32_t TAV_GMX_PVT_zvlim_get_num_channels(const Limiter* state) { return state->channels; }
// The end of the latest fade, without the boost; hard clipping does not update it.
float TAV_GMX_PVT_zvlim_get_limiter_gain(const Limiter* state) { return state->gain; }

uint32_t TAV_GMX_PVT_zvlim_get_latency(const Limiter* state) {
    return is_looking_ahead(*state) ? state->segment_length : 0;
}

void TAV_GMX_PVT_zvlim_process_indirect(Limiter* state, float* const* out, const float* const* detect,
                                        const float* const* in, uint32_t in_stride, uint32_t out_stride,
                                        uint32_t channels) {
    if (!state->enable) return;
    // `channels` must not exceed max_channels, as each row that is limited needs its own delay
    // row.
    const Streams streams = {out, detect, in, channels};
    if (in_stride == 1 && out_stride == 1) {
        limit_block(*state, streams, Contiguous{});
    } else {
        limit_block(*state, streams, Strided{in_stride, out_stride});
    }
}

void TAV_GMX_PVT_zvlim_process(Limiter* state, float* const* out, const float* const* in, uint32_t in_stride,
                               uint32_t out_stride) {
    TAV_GMX_PVT_zvlim_process_indirect(state, out, in, in, in_stride, out_stride, state->channels);
}
