/*
 * Computes at compile time the constant prototypes and twiddles that callers pass to the modulated
 * filterbank, one table for each supported combination of band count and kind.
 */
#include "dsp/filterbank/modulated_tables.h"

#include "base/arena.h"
#include "dsp/filterbank/table_layout.h"
#include "dsp/filterbank/tables/prototypes.h"

using namespace tav;
using namespace tav::prototypes;

// Only this table has its taps reversed, as the legacy pairs need; the process functions take
// plain pointers and cannot tell a wrong table from the right one.
alignas(kRowAlignment) constexpr MfbPrototype<64> TAV_GMX_PVT_MFB_RCP10KM_P64QRZ301_LEGACY =
    mfb_prototype(kSymmetric64, TapOrder::kReversed);
alignas(kRowAlignment) constexpr MfbPrototype<8> TAV_GMX_PVT_MFB_RCP10KM_P4_319SC_8 = mfb_prototype(kLowDelay8);
alignas(kRowAlignment) constexpr MfbPrototype<64> TAV_GMX_PVT_MFB_RCP10KM_P4_319SC = mfb_prototype(kLowDelay64);
alignas(kRowAlignment) constexpr MfbPrototype<128> TAV_GMX_PVT_MFB_RCP10KM_P4_319SC_128M = mfb_prototype(kLowDelay128);
alignas(kRowAlignment) constexpr MfbPrototype<256> TAV_GMX_PVT_MFB_RCP10KM_P4_319SC_256M = mfb_prototype(kLowDelay256);

// With 64 bands both parities exist: the legacy pairs take the odd table, the low-delay pair the
// even one.
alignas(kRowAlignment) constexpr MfbTwiddles<8> TAV_GMX_PVT_MFB_TWID8O = mfb_twiddles<8>(PrototypeLength::kOdd);
alignas(kRowAlignment) constexpr MfbTwiddles<64> TAV_GMX_PVT_MFB_TWID64O = mfb_twiddles<64>(PrototypeLength::kOdd);
alignas(kRowAlignment) constexpr MfbTwiddles<64> TAV_GMX_PVT_MFB_TWID64E = mfb_twiddles<64>(PrototypeLength::kEven);
alignas(kRowAlignment) constexpr MfbTwiddles<128> TAV_GMX_PVT_MFB_TWID128E = mfb_twiddles<128>(PrototypeLength::kEven);
alignas(kRowAlignment) constexpr MfbTwiddles<256> TAV_GMX_PVT_MFB_TWID256E = mfb_twiddles<256>(PrototypeLength::kEven);
