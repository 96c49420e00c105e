/*
 * Gives the two upmixers their memory when an instance opens, clears their history on request, and
 * carries four switches from the setters to the audio path. A setter only hands its wanted value
 * to `request`; `commit_surround_decoder` later passes the same four settings to `commit`, so a
 * new switch needs a place in that call as well.
 */
#include "core/params/surround_decoder.h"

#include "core/params/request.h"
#include "spatial/upmix/matrix/upmixer.h"
#include "spatial/upmix/plan/upmixer.h"

using namespace tav;

// The mixer's size does not follow `max_channels`: the working layout may be wider than the output.
void tav::open_surround_decoder(tav_gmx_instance& core, Arena& arena) {
    SurroundDecoder& decoder = core.surround_decoder;
    // Each block is requested before its result is tested, so an arena that yields null still sees
    // the same requests in the same order, and merely the init is skipped.
    if (void* memory = arena.take_bytes(TAV_GMX_PVT_ngcs_query_memory(&TAV_GMX_PVT_TAV_GMX_NGCS_MEMORY_INFO))) {
        decoder.ngcs = TAV_GMX_PVT_ngcs_init(&TAV_GMX_PVT_TAV_GMX_NGCS_MEMORY_INFO, memory);
    }
    if (void* memory = arena.take_bytes(TAV_GMX_PVT_ltrt3d_cqmf_query_memory())) {
        decoder.ltrt3d = TAV_GMX_PVT_ltrt3d_cqmf_init(core.coefs->base_rate, memory);
    }
    decoder.upmix_mixer_memory =
        arena.take_bytes(TAV_GMX_PVT_clvec_buffer_mixer_coefs_query_memory(kMaxChannels, kMaxChannels));
}

void tav::clear_surround_decoder(const SurroundDecoder& decoder) {
    TAV_GMX_PVT_ngcs_reset(decoder.ngcs, &TAV_GMX_PVT_TAV_GMX_NGCS_MEMORY_INFO);
    TAV_GMX_PVT_ltrt3d_cqmf_reset(decoder.ltrt3d);
}

void tav::commit_surround_decoder(SurroundDecoder& decoder) {
    commit(decoder.enable, decoder.centre_spreading, decoder.ltrt3d_enable, decoder.ltrt3d_mode);
}

int32_t tav_gmx_surround_decoder_enable_set(tav_gmx_instance* core, int32_t enable) {
    return request(*core, core->surround_decoder.enable, enable != 0);
}

int32_t tav_gmx_surround_decoder_center_spreading_enable_set(tav_gmx_instance* core, int32_t enable) {
    return request(*core, core->surround_decoder.centre_spreading, enable != 0);
}

int32_t tav_gmx_ltrt3d_decoder_enable_set(tav_gmx_instance* core, int32_t enable) {
    return request(*core, core->surround_decoder.ltrt3d_enable, enable != 0);
}

int32_t tav_gmx_ltrt3d_decoder_mode_set(tav_gmx_instance* core, int32_t mode) {
    // The enum has a fixed underlying type, so any `mode` can be cast before its range is checked.
    // Unlike the clamping setters, this one drops an unknown mode and keeps the previous one.
    const auto wanted = static_cast<Ltrt3dMode>(mode);
    if (wanted < Ltrt3dMode::kNoUpmix || wanted > Ltrt3dMode::kTo7_1_4) return 0;
    return request(*core, core->surround_decoder.ltrt3d_mode, wanted);
}
