// Arithmetic on one complex sample (vmr_complex) and on four at once (Complex4), with the products spelled out.
#pragma once

#include <concepts>

#include "base/const_math.h"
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
    void store_planar(float* to) const {
        re.store(to);
        im.store(to + kLanes);
    }
};

inline Complex4 reverse(Complex4 x) { return {reverse(x.re), reverse(x.im)}; }

inline Complex4 select(Mask4 mask, Complex4 if_true, Complex4 if_false) {
    return {select(mask, if_true.re, if_false.re), select(mask, if_true.im, if_false.im)};
}

// For tables that are made at compile time.
constexpr vmr_complex polar_turns(double magnitude, double turns) {
    return {static_cast<float>(magnitude * const_math::cos_turns(turns)),
            static_cast<float>(magnitude * const_math::sin_turns(turns))};
}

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
