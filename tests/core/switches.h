// Every feature that a caller can switch, for the tests that must hold whatever is on: the memory sweep and the
// threads test. A new feature adds one row to the table in switches.cpp.
#pragma once

#include <ostream>
#include <span>
#include <vector>

#include "core/rig.h"

namespace tav::test {

inline constexpr auto kAnyInstance = [](RigOptions&) {};

struct Switch {
    const char* name;
    // Calls the feature's setters and getters. With `on` its code runs; without, it does not.
    void (*set)(tav_gmx_instance* core, bool on);
    // For a feature that the instance must be opened for.
    void (*open)(RigOptions& options) = kAnyInstance;
    // For one that takes the place of others: it is tried on top of them, and they also without it.
    bool displaces_others = false;

    // This row on top of all those that go together.
    void set_with_the_rest(tav_gmx_instance* core, bool on) const;
    void open_with_the_rest(RigOptions& options) const;
};

std::span<const Switch> all_switches();
// A row that changes nothing, then the rows that displace others. On top of the rest they reach all the code.
std::vector<Switch> alternatives();

inline void PrintTo(const Switch& row, std::ostream* out) { *out << row.name; }

}  // namespace tav::test
