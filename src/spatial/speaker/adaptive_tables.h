// The tuning of the adaptive speaker virtualizer. Rates come in the order 48, 44.1, 32 kHz, and a table by rate and
// angle has the eight angles of one rate together.
#pragma once

#include <array>
#include <cstdint>

namespace tav {

inline constexpr uint32_t kSpeakerRates = 3;
inline constexpr uint32_t kSpeakerAngles = 8;

// [[a, b], [b, a]] as the real and imaginary part of a, then of b.
using SymmetricMatrix = float[4];

extern "C" {
// Half the angle between the loudspeakers, in degrees.
extern const uint32_t SV_XTC_SPK_ANGLE[kSpeakerAngles];
// The last band with crosstalk cancellation.
extern const uint32_t SV_AMB_EXT_BAND_NUM[kSpeakerRates * kSpeakerAngles];
// Per slot; about 51 ms.
extern const float SV_DEQ_LEV_SMOOTH_COEF[kSpeakerRates];
// Per bin up to the end of that band: the canceller, and the paths from the loudspeakers to the ears.
extern const SymmetricMatrix* const SV_XTC_MTX_COEFF_TAB[kSpeakerRates * kSpeakerAngles];
extern const SymmetricMatrix* const SV_SPK_MTX_COEFF_TAB[kSpeakerRates * kSpeakerAngles];
// 80 gains that take out the colour which the ears give to sound from the front; the listener's own add it again.
extern const float* const SV_FRONT_EQ_TAB[kSpeakerRates];
}

}  // namespace tav
