// The QMF synthesis banks: M real or complex band values become a slot of M samples. They mirror the banks of
// analysis.h, which describes the pair, the families and the arguments that both share.
#pragma once

#include <cstdint>

#include "dsp/complex.h"
#include "dsp_aux/qmf/setup.h"

struct vmr_qmf_synthesis;

namespace tav::qmf {

// Takes in the M results of the inverse modulation and gives one slot of samples.
using SynthesisFilter = void(vmr_qmf_synthesis* bank, float* samples, const vmr_complex* in);

}  // namespace tav::qmf

struct vmr_qmf_synthesis {
    tav::qmf::Setup setup;
    float* partial_sums;  // for each group of four positions, what earlier slots add to the next 2 P - 1
    void* scratch_memory;
    tav::qmf::SynthesisFilter* polyphase;
    tav::qmf::SynthesisFilter* polyphase_with_twiddle;
    tav::qmf::SynthesisFilter* polyphase_with_headroom;
};

extern "C" {

void VMR_qmf_synthesisL_query_mem(uint32_t bands, uint32_t flags, uint32_t* state_bytes, uint32_t* scratch_bytes,
                                  uint32_t* object_bytes);
vmr_qmf_synthesis* vmr_qmf_synthesisL_open(uint32_t bands, uint32_t slots, uint32_t mode, uint32_t order,
                                           const float* prototype, void* state_memory, void* scratch_memory,
                                           void* object_memory);
void VMR_qmf_synthesisL_init(vmr_qmf_synthesis* bank);
void VMR_qmf_synthesisL_set_slot_increment(vmr_qmf_synthesis* bank, uint32_t increment);
uint32_t VMR_qmf_synthesisL_get_delay(const vmr_qmf_synthesis* bank);
// As much of the history as both banks have.
void VMR_qmf_synthesisL_copy_states(vmr_qmf_synthesis* destination, const vmr_qmf_synthesis* source);
void VMR_qmf_synthesisL_close(vmr_qmf_synthesis* bank);

void VMR_Lqmf_synthesisL(vmr_qmf_synthesis* bank, float* out, const float* in);
void VMR_Lqmf_synthesisCL(vmr_qmf_synthesis* bank, float* out, const vmr_complex* const* in);
// At half the amplitude.
void VMR_Lqmf_synthesisCL_Head1Bit(vmr_qmf_synthesis* bank, float* out, const vmr_complex* const* in);

decltype(VMR_qmf_synthesisL_query_mem) VMR_qmf_synthesisS_query_mem;
decltype(vmr_qmf_synthesisL_open) vmr_qmf_synthesisS_open;
decltype(VMR_qmf_synthesisL_init) VMR_qmf_synthesisS_init;
decltype(VMR_qmf_synthesisL_set_slot_increment) VMR_qmf_synthesisS_set_slot_increment;
decltype(VMR_qmf_synthesisL_get_delay) VMR_qmf_synthesisS_get_delay;
decltype(VMR_qmf_synthesisL_copy_states) VMR_qmf_synthesisS_copy_states;
decltype(VMR_qmf_synthesisL_close) VMR_qmf_synthesisS_close;
decltype(VMR_Lqmf_synthesisL) VMR_Sqmf_synthesisL;
decltype(VMR_Lqmf_synthesisCL) VMR_Sqmf_synthesisCL;

// The plain filters follow the real modulation, those with a twiddle the complex one.
tav::qmf::SynthesisFilter synthesisPolyphaseFiltering_P5;
tav::qmf::SynthesisFilter synthesisPolyphaseFiltering_P4;
tav::qmf::SynthesisFilter synthesisPolyphaseFiltering_P5_posttwid;
tav::qmf::SynthesisFilter synthesisPolyphaseFiltering_P4_posttwid;
tav::qmf::SynthesisFilter synthesisPolyphaseFiltering_P5_Head1Bit_posttwid;
tav::qmf::SynthesisFilter synthesisPolyphaseFiltering_P4_Head1Bit_posttwid;
}
