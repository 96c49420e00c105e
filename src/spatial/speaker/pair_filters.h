// The filters of the per-pair speaker virtualizer: per bin, the symmetric 2 x 2 matrix that makes loudspeakers at one
// angle sound as if they stood at a wider one. They come from a spherical head, and are designed at init or on the
// audio thread when an angle changes. Angles are degrees off the centre line.
#pragma once

#include <array>
#include <cstdint>

#include "dsp/complex.h"
#include "signal/bands.h"

// The filters have room for whole groups of four bins. In a symmetric set the last two are the first two again.
struct tav_gmx_pvt_sv_coefs {
    vmr_complex* first_to_first;   // the direct filter
    vmr_complex* first_to_second;  // the cross filter
    vmr_complex* second_to_first;
    vmr_complex* second_to_second;
    float* smoothing;     // per band
    uint32_t cutoff_bin;  // the bins below it are virtualized
    uint32_t band_count;  // of the bands that cover those bins
};

namespace tav {

inline constexpr uint32_t kWidestSpeakerAngle = 30;
inline constexpr uint32_t kListeningPositions = 61;

}  // namespace tav

extern "C" {

// Per slot and band; the time constants fall from 99 to 23 ms.
extern const std::array<float, tav::kMaxBands> TAV_GMX_PVT_A_SV_SMOOTHING_COEFS;
// In Hz, for loudspeaker angles from 1 up. Above it a small move of the head would undo the effect.
extern const std::array<uint32_t, tav::kWidestSpeakerAngle> TAV_GMX_PVT_A_SV_CUTOFF_FREQUENCIES;
// How far a loudspeaker stands off the centre line, in metres, for angles from 0 up.
extern const std::array<float, tav::kWidestSpeakerAngle + 1> TAV_GMX_PVT_A_SV_LATERAL_OFFSETS;
// The places, in metres off the centre line, over which the level is evened out.
extern const std::array<float, tav::kListeningPositions> TAV_GMX_PVT_A_SV_LISTENING_LINE;

// `bands` is at most 20.
uint32_t TAV_GMX_PVT_sv_coefs_query_memory(uint32_t bins, uint32_t bands, int32_t symmetric);
// A symmetric set whose filters and cutoff are still zero.
tav_gmx_pvt_sv_coefs* TAV_GMX_PVT_sv_coefs_init(uint32_t bins, uint32_t bands, void* memory);

// `angles` are the target's and the loudspeakers'; their signs do not matter. With `eq_weights`, one per bin, the
// loudspeaker angle is at most 30. Asymmetric placements are not supported and give null.
tav_gmx_pvt_sv_coefs* TAV_GMX_PVT_sv_coefs_gen(uint32_t bins, uint32_t bands, const float* normalized_frequencies,
                                               const uint32_t* bin_frequencies, const uint32_t* band_ends,
                                               uint32_t sample_rate, const int32_t* angles, int32_t asymmetric,
                                               const float* eq_weights, void* memory);

void TAV_GMX_PVT_sv_get_cutoff_bins(const uint32_t* bin_frequencies, uint32_t bins, const uint32_t* band_ends,
                                    uint32_t bands, int32_t speaker_angle, uint32_t* cutoff_bin, uint32_t* band_count);
}
