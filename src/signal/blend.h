// The weighted mean behind every cross-fade and every one-pole smoother, for floats and for lanes.
#pragma once

namespace tav {

// `weight` of `first` and the rest of `second`. With the previous value first, `weight` is a smoother's pole.
template <typename Weight, typename First, typename Second>
constexpr auto blend(Weight weight, First first, Second second) {
    return weight * first + (1.0f - weight) * second;
}

}  // namespace tav
