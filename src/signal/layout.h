// Channel layouts. A layout is one word: channel count in bits 0-3, base layout (1, 2, 5 or 7) in bits 4-7, LFE count
// in bits 8-11 and height count in bits 12-15. Heights always come last in the channel order.
#pragma once

#include <array>
#include <cstdint>

using tav_gmx_process_format = int32_t;

namespace tav {

inline constexpr uint32_t kMaxChannels = 12;

inline constexpr uint32_t kLeft = 0;
inline constexpr uint32_t kRight = 1;
inline constexpr uint32_t kCentre = 2;
inline constexpr uint32_t kLfe = 3;
inline constexpr uint32_t kLeftSurround = 4;
inline constexpr uint32_t kRightSurround = 5;
inline constexpr uint32_t kLeftRear = 6;
inline constexpr uint32_t kRightRear = 7;

// A binaural signal has its ears in kLeft and kRight.
inline constexpr uint32_t kEars = 2;

constexpr tav_gmx_process_format make_format(uint32_t base, uint32_t lfes, uint32_t heights) {
    return static_cast<tav_gmx_process_format>((base + lfes + heights) | base << 4 | lfes << 8 | heights << 12);
}

constexpr uint32_t channel_count(tav_gmx_process_format format) { return format & 0xF; }
constexpr uint32_t base_layout(tav_gmx_process_format format) { return format >> 4 & 0xF; }
constexpr uint32_t lfe_count(tav_gmx_process_format format) { return format >> 8 & 0xF; }
constexpr uint32_t height_count(tav_gmx_process_format format) { return format >> 12 & 0xF; }

inline constexpr tav_gmx_process_format kMono = make_format(1, 0, 0);
inline constexpr tav_gmx_process_format kStereo = make_format(2, 0, 0);
inline constexpr tav_gmx_process_format k5_1 = make_format(5, 1, 0);
inline constexpr tav_gmx_process_format k7_1 = make_format(7, 1, 0);
inline constexpr tav_gmx_process_format k5_1_2 = make_format(5, 1, 2);
inline constexpr tav_gmx_process_format k7_1_2 = make_format(7, 1, 2);
inline constexpr tav_gmx_process_format k5_1_4 = make_format(5, 1, 4);
inline constexpr tav_gmx_process_format k7_1_4 = make_format(7, 1, 4);
inline constexpr std::array kAllFormats = {kMono, kStereo, k5_1, k7_1, k5_1_2, k7_1_2, k5_1_4, k7_1_4};

constexpr uint32_t channel_bit(uint32_t channel) { return 1u << channel; }

}  // namespace tav
