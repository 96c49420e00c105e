// The analysis hears the input as it came, before anything is upmixed or levelled.
#include "core/chain/stages.h"
#include "mi/steering/steering.h"

void tav::analyse_content(ChainContext& chain) {
    tav_gmx_instance& core = chain.core;
    tav_gmx_pvt_mi_tav_state* analysis = core.content.state;
    // With metadata from the caller the analysis must not run, as it would write over the steering
    // that the later stages read.
    if (analysis == nullptr || !core.buffer.no_metadata) return;

    const bool wants_binaural = core.info.mi_option != 0 && chain.decisions.input_channels == 2 &&
                                core.content.switches.active().binaural_virtualizer;
    // The binaural wish is passed separately because any_steering leaves that switch out: with it
    // alone on, the second argument is false and the third may be true.
    TAV_GMX_PVT_mi_tav_set_enable(analysis, chain.decisions.any_steering, wants_binaural);
    TAV_GMX_PVT_mi_tav_set_pregain(analysis, core.gains.pregain.active);
    TAV_GMX_PVT_mi_tav_set_de_amount(analysis, core.dialogue.amount.active);
    TAV_GMX_PVT_mi_tav_process(analysis, &chain.block.clvec, &core.steering, chain.scratch);
}

uint32_t tav::content_analysis_scratch(const tav_gmx_instance& core) {
    return core.has_content_analysis() ? TAV_GMX_PVT_mi_tav_query_scratch(core.info.mi_option) : 0;
}
