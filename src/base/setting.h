// A parameter held twice. Setters write `requested` under the instance lock, the control update commits it between
// two buffers, and processing reads `active` without a lock.
#pragma once

namespace tav {

template <typename T>
struct Setting {
    T requested{};
    T active{};

    constexpr Setting() = default;
    constexpr explicit Setting(const T& initial) : requested(initial), active(initial) {}

    // True when the value differs from the one requested before.
    constexpr bool request(const T& value) {
        const bool changed = !(requested == value);
        requested = value;
        return changed;
    }

    constexpr bool is_pending() const { return !(active == requested); }

    constexpr void commit() { active = requested; }
};

template <typename... T>
constexpr void commit(Setting<T>&... settings) {
    (settings.commit(), ...);
}

// Of an enable, ahead of its commit.
template <typename T>
constexpr bool is_switching_off(const Setting<T>& enable) {
    return enable.active && !enable.requested;
}

}  // namespace tav
