// Double-precision maths for tables that are made at compile time. Accurate to a few units in the last place of a
// double, so a table rounded to float is the same on every compiler. Too slow for the audio thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <numbers>

namespace tav::const_math {

inline constexpr double kPi = std::numbers::pi;

constexpr double abs(double x) { return x < 0 ? -x : x; }

constexpr double floor(double x) {
    const auto truncated = static_cast<double>(static_cast<int64_t>(x));
    return truncated > x ? truncated - 1 : truncated;
}

// Halves go away from zero.
constexpr double round(double x) { return x < 0 ? -floor(0.5 - x) : floor(x + 0.5); }

namespace detail {

// The series of the cosine (first_power 0) or the sine (1), for |x| <= pi/4.
constexpr double trig_series(double x, int first_power) {
    double sum = 1;
    for (int power = first_power + 18; power > first_power; power -= 2) sum = 1 - sum * x * x / (power * (power - 1));
    return first_power == 0 ? sum : sum * x;
}

// cos(2 pi turns + quarters pi/2)
constexpr double shifted_cos(double turns, int64_t quarters) {
    const double nearest_quarter = round(4 * turns);
    const double x = (4 * turns - nearest_quarter) * (kPi / 2);
    const int64_t quadrant = (static_cast<int64_t>(nearest_quarter) + quarters) & 3;
    const double value = trig_series(x, static_cast<int>(quadrant & 1));
    return quadrant == 1 || quadrant == 2 ? 0 - value : value + 0;
}

}  // namespace detail

// Angles in turns reduce without error, so multiples of a quarter turn give exactly 0 and +-1.
constexpr double cos_turns(double turns) { return detail::shifted_cos(turns, 0); }
constexpr double sin_turns(double turns) { return detail::shifted_cos(turns, -1); }
constexpr double cos(double radians) { return cos_turns(radians / (2 * kPi)); }
constexpr double sin(double radians) { return sin_turns(radians / (2 * kPi)); }

constexpr double exp2(double x) {
    const double whole = round(x);
    const double rest = (x - whole) * std::numbers::ln2;
    double value = 1;
    for (int power = 16; power > 0; --power) value = 1 + value * rest / power;
    for (int i = 0; i < abs(whole); ++i) value *= whole < 0 ? 0.5 : 2;
    return value;
}

// For x > 0.
constexpr double log2(double x) {
    int exponent = 0;
    for (; x > std::numbers::sqrt2; x /= 2) ++exponent;
    for (; x < std::numbers::sqrt2 / 2; x *= 2) --exponent;
    const double ratio = (x - 1) / (x + 1);
    double sum = 0;
    for (int power = 23; power > 0; power -= 2) sum = sum * ratio * ratio + 1.0 / power;
    return exponent + 2 * ratio * sum * std::numbers::log2e;
}

constexpr double exp(double x) { return exp2(x * std::numbers::log2e); }
constexpr double log(double x) { return log2(x) * std::numbers::ln2; }
constexpr double log10(double x) { return log(x) * std::numbers::log10e; }
constexpr double pow(double base, double exponent) { return base == 0 ? 0 : exp2(exponent * log2(base)); }
constexpr double amplitude_from_db(double db) { return pow(10, db / 20); }

constexpr double sqrt(double x) {
    if (x == 0) return 0;
    const double estimate = pow(x, 0.5);
    return (estimate + x / estimate) / 2;
}

// {value_at(0), ..., value_at(Count - 1)}, each converted to T.
template <typename T, size_t Count, typename Formula>
constexpr std::array<T, Count> tabulate(Formula value_at) {
    std::array<T, Count> table{};
    for (size_t i = 0; i < Count; ++i) table[i] = static_cast<T>(value_at(i));
    return table;
}

}  // namespace tav::const_math
