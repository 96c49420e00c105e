// The QMF analysis banks: each slot of M samples becomes M real or complex band values. With the synthesis of the same
// design, mode and kind of band values, the signal comes back at unit gain 2 P M - M + 1 samples later, P being the
// order. Nothing in the chain uses them.
//
// The L and S families are one bank under two sets of names; only their memory queries differ. Complex bands need 8,
// 16, 32, 48 or 64 of them; real bands may also be 4.
#pragma once

#include <cstdint>

#include "dsp/complex.h"
#include "dsp_aux/qmf/setup.h"

struct vmr_qmf_analysis;

namespace tav::qmf {

// Takes in one slot of samples and gives the M inputs of the modulation.
using AnalysisFilter = void(vmr_qmf_analysis* bank, vmr_complex* out, const float* samples);

}  // namespace tav::qmf

struct vmr_qmf_analysis {
    tav::qmf::Setup setup;
    void* state_memory;
    float** stored_slots;  // newest first; the pointers rotate, the samples stay where they are
    void* scratch_memory;
    tav::qmf::AnalysisFilter* polyphase;
    tav::qmf::AnalysisFilter* polyphase_with_twiddle;
};

extern "C" {

// The order is 5 when either of the two lowest flags is set, else 4.
void VMR_qmf_analysisL_query_mem(uint32_t bands, uint32_t flags, uint32_t* state_bytes, uint32_t* scratch_bytes,
                                 uint32_t* object_bytes);

// Null for a configuration that tav::qmf::make_setup refuses.
vmr_qmf_analysis* vmr_qmf_analysisL_open(uint32_t bands, uint32_t slots, uint32_t mode, uint32_t order,
                                         const float* prototype, void* state_memory, void* scratch_memory,
                                         void* object_memory);

// Within the memory given to open, and without clearing the history: call init next. Returns 0, or -1 with the bank
// unchanged where open would give null.
int32_t vmr_qmf_analysisL_reconfig(vmr_qmf_analysis* bank, uint32_t bands, uint32_t slots, uint32_t mode,
                                   uint32_t order, const float* prototype);

// Clears the history.
void VMR_qmf_analysisL_init(vmr_qmf_analysis* bank);
void VMR_qmf_analysisL_set_slot_increment(vmr_qmf_analysis* bank, uint32_t increment);
uint32_t VMR_qmf_analysisL_get_delay(const vmr_qmf_analysis* bank);
void VMR_qmf_analysisL_close(vmr_qmf_analysis* bank);

// Both take the configured number of slots. Real rows lie one slot increment apart; complex rows have a pointer each.
void VMR_Lqmf_analysisL(vmr_qmf_analysis* bank, float* out, const float* in);
void VMR_CLqmf_analysisL(vmr_qmf_analysis* bank, vmr_complex* const* out, const float* in);

// The history as a flat run of samples, oldest first, and its length in floats.
uint32_t VMR_qmf_analysisL_get_max_filter_state_length(int32_t is_order_5);
uint32_t VMR_qmf_analysisL_get_filter_state_length(int32_t is_order_5, uint32_t bands);
void VMR_Lunload_CLqmf_analysisL_filter_state(const vmr_qmf_analysis* bank, float* history);
void VMR_load_CLqmf_analysisL_filter_stateL(vmr_qmf_analysis* bank, const float* history);

decltype(VMR_qmf_analysisL_query_mem) VMR_qmf_analysisS_query_mem;
decltype(vmr_qmf_analysisL_open) vmr_qmf_analysisS_open;
decltype(VMR_qmf_analysisL_init) VMR_qmf_analysisS_init;
decltype(VMR_qmf_analysisL_set_slot_increment) VMR_qmf_analysisS_set_slot_increment;
decltype(VMR_qmf_analysisL_get_delay) VMR_qmf_analysisS_get_delay;
decltype(VMR_qmf_analysisL_close) VMR_qmf_analysisS_close;
decltype(VMR_Lqmf_analysisL) VMR_Lqmf_analysisS;
decltype(VMR_CLqmf_analysisL) VMR_CLqmf_analysisS;

// The plain filters feed the real modulation, those with a twiddle the complex one.
tav::qmf::AnalysisFilter analysisPolyphaseFiltering_P5;
tav::qmf::AnalysisFilter analysisPolyphaseFiltering_P4;
tav::qmf::AnalysisFilter analysisPolyphaseFiltering_P5_pretwid;
tav::qmf::AnalysisFilter analysisPolyphaseFiltering_P4_pretwid;
}
