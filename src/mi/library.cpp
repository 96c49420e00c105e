/*
 * Wraps the analysis pipeline in a handle that takes whole blocks and feeds them to it one slot at
 * a time. The caller asks for the sizes, provides the memory, opens the handle and then processes
 * blocks with scratch of the size asked for. A null input stands for a block of silence, which
 * pushes out what is still in the analysis while a counter set at opening tracks how many such
 * blocks remain.
 */
#include "mi/library.h"

#include <algorithm>
#include <array>

#include "base/arena.h"
#include "mi/state.h"

using namespace tav;
using namespace tav::mi;

namespace {

constexpr std::array<int32_t, 4> kVersion = {2, 0, 0, 0};
constexpr uint32_t kPcmModeDelaySamples = 34816;
constexpr uint32_t kLongClipModeDelaySamples = 35840;

struct Layout {
    vmr_milib_handle* handle;
    void* internal;
};

// Used both for counting and for placing, so the size reported to the caller and the addresses
// used at opening cannot drift apart.
Layout lay_out(Arena& arena, const vmr_milib_init_config* config) {
    return {arena.take<vmr_milib_handle>(), arena.take_bytes(TAV_GMX_PVT_mi_internal_query_memory(config))};
}

void analyse_slot(vmr_milib_handle& handle, const clvec_buffer& block, uint32_t slot,
                  tav_gmx_pvt_mi_confidences* confidences, void* scratch) {
    // Channels after the first three are dropped, which also keeps the row table within bounds.
    const uint32_t channels = std::min(block.channels, kAnalysedChannels);
    std::array<vmr_complex* const*, kAnalysedChannels> rows{};
    for (uint32_t channel = 0; channel < channels; ++channel) rows[channel] = block.data[channel] + slot;
    // The view points at the caller's rows, offset to this slot, and copies no bins. Both it and
    // the row table live on the stack, so the pipeline must not keep them after the call.
    const clvec_buffer view = {channels, 1, block.bins, rows.data(), channels, 1, block.bins};
    TAV_GMX_PVT_mi_internal_process(handle.internal, &view, confidences, scratch);
}

// A slot without channels adds no power, like a silent one.
void analyse_silence(vmr_milib_handle& handle, uint32_t slots, tav_gmx_pvt_mi_confidences* confidences, void* scratch) {
    for (uint32_t slot = 0; slot < slots; ++slot) analyse_slot(handle, {}, 0, confidences, scratch);
}

// Filterbank input reports the end from then on, PCM input only once.
Status count_flushed_frame(vmr_milib_handle& handle) {
    // With two frames left, the first call returns kOk and the second kFlushFinished. On the third
    // the count is 0, which still reads as finished for filterbank input but as kOk for PCM.
    const uint32_t frames_left = handle.flush_frames;
    if (frames_left > 0) --handle.flush_frames;
    const bool is_finished = handle.config.input_type == kPcmInput ? frames_left == 1 : frames_left <= 1;
    return is_finished ? kFlushFinished : kOk;
}

}  // namespace

void TAV_GMX_PVT_vmr_milib_get_version_info(int32_t* version) {
    if (version != nullptr) std::ranges::copy(kVersion, version);
}

uint32_t TAV_GMX_PVT_vmr_milib_get_delay_samples(int32_t mode) {
    // Modes other than these two have no delay and so start with no frames to flush.
    return mode == kPcmMode ? kPcmModeDelaySamples : mode == kLongClipMode ? kLongClipModeDelaySamples : 0;
}

int32_t TAV_GMX_PVT_vmr_milib_query_memory(const vmr_milib_init_config* config, uint32_t* persistent_bytes,
                                           uint32_t* scratch_bytes) {
    if (config == nullptr) return kNullArgument;
    if (const Status status = check_usable(*config); status != kOk) return status;
    if (persistent_bytes != nullptr) *persistent_bytes = bytes_for(lay_out, config);
    // Never 0, since processing refuses a null scratch.
    if (scratch_bytes != nullptr) *scratch_bytes = std::max(TAV_GMX_PVT_mi_internal_query_scratch(config), 1u);
    return kOk;
}

int32_t TAV_GMX_PVT_vmr_milib_open(const vmr_milib_init_config* config, void* memory, vmr_milib_handle** handle) {
    if (config == nullptr || memory == nullptr || handle == nullptr) return kNullArgument;
    if (const Status status = check_usable(*config); status != kOk) return status;

    Arena arena(memory);
    const Layout layout = lay_out(arena, config);
    const uint32_t frame_length = config->frame_length;
    // The delay is rounded up to whole blocks: with a frame length of 2048, 34816 samples take 17
    // blocks and 35840 take 18.
    const uint32_t delay_samples = TAV_GMX_PVT_vmr_milib_get_delay_samples(config->mode);
    *layout.handle = {.internal = TAV_GMX_PVT_mi_internal_init(layout.internal, config),
                      .config = *config,
                      .flush_frames = (delay_samples + frame_length - 1) / frame_length};

    // Binaural analysis needs both switches, although the pipeline reserves its channel data on
    // binaural_enable alone.
    const bool is_binaural = config->icsc_enable && config->binaural_enable;
    TAV_GMX_PVT_vmr_milib_set_legacy_enable(layout.handle, true);
    TAV_GMX_PVT_vmr_milib_set_binaural_enable(layout.handle, is_binaural);
    // The reset brings the configured clip start frame to the features; it reads the config copy
    // in the handle, which therefore has to be filled in first.
    TAV_GMX_PVT_vmr_milib_reset(layout.handle, true, is_binaural);
    *handle = layout.handle;
    return kOk;
}

void TAV_GMX_PVT_vmr_milib_set_legacy_enable(vmr_milib_handle* handle, int32_t on) {
    if (handle != nullptr) TAV_GMX_PVT_mi_internal_set_legacy_enable(handle->internal, on);
}

void TAV_GMX_PVT_vmr_milib_set_binaural_enable(vmr_milib_handle* handle, int32_t on) {
    if (handle != nullptr) TAV_GMX_PVT_mi_internal_set_binaural_enable(handle->internal, on);
}

void TAV_GMX_PVT_vmr_milib_reset(vmr_milib_handle* handle, int32_t legacy, int32_t binaural) {
    // Uses the config kept at opening, so a later reset starts the clip at the same frame as the
    // first one. The flush count is not restored.
    if (handle != nullptr) TAV_GMX_PVT_mi_internal_reset(handle->internal, &handle->config, legacy, binaural);
}

void TAV_GMX_PVT_vmr_milib_close(vmr_milib_handle* handle) {
    if (handle == nullptr) return;
    // The internal state goes first, because the handle being wiped holds the only pointer to it
    // here.
    TAV_GMX_PVT_mi_internal_close(handle->internal);
    wipe(handle);
}

int32_t TAV_GMX_PVT_vmr_milib_process(vmr_milib_handle* handle, const tav_gmx_pcm_buffer* pcm, const clvec_buffer* cqmf,
                                      tav_gmx_pvt_mi_confidences* confidences, void* scratch) {
    if (handle == nullptr || handle->internal == nullptr || confidences == nullptr || scratch == nullptr) {
        return kNullArgument;
    }
    if (handle->config.input_type == kPcmInput) {
        // The spectrum stage makes no frames of PCM, so the samples need not be read.
        analyse_silence(*handle, 1, confidences, scratch);
        return pcm != nullptr ? kOk : count_flushed_frame(*handle);
    }
    if (cqmf == nullptr) {
        // A slot is 64 samples, so a null block of 2048 samples runs as 32 slots, or two analysis
        // frames. The silence is analysed before the count goes down, so the confidences are also
        // updated by the call that reports the end.
        analyse_silence(*handle, handle->config.frame_length / kSlotSamples, confidences, scratch);
        return count_flushed_frame(*handle);
    }
    for (uint32_t slot = 0; slot < cqmf->slots; ++slot) analyse_slot(*handle, *cqmf, slot, confidences, scratch);
    return kOk;
}
