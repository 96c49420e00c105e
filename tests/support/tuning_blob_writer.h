// Writes headphone tuning records as a blob. It checks nothing, so a faulty record makes a faulty blob.
#pragma once

#include <cstdint>
#include <vector>

#include "spatial/renderer/tuning.h"

namespace tav::test {

using Blob = std::vector<int32_t>;

// Flat spectra, in -1..1.
struct SpeakerEntry {
    int32_t kind;
    int32_t index;
    float left;
    float right;
    float premix = 0;
};

// Null records and an empty list leave their sections out.
Blob write_tuning_blob(const renderer::RoomTuning* room, const renderer::PcaTuning* pca,
                       const std::vector<SpeakerEntry>& speakers = {});

// Makes the check word fit the other words again.
void seal(Blob& blob);

}  // namespace tav::test
