// Arithmetic on one complex sample (vmr_complex) and on four at once (Complex4), with the products spelled out.
#pragma once

#include <concepts>

#include "base/simd.h"
#include "dsp/complex.h"

namespace tav {

inline float* as_floats(vmr_complex* values) { return reinterpret_cast<float*>(values); }
inline const float* as_floats(const vmr_complex* values) { return reinterpret_cast<const float*>(values); }
inline vmr_complex* as_complex(float* pairs) { return reinterpret_cast<vmr_complex*>(pairs); }
inline const vmr_complex* as_complex(const float* pairs) { return reinterpret_cast<const vmr_complex*>(pairs); }

// Four complex samples with the real parts in one register and the imaginary parts in another.
struct Complex4 {
    F4 re;
    F4 im;

    static Complex4 load(const vmr_complex* from) {
        const F4Pair parts = load_unzipped(as_floats(from));
        return {parts.first, parts.second};
    }
    // From four real parts followed by four imaginary parts.
    static Complex4 load_planar(const float* from) { return {F4::load(from), F4::load(from + kLanes)}; }
    static Complex4 splat(vmr_complex x) { return {x.re, x.im}; }
    void store(vmr_complex* to) const { store_zipped(as_floats(to), re, im); }
};

inline Complex4 reverse(Complex4 x) { return {reverse(x.re), reverse(x.im)}; }

template <typename T>
concept Complex = std::same_as<T, vmr_complex> || std::same_as<T, Complex4>;

template <Complex C>
constexpr C operator+(C a, C b) {
    return {a.re + b.re, a.im + b.im};
}

template <Complex C>
constexpr C operator-(C a, C b) {
    return {a.re - b.re, a.im - b.im};
}

template <Complex C>
constexpr C operator-(C x) {
    return {-x.re, -x.im};
}

template <Complex C>
constexpr C operator*(C a, C b) {
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

template <Complex C>
constexpr C operator*(C x, decltype(C::re) gain) {
    return {x.re * gain, x.im * gain};
}

template <Complex C>
constexpr C& operator+=(C& a, C b) {
    return a = a + b;
}

template <Complex C>
constexpr C conj(C x) {
    return {x.re, -x.im};
}

// a conj(b)
template <Complex C>
constexpr C times_conj(C a, C b) {
    return {a.re * b.re + a.im * b.im, a.im * b.re - a.re * b.im};
}

// |x|^2
template <Complex C>
constexpr auto power(C x) {
    return x.re * x.re + x.im * x.im;
}

}  // namespace tav
