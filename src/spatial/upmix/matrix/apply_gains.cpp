/*
 * Turns two input channels into the output channels of an upmix, in place, and in a separate step
 * scales the outputs by band to follow the input's power. The inputs are first saved in a ring of
 * three blocks in the state, and every output but the LFE is then mixed from that ring, so
 * overwriting the input channels does no harm. Steered sound uses the current block only, while
 * diffuse sound is also drawn from the two blocks before it. The ring moves on once per call,
 * after all slots are mixed.
 */
#include <algorithm>
#include <cmath>

#include "base/arena.h"
#include "signal/rows.h"
#include "spatial/upmix/matrix/upmixer.h"

using namespace tav;

namespace {

// An output is a weighted sum of six rows: each input now, a block ago and two blocks ago.
constexpr uint32_t kTerms = 2 * kDiffuseTaps;

using TermGains = std::array<vmr_complex, kTerms>;
using TermRows = std::array<const vmr_complex*, kTerms>;

// [band][output]
using TapGains = std::array<std::array<TermGains, kMaxChannels>, kMaxBands>;

// Folds both gain sets and the attenuations into six factors per band and output, once per block,
// so that the mixing loop only multiplies and adds. Factors 0 to 2 belong to the first input and 3
// to 5 to the second, newest block first, in the same order as the rows.
void combine_gains(TapGains& gains, uint32_t outputs, const tav_gmx_pvt_ltrt3d_gains& steering,
                   const tav_gmx_pvt_ltrt3d_gains& diffuse, const tav_gmx_pvt_ltrt3d_upmix_coefs& coefs,
                   const TapAttenuations& attenuations) {
    for (uint32_t band = 0; band < kMaxBands; ++band) {
        const auto [now, one_block, two_blocks] = attenuations[band];
        for (uint32_t output = 0; output < outputs; ++output) {
            for (uint32_t input = 0; input < 2; ++input) {
                const vmr_complex passive = diffuse.of[output][band][input];
                vmr_complex* taps = &gains[band][output][input * kDiffuseTaps];
                // The steering gain goes into the newest tap alone; the older taps carry nothing
                // but the diffuse part.
                taps[0] = steering.of[output][band][input] + passive * now;
                taps[1] = passive * coefs.one_block_gains[output] * one_block;
                taps[2] = passive * coefs.two_block_gains[output] * two_blocks;
            }
        }
    }
}

TermRows term_rows(const tav_gmx_pvt_ltrt3d_state& state, uint32_t slot) {
    TermRows rows;
    for (uint32_t term = 0; term < kTerms; ++term) {
        const uint32_t age = term % kDiffuseTaps;
        // The added tap count keeps the unsigned index from wrapping below zero: with the ring at
        // 0 and an age of 1, (0 + 3 - 1) % 3 picks entry 2. Term 4 is the second input, one block
        // ago.
        rows[term] =
            state.history[(state.ring_index + kDiffuseTaps - age) % kDiffuseTaps][term / kDiffuseTaps][slot].data();
    }
    return rows;
}

// A band's last group of four may reach into the next band, which then writes those bins again.
void mix_slot(const clvec_buffer& block, uint32_t slot, const TermRows& rows, const TapGains& gains,
              const uint32_t* band_ends) {
    // The bands have to go upwards. If one ends at bin 6, its last group may write bins 6 and 7
    // with the wrong gains, and the next band puts them right.
    for (uint32_t band = 0; band < kMaxBands; ++band) {
        for (uint32_t bin = band_start(band_ends, band); bin < band_ends[band]; bin += kLanes) {
            std::array<Complex4, kTerms> x;
#pragma GCC unroll kTerms
            for (uint32_t term = 0; term < kTerms; ++term) x[term] = Complex4::load(rows[term] + bin);
            for (uint32_t output = 0; output < block.channels; ++output) {
                if (output == kLfe) continue;
                const TermGains& gain = gains[band][output];
                Complex4 sum = Complex4::splat(gain[0]) * x[0];
#pragma GCC unroll kTerms
                for (uint32_t term = 1; term < kTerms; ++term) sum += Complex4::splat(gain[term]) * x[term];
                sum.store(block.data[output][slot] + bin);
            }
        }
    }
    // Clears what the last band's final group spilled past its end, and whatever the row held
    // there before.
    for (uint32_t output = 0; output < block.channels; ++output) {
        vmr_complex* row = block.data[output][slot];
        if (output != kLfe) std::fill(row + band_ends[kMaxBands - 1], row + kRowBins, vmr_complex{});
    }
}

float matching_gain(float input_power, float output_energy) {
    constexpr float kSilentPower = 1e-9f;
    constexpr float kTargetGain = 1.4313f;
    // Near silence on either side leaves the level alone, which also keeps the division away from
    // zero. Otherwise the root turns a power ratio into an amplitude: 4 over 1 gives 2 times the
    // target gain.
    if (input_power < kSilentPower || output_energy < kSilentPower) return 1;
    return std::sqrt(input_power / output_energy) * kTargetGain;
}

}  // namespace

uint32_t TAV_GMX_PVT_ltrt3d_apply_gains_query_scratch() { return bytes_for<TapGains>(); }

void TAV_GMX_PVT_ltrt3d_apply_gains(clvec_buffer* block, const uint32_t* inputs, uint32_t outputs,
                                    tav_gmx_pvt_ltrt3d_state* state, const tav_gmx_pvt_ltrt3d_upmix_coefs* coefs,
                                    const uint32_t* band_ends, const tav_gmx_pvt_ltrt3d_gains* steering,
                                    const tav_gmx_pvt_ltrt3d_gains* diffuse, void* scratch) {
    // Has to happen before any mixing, since the outputs are written over the same block. It
    // replaces the oldest entry of the ring.
    for (uint32_t input = 0; input < 2; ++input) {
        for (uint32_t slot = 0; slot < block->slots; ++slot) {
            std::copy_n(block->data[inputs[input]][slot], kBins, state->history[state->ring_index][input][slot].data());
        }
    }
    TapGains& gains = *Arena(scratch).take<TapGains>();
    combine_gains(gains, outputs, *steering, *diffuse, *coefs, *state->tap_attenuations);

    // The mix skips the LFE, so one that the block already has passes unchanged, and one that is
    // new has to be silenced. The test needs the old channel count, which the next line replaces.
    if (block->channels <= kLfe) zero_channel(*block, kLfe);
    block->channels = outputs;
    for (uint32_t slot = 0; slot < block->slots; ++slot) {
        mix_slot(*block, slot, term_rows(*state, slot), gains, band_ends);
    }
    // Only now, because the rows for every slot are looked up relative to this index.
    state->ring_index = (state->ring_index + 1) % kDiffuseTaps;
}

void TAV_GMX_PVT_ltrt3d_apply_deq_gain(const tav_gmx_pvt_ltrt3d_stats* stats, const clvec_buffer* block,
                                       const uint32_t* band_ends) {
    // Each bin's gain twice, for its real and its imaginary part.
    std::array<float, 2 * kRowBins> gains;
    // Bins above the last band keep a gain of 1.
    gains.fill(1);
    for (uint32_t band = 0; band < kMaxBands; ++band) {
        std::fill(gains.begin() + 2 * band_start(band_ends, band), gains.begin() + 2 * band_ends[band],
                  matching_gain(stats->total_power[band], stats->output_energy[band]));
    }
    // All channels but the LFE get the same gain in a band, so the balance between them stays as
    // it was mixed.
    for (uint32_t channel = 0; channel < block->channels; ++channel) {
        if (channel == kLfe) continue;
        for (uint32_t slot = 0; slot < block->slots; ++slot) {
            float* row = as_floats(block->data[channel][slot]);
            for (uint32_t i = 0; i < gains.size(); i += kLanes) {
                (F4::load(row + i) * F4::load(&gains[i])).store(row + i);
            }
        }
    }
}
