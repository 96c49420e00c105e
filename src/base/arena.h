// Carves objects out of memory that the caller owns.
//
// A module writes one layout routine and runs it twice: on a counting arena for its size query, and on the caller's
// block for its init. The two can therefore not disagree, whatever the pointer width.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tav {

// Rows that the chain streams through start on this boundary.
inline constexpr size_t kRowAlignment = 32;

class Arena {
public:
    // `memory` may have any alignment. No alignment above kRowAlignment may be asked for.
    explicit Arena(void* memory) : next_(reinterpret_cast<uintptr_t>(memory)), is_counting_(false) {}

    // Hands out null pointers and adds up what was asked for.
    static Arena counting() { return Arena(); }

    bool is_counting() const { return is_counting_; }

    // Room for `count` objects, holding whatever the memory held.
    template <typename T>
    T* take(size_t count = 1, size_t alignment = alignof(T)) {
        alignment = std::max(alignment, alignof(T));
        widest_alignment_ = std::max(widest_alignment_, alignment);
        const uintptr_t start = (next_ + alignment - 1) & ~uintptr_t{alignment - 1};
        next_ = start + count * sizeof(T);  // NOLINT(bugprone-sizeof-expression): T may be a pointer
        return is_counting_ ? nullptr : reinterpret_cast<T*>(start);
    }

    // The same, with every object value-initialised: zero, or its default member values.
    template <typename T>
    T* make(size_t count = 1, size_t alignment = alignof(T)) {
        T* objects = take<T>(count, alignment);
        if (!is_counting_) std::uninitialized_value_construct_n(objects, count);
        return objects;
    }

    // An area for another module, of the size that its query reported.
    void* take_bytes(size_t count) { return take<std::byte>(count); }

    // Where the next object would go: the scratch that is left for a callee.
    void* rest() const { return reinterpret_cast<void*>(next_); }

    // Of a counting arena: a size that holds the layout at any address.
    uint32_t bytes_with_slack() const { return static_cast<uint32_t>(next_ + widest_alignment_ - 1); }

private:
    Arena() = default;

    uintptr_t next_ = 0;
    size_t widest_alignment_ = 1;
    bool is_counting_ = true;
};

// The size query of a layout routine: `bytes_for(lay_out, channels)` counts `lay_out(arena, channels)`.
template <typename Layout, typename... Arguments>
uint32_t bytes_for(Layout lay_out, const Arguments&... arguments) {
    Arena counter = Arena::counting();
    lay_out(counter, arguments...);
    return counter.bytes_with_slack();
}

// The query and the init of a state or work area that is one struct.
template <typename T>
constexpr uint32_t bytes_for() {
    return sizeof(T) + alignof(T) - 1;
}

template <typename T>
T* make_in(void* memory) {
    return Arena(memory).make<T>();
}

}  // namespace tav
