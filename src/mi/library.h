// The content analysis as its callers see it: blocks of hybrid bins go in, and the probabilities that the last 0.7 s
// were speech, music, effects, noise or binaural come out. It leaves the audio alone. The steering calls it once per
// block. The functions that return int32_t return a tav::mi::Status.
#pragma once

#include <cstdint>

#include "mi/config.h"
#include "mi/pipeline.h"
#include "signal/clvec_buffer.h"

struct tav_gmx_pcm_buffer;

struct vmr_milib_handle {
    tav_gmx_pvt_mi_internal* internal;
    vmr_milib_init_config config;
    uint32_t flush_frames;  // still to go
};

extern "C" {
// Four words.
void TAV_GMX_PVT_vmr_milib_get_version_info(int32_t* version);
uint32_t TAV_GMX_PVT_vmr_milib_get_delay_samples(int32_t mode);

// Either size may be null.
int32_t TAV_GMX_PVT_vmr_milib_query_memory(const vmr_milib_init_config* config, uint32_t* persistent_bytes,
                                           uint32_t* scratch_bytes);
// Writes nothing when it fails.
int32_t TAV_GMX_PVT_vmr_milib_open(const vmr_milib_init_config* config, void* memory, vmr_milib_handle** handle);
void TAV_GMX_PVT_vmr_milib_set_legacy_enable(vmr_milib_handle* handle, int32_t on);
void TAV_GMX_PVT_vmr_milib_set_binaural_enable(vmr_milib_handle* handle, int32_t on);
void TAV_GMX_PVT_vmr_milib_reset(vmr_milib_handle* handle, int32_t legacy, int32_t binaural);
void TAV_GMX_PVT_vmr_milib_close(vmr_milib_handle* handle);

// Takes the input of the configured type; null there flushes one frame. PCM input leaves the confidences as they are.
int32_t TAV_GMX_PVT_vmr_milib_process(vmr_milib_handle* handle, const tav_gmx_pcm_buffer* pcm, const clvec_buffer* cqmf,
                                      tav_gmx_pvt_mi_confidences* confidences, void* scratch);
}
