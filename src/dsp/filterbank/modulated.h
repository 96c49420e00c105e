// The complex modulated filterbank that all sound passes through. The analysis turns each slot of M samples into M
// complex band values, band k centred at (k + 1/2) / M of the Nyquist frequency; the synthesis turns them back. Either
// costs ten multiply-adds per sample and one M-point FFT per slot.
//
// These pairs reconstruct at unit gain, with the tables of modulated_tables.h:
//
//   analysis         synthesis               prototype            twiddles   delay in samples
//   process          even_0                  low delay            E          4 M
//   process          symmetric               symmetric            E or O     9 M
//   process_legacy   legacy                  symmetric, legacy    O          9 M
//   process_legacy   legacy_extra_latency    symmetric, legacy    O          9 M + 1
//
// M is a multiple of 4 that the FFT supports. Rows are passed as tables indexed [slot][channel].
#pragma once

#include <cstdint>

#include "dsp/complex.h"
#include "dsp/fft/fft.h"
#include "dsp/filterbank/modulated_tables.h"

struct tav_gmx_pvt_mfb_analysis {
    float** histories;         // per channel, the last nine slots of input
    uint32_t* sounding_slots;  // per channel, how many more slots of silence it takes to empty the history
    const vmr_fft_pair* fft;
};

struct tav_gmx_pvt_mfb_synthesis {
    float** partial_sums;  // per channel, what earlier slots add to the next nine
    const vmr_fft_pair* fft;
};

namespace tav {

using MfbAnalysisProcess = void(tav_gmx_pvt_mfb_analysis* state, const float* prototype, const float* twiddles,
                                void* scratch, uint32_t channels, uint32_t slots, uint32_t bands,
                                vmr_complex* const* const* out, const float* const* const* in);

// `rotation` points at the middle of M interleaved complex factors. The lower half of the bands is multiplied by the
// negated factors from there on, the upper half by those before it, walking backwards and with their parts swapped.
using MfbRotatedAnalysisProcess = void(tav_gmx_pvt_mfb_analysis* state, const float* prototype, const float* twiddles,
                                       const float* rotation, void* scratch, uint32_t channels, uint32_t slots,
                                       uint32_t bands, vmr_complex* const* const* out, const float* const* const* in);

// A state serves one kind of synthesis from init on; only the four even forms may follow one another.
using MfbSynthesisProcess = void(tav_gmx_pvt_mfb_synthesis* state, const float* prototype, const float* twiddles,
                                 void* scratch, uint32_t channels, uint32_t slots, uint32_t bands,
                                 float* const* const* out, const vmr_complex* const* const* in);

}  // namespace tav

extern "C" {

uint32_t TAV_GMX_PVT_mfb_rcp10km_ana_query_mem(uint32_t channels, uint32_t unused, uint32_t bands);
uint32_t TAV_GMX_PVT_mfb_rcp10km_ana_query_scratch(uint32_t channels, uint32_t unused, uint32_t bands);
tav_gmx_pvt_mfb_analysis* TAV_GMX_PVT_mfb_rcp10km_ana_init(uint32_t channels, uint32_t unused, uint32_t bands,
                                                           void* memory);
void TAV_GMX_PVT_mfb_rcp10km_ana_reset_channel(tav_gmx_pvt_mfb_analysis* state, uint32_t bands, uint32_t channel);
void TAV_GMX_PVT_mfb_rcp10km_ana_close(tav_gmx_pvt_mfb_analysis* state);

tav::MfbAnalysisProcess TAV_GMX_PVT_mfb_rcp10km_ana_process;
tav::MfbAnalysisProcess TAV_GMX_PVT_mfb_rcp10km_ana_process_legacy;
tav::MfbRotatedAnalysisProcess TAV_GMX_PVT_mfb_rcp10km_ana_process_legacy_twiddle;

uint32_t TAV_GMX_PVT_mfb_rcp10km_syn_query_mem(uint32_t channels, uint32_t unused, uint32_t bands);
uint32_t TAV_GMX_PVT_mfb_rcp10km_syn_query_scratch(uint32_t channels, uint32_t unused, uint32_t bands);
tav_gmx_pvt_mfb_synthesis* TAV_GMX_PVT_mfb_rcp10km_syn_init(uint32_t channels, uint32_t unused, uint32_t bands,
                                                            void* memory);
void TAV_GMX_PVT_mfb_rcp10km_syn_close(tav_gmx_pvt_mfb_synthesis* state);

tav::MfbSynthesisProcess TAV_GMX_PVT_mfb_rcp10km_syn_process_legacy;
tav::MfbSynthesisProcess TAV_GMX_PVT_mfb_rcp10km_syn_process_legacy_extra_latency;
tav::MfbSynthesisProcess TAV_GMX_PVT_mfb_rcp10km_syn_process_symmetric;

// even_m turns the demodulated values by m quarters before they are filtered.
tav::MfbSynthesisProcess TAV_GMX_PVT_mfb_rcp10km_syn_process_even_0;
tav::MfbSynthesisProcess TAV_GMX_PVT_mfb_rcp10km_syn_process_even_1;
tav::MfbSynthesisProcess TAV_GMX_PVT_mfb_rcp10km_syn_process_even_2;
tav::MfbSynthesisProcess TAV_GMX_PVT_mfb_rcp10km_syn_process_even_3;
}
