// Prototypes and twiddles of the modulated filterbank, stored in the order in which its loops read them: for each
// group of four positions in a slot, ten vectors of taps, or the twiddles' real and then their imaginary parts.
#pragma once

#include <array>
#include <cstdint>

namespace tav {

// The length of a prototype, in slots.
inline constexpr uint32_t kMfbTaps = 10;

template <uint32_t Bands>
using MfbPrototype = std::array<float, kMfbTaps * Bands>;

template <uint32_t Bands>
using MfbTwiddles = std::array<float, 2 * Bands>;

}  // namespace tav

extern "C" {

// Linear phase, with the taps of each position in reverse order for the legacy forms.
extern const tav::MfbPrototype<64> TAV_GMX_PVT_MFB_RCP10KM_P64QRZ301_LEGACY;

// Low delay.
extern const tav::MfbPrototype<8> TAV_GMX_PVT_MFB_RCP10KM_P4_319SC_8;
extern const tav::MfbPrototype<64> TAV_GMX_PVT_MFB_RCP10KM_P4_319SC;
extern const tav::MfbPrototype<128> TAV_GMX_PVT_MFB_RCP10KM_P4_319SC_128M;
extern const tav::MfbPrototype<256> TAV_GMX_PVT_MFB_RCP10KM_P4_319SC_256M;

// exp(-j pi n / 2M)
extern const tav::MfbTwiddles<8> TAV_GMX_PVT_MFB_TWID8O;
extern const tav::MfbTwiddles<64> TAV_GMX_PVT_MFB_TWID64O;

// exp(-j pi (n + 1/2) / 2M)
extern const tav::MfbTwiddles<64> TAV_GMX_PVT_MFB_TWID64E;
extern const tav::MfbTwiddles<128> TAV_GMX_PVT_MFB_TWID128E;
extern const tav::MfbTwiddles<256> TAV_GMX_PVT_MFB_TWID256E;
}
