/*
 * Defines the prototype and twiddle tables of a modulated filter bank and a second set of entry
 * points to its engine. The functions keep no state of their own: they hand their arguments to the
 * TAV_GMX_PVT_ functions, and a state made by an init here is the engine's own object. Callers
 * pass the tables to the process calls, which do not pick one themselves.
 */
#include "dsp_aux/modulated_twin.h"

#include "base/arena.h"
#include "dsp/filterbank/table_layout.h"
#include "dsp/filterbank/tables/prototypes.h"

using namespace tav;
using namespace tav::prototypes;

// The tables are constant expressions, so they are ready before any code runs and need no setup
// call.
alignas(kRowAlignment) constexpr MfbPrototype<64> VMR_MFB_P10KM_P4_319SC = mfb_prototype(kLowDelay64);
alignas(kRowAlignment) constexpr MfbPrototype<128> VMR_MFB_P10KM_P4_319SC_128M = mfb_prototype(kLowDelay128);
alignas(kRowAlignment) constexpr MfbPrototype<256> VMR_MFB_P10KM_P4_319SC_256M = mfb_prototype(kLowDelay256);
alignas(kRowAlignment) constexpr MfbPrototype<64> VMR_MFB_P10KM_P64QRZ301 = mfb_prototype(kSymmetric64);
// Built from the same prototype as the table above but with the taps reversed, so a change to
// kSymmetric64 reaches both.
alignas(kRowAlignment) constexpr MfbPrototype<64> VMR_MFB_P10KM_P64QRZ301_LEGACY = mfb_prototype(kSymmetric64,
                                                                                                 TapOrder::kReversed);

// Only size 64 has twiddles for prototypes of odd length as well as even.
alignas(kRowAlignment) constexpr MfbTwiddles<64> VMR_MFB_TWID64O = mfb_twiddles<64>(PrototypeLength::kOdd);
alignas(kRowAlignment) constexpr MfbTwiddles<64> VMR_MFB_TWID64E = mfb_twiddles<64>(PrototypeLength::kEven);
alignas(kRowAlignment) constexpr MfbTwiddles<128> VMR_MFB_TWID128E = mfb_twiddles<128>(PrototypeLength::kEven);
alignas(kRowAlignment) constexpr MfbTwiddles<256> VMR_MFB_TWID256E = mfb_twiddles<256>(PrototypeLength::kEven);

// The query functions take the same three values in the same order as the init. `unused` is still
// passed on, because the engine's signature has a place for it.
uint32_t VMR_mfb_p10km_analysisL_query_mem(uint32_t channels, uint32_t unused, uint32_t bands) {
    return TAV_GMX_PVT_mfb_rcp10km_ana_query_mem(channels, unused, bands);
}

uint32_t VMR_mfb_p10km_analysisL_query_scratch(uint32_t channels, uint32_t unused, uint32_t bands) {
    return TAV_GMX_PVT_mfb_rcp10km_ana_query_scratch(channels, unused, bands);
}

vmr_mfb_p10km_analysis* VMR_CLmfb_p10km_analysisL_init(uint32_t channels, uint32_t unused, uint32_t bands,
                                                       void* memory) {
    return TAV_GMX_PVT_mfb_rcp10km_ana_init(channels, unused, bands, memory);
}

// Here `bands` comes before `channel`, whereas the init takes the channels first. Both are
// uint32_t, so the compiler accepts them swapped.
void VMR_mfb_p10km_analysisL_reset_channel(vmr_mfb_p10km_analysis* state, uint32_t bands, uint32_t channel) {
    TAV_GMX_PVT_mfb_rcp10km_ana_reset_channel(state, bands, channel);
}

// Releases nothing: the memory given to the init stays with the caller.
void VMR_CLmfb_p10km_analysisL_close(vmr_mfb_p10km_analysis*) {}
// Loading and unloading leave the state untouched, so a process call does not depend on them.
void VMR_load_mfb_p10km_analysisL_filter_state(vmr_mfb_p10km_analysis*) {}
void VMR_unload_mfb_p10km_analysisL_filter_state(vmr_mfb_p10km_analysis*) {}

uint32_t VMR_mfb_p10km_synthesisCL_query_mem(uint32_t channels, uint32_t unused, uint32_t bands) {
    return TAV_GMX_PVT_mfb_rcp10km_syn_query_mem(channels, unused, bands);
}

uint32_t VMR_mfb_p10km_synthesisCL_query_scratch(uint32_t channels, uint32_t unused, uint32_t bands) {
    return TAV_GMX_PVT_mfb_rcp10km_syn_query_scratch(channels, unused, bands);
}

vmr_mfb_p10km_synthesis* VMR_Lmfb_p10km_synthesisCL_init(uint32_t channels, uint32_t unused, uint32_t bands,
                                                         void* memory) {
    return TAV_GMX_PVT_mfb_rcp10km_syn_init(channels, unused, bands, memory);
}

// As with the analysis, the caller still has to release the memory it gave to the init.
void VMR_Lmfb_p10km_synthesisCL_close(vmr_mfb_p10km_synthesis*) {}

// Written out by hand because of `rotation`, which the parameter list of TAV_FORWARD_PROCESS has
// no place for.
void VMR_CLmfb_p10km_analysisL_legacy_twiddle(vmr_mfb_p10km_analysis* state, const float* prototype,
                                              const float* twiddles, const float* rotation, void* scratch,
                                              uint32_t channels, uint32_t slots, uint32_t bands,
                                              vmr_complex* const* const* out, const float* const* const* in) {
    TAV_GMX_PVT_mfb_rcp10km_ana_process_legacy_twiddle(state, prototype, twiddles, rotation, scratch, channels, slots,
                                                       bands, out, in);
}

// Defines a whole function, so its uses take no semicolon. The macro adds the const to `In`
// itself, so that type is named without one. The engine has to take its arguments in exactly this
// order.
#define TAV_FORWARD_PROCESS(name, engine, State, Out, In)                                                    \
    void name(State* state, const float* prototype, const float* twiddles, void* scratch, uint32_t channels, \
              uint32_t slots, uint32_t bands, Out* const* const* out, const In* const* const* in) {          \
        engine(state, prototype, twiddles, scratch, channels, slots, bands, out, in);                        \
    }

// An analysis turns real samples into complex ones and a synthesis does the opposite, so the two
// macros swap the sample types as well as the state.
#define TAV_FORWARD_ANALYSIS(name, engine) TAV_FORWARD_PROCESS(name, engine, vmr_mfb_p10km_analysis, vmr_complex, float)
#define TAV_FORWARD_SYNTHESIS(name, engine) \
    TAV_FORWARD_PROCESS(name, engine, vmr_mfb_p10km_synthesis, float, vmr_complex)

// The variant is chosen by the function called, not by an argument: the four `even` syntheses, for
// instance, have one engine function each. A new variant needs a line here and an engine function
// with the same parameters.
TAV_FORWARD_ANALYSIS(VMR_CLmfb_p10km_analysisL, TAV_GMX_PVT_mfb_rcp10km_ana_process)
TAV_FORWARD_ANALYSIS(VMR_CLmfb_p10km_analysisL_legacy, TAV_GMX_PVT_mfb_rcp10km_ana_process_legacy)

TAV_FORWARD_SYNTHESIS(VMR_Lmfb_p10km_synthesisCL_legacy, TAV_GMX_PVT_mfb_rcp10km_syn_process_legacy)
TAV_FORWARD_SYNTHESIS(VMR_Lmfb_p10km_synthesisCL_legacy_extra_latency,
                      TAV_GMX_PVT_mfb_rcp10km_syn_process_legacy_extra_latency)
TAV_FORWARD_SYNTHESIS(VMR_Lmfb_p10km_synthesisCL_symmetric, TAV_GMX_PVT_mfb_rcp10km_syn_process_symmetric)
TAV_FORWARD_SYNTHESIS(VMR_Lmfb_p10km_synthesisCL_even_0, TAV_GMX_PVT_mfb_rcp10km_syn_process_even_0)
TAV_FORWARD_SYNTHESIS(VMR_Lmfb_p10km_synthesisCL_even_1, TAV_GMX_PVT_mfb_rcp10km_syn_process_even_1)
TAV_FORWARD_SYNTHESIS(VMR_Lmfb_p10km_synthesisCL_even_2, TAV_GMX_PVT_mfb_rcp10km_syn_process_even_2)
TAV_FORWARD_SYNTHESIS(VMR_Lmfb_p10km_synthesisCL_even_3, TAV_GMX_PVT_mfb_rcp10km_syn_process_even_3)
