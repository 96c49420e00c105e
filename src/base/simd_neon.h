// The 32-bit NEON side of base/simd.h; simd_sse2.h has the same operations in the same order and describes them.
#pragma once

#include <arm_neon.h>

#include <cstddef>
#include <cstdint>

namespace tav {

// Wraps 128-bit NEON registers as float, int32 and mask lanes, and builds arithmetic, comparison,
// conversion, shuffles and strided memory access on them. Comparisons yield a Mask4, which select
// uses bit by bit, any reduces to a bool and as_int turns into integers. Division and square root
// leave the vector unit, so unlike the rest they follow the mode that set_float_mode writes.
struct F4 {
    float32x4_t v;

    F4() = default;
    explicit F4(float32x4_t lanes) : v(lanes) {}
    F4(float x) : v(vdupq_n_f32(x)) {}
    F4(float x0, float x1, float x2, float x3) : v{x0, x1, x2, x3} {}

    static F4 load(const float* from) { return F4(vld1q_f32(from)); }
    void store(float* to) const { vst1q_f32(to, v); }
};

struct I4 {
    int32x4_t v;

    I4() = default;
    explicit I4(int32x4_t lanes) : v(lanes) {}
    explicit I4(int32_t x) : v(vdupq_n_s32(x)) {}

    static I4 load(const int32_t* from) { return I4(vld1q_s32(from)); }
    void store(int32_t* to) const { vst1q_s32(to, v); }
};

// Each lane is all ones or all zeros; select depends on that.
struct Mask4 {
    uint32x4_t v;
};

struct F4Pair {
    F4 first;
    F4 second;
};

inline F4 operator+(F4 a, F4 b) { return F4(vaddq_f32(a.v, b.v)); }
inline F4 operator-(F4 a, F4 b) { return F4(vsubq_f32(a.v, b.v)); }
inline F4 operator*(F4 a, F4 b) { return F4(vmulq_f32(a.v, b.v)); }
// Flips the sign bit, so 0 becomes -0, where 0 - x would give +0.
inline F4 operator-(F4 x) { return F4(vnegq_f32(x.v)); }
inline F4 abs(F4 x) { return F4(vabsq_f32(x.v)); }

// NEON has only estimates of these two, so they go lane by lane through the scalar unit: exact, and slow.
inline F4 operator/(F4 a, F4 b) { return {a.v[0] / b.v[0], a.v[1] / b.v[1], a.v[2] / b.v[2], a.v[3] / b.v[3]}; }
inline F4 sqrt(F4 x) {
    return {__builtin_sqrtf(x.v[0]), __builtin_sqrtf(x.v[1]), __builtin_sqrtf(x.v[2]), __builtin_sqrtf(x.v[3])};
}

inline F4 min(F4 a, F4 b) { return F4(vminq_f32(a.v, b.v)); }
inline F4 max(F4 a, F4 b) { return F4(vmaxq_f32(a.v, b.v)); }
// The plain minimum is already one instruction here. A NaN operand therefore gives NaN, whereas
// SSE2 returns its second operand, so callers can't rely on either result.
inline F4 fast_min(F4 a, F4 b) { return min(a, b); }
inline F4 fast_max(F4 a, F4 b) { return max(a, b); }

// Without fast-math GCC turns the intrinsics for these two into four scalar comparisons, through the stack.
inline Mask4 operator<(F4 a, F4 b) {
    Mask4 mask;
    // Computes a < b as b > a, hence the swapped inputs. A lane with a NaN compares false.
    asm("vcgt.f32 %q0, %q1, %q2" : "=w"(mask.v) : "w"(b.v), "w"(a.v));
    return mask;
}
inline Mask4 operator<=(F4 a, F4 b) {
    Mask4 mask;
    asm("vcge.f32 %q0, %q1, %q2" : "=w"(mask.v) : "w"(b.v), "w"(a.v));
    return mask;
}
inline Mask4 equal(F4 a, F4 b) { return {vceqq_f32(a.v, b.v)}; }
inline Mask4 operator&(Mask4 a, Mask4 b) { return {vandq_u32(a.v, b.v)}; }
inline Mask4 operator|(Mask4 a, Mask4 b) { return {vorrq_u32(a.v, b.v)}; }
inline bool any(Mask4 mask) {
    // Folds four lanes to two, then to one: 0 0 -1 0 becomes -1 0, and the pairwise maximum leaves
    // a nonzero lane 0.
    const uint32x2_t halves = vorr_u32(vget_low_u32(mask.v), vget_high_u32(mask.v));
    return vget_lane_u32(vpmax_u32(halves, halves), 0) != 0;
}
inline F4 select(Mask4 mask, F4 if_true, F4 if_false) { return F4(vbslq_f32(mask.v, if_true.v, if_false.v)); }

inline I4 operator+(I4 a, I4 b) { return I4(vaddq_s32(a.v, b.v)); }
inline I4 operator-(I4 a, I4 b) { return I4(vsubq_s32(a.v, b.v)); }
inline I4 operator&(I4 a, I4 b) { return I4(vandq_s32(a.v, b.v)); }
inline I4 operator|(I4 a, I4 b) { return I4(vorrq_s32(a.v, b.v)); }
inline I4 operator^(I4 a, I4 b) { return I4(veorq_s32(a.v, b.v)); }

template <int Count>
I4 shift_left(I4 x) {
    return I4(vshlq_n_s32(x.v, Count));
}

// Rounds down, so -5 shifted by 1 gives -3. Count must be a constant from 1 to 32, as the
// instruction has no shift by zero.
template <int Count>
I4 shift_right(I4 x) {
    return I4(vshrq_n_s32(x.v, Count));
}

// Out of range, this saturates and turns NaN into 0, while SSE2 gives INT32_MIN for both.
inline I4 truncate(F4 x) { return I4(vcvtq_s32_f32(x.v)); }
inline F4 to_float(I4 x) { return F4(vcvtq_f32_s32(x.v)); }

inline I4 as_int(F4 x) { return I4(vreinterpretq_s32_f32(x.v)); }
// A true lane becomes -1, which floor_to_int adds as its correction: -1.5 truncates to -1, which
// is greater, so the sum is -2.
inline I4 as_int(Mask4 mask) { return I4(vreinterpretq_s32_u32(mask.v)); }
inline F4 as_float(I4 x) { return F4(vreinterpretq_f32_s32(x.v)); }

template <int Index>
float lane(F4 x) {
    return vgetq_lane_f32(x.v, Index);
}

inline F4 swap_pairs(F4 x) { return F4(vrev64q_f32(x.v)); }
// Takes four lanes from x followed by x, starting at lane 2.
inline F4 swap_halves(F4 x) { return F4(vextq_f32(x.v, x.v, 2)); }
inline F4 reverse(F4 x) { return swap_halves(swap_pairs(x)); }
inline F4 low_halves(F4 a, F4 b) { return F4(vcombine_f32(vget_low_f32(a.v), vget_low_f32(b.v))); }
inline F4 high_halves(F4 a, F4 b) { return F4(vcombine_f32(vget_high_f32(a.v), vget_high_f32(b.v))); }

inline F4Pair as_pair(float32x4x2_t x) { return {F4(x.val[0]), F4(x.val[1])}; }
inline F4Pair zip(F4 a, F4 b) { return as_pair(vzipq_f32(a.v, b.v)); }
inline F4Pair unzip(F4 a, F4 b) { return as_pair(vuzpq_f32(a.v, b.v)); }

inline F4Pair load_unzipped(const float* from) { return as_pair(vld2q_f32(from)); }
inline void store_zipped(float* to, F4 even, F4 odd) {
    const float32x4x2_t halves = {{even.v, odd.v}};
    vst2q_f32(to, halves);
}

inline F4 load_halves(const float* low, const float* high) { return F4(vcombine_f32(vld1_f32(low), vld1_f32(high))); }
inline void store_halves(float* low, float* high, F4 x) {
    vst1_f32(low, vget_low_f32(x.v));
    vst1_f32(high, vget_high_f32(x.v));
}

inline F4 load_strided(const float* from, ptrdiff_t stride) {
    // The first load fills all four lanes, so none is undefined before the others are replaced.
    // With a stride of 8 the lanes come from elements 0, 8, 16 and 24.
    const float32x4_t first_two = vld1q_lane_f32(from + stride, vld1q_dup_f32(from), 1);
    return F4(vld1q_lane_f32(from + 3 * stride, vld1q_lane_f32(from + 2 * stride, first_two, 2), 3));
}
inline void store_strided(float* to, ptrdiff_t stride, F4 x) {
    vst1q_lane_f32(to, x.v, 0);
    vst1q_lane_f32(to + stride, x.v, 1);
    vst1q_lane_f32(to + 2 * stride, x.v, 2);
    vst1q_lane_f32(to + 3 * stride, x.v, 3);
}

// The flush-to-zero bit of FPSCR, which governs the scalar unit.
inline constexpr uint32_t kFlushSubnormals = 1u << 24;

inline uint32_t float_mode() {
    uint32_t mode;
    // The memory clobber keeps the compiler from moving loads and stores across the access.
    asm volatile("vmrs %0, fpscr" : "=r"(mode) : : "memory");
    return mode;
}

// Replaces the whole register, rounding mode included, so pass a value from float_mode with only
// the wanted bits changed, as SubnormalGuard does.
inline void set_float_mode(uint32_t mode) { asm volatile("vmsr fpscr, %0" : : "r"(mode) : "memory"); }

}  // namespace tav
