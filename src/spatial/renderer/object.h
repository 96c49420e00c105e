// One source of the headphone renderer: where it stands in the room, how loud it is and how it is rendered. The chain
// makes one per channel, from the fixed positions of the bed channels.
#pragma once

#include <array>
#include <cstdint>
#include <span>

struct tav_gmx_pvt_corvane_object {
    int32_t is_lfe;
    int32_t is_bed;
    int32_t bed_id;      // 1..16
    int32_t is_isf;      // a virtual loudspeaker of one of the intermediate spatial formats
    int32_t isf_config;  // 1..6
    int32_t isf_index;
    int32_t x;             // Q15, left wall to right wall
    int32_t y;             // Q15, front wall to back wall
    int32_t z;             // Q15, ear level to ceiling
    int32_t gain;          // Q12
    int32_t render_group;  // 0 panned; through the head model: 1 near, 2 far, 3 in between
    int32_t follows_head;  // the head rotation applies

    bool operator==(const tav_gmx_pvt_corvane_object&) const = default;
};

namespace tav::renderer {

inline constexpr int32_t kUnityGain = 4096;
inline constexpr int32_t kPannedGroup = 0;
inline constexpr int32_t kNearGroup = 1;
inline constexpr int32_t kDefaultGroup = 3;

enum BedId : uint8_t {
    kBedLeft = 1,
    kBedRight,
    kBedCentre,
    kBedLfe,
    kBedLeftSide,
    kBedRightSide,
    kBedLeftRear,
    kBedRightRear,
    kBedLeftTopFront,
    kBedRightTopFront,
    kBedLeftTopMiddle,
    kBedRightTopMiddle,
    kBedLeftTopRear,
    kBedRightTopRear,
    kBedLeftWide,
    kBedRightWide,
};

struct RoomPosition {
    int32_t x;
    int32_t y;
    int32_t z;
};

// Of x, y and z.
inline constexpr int32_t kMiddle = 16384;
inline constexpr int32_t kFarWall = 32767;

tav_gmx_pvt_corvane_object bed_object(int32_t bed_id, RoomPosition position);

// The beds and then the loudspeakers of all ISF layouts, numbered in one run. A tuning may give each its own spectra.
inline constexpr uint32_t kVirtualSpeakers = 97;
inline constexpr uint32_t kNoVirtualSpeaker = kVirtualSpeakers;

// `kind` is 0 with a bed id, or an ISF configuration with an index. kNoVirtualSpeaker when there is no such one.
uint32_t virtual_speaker(int32_t kind, int32_t index);
uint32_t virtual_speaker(const tav_gmx_pvt_corvane_object& object);

// A number that mirrored loudspeakers share. The virtual speaker must exist.
int32_t position_class(int32_t kind, int32_t index);

}  // namespace tav::renderer

// An id, configuration or index that does not exist gives a silent record.
extern "C" {
void TAV_GMX_PVT_corvane_get_bed(int32_t bed_id, tav_gmx_pvt_corvane_object* record);
void TAV_GMX_PVT_corvane_get_isf(int32_t config, int32_t index, tav_gmx_pvt_corvane_object* record);
}
