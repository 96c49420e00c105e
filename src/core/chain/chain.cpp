/*
 * Takes one block of hybrid bins through a fixed sequence of stages and writes it out as PCM. The
 * decisions are made once at the top; the stages then work in turn on one shared context that
 * holds the block, its gains and the scratch memory. The scratch query adds the dry copy to the
 * largest need of a single stage, so a stage that comes to need more must be entered there too.
 */
#include "core/chain/chain.h"

#include <algorithm>

#include "core/chain/stages.h"
#include "core/end_chain.h"
#include "core/pcm.h"
#include "spatial/downmixer.h"
#include "spatial/mixer.h"

using namespace tav;

void cqmf_process_channels(tav_gmx_mi_metadata* metadata, tav_gmx_instance* core, tav_gmx_pvt_sample_block* samples,
                           const clvec_buffer* low, clvec_buffer* high, tav_gmx_process_format format,
                           const tav_gmx_pcm_buffer* output, int32_t legacy, void* scratch) {
    // Taken from the channel count of the input, before padding, upmix or fold can change it.
    const Decisions decisions = decide(active_switches(*core, low->channels));
    // No gain is booked yet, so the whole system gain starts out as pending.
    ChainContext chain = {.core = *core,
                          .coefs = *core->coefs,
                          .decisions = decisions,
                          .legacy = legacy != 0,
                          .block = {.silent_mask = 0,
                                    .format = format,
                                    .clvec = *low,
                                    .high_band = high,
                                    .applied_gain = 0.0f,
                                    .pending_gain = decisions.system_gain,
                                    .leveler_weight = 1.0f},
                          .samples = *samples,
                          .scratch = scratch};

    // Has to come first, as the next stages already alter the bins.
    keep_dry_copy(chain);
    shape_lfe(chain);
    // Ahead of the metadata copy, which so reports this block's result, or what the steering
    // already held if the analysis is skipped.
    analyse_content(chain);
    *metadata = metadata_of(core->steering);
    extract_bass(chain);
    upmix(chain, format);
    // Reads whether the upmix took place, so it cannot move ahead of it.
    pad_extracted_layout(chain);
    run_front_end(chain);
    pad_unmixed_stereo(chain);
    run_virtualizers(chain);
    convert_to_output_layout(chain);
    run_internal_chain(chain);
    route_to_outputs(chain);
    run_bass_path(chain);
    run_tail(chain);
    update_visualizer(chain);
    write_pcm(*samples, *output);
}

// The stages borrow the same memory one after another.
uint32_t tav::chain_scratch(const tav_gmx_instance& core) {
    const tav_gmx_pvt_coefs& coefs = *core.coefs;
    uint32_t largest = 0;
    const auto need = [&](uint32_t bytes) { largest = std::max(largest, bytes); };

    // Content analysis
    need(content_analysis_scratch(core));

    // Upmixing
    need(upmix_scratch());

    // Loudness
    need(TAV_GMX_PVT_volume_and_ieq_query_scratch());

    // Virtualizers
    if (core.has_virtualizers()) need(virtualizer_scratch());

    // The output layout
    need(TAV_GMX_PVT_simple_downmixer_query_scratch(coefs.widest_row()));
    need(TAV_GMX_PVT_clvec_buffer_mixer_coefs_query_scratch(kMaxChannels, kMaxChannels, coefs.widest_row()));

    // The device
    need(bass_path_scratch(core));

    // Back to samples
    need(core.has_device_processing() ? TAV_GMX_PVT_tav_gmx_virt_chain_query_scratch(&coefs)
                                      : TAV_GMX_PVT_tav_gmx_end_chain_query_scratch(&coefs));

    // Added rather than compared, because the copy must survive while the stages overwrite the
    // rest.
    return dry_copy_bytes() + largest;
}

tav_gmx_mi_metadata tav::metadata_of(const tav_gmx_pvt_mi_steering& steering) {
    return {.volume_leveler_weight = to_q31(steering.leveler_weight),
            .intelligent_equalizer_weight = to_q31(steering.ieq_weight),
            .dialog_enhancer_speech_confidence = to_q31(steering.speech_confidence),
            .surround_compressor_music_confidence = to_q31(steering.surround_compressor_weight),
            .adaptive_virtualizer_amount = to_q31(steering.virtualizer_amount)};
}
