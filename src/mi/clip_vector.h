// The values that describe a clip, as the features write and the models read them. The models address them by
// position, so a change to an order or a scale here or in a feature calls for new training.
//
// "Legacy" names the speech and music analysis throughout, as opposed to the binaural one.
#pragma once

#include <array>
#include <cstdint>

namespace tav::mi {

struct ClipSlot {
    uint32_t first;
    uint32_t size;

    constexpr uint32_t end() const { return first + size; }
    constexpr uint32_t bytes() const { return size * sizeof(float); }
    constexpr ClipSlot next(uint32_t next_size) const { return {end(), next_size}; }
};

inline constexpr ClipSlot kEnergySlot = {0, 217};
inline constexpr ClipSlot kVariationSlot = kEnergySlot.next(24);
inline constexpr ClipSlot kContrastSlot = kVariationSlot.next(24);
inline constexpr ClipSlot kResidualSlot = kContrastSlot.next(13);
inline constexpr ClipSlot kCepstrumSlot = kResidualSlot.next(45);
inline constexpr ClipSlot kCepstralFluxSlot = kCepstrumSlot.next(3);
inline constexpr ClipSlot kSpectralFluxSlot = kCepstralFluxSlot.next(3);
inline constexpr ClipSlot kZeroCrossingSlot = kSpectralFluxSlot.next(3);     // always zero
inline constexpr ClipSlot kAutocorrelationSlot = kZeroCrossingSlot.next(4);  // always zero
inline constexpr ClipSlot kChromaSlot = kAutocorrelationSlot.next(36);       // always zero
inline constexpr ClipSlot kCepstralDeltaSlot = kChromaSlot.next(48);
inline constexpr ClipSlot kLowRatioSlot = kCepstralDeltaSlot.next(24);  // zero but for kFirstStageSlot
inline constexpr ClipSlot kHighRatioSlot = kLowRatioSlot.next(12);      // always zero
inline constexpr ClipSlot kLongEnergySlot = kHighRatioSlot.next(28);
inline constexpr ClipSlot kCueSlot = kLongEnergySlot.next(200);

// Where the classifier leaves the first stage's probabilities for the second.
inline constexpr ClipSlot kFirstStageSlot = {kLowRatioSlot.first, 4};

static_assert(kFirstStageSlot.first == 420 && kCueSlot.first == 484);

}  // namespace tav::mi

using tav_gmx_pvt_mi_clip_vector = std::array<float, tav::mi::kCueSlot.end()>;

// The feature manager raises a flag when it has written a clip, and the classifier lowers it.
struct tav_gmx_pvt_mi_clip_ready {
    int32_t legacy_ready;
    uint32_t legacy_length;
    float* values;
    int32_t binaural_ready;
    uint32_t cue_count;
    float* cues;
};
