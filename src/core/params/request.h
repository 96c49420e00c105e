// What every public setter does: take the lock, store the requested value, and flag a real change for the control
// update. Each returns the result of releasing the lock, which is what a setter returns.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "base/setting.h"
#include "core/instance.h"
#include "signal/gain.h"

namespace tav {

template <typename Access>
int32_t with_lock(tav_gmx_instance& core, Access access) {
    TAV_GMX_PVT_cmtx_lock(&core.lock);
    access();
    return TAV_GMX_PVT_cmtx_unlock(&core.lock);
}

// For a record with a change flag of its own, which `configure` raises.
template <typename Configure>
int32_t configure_record(tav_gmx_instance& core, const bool& record_changed, Configure configure) {
    return with_lock(core, [&] {
        configure();
        core.dirty |= record_changed;
    });
}

template <typename T>
int32_t request(tav_gmx_instance& core, Setting<T>& setting, const std::type_identity_t<T>& value) {
    return with_lock(core, [&] { core.dirty |= setting.request(value); });
}

// A requested value that has no active twin of the same type.
template <typename T>
int32_t request_field(tav_gmx_instance& core, T& requested, const std::type_identity_t<T>& value,
                      bool& record_changed) {
    return with_lock(core, [&] {
        if (std::exchange(requested, value) != value) core.dirty = record_changed = true;
    });
}

template <typename T>
int32_t request(tav_gmx_instance& core, Setting<T>& setting, const std::type_identity_t<T>& value,
                bool& record_changed) {
    return request_field(core, setting.requested, value, record_changed);
}

// A negative value counts as very large.
constexpr uint32_t clamp_unsigned(int32_t value, uint32_t low, uint32_t high) {
    return std::clamp(static_cast<uint32_t>(value), low, high);
}

}  // namespace tav
