// What every state of the analysis does on close.
#pragma once

#include <cstring>
#include <type_traits>

namespace tav::mi {

// Leaves zeros in the caller's memory; nothing for null.
template <typename State>
void wipe(State* state) {
    static_assert(std::is_trivially_copyable_v<State>);
    if (state != nullptr) std::memset(static_cast<void*>(state), 0, sizeof(State));
}

}  // namespace tav::mi
