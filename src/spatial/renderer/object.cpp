/*
 * Maps bed ids and ISF indices to one run of virtual speaker numbers, and from there to fixed
 * positions, ready-made records and classes that mirrored speakers share. Beds take the numbers 0
 * to 15 and the six ISF layouts follow without gaps, so kPositions, kIsfLayouts and
 * kVirtualSpeakers have to change together. The speaker lookups check their input and answer
 * kNoVirtualSpeaker for what does not exist, while position_class relies on its caller for that.
 */
#include "spatial/renderer/object.h"

#include <numeric>

namespace tav::renderer {
namespace {

constexpr int32_t kBeds = kBedRightWide;

// By virtual speaker.
constexpr RoomPosition kPositions[] = {
    // Beds
    {0, 0, 0},
    {kFarWall, 0, 0},
    {kMiddle, 0, 0},
    {0, 0, 0},
    {0, kMiddle, 0},
    {kFarWall, kMiddle, 0},
    {0, kFarWall, 0},
    {kFarWall, kFarWall, 0},
    {0, 0, kFarWall},
    {kFarWall, 0, kFarWall},
    {0, kMiddle, kFarWall},
    {kFarWall, kMiddle, kFarWall},
    {0, kFarWall, kFarWall},
    {kFarWall, kFarWall, kFarWall},
    {0, 5461, 0},
    {kFarWall, 5461, 0},
    // ISF configuration 1
    {16384, 0, 0},
    {557, 20624, 0},
    {32210, 20624, 0},
    {16384, 16384, 32767},
    // ISF configuration 2
    {16384, 0, 0},
    {1785, 8945, 0},
    {3129, 26014, 0},
    {29638, 26014, 0},
    {30982, 8945, 0},
    {16384, 5419, 24349},
    {6891, 21866, 24349},
    {25876, 21866, 24349},
    // ISF configuration 3
    {16384, 0, 0},
    {4797, 4797, 0},
    {0, 16384, 0},
    {4797, 27970, 0},
    {27970, 27970, 0},
    {32767, 16384, 0},
    {27970, 4797, 0},
    {16384, 5419, 24349},
    {6891, 21866, 24349},
    {25876, 21866, 24349},
    // ISF configuration 4
    {16384, 0, 0},
    {6986, 2962, 0},
    {989, 10780, 0},
    {557, 20624, 0},
    {6986, 29805, 0},
    {25781, 29805, 0},
    {32210, 20624, 0},
    {31778, 10780, 0},
    {25781, 2962, 0},
    {16384, 5419, 24349},
    {5957, 12995, 24349},
    {9938, 25254, 24349},
    {22829, 25254, 24349},
    {26810, 12995, 24349},
    // ISF configuration 5
    {16384, 0, 0},
    {4797, 4797, 0},
    {0, 16384, 0},
    {4797, 27970, 0},
    {27970, 27970, 0},
    {32767, 16384, 0},
    {27970, 4797, 0},
    {16384, 5419, 24349},
    {5957, 12995, 24349},
    {9938, 25254, 24349},
    {22829, 25254, 24349},
    {26810, 12995, 24349},
    {16384, 5419, -24349},
    {5793, 19221, -24349},
    {26974, 19221, -24349},
    // ISF configuration 6
    {16384, 0, 0},
    {10511, 1087, 0},
    {5419, 4207, 0},
    {1785, 8945, 0},
    {88, 14670, 0},
    {557, 20624, 0},
    {3129, 26014, 0},
    {10511, 31680, 0},
    {22256, 31680, 0},
    {29638, 26014, 0},
    {32210, 20624, 0},
    {32679, 14670, 0},
    {30982, 8945, 0},
    {27348, 4207, 0},
    {22256, 1087, 0},
    {16384, 5419, 24349},
    {9335, 7985, 24349},
    {5586, 14480, 24349},
    {6891, 21866, 24349},
    {12635, 26686, 24349},
    {20132, 26686, 24349},
    {25876, 21866, 24349},
    {27181, 14480, 24349},
    {23432, 7985, 24349},
    {16384, 5419, -24349},
    {8631, 8631, -24349},
    {8631, 24136, -24349},
    {24136, 24136, -24349},
    {24136, 8631, -24349},
    {16384, 16384, 32767}};
// Guards the count alone; rows in another order would still compile.
static_assert(std::size(kPositions) == kVirtualSpeakers);

// By bed id less one. The two beds of a pair share a class, and the LFE, which stands where the
// left bed does, has the class of left and right. No speaker has class 2.
constexpr std::array<int32_t, kBeds> kBedClasses = {0, 0, 1, 0, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8};

// Rings of loudspeakers, each numbered from the front towards the left.
struct IsfLayout {
    // Follows from the sizes before it: layout 1 has 3 + 1 speakers, so layout 2 starts at 16 + 4
    // = 20.
    uint32_t first_speaker;
    // Likewise in classes: a ring of n takes (n + 1) / 2, so layout 1 uses 2 + 1 and layout 2
    // starts at 9 + 3 = 12.
    int32_t first_class;
    // Sizes are odd, as one speaker stands on the middle line and the rest in mirrored pairs; an
    // even ring would need one class more than position_class counts. Unused places are 0.
    std::array<int32_t, 4> ring_sizes;

    int32_t size() const { return std::accumulate(ring_sizes.begin(), ring_sizes.end(), 0); }
};

// The heights of the rings are only in kPositions: in layout 5 the rings of 7, 5 and 3 lie at,
// above and below ear level.
constexpr std::array<IsfLayout, 6> kIsfLayouts = {{
    {16, 9, {3, 1}},
    {20, 12, {5, 3}},
    {28, 17, {7, 3}},
    {38, 23, {9, 5}},
    {52, 31, {7, 5, 3}},
    {67, 40, {15, 9, 5, 1}},
}};

// Fields not set here stay 0: neither bed nor ISF, and not following the head.
tav_gmx_pvt_corvane_object object_at(RoomPosition position) {
    tav_gmx_pvt_corvane_object object{};
    object.x = position.x;
    object.y = position.y;
    object.z = position.z;
    object.gain = kUnityGain;
    object.render_group = kDefaultGroup;
    return object;
}

uint32_t bed_speaker(int32_t bed_id) { return bed_id >= 1 && bed_id <= kBeds ? bed_id - 1 : kNoVirtualSpeaker; }

// Configurations count from 1 and indices from 0. Configuration 2, index 7 is speaker 20 + 7 = 27;
// index 8 would run into configuration 3 and is refused.
uint32_t isf_speaker(int32_t config, int32_t index) {
    if (config < 1 || config > std::ssize(kIsfLayouts)) return kNoVirtualSpeaker;
    const IsfLayout& layout = kIsfLayouts[config - 1];
    return index >= 0 && index < layout.size() ? layout.first_speaker + index : kNoVirtualSpeaker;
}

}  // namespace

// The position is the caller's choice and need not be the bed's own in kPositions. The id is
// stored unchecked.
tav_gmx_pvt_corvane_object bed_object(int32_t bed_id, RoomPosition position) {
    tav_gmx_pvt_corvane_object object = object_at(position);
    object.is_lfe = bed_id == kBedLfe;
    object.is_bed = 1;
    object.bed_id = bed_id;
    return object;
}

uint32_t virtual_speaker(int32_t kind, int32_t index) {
    return kind == 0 ? bed_speaker(index) : isf_speaker(kind, index);
}

// Goes by flags and ids, not by x, y and z, so a bed that was moved keeps its number. The bed flag
// wins if both are set.
uint32_t virtual_speaker(const tav_gmx_pvt_corvane_object& object) {
    if (object.is_bed) return bed_speaker(object.bed_id);
    return object.is_isf ? isf_speaker(object.isf_config, object.isf_index) : kNoVirtualSpeaker;
}

// Drops whole rings until the index falls into one, then folds the ring's right half onto its
// left. Layout 5, index 10: taking off the ring of 7 leaves 3, and the classes now start at 31 + 4
// = 35; in the ring of 5, 3 folds to 5 - 3 = 2, which gives class 37, the same as index 9.
int32_t position_class(int32_t kind, int32_t index) {
    if (kind == 0) return kBedClasses[index - 1];
    const IsfLayout& layout = kIsfLayouts[kind - 1];
    int32_t first_class = layout.first_class;
    const int32_t* ring_size = layout.ring_sizes.data();
    for (; index >= *ring_size; ++ring_size) {
        index -= *ring_size;
        first_class += (*ring_size + 1) / 2;
    }
    return first_class + (index > *ring_size / 2 ? *ring_size - index : index);
}

}  // namespace tav::renderer

using namespace tav::renderer;

void TAV_GMX_PVT_corvane_get_bed(int32_t bed_id, tav_gmx_pvt_corvane_object* record) {
    const uint32_t speaker = bed_speaker(bed_id);
    *record = speaker == kNoVirtualSpeaker ? tav_gmx_pvt_corvane_object{} : bed_object(bed_id, kPositions[speaker]);
}

void TAV_GMX_PVT_corvane_get_isf(int32_t config, int32_t index, tav_gmx_pvt_corvane_object* record) {
    *record = {};
    const uint32_t speaker = isf_speaker(config, index);
    // The record is already cleared, so its gain is 0.
    if (speaker == kNoVirtualSpeaker) return;
    *record = object_at(kPositions[speaker]);
    record->is_isf = 1;
    record->isf_config = config;
    record->isf_index = index;
}
