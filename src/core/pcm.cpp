/*
 * Converts strided PCM of four sample types to planar float rows and back, four samples at a time.
 * `with_sample_type` turns the run-time code into a template argument once per call, so the loops
 * over frames carry no switch. On the way in, floats and doubles pass through `safe`, while
 * integers are only scaled, as they can be neither NaN nor beyond full scale. On the way out,
 * integers go through `quantise`; floats and doubles are written unclamped.
 */
#include "core/pcm.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <type_traits>

#include "base/simd.h"

namespace tav {
namespace {

constexpr float kLargestInput = 0x1p15f;

// Taken from the minimum because it is a power of two: 32768 for 16 bits, where the maximum is
// 32767. The negation happens in float, since the negated 32-bit minimum does not fit its own
// type.
template <typename Sample>
constexpr float kFullScale = std::is_integral_v<Sample> ? -static_cast<float>(std::numeric_limits<Sample>::min()) : 1;

// Calls `use` with a value of the type that a code stands for, or not at all.
template <typename Use>
void with_sample_type(tav_gmx_sample_type type, Use use) {
    switch (type) {
        case TAV_GMX_SAMPLE_NATIVE:
        case TAV_GMX_SAMPLE_FLOAT:
            return use(float{});
        case TAV_GMX_SAMPLE_INT16:
            return use(int16_t{});
        case TAV_GMX_SAMPLE_INT32_INPUT:
        case TAV_GMX_SAMPLE_INT32:
            return use(int32_t{});
        case TAV_GMX_SAMPLE_DOUBLE:
            return use(double{});
        default:
            return;
    }
}

F4 safe(F4 x) {
    // The comparison is false for NaN as well as for infinity, so both select 0, while a finite
    // 1e6 is clamped to 32768.
    return select(abs(x) <= std::numeric_limits<float>::max(), clamp(x, -kLargestInput, kLargestInput), 0.0f);
}

// A large double would turn into infinity, and so into silence.
float narrowed(double x) {
    // Infinity and NaN pass unchanged, so that `safe` can still recognise them and make them 0.
    return static_cast<float>(std::isfinite(x) ? std::clamp<double>(x, -kLargestInput, kLargestInput) : x);
}

// Not yet scaled.
template <typename Sample>
F4 load_samples(const Sample* at, ptrdiff_t stride) {
    if constexpr (std::is_same_v<Sample, float>) {
        return load_strided(at, stride);
    } else if constexpr (std::is_integral_v<Sample>) {
        const std::array<int32_t, kLanes> values = {at[0], at[stride], at[2 * stride], at[3 * stride]};
        return to_float(I4::load(values.data()));
    } else {
        return {narrowed(at[0]), narrowed(at[stride]), narrowed(at[2 * stride]), narrowed(at[3 * stride])};
    }
}

template <typename Sample>
void read_row(const Sample* in, ptrdiff_t stride, float* out, uint32_t length) {
    // The index is signed so that a negative stride gives a negative offset. Four frames are read
    // at a time, so `length` must be a multiple of 4.
    for (ptrdiff_t i = 0; i < static_cast<ptrdiff_t>(length); i += kLanes) {
        const F4 x = load_samples(in + i * stride, stride);
        (std::is_integral_v<Sample> ? x * (1 / kFullScale<Sample>) : safe(x)).store(out + i);
    }
}

// Halves go to even. Adding 2^23 pushes the fraction out of a float; larger values have none.
I4 round_to_int(F4 x) {
    constexpr float kFirstWithoutFraction = 0x1p23f;
    // The shift takes the sign of x, so the sum stays where floats are whole numbers. 2.5 becomes
    // 8388610.5, which rounds to the even 8388610 and leaves 2; 3.5 leaves 4. Regrouping the sum
    // would cancel the shift and the rounding with it.
    const F4 shift = select(x < 0.0f, -kFirstWithoutFraction, kFirstWithoutFraction);
    return truncate(select(abs(x) < kFirstWithoutFraction, (x + shift) - shift, x));
}

template <typename Sample>
I4 quantise(F4 x) {
    // The largest sample that a float can hold; for 32 bits the rest of the range is added afterwards.
    constexpr int32_t kLargest = std::numeric_limits<Sample>::max();
    // For 32 bits this is 2147483520, the largest float below 2^31; 2^31 itself would overflow the
    // integer.
    constexpr int32_t kLargestFloat = sizeof(Sample) == sizeof(int32_t) ? kLargest - 127 : kLargest;
    const I4 rounded = round_to_int(clamp(x * kFullScale<Sample>, -kFullScale<Sample>, float{kLargestFloat}));
    // The comparison gives a mask of all ones, so full scale gains the missing 127 and reaches
    // 2147483647. For 16 bits the difference is 0.
    return rounded + (as_int(x >= 1.0f) & I4(kLargest - kLargestFloat));
}

template <typename Sample>
void store_samples(Sample* at, ptrdiff_t stride, F4 x) {
    if constexpr (std::is_same_v<Sample, float>) {
        store_strided(at, stride, x);
    } else {
        std::array<std::conditional_t<std::is_integral_v<Sample>, int32_t, float>, kLanes> values;
        if constexpr (std::is_integral_v<Sample>) {
            quantise<Sample>(x).store(values.data());
        } else {
            x.store(values.data());
        }
#pragma GCC unroll kLanes
        // Narrowing to 16 bits loses nothing, because `quantise` has already clamped the value to
        // that range.
        for (ptrdiff_t i = 0; i < ptrdiff_t{kLanes}; ++i) at[i * stride] = static_cast<Sample>(values[i]);
    }
}

template <typename Sample>
void write_row(const float* in, Sample* out, ptrdiff_t stride, uint32_t length) {
    for (ptrdiff_t i = 0; i < static_cast<ptrdiff_t>(length); i += kLanes) {
        store_samples(out + i * stride, stride, F4::load(in + i));
    }
}

}  // namespace

// `buffer_` points into this object's own `channels_`, which is why views cannot be copied. The
// offset counts samples, so it can be applied only once the sample type is known; with an unknown
// type the channel pointers stay null.
PcmView::PcmView(const tav_gmx_pcm_buffer& whole, uint32_t first_frame)
    : buffer_{std::clamp<int32_t>(whole.channels, 0, kMaxChannels), whole.stride, whole.sample_type, channels_.data()} {
    const ptrdiff_t offset = static_cast<ptrdiff_t>(first_frame) * whole.stride;
    with_sample_type(whole.sample_type, [&]<typename Sample>(Sample) {
        for (int32_t channel = 0; channel < buffer_.channels; ++channel) {
            channels_[channel] = static_cast<Sample*>(whole.data[channel]) + offset;
        }
    });
}

void make_safe(float* values, uint32_t count) {
    for (uint32_t i = 0; i < count; i += kLanes) safe(F4::load(values + i)).store(values + i);
}

void read_pcm(const tav_gmx_pcm_buffer& input, const tav_gmx_pvt_sample_block& samples) {
    with_sample_type(input.sample_type, [&]<typename Sample>(Sample) {
        for (uint32_t channel = 0; channel < samples.channels; ++channel) {
            read_row(static_cast<const Sample*>(input.data[channel]), input.stride, samples.data[channel],
                     samples.length);
        }
    });
}

void write_pcm(const tav_gmx_pvt_sample_block& samples, const tav_gmx_pcm_buffer& output) {
    // `with_sample_type` treats this input type as 32-bit integers, so without the return it would
    // be written like them.
    if (output.sample_type == TAV_GMX_SAMPLE_INT32_INPUT) return;
    const int32_t channels = std::min(static_cast<int32_t>(samples.channels), output.channels);
    with_sample_type(output.sample_type, [&]<typename Sample>(Sample) {
        for (int32_t channel = 0; channel < channels; ++channel) {
            write_row(samples.data[channel], static_cast<Sample*>(output.data[channel]), output.stride, samples.length);
        }
    });
}

int32_t to_q31(float x) {
    std::array<int32_t, kLanes> lanes;
    quantise<int32_t>(x).store(lanes.data());
    return lanes[0];
}

}  // namespace tav
