// Widens the block to the layout that the output mode or the virtualizer wants.
#include <algorithm>

#include "core/chain/layout_helpers.h"
#include "core/chain/stages.h"
#include "core/chain/upmix_choice.h"
#include "spatial/upmix/matrix/upmixer.h"
#include "spatial/upmix/plan/upmixer.h"

namespace tav {
namespace {

// Called only when the chosen mode differs from the one in use, including a change to none. The
// decoder is cleared first, so that nothing left from the old mode sounds in the new one; coming
// from no mode there is nothing to clear.
void switch_mode(ChainContext& chain, const UpmixChoice& choice) {
    SurroundDecoder& decoder = chain.core.surround_decoder;
    if (decoder.mode_in_use != nullptr) clear_surround_decoder(decoder);
    decoder.mode_in_use = choice.mode;
    if (choice.high_band_matrix != nullptr && chain.block.high_band != nullptr) {
        // The mixer is built once per mode change and kept in the decoder, so later blocks reuse
        // it. Its rows are the target's channels and its columns the input's.
        decoder.upmix_mixer =
            TAV_GMX_PVT_clvec_buffer_mixer_coefs_gen_init(chain.decisions.input_channels, channel_count(choice.target),
                                                          choice.high_band_matrix, decoder.upmix_mixer_memory);
    }
}

void upmix_low_band(ChainContext& chain, const UpmixChoice& choice) {
    const SurroundDecoder& decoder = chain.core.surround_decoder;
    const tav_gmx_pvt_upmix_mode& mode = *choice.mode;
    // A mode with a matrix goes to the matrix upmixer and one without to the plan upmixer, both in
    // place on the low band.
    if (mode.matrix != nullptr) {
        TAV_GMX_PVT_ltrt3d_cqmf_process(decoder.ltrt3d, &chain.block.clvec, mode.matrix, chain.coefs.band_ends,
                                        mode.matrix->output_channels, chain.scratch);
        return;
    }
    const Decisions& decisions = chain.decisions;
    const bool to_loudspeakers = !choice.feeds_virtualizer;
    const bool is_steered =
        decisions.advanced_headphone_steering || decisions.binaural_only || decisions.advanced_speaker_steering;
    TAV_GMX_PVT_ngcs_process(decoder.ngcs, &chain.block.clvec, mode.plan, chain.coefs.band_ends,
                             chain.coefs.upmix_coefs, &TAV_GMX_PVT_TAV_GMX_NGCS_MEMORY_INFO, to_loudspeakers,
                             decoder.centre_spreading.active, to_loudspeakers, is_steered, chain.scratch);
}

}  // namespace

void upmix(ChainContext& chain, tav_gmx_process_format input) {
    const SurroundDecoder& decoder = chain.core.surround_decoder;
    const UpmixChoice choice =
        choose_upmix(decoder, input, chain.core.output.mode.active, chain.decisions.dialog_enhancer);
    if (choice.mode != decoder.mode_in_use) switch_mode(chain, choice);
    // fold_surplus_channels reads this later: a 7.1 block that comes from an upmix is not folded
    // to 5.1 there.
    chain.is_upmixed = choice.mode != nullptr;
    if (!chain.is_upmixed) return;

    // No upmixer writes the LFE. Stereo gets a silent one, unless bass extraction has filled it.
    tav_gmx_pvt_cqmf_block& block = chain.block;
    pad_with_silence(block, kLfe + 1);
    upmix_low_band(chain, choice);
    if (choice.high_band_matrix != nullptr && block.high_band != nullptr) {
        TAV_GMX_PVT_clvec_buffer_mixer_process(block.high_band, decoder.upmix_mixer, chain.scratch);
    }
    // The matrix upmixer leaves the high band in the front pair.
    pad_with_silence(block, channel_count(choice.target));
    block.format = choice.target;
    // Only the LFE can still be silent for certain, since the upmixers leave it alone. The other
    // channels may now carry sound, so their bits are dropped.
    block.silent_mask &= channel_bit(kLfe);
}

uint32_t upmix_scratch() {
    // A block goes through one upmixer at most, so the larger need covers both.
    return std::max(TAV_GMX_PVT_ngcs_query_scratch(&TAV_GMX_PVT_TAV_GMX_NGCS_MEMORY_INFO),
                    TAV_GMX_PVT_ltrt3d_cqmf_query_scratch());
}

void pad_unmixed_stereo(ChainContext& chain) {
    if (!chain.decisions.is_virtualized() || base_layout(chain.block.format) != base_layout(kStereo)) return;
    // Two channels become six; the four added ones are silent. The format is changed with them, as
    // the virtualizers take the layout from it.
    pad_with_silence(chain.block, channel_count(k5_1));
    chain.block.format = k5_1;
}

}  // namespace tav
