// The harmonic bass, and what its delay asks of the chain.
#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "core/chain/stages.h"
#include "dynamics/bass/data_bass/data_bass.h"
#include "dynamics/bass/virtual_bass/virtual_bass.h"

namespace tav {
namespace {

// A channel that comes back must not play what it left in the delay.
void drop_channels(BassPath& bass, uint32_t first, uint32_t last) {
    if (bass.data_bass != nullptr) clear_data_bass_channels(*bass.data_bass, first, last);
    if (bass.virtual_bass != nullptr) TAV_GMX_PVT_virtual_bass_clear_delayline_buf(bass.virtual_bass, first, last);
    bass.high_band_ring.clear();
}

// The end of the chain applies the leveller's boost at once, also to the waiting audio, which nothing has levelled.
void offset_boost(BassPath& bass, uint32_t channels, tav_gmx_pvt_log_gain boost) {
    const float gain = fast_exp2(-kExactOctavesPerLogUnit * boost);
    if (bass.data_bass != nullptr) TAV_GMX_PVT_data_bass_delayline_buf_attenuate(bass.data_bass, 0, channels, gain);
    if (bass.virtual_bass != nullptr) {
        TAV_GMX_PVT_virtual_bass_delayline_buf_attenuate(bass.virtual_bass, 0, channels, gain);
    }
    bass.high_band_ring.scale_channels(0, bass.high_band_ring.view.channels, gain);
}

void adapt_waiting_audio(BassPath& bass, uint32_t channels, const Decisions& decisions) {
    const uint32_t previous_channels = std::exchange(bass.channel_count, channels);
    if (channels < previous_channels) {
        drop_channels(bass, channels, previous_channels - 1);
        return;
    }
    const bool was_levelled = std::exchange(bass.leveler_active, decisions.leveler_active);
    if (decisions.leveler_active && !was_levelled && decisions.volmax_term > 0.0f) {
        offset_boost(bass, channels, decisions.volmax_term);
    }
}

// Of |re| + |im|, over a channel's first `bins` bins.
float magnitude_sum(const clvec_buffer& band, uint32_t channel, uint32_t bins) {
    F4 sum = 0.0f;
    for (const vmr_complex* row : std::span(band.data[channel], band.slots)) {
        for (uint32_t bin = 0; bin < bins; bin += kLanes / 2) sum += abs(F4::load(as_floats(row + bin)));
    }
    return sum_lanes(sum);
}

bool has_bass(const clvec_buffer& block) {
    constexpr uint32_t kBassBins = 6;
    constexpr float kSilentBass = 0.00023841858f;
    float sum = 0.0f;
    for (uint32_t channel = 0; channel < block.channels; ++channel) sum += magnitude_sum(block, channel, kBassBins);
    return sum >= kSilentBass;
}

// A channel that went in silent may come out with earlier audio or with harmonics, which later stages must not skip.
void revise_silent_mask(tav_gmx_pvt_cqmf_block& block) {
    for_both_bands(block, [&](const clvec_buffer& band) {
        for (uint32_t channel = 0; channel < band.channels; ++channel) {
            if (block.is_silent(channel) && magnitude_sum(band, channel, band.bins) > 0.0f) {
                block.silent_mask &= ~channel_bit(channel);
            }
        }
    });
}

}  // namespace

void run_bass_path(ChainContext& chain) {
    BassPath& bass = chain.core.bass_path;
    if (!bass.is_present()) return;
    tav_gmx_pvt_cqmf_block& block = chain.block;
    adapt_waiting_audio(bass, block.clvec.channels, chain.decisions);

    if (block.high_band != nullptr) {
        bass.high_band_ring.write(*block.high_band);
        bass.high_band_ring.advance();
        bass.high_band_ring.read(*block.high_band);
    }
    if (bass.data_bass != nullptr) {
        const tav_gmx_pvt_data_bass_coefs& coefs = bass.data_params.coefs;
        const int32_t mode = has_bass(block.clvec) ? coefs.mode : kHarmonicsOff;
        TAV_GMX_PVT_data_bass_process(bass.data_bass, &coefs, mode, &block.clvec, chain.scratch);
    } else {
        TAV_GMX_PVT_virtual_bass_process(bass.virtual_bass, &bass.virtual_params.active, &block, chain.scratch);
    }
    revise_silent_mask(block);
}

uint32_t bass_path_scratch(const tav_gmx_instance& core) {
    switch (core.info.virtual_bass_process_enable) {
        case TAV_GMX_BASS_PATH_DATA_BASS:
            return TAV_GMX_PVT_data_bass_query_scratch(core.max_channels());
        case TAV_GMX_BASS_PATH_VIRTUAL_BASS:
            return TAV_GMX_PVT_virtual_bass_query_scratch();
        default:
            return 0;
    }
}

}  // namespace tav
