// What a QMF analysis and a QMF synthesis have in common: their configuration, and the tables that follow from it.
#pragma once

#include <cstdint>
#include <optional>

#include "dsp/fft/fft.h"

namespace tav::qmf {

inline constexpr uint32_t kMaxBands = 64;
inline constexpr size_t kObjectAlignment = 8;

// The prototype spans twice this many slots.
inline constexpr uint32_t kLongOrder = 5;
inline constexpr uint32_t kShortOrder = 4;

constexpr uint32_t stored_slots(uint32_t order) { return 2 * order - 1; }

// The flags of a memory query.
constexpr uint32_t order_from_flags(uint32_t flags) { return (flags & 3) != 0 ? kLongOrder : kShortOrder; }

// The S family's memory always has room for 32 bands.
constexpr uint32_t s_family_capacity(uint32_t bands) { return bands < 32 ? 32 : bands; }

struct Setup {
    uint32_t bands;
    const float* prototype;
    uint32_t order;
    uint32_t slots;           // per call
    uint32_t slot_increment;  // floats from one slot's real band values to the next's
    uint32_t mode;
    const float* analysis_twiddles;
    const float* synthesis_twiddles;
    const float* modulation_table;  // null when the mode turns no band
    const vmr_fft_pair* fft;
    const vmr_fft_pair* half_fft;
    const float* dct_table;

    uint32_t state_length() const { return stored_slots(order) * bands; }

    // The analysis's share of the delay of a pair, in samples. The synthesis takes one more.
    uint32_t analysis_delay() const { return order * bands - bands / 2; }
};

// Empty for a configuration that would read past the tables or lack one: the order is 4 or 5, and the band count 4, 8,
// 16, 32 or 64, or 48 outside the half-band mode.
std::optional<Setup> make_setup(uint32_t bands, uint32_t slots, uint32_t mode, uint32_t order, const float* prototype);

}  // namespace tav::qmf
