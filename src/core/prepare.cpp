/*
 * Checks the next buffer, records it in the instance and commits pending settings, so that the
 * process call finds everything decided. The two entry points store either PCM or filterbank
 * bands, then share `prepare_metadata`, which checks the layout, takes over the per-buffer
 * arguments, commits under the lock and resets the input analysis where needed. A refusal sets the
 * block count to 0, which leaves the process loop nothing to do.
 */
#include "core/prepare.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/numbers.h"
#include "core/instance.h"
#include "core/params/control_update.h"

using namespace tav;

namespace {

// Needs static storage, because the prepared buffer keeps a pointer to it after the prepare call
// has returned.
constexpr tav_gmx_render_matrix kIdentityMatrix = {{kQ14One, 0, 0, 0, kQ14One, 0, 0, 0, kQ14One}};

bool is_input_layout(tav_gmx_process_format format, uint32_t channels) {
    // The search comes first, so `channel_count` is asked only about known formats.
    return std::ranges::find(kAllFormats, format) != kAllFormats.end() && channel_count(format) == channels;
}

int32_t refuse(PreparedBuffer& buffer) {
    buffer.block_count = 0;
    return 0;
}

// All or nothing: a single absent value makes the whole set count as missing, and the content
// analysis stays in charge.
bool is_complete(const tav_gmx_mi_metadata& metadata) {
    return std::ranges::none_of(
        std::array{metadata.volume_leveler_weight, metadata.intelligent_equalizer_weight,
                   metadata.dialog_enhancer_speech_confidence, metadata.surround_compressor_music_confidence,
                   metadata.adaptive_virtualizer_amount},
        [](int32_t value) { return value == TAV_GMX_METADATA_ABSENT; });
}

void steer_by(const tav_gmx_mi_metadata& metadata, tav_gmx_pvt_mi_steering& steering) {
    // Maps Q31 to 0..1, with negative values as 0: 2^30 gives 0.5, and the largest integer rounds
    // to 2^31 as a float and so gives exactly 1.
    const auto weight = [](int32_t q31) { return static_cast<float>(std::max(q31, 0)) * 0x1p-31f; };
    steering.leveler_weight = weight(metadata.volume_leveler_weight);
    steering.ieq_weight = weight(metadata.intelligent_equalizer_weight);
    steering.speech_confidence = weight(metadata.dialog_enhancer_speech_confidence);
    // The caller's music confidence goes into the surround compressor's weight below; this field
    // stays 0.
    steering.music_confidence = 0.0f;
    steering.surround_compressor_weight = weight(metadata.surround_compressor_music_confidence);
    steering.virtualizer_amount = weight(metadata.adaptive_virtualizer_amount);
}

// A setter must not stall the audio thread, so a busy lock postpones the commit. Only a new layout is worth the wait.
void commit_parameters(tav_gmx_instance& core, bool layout_changed) {
    if (layout_changed) {
        TAV_GMX_PVT_cmtx_lock(&core.lock);
    } else if (TAV_GMX_PVT_cmtx_trylock(&core.lock) != 0) {
        // `no_metadata_at_commit` is left alone too, so a change of source that is missed here
        // still shows at the next commit.
        return;
    }
    // The steering switches depend on where the steering values come from.
    PreparedBuffer& buffer = core.buffer;
    const bool source_changed = std::exchange(buffer.no_metadata_at_commit, buffer.no_metadata) != buffer.no_metadata;
    // Only ever raises the flag, so changes that the setters have marked are not lost.
    core.dirty = core.dirty || layout_changed || source_changed;
    update_control(&core);
    TAV_GMX_PVT_cmtx_unlock(&core.lock);
}

DownmixGains downmix_gains(const tav_gmx_downmix_coefs* coefs, tav_gmx_output_mode mode) {
    // Without coefficients the LFE is left out of the fold.
    if (coefs == nullptr) return {0.3535f, mode == TAV_GMX_OUTPUT_STEREO_MATRIXED ? 0.435f : 0.5f, 0.25f, 0.0f};
    // The limits are Q15, so 23167 stands for about 0.707, 28472 for 0.869 and 30862 for 0.942.
    // Negative gains become 0.
    const auto gain = [](int32_t q15, int32_t most) { return from_q15(std::clamp(q15, 0, most)); };
    return {gain(coefs->center_gain, 23167), gain(coefs->surround_gain, 28472), gain(coefs->cross_surround_gain, 23167),
            gain(coefs->lfe_gain, 30862)};
}

}  // namespace

int32_t tav_gmx_prepare(tav_gmx_instance* core, int32_t blocks, const tav_gmx_pcm_buffer* input,
                        tav_gmx_process_format format, const tav_gmx_mi_metadata* metadata,
                        const tav_gmx_downmix_coefs* downmix, const tav_gmx_drc_profile* profile,
                        const tav_gmx_render_matrix* matrix) {
    PreparedBuffer& buffer = core->buffer;
    if (blocks < 1 || blocks > TAV_GMX_MAX_BLOCKS) return refuse(buffer);
    if (input->sample_type < TAV_GMX_SAMPLE_NATIVE || input->sample_type > TAV_GMX_SAMPLE_DOUBLE) return refuse(buffer);
    buffer.input = *input;
    buffer.cqmf_input = nullptr;
    buffer.block_count = static_cast<uint32_t>(blocks);
    // `was_complex` still describes the previous accepted input here; it is passed by value before
    // the callee overwrites it. PCM that follows filterbank input thus restarts the analysis,
    // which that input bypassed.
    return prepare_metadata(core, format, metadata, downmix, profile, buffer.was_complex, matrix);
}

int32_t tav_gmx_prepare_cqmf(tav_gmx_instance* core, const clvec_buffer* input, tav_gmx_process_format format,
                             const tav_gmx_mi_metadata* metadata, const tav_gmx_downmix_coefs* downmix,
                             const tav_gmx_drc_profile* profile, const tav_gmx_render_matrix* matrix) {
    PreparedBuffer& buffer = core->buffer;
    const uint32_t blocks = input->slots / kSlots;
    // The division rounds down, so the remainder is tested as well: 10 slots would pass as 2
    // blocks with 2 slots left over.
    if (blocks < 1 || blocks > TAV_GMX_MAX_BLOCKS || input->slots % kSlots != 0) return refuse(buffer);
    // Bands that arrive ready-made fill only the low band, so a core with a high band cannot take
    // them.
    if (core->coefs->has_high_band() || input->bins > core->coefs->bands()) return refuse(buffer);
    buffer.input = {};
    buffer.cqmf_input = input;
    buffer.block_count = blocks;
    return prepare_metadata(core, format, metadata, downmix, profile, false, matrix);
}

int32_t prepare_metadata(tav_gmx_instance* core, tav_gmx_process_format format, const tav_gmx_mi_metadata* metadata,
                         const tav_gmx_downmix_coefs* downmix, const tav_gmx_drc_profile* profile, int32_t reopen,
                         const tav_gmx_render_matrix* matrix) {
    PreparedBuffer& buffer = core->buffer;
    const bool is_complex = buffer.cqmf_input != nullptr;
    const uint32_t channels = is_complex ? buffer.cqmf_input->channels : static_cast<uint32_t>(buffer.input.channels);
    // Comes before the steps that change parameters, steering or the lock-protected state, so a
    // wrong layout leaves those untouched.
    if (!is_input_layout(format, channels)) return refuse(buffer);
    buffer.was_complex = is_complex;

    core->leveler.params.custom_drc_valid = profile != nullptr;
    if (profile != nullptr) core->leveler.params.custom_drc_profile = *profile;
    buffer.render_matrix = matrix != nullptr ? matrix : &kIdentityMatrix;
    buffer.no_metadata = metadata == nullptr || !is_complete(*metadata);
    if (!buffer.no_metadata) steer_by(*metadata, core->steering);

    // Both old counts must be read before the format is exchanged and the commit runs, since the
    // input count follows from the format and the output count may change with the commit.
    const uint32_t previous_channels = buffer.input_channels();
    const uint32_t previous_outputs = output_channels(*core);
    const bool layout_changed = std::exchange(buffer.input_format, format) != format;
    commit_parameters(*core, layout_changed);
    const uint32_t outputs = output_channels(*core);

    if (reopen != 0 || (layout_changed && outputs != previous_outputs)) {
        restart_input_analysis(*core);
    } else {
        // Channels that were already running keep their history. Going from 2 to 6 resets channels
        // 2 to 5; with no more channels than before, the loop does nothing.
        for (uint32_t added = previous_channels; added < channels; ++added) reset_input_channel(*core, added);
    }

    // Has to follow the commit, because the default surround gain depends on the output mode now
    // active.
    buffer.downmix = downmix_gains(downmix, core->output.mode.active);
    return static_cast<int32_t>(outputs);
}
