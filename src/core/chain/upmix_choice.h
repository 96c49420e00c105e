// Which upmix a block gets. A pure function of its layout and the active settings.
#pragma once

#include "core/params/surround_decoder.h"
#include "core/tav_gmx.h"
#include "signal/layout.h"
#include "spatial/upmix/upmix_mode.h"

namespace tav {

struct UpmixChoice {
    const tav_gmx_pvt_upmix_mode* mode = nullptr;  // null for none
    tav_gmx_process_format target = 0;
    // The high band is not steered; this takes it to the target, a row per output. Null when it stays where it is.
    const float* high_band_matrix = nullptr;
    bool feeds_virtualizer = false;
};

// `keeps_centre` picks the plans that add nothing to a centre which the input has already.
UpmixChoice choose_upmix(const SurroundDecoder& decoder, tav_gmx_process_format input, tav_gmx_output_mode output_mode,
                         bool keeps_centre);

}  // namespace tav
