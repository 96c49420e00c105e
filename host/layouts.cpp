/*
 * Finds a layout in kLayouts by its name or its number of channels and returns a copy of the first
 * match.
 */
#include "host/layouts.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace tav::host {

Layout layout_named(std::string_view name) {
    const auto* layout = std::ranges::find(kLayouts, name, &Layout::name);
    if (layout == kLayouts.end()) throw std::runtime_error("unknown layout '" + std::string(name) + "'; see --help");
    return *layout;
}

Layout usual_layout(size_t channels) {
    // The table's order decides between equals: 8 channels give 7.1, not 5.1.2, and 10 give 5.1.4.
    const auto* layout = std::ranges::find(kLayouts, channels, &Layout::channels);
    if (layout != kLayouts.end()) return *layout;
    throw std::runtime_error("the input has " + std::to_string(channels) + (channels == 1 ? " channel" : " channels") +
                             "; the effect takes 2, 6, 8, 10 or 12");
}

}  // namespace tav::host
