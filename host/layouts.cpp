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

Layout input_layout(size_t channels, const std::optional<Layout>& requested) {
    const std::string found = "the input has " + std::to_string(channels) + (channels == 1 ? " channel" : " channels");
    if (requested) {
        if (requested->channels() == channels) return *requested;
        throw std::runtime_error(found + ", which is not " + std::string(requested->name));
    }
    const auto* layout = std::ranges::find(kLayouts, channels, &Layout::channels);
    if (layout == kLayouts.end()) throw std::runtime_error(found + "; the effect takes 2, 6, 8, 10 or 12");
    return *layout;
}

}  // namespace tav::host
