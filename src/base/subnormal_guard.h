// Decaying filter and reverb states end in subnormal numbers, which cost a hundred times a normal one on some
// processors. While a guard lives they count as zero; the caller's mode returns with its end.
#pragma once

#include <cstdint>

#include "base/simd.h"

namespace tav {

class SubnormalGuard {
public:
    SubnormalGuard() : callers_mode_(float_mode()) { set_float_mode(callers_mode_ | kFlushSubnormals); }
    ~SubnormalGuard() { set_float_mode(callers_mode_); }

    SubnormalGuard(const SubnormalGuard&) = delete;
    SubnormalGuard& operator=(const SubnormalGuard&) = delete;

private:
    uint32_t callers_mode_;
};

}  // namespace tav
