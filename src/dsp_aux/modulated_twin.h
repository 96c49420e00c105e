// The modulated filterbank of dsp/filterbank/modulated.h under the names of the DSP library, for outside callers.
// Engine and data are the same; that header describes the forms and which of them pair up.
#pragma once

#include <cstdint>

#include "dsp/filterbank/modulated.h"

using vmr_mfb_p10km_analysis = tav_gmx_pvt_mfb_analysis;
using vmr_mfb_p10km_synthesis = tav_gmx_pvt_mfb_synthesis;

extern "C" {

// Low delay.
extern const tav::MfbPrototype<64> VMR_MFB_P10KM_P4_319SC;
extern const tav::MfbPrototype<128> VMR_MFB_P10KM_P4_319SC_128M;
extern const tav::MfbPrototype<256> VMR_MFB_P10KM_P4_319SC_256M;

// Linear phase, for the symmetric synthesis and for the legacy forms.
extern const tav::MfbPrototype<64> VMR_MFB_P10KM_P64QRZ301;
extern const tav::MfbPrototype<64> VMR_MFB_P10KM_P64QRZ301_LEGACY;

extern const tav::MfbTwiddles<64> VMR_MFB_TWID64O;
extern const tav::MfbTwiddles<64> VMR_MFB_TWID64E;
extern const tav::MfbTwiddles<128> VMR_MFB_TWID128E;
extern const tav::MfbTwiddles<256> VMR_MFB_TWID256E;

uint32_t VMR_mfb_p10km_analysisL_query_mem(uint32_t channels, uint32_t unused, uint32_t bands);
uint32_t VMR_mfb_p10km_analysisL_query_scratch(uint32_t channels, uint32_t unused, uint32_t bands);
vmr_mfb_p10km_analysis* VMR_CLmfb_p10km_analysisL_init(uint32_t channels, uint32_t unused, uint32_t bands,
                                                       void* memory);
void VMR_mfb_p10km_analysisL_reset_channel(vmr_mfb_p10km_analysis* state, uint32_t bands, uint32_t channel);
void VMR_CLmfb_p10km_analysisL_close(vmr_mfb_p10km_analysis* state);

// These two do nothing: this bank's history cannot be moved between objects.
void VMR_load_mfb_p10km_analysisL_filter_state(vmr_mfb_p10km_analysis* state);
void VMR_unload_mfb_p10km_analysisL_filter_state(vmr_mfb_p10km_analysis* state);

tav::MfbAnalysisProcess VMR_CLmfb_p10km_analysisL;
tav::MfbAnalysisProcess VMR_CLmfb_p10km_analysisL_legacy;
tav::MfbRotatedAnalysisProcess VMR_CLmfb_p10km_analysisL_legacy_twiddle;

uint32_t VMR_mfb_p10km_synthesisCL_query_mem(uint32_t channels, uint32_t unused, uint32_t bands);
uint32_t VMR_mfb_p10km_synthesisCL_query_scratch(uint32_t channels, uint32_t unused, uint32_t bands);
vmr_mfb_p10km_synthesis* VMR_Lmfb_p10km_synthesisCL_init(uint32_t channels, uint32_t unused, uint32_t bands,
                                                         void* memory);
void VMR_Lmfb_p10km_synthesisCL_close(vmr_mfb_p10km_synthesis* state);

tav::MfbSynthesisProcess VMR_Lmfb_p10km_synthesisCL_legacy;
tav::MfbSynthesisProcess VMR_Lmfb_p10km_synthesisCL_legacy_extra_latency;
tav::MfbSynthesisProcess VMR_Lmfb_p10km_synthesisCL_symmetric;
tav::MfbSynthesisProcess VMR_Lmfb_p10km_synthesisCL_even_0;
tav::MfbSynthesisProcess VMR_Lmfb_p10km_synthesisCL_even_1;
tav::MfbSynthesisProcess VMR_Lmfb_p10km_synthesisCL_even_2;
tav::MfbSynthesisProcess VMR_Lmfb_p10km_synthesisCL_even_3;
}
