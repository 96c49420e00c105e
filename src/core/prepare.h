// What a prepare call leaves for the process call that follows it on the same thread.
#pragma once

#include <cstdint>

#include "core/tav_gmx.h"
#include "signal/layout.h"

namespace tav {

// Of the fold to stereo, where each counts double.
struct DownmixGains {
    float centre = 0.0f;
    float surround = 0.0f;
    float cross_surround = 0.0f;
    float lfe = 0.0f;
};

struct PreparedBuffer {
    uint32_t block_count = 0;  // 0 until a prepare has accepted its input
    tav_gmx_pcm_buffer input{};
    const clvec_buffer* cqmf_input = nullptr;  // in place of `input`
    tav_gmx_process_format input_format = kStereo;
    bool was_complex = false;  // the last accepted input bypassed the filterbank

    bool no_metadata = true;  // false: the caller's metadata stands in for the content analysis
    bool no_metadata_at_commit = true;

    DownmixGains downmix;
    const tav_gmx_render_matrix* render_matrix = nullptr;

    uint32_t input_channels() const { return channel_count(input_format); }
};

}  // namespace tav

// The common tail of both prepare calls, for an input that is stored in the instance already. With `reopen` the input
// analysis starts afresh.
extern "C" int32_t prepare_metadata(tav_gmx_instance* core, tav_gmx_process_format format,
                                    const tav_gmx_mi_metadata* metadata, const tav_gmx_downmix_coefs* downmix,
                                    const tav_gmx_drc_profile* profile, int32_t reopen,
                                    const tav_gmx_render_matrix* matrix);
