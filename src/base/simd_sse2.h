// The SSE2 side of base/simd.h; simd_neon.h has the same operations in the same order.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

namespace tav {

struct F4 {
    __m128 v;

    F4() = default;
    explicit F4(__m128 lanes) : v(lanes) {}
    // Implicit, so that a formula can mix lanes and constants, and one template can serve float and F4.
    F4(float x) : v(_mm_set1_ps(x)) {}
    F4(float x0, float x1, float x2, float x3) : v(_mm_setr_ps(x0, x1, x2, x3)) {}

    static F4 load(const float* from) { return F4(_mm_loadu_ps(from)); }
    void store(float* to) const { _mm_storeu_ps(to, v); }
};

struct I4 {
    __m128i v;

    I4() = default;
    explicit I4(__m128i lanes) : v(lanes) {}
    explicit I4(int32_t x) : v(_mm_set1_epi32(x)) {}

    static I4 load(const int32_t* from) { return I4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from))); }
    void store(int32_t* to) const { _mm_storeu_si128(reinterpret_cast<__m128i*>(to), v); }
};

struct Mask4 {
    __m128 v;
};

struct F4Pair {
    F4 first;
    F4 second;
};

inline F4 operator+(F4 a, F4 b) { return F4(_mm_add_ps(a.v, b.v)); }
inline F4 operator-(F4 a, F4 b) { return F4(_mm_sub_ps(a.v, b.v)); }
inline F4 operator*(F4 a, F4 b) { return F4(_mm_mul_ps(a.v, b.v)); }
inline F4 operator/(F4 a, F4 b) { return F4(_mm_div_ps(a.v, b.v)); }
inline F4 operator-(F4 x) { return F4(_mm_xor_ps(x.v, _mm_set1_ps(-0.0f))); }
inline F4 abs(F4 x) { return F4(_mm_andnot_ps(_mm_set1_ps(-0.0f), x.v)); }
inline F4 sqrt(F4 x) { return F4(_mm_sqrt_ps(x.v)); }

// NaN when either operand is NaN, and -0 counts as less than +0. SSE returns its second operand in both cases,
// so the two orders are merged.
inline F4 min(F4 a, F4 b) { return F4(_mm_or_ps(_mm_min_ps(a.v, b.v), _mm_min_ps(b.v, a.v))); }
inline F4 max(F4 a, F4 b) {
    return F4(_mm_or_ps(_mm_and_ps(_mm_max_ps(a.v, b.v), _mm_max_ps(b.v, a.v)), _mm_cmpunord_ps(a.v, b.v)));
}

// One instruction, for operands that are not NaN and where the sign of a zero does not matter.
inline F4 fast_min(F4 a, F4 b) { return F4(_mm_min_ps(a.v, b.v)); }
inline F4 fast_max(F4 a, F4 b) { return F4(_mm_max_ps(a.v, b.v)); }

inline Mask4 operator<(F4 a, F4 b) { return {_mm_cmplt_ps(a.v, b.v)}; }
inline Mask4 operator<=(F4 a, F4 b) { return {_mm_cmple_ps(a.v, b.v)}; }
inline Mask4 equal(F4 a, F4 b) { return {_mm_cmpeq_ps(a.v, b.v)}; }
inline Mask4 operator&(Mask4 a, Mask4 b) { return {_mm_and_ps(a.v, b.v)}; }
inline Mask4 operator|(Mask4 a, Mask4 b) { return {_mm_or_ps(a.v, b.v)}; }
inline bool any(Mask4 mask) { return _mm_movemask_ps(mask.v) != 0; }
inline F4 select(Mask4 mask, F4 if_true, F4 if_false) {
    return F4(_mm_or_ps(_mm_and_ps(mask.v, if_true.v), _mm_andnot_ps(mask.v, if_false.v)));
}

inline I4 operator+(I4 a, I4 b) { return I4(_mm_add_epi32(a.v, b.v)); }
inline I4 operator-(I4 a, I4 b) { return I4(_mm_sub_epi32(a.v, b.v)); }
inline I4 operator&(I4 a, I4 b) { return I4(_mm_and_si128(a.v, b.v)); }
inline I4 operator|(I4 a, I4 b) { return I4(_mm_or_si128(a.v, b.v)); }
inline I4 operator^(I4 a, I4 b) { return I4(_mm_xor_si128(a.v, b.v)); }

template <int Count>
I4 shift_left(I4 x) {
    return I4(_mm_slli_epi32(x.v, Count));
}

// Keeps the sign.
template <int Count>
I4 shift_right(I4 x) {
    return I4(_mm_srai_epi32(x.v, Count));
}

// Toward zero, for |x| < 2^31.
inline I4 truncate(F4 x) { return I4(_mm_cvttps_epi32(x.v)); }
inline F4 to_float(I4 x) { return F4(_mm_cvtepi32_ps(x.v)); }

// The same bits under another type; a true lane is -1.
inline I4 as_int(F4 x) { return I4(_mm_castps_si128(x.v)); }
inline I4 as_int(Mask4 mask) { return I4(_mm_castps_si128(mask.v)); }
inline F4 as_float(I4 x) { return F4(_mm_castsi128_ps(x.v)); }

template <int Index>
float lane(F4 x) {
    return _mm_cvtss_f32(_mm_shuffle_ps(x.v, x.v, Index));
}

// x1 x0 x3 x2
inline F4 swap_pairs(F4 x) { return F4(_mm_shuffle_ps(x.v, x.v, _MM_SHUFFLE(2, 3, 0, 1))); }
// x2 x3 x0 x1
inline F4 swap_halves(F4 x) { return F4(_mm_shuffle_ps(x.v, x.v, _MM_SHUFFLE(1, 0, 3, 2))); }
// x3 x2 x1 x0
inline F4 reverse(F4 x) { return F4(_mm_shuffle_ps(x.v, x.v, _MM_SHUFFLE(0, 1, 2, 3))); }
// a0 a1 b0 b1
inline F4 low_halves(F4 a, F4 b) { return F4(_mm_movelh_ps(a.v, b.v)); }
// a2 a3 b2 b3
inline F4 high_halves(F4 a, F4 b) { return F4(_mm_movehl_ps(b.v, a.v)); }
// a0 b0 a1 b1, a2 b2 a3 b3
inline F4Pair zip(F4 a, F4 b) { return {F4(_mm_unpacklo_ps(a.v, b.v)), F4(_mm_unpackhi_ps(a.v, b.v))}; }
// a0 a2 b0 b2, a1 a3 b1 b3
inline F4Pair unzip(F4 a, F4 b) {
    return {F4(_mm_shuffle_ps(a.v, b.v, _MM_SHUFFLE(2, 0, 2, 0))),
            F4(_mm_shuffle_ps(a.v, b.v, _MM_SHUFFLE(3, 1, 3, 1)))};
}

// Eight floats as their even and their odd elements, and back.
inline F4Pair load_unzipped(const float* from) { return unzip(F4::load(from), F4::load(from + 4)); }
inline void store_zipped(float* to, F4 even, F4 odd) {
    const F4Pair zipped = zip(even, odd);
    zipped.first.store(to);
    zipped.second.store(to + 4);
}

// x0 x1 in one place and x2 x3 in another.
inline F4 load_halves(const float* low, const float* high) {
    const __m128 first = _mm_castsi128_ps(_mm_loadu_si64(low));
    return F4(_mm_loadh_pi(first, reinterpret_cast<const __m64*>(high)));
}
inline void store_halves(float* low, float* high, F4 x) {
    _mm_storel_pi(reinterpret_cast<__m64*>(low), x.v);
    _mm_storeh_pi(reinterpret_cast<__m64*>(high), x.v);
}

// Each lane `stride` floats after the one before.
inline F4 load_strided(const float* from, ptrdiff_t stride) {
    return {from[0], from[stride], from[2 * stride], from[3 * stride]};
}
inline void store_strided(float* to, ptrdiff_t stride, F4 x) {
    to[0] = lane<0>(x);
    to[stride] = lane<1>(x);
    to[2 * stride] = lane<2>(x);
    to[3 * stride] = lane<3>(x);
}

// Flush-to-zero and denormals-are-zero in MXCSR.
inline constexpr uint32_t kFlushSubnormals = 0x8040;
inline uint32_t float_mode() { return _mm_getcsr(); }
inline void set_float_mode(uint32_t mode) { _mm_setcsr(mode); }

}  // namespace tav
