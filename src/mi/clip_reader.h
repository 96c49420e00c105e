// Shows training tools and tests the vectors that the models were given. Ask after every block:
//
//     ClipReader reader(*library);
//     TAV_GMX_PVT_vmr_milib_process(library, nullptr, &block, &confidences, scratch);
//     if (const auto clip = reader.new_clip(); !clip.empty()) ...
//
// In a core the library is `core->content.state->library`. A span holds until the next block is processed.
#pragma once

#include <cstdint>
#include <span>
#include <utility>

#include "mi/clip_vector.h"
#include "mi/library.h"

namespace tav::mi {

class ClipReader {
public:
    explicit ClipReader(const vmr_milib_handle& library)
        : pipeline_(*library.internal),
          clips_seen_(pipeline_.classifier->legacy_clips),
          cues_seen_(pipeline_.classifier->binaural_clips) {}

    // The 484 values of the speech and music models, halved; empty unless a clip was classified since the last call.
    // kFirstStageSlot belongs to this clip only if the second stage ran.
    std::span<const float> new_clip() {
        return {pipeline_.clip->values, is_new(clips_seen_, pipeline_.classifier->legacy_clips) ? kCueSlot.first : 0};
    }

    // The 200 values of the binaural model, divided by 64; empty likewise.
    std::span<const float> new_cues() {
        return {pipeline_.clip->cues, is_new(cues_seen_, pipeline_.classifier->binaural_clips) ? kCueSlot.size : 0};
    }

    // What the models made of them.
    const tav_gmx_pvt_mi_output_record& output() const { return pipeline_.output; }

private:
    static bool is_new(uint32_t& seen, uint32_t count) { return std::exchange(seen, count) != count; }

    const tav_gmx_pvt_mi_internal& pipeline_;
    uint32_t clips_seen_;
    uint32_t cues_seen_;
};

}  // namespace tav::mi
