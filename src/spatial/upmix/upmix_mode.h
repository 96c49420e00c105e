// The ways to widen a layout. The chain picks one of these records per block and hands its plan to the plan-driven
// upmixer or its descriptor to the matrix upmixer. The _CC plans leave the centre channel alone, for the dialogue
// enhancer to work on.
#pragma once

#include "spatial/upmix/matrix/coefficients.h"
#include "spatial/upmix/plan/plan.h"

// Exactly one of the two is set.
struct tav_gmx_pvt_upmix_mode {
    const tav_gmx_pvt_ngcs_upmix_plan* plan;
    const tav_gmx_pvt_ltrt3d_upmix* matrix;
};

extern "C" {

extern const tav_gmx_pvt_upmix_mode TAV_GMX_PVT_TAV_UPMIX_MODE_STEREO_TO_5CH1;
extern const tav_gmx_pvt_upmix_mode TAV_GMX_PVT_TAV_UPMIX_MODE_STEREO_TO_7CH1;
extern const tav_gmx_pvt_upmix_mode TAV_GMX_PVT_TAV_UPMIX_MODE_STEREO_TO_5D1D2;
extern const tav_gmx_pvt_upmix_mode TAV_GMX_PVT_TAV_UPMIX_MODE_STEREO_TO_7D1D2;
extern const tav_gmx_pvt_upmix_mode TAV_GMX_PVT_TAV_UPMIX_MODE_5CH1_TO_5CH1;
extern const tav_gmx_pvt_upmix_mode TAV_GMX_PVT_TAV_UPMIX_MODE_5CH1_TO_5CH1_CC;
extern const tav_gmx_pvt_upmix_mode TAV_GMX_PVT_TAV_UPMIX_MODE_5CH1_TO_7CH1;
extern const tav_gmx_pvt_upmix_mode TAV_GMX_PVT_TAV_UPMIX_MODE_5CH1_TO_7CH1_CC;
extern const tav_gmx_pvt_upmix_mode TAV_GMX_PVT_TAV_UPMIX_MODE_5CH1_TO_5D1D2;
extern const tav_gmx_pvt_upmix_mode TAV_GMX_PVT_TAV_UPMIX_MODE_5CH1_TO_5D1D2_CC;
extern const tav_gmx_pvt_upmix_mode TAV_GMX_PVT_TAV_UPMIX_MODE_5CH1_TO_7D1D2;
extern const tav_gmx_pvt_upmix_mode TAV_GMX_PVT_TAV_UPMIX_MODE_5CH1_TO_7D1D2_CC;
extern const tav_gmx_pvt_upmix_mode TAV_GMX_PVT_TAV_UPMIX_MODE_7CH1_TO_7CH1;
extern const tav_gmx_pvt_upmix_mode TAV_GMX_PVT_TAV_UPMIX_MODE_7CH1_TO_7CH1_CC;
extern const tav_gmx_pvt_upmix_mode TAV_GMX_PVT_TAV_UPMIX_MODE_7CH1_TO_5D1D2;
extern const tav_gmx_pvt_upmix_mode TAV_GMX_PVT_TAV_UPMIX_MODE_7CH1_TO_5D1D2_CC;
extern const tav_gmx_pvt_upmix_mode TAV_GMX_PVT_TAV_UPMIX_MODE_7CH1_TO_7D1D2;
extern const tav_gmx_pvt_upmix_mode TAV_GMX_PVT_TAV_UPMIX_MODE_7CH1_TO_7D1D2_CC;

extern const tav_gmx_pvt_upmix_mode TAV_UPMIX_MODE_STEREO_TO_5D1D2_GAMING;
extern const tav_gmx_pvt_upmix_mode TAV_UPMIX_MODE_STEREO_TO_5D1D4_GAMING;
extern const tav_gmx_pvt_upmix_mode TAV_UPMIX_MODE_STEREO_TO_7D1D2_GAMING;
extern const tav_gmx_pvt_upmix_mode TAV_UPMIX_MODE_STEREO_TO_7D1D4_GAMING;
}
