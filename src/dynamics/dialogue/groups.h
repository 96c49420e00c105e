// The channel groups as the dialogue enhancer sees them. Group 0 (mid, or the centre) holds the dialogue and is
// boosted; the others (side, or the front pair and the surrounds) are ducked.
#pragma once

#include <array>
#include <cstdint>

#include "signal/band_vector.h"

namespace tav::dialogue {

inline constexpr uint32_t kMaxGroups = 3;
inline constexpr uint32_t kDialogueGroup = 0;
inline constexpr uint32_t kDuckedGroups = kMaxGroups - 1;
// The search for speech covers the first two groups.
inline constexpr uint32_t kAnalysedGroups = 2;

using GroupRows = std::array<BandArray, kMaxGroups>;
using AnalysedRows = std::array<BandArray, kAnalysedGroups>;

}  // namespace tav::dialogue
