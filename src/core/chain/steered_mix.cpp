/*
 * Saves the stereo input of a block and later blends it back into the processed pair.
 * keep_dry_copy leaves the copy in chain.dry, where mix_with_dry_copy finds it, so the copy has to
 * be made earlier in the same chain.
 */
#include "core/chain/steered_mix.h"

#include "core/chain/stages.h"
#include "dsp/complex_math.h"
#include "signal/rows.h"

namespace tav {
namespace {

clvec_buffer lay_out_dry_copy(Arena& arena) { return lay_out_rows(arena, channel_count(kStereo), kSlots, kBins); }

}  // namespace

uint32_t dry_copy_bytes() { return bytes_for(lay_out_dry_copy); }

void keep_dry_copy(ChainContext& chain) {
    if (!chain.decisions.needs_dry_copy()) return;
    Arena arena(chain.scratch);
    chain.dry = lay_out_dry_copy(arena);
    // Later stages start behind the copy. Without this step they would overwrite it before the
    // mix.
    chain.scratch = arena.rest();
    for (const uint32_t channel : {kLeft, kRight}) copy_channel(chain.dry, channel, chain.block.clvec, channel);
}

void mix_with_dry_copy(ChainContext& chain, float wet, float dry_gain) {
    for (const uint32_t channel : {kLeft, kRight}) {
        for (uint32_t slot = 0; slot < kSlots; ++slot) {
            mi_virt_steered_mix_inplace(as_floats(chain.block.clvec.data[channel][slot]),
                                        as_floats(chain.dry.data[channel][slot]), wet, dry_gain);
        }
    }
}

}  // namespace tav

void mi_virt_steered_mix_inplace(float* row, const float* dry, float wet, float dry_gain) {
    using tav::F4;
    // A complex bin is two floats, so a row of 80 bins is 160 floats, handled kLanes at a time.
    for (uint32_t i = 0; i < 2 * tav::kRowBins; i += tav::kLanes) {
        (F4::load(row + i) * wet + F4::load(dry + i) * dry_gain).store(row + i);
    }
}
