#include "core/input_analysis.h"

#include <algorithm>

#include "core/instance.h"
#include "core/pcm.h"
#include "dsp/complex_math.h"
#include "signal/rows.h"

namespace tav {
namespace {

constexpr float kInputGain = 0.5f;

using ChannelRows = std::array<vmr_complex*, kMaxChannels>;

void lay_out_hybrid_split(InputAnalysis& analysis, Arena& arena) {
    uint32_t data_bytes = 0;
    uint32_t scratch_bytes = 0;
    uint32_t object_bytes = 0;
    VMR_hybrid_analysisCL_query_mem(kHybridMode844, &data_bytes, &scratch_bytes, &object_bytes);
    void* shared_scratch = arena.take_bytes(scratch_bytes);
    for (vmr_hybrid_analysis*& split : analysis.hybrid_analysis) {
        void* data = arena.take_bytes(data_bytes);
        if (void* object = arena.take_bytes(object_bytes)) {
            split = VMR_hybrid_analysisCL_open(kHybridMode844 | kHybridReorder, data, shared_scratch, object);
        }
    }
}

void lay_out(InputAnalysis& analysis, Arena& arena, const tav_gmx_pvt_coefs& coefs) {
    const uint32_t bands = coefs.bands();
    if (void* memory = arena.take_bytes(TAV_GMX_PVT_mfb_rcp10km_ana_query_mem(kMaxChannels, 0, bands))) {
        analysis.mfb_analysis = TAV_GMX_PVT_mfb_rcp10km_ana_init(kMaxChannels, 0, bands, memory);
    }

    const uint32_t taps = coefs.nyquist_filters->taps;
    if (coefs.legacy) {
        lay_out_hybrid_split(analysis, arena);
    } else if (void* memory = arena.take_bytes(TAV_GMX_PVT_nyquist_filters_844_query_memory(kMaxChannels, taps))) {
        analysis.nyquist_split = TAV_GMX_PVT_nyquist_filters_844_init(memory, kMaxChannels, taps);
    }

    // The library's split has the delay of the standard filters, which the legacy sets name.
    analysis.slot_ring = lay_out_rows(arena, kMaxChannels, coefs.nyquist_filters->delay, bands);
    analysis.slot_ring_pos = 0;
    if (arena.is_counting()) return;
    for (uint32_t channel = 0; channel < kMaxChannels; ++channel) zero_channel(analysis.slot_ring, channel);
}

void split_lowest_bands(const tav_gmx_instance& core, uint32_t channel, vmr_complex* bins, const vmr_complex* bands) {
    if (core.coefs->legacy) {
        VMR_CLhybrid_analysisCL(core.analysis.hybrid_analysis[channel], bins, bands);
    } else {
        TAV_GMX_PVT_nyquist_filters_844_analyse_channel(core.analysis.nyquist_split, core.coefs->nyquist_filters,
                                                        channel, bins, bands);
    }
}

// `write_bands(slot, rows)` puts one slot of filterbank bands into a row for each channel.
template <typename WriteBands>
void analyse(tav_gmx_instance& core, const clvec_buffer& low, const clvec_buffer* high, WriteBands write_bands) {
    const clvec_buffer& ring = core.analysis.slot_ring;
    uint32_t& position = core.analysis.slot_ring_pos;
    for (uint32_t slot = 0; slot < kSlots; ++slot) {
        ChannelRows rows{};
        for (uint32_t channel = 0; channel < low.channels; ++channel) {
            vmr_complex* delayed = rows[channel] = ring.data[channel][position];
            std::copy(delayed + kHybridSplitBands, delayed + kSlotSamples, low.data[channel][slot] + kSplitBins);
            if (high != nullptr) std::copy_n(delayed + kSlotSamples, high->bins, high->data[channel][slot]);
        }
        write_bands(slot, rows);
        for (uint32_t channel = 0; channel < low.channels; ++channel) {
            scale_row(rows[channel], ring.bins, kInputGain);
            split_lowest_bands(core, channel, low.data[channel][slot], rows[channel]);
        }
        if (++position == ring.slots) position = 0;
    }
}

}  // namespace

void open_input_analysis(tav_gmx_instance& core, Arena& arena) {
    core.analysis.memory = arena.rest();
    lay_out(core.analysis, arena, *core.coefs);
}

void restart_input_analysis(tav_gmx_instance& core) {
    analysis_filterbank_close(&core);
    analysis_filterbank_open(&core);
}

void reset_input_channel(tav_gmx_instance& core, uint32_t channel) {
    const tav_gmx_pvt_coefs& coefs = *core.coefs;
    InputAnalysis& analysis = core.analysis;
    TAV_GMX_PVT_mfb_rcp10km_ana_reset_channel(analysis.mfb_analysis, coefs.bands(), channel);
    if (coefs.legacy) {
        VMR_hybrid_analysisCL_init(analysis.hybrid_analysis[channel]);
    } else {
        TAV_GMX_PVT_nyquist_filters_844_reset_channel(analysis.nyquist_split, coefs.nyquist_filters->taps, channel);
    }
    zero_channel(analysis.slot_ring, channel);
}

uint32_t input_analysis_scratch(const tav_gmx_pvt_coefs& coefs) {
    return TAV_GMX_PVT_mfb_rcp10km_ana_query_scratch(0, 0, coefs.bands());
}

void analyse_samples(tav_gmx_instance& core, const tav_gmx_pvt_sample_block& samples, const clvec_buffer& low,
                     const clvec_buffer* high, void* scratch) {
    const tav_gmx_pvt_coefs& coefs = *core.coefs;
    const auto filterbank =
        coefs.legacy ? TAV_GMX_PVT_mfb_rcp10km_ana_process_legacy : TAV_GMX_PVT_mfb_rcp10km_ana_process;
    analyse(core, low, high, [&](uint32_t slot, const ChannelRows& rows) {
        std::array<const float*, kMaxChannels> slot_samples{};
        for (uint32_t channel = 0; channel < low.channels; ++channel) {
            slot_samples[channel] = samples.data[channel] + slot * coefs.bands();
        }
        vmr_complex* const* out = rows.data();
        const float* const* in = slot_samples.data();
        filterbank(core.analysis.mfb_analysis, coefs.mfb_prototype, coefs.mfb_twiddles, scratch, low.channels, 1,
                   coefs.bands(), &out, &in);
    });
}

void analyse_bands(tav_gmx_instance& core, const clvec_buffer& bands, uint32_t block, const clvec_buffer& low) {
    analyse(core, low, nullptr, [&](uint32_t slot, const ChannelRows& rows) {
        for (uint32_t channel = 0; channel < low.channels; ++channel) {
            vmr_complex* row = rows[channel];
            vmr_complex* end = std::copy_n(bands.data[channel][block * kSlots + slot], bands.bins, row);
            std::fill(end, row + kSlotSamples, vmr_complex{});
            make_safe(as_floats(row), 2 * kSlotSamples);
        }
    });
}

}  // namespace tav

void analysis_filterbank_open(tav_gmx_instance* core) {
    tav::Arena arena(core->analysis.memory);
    tav::lay_out(core->analysis, arena, *core->coefs);
}

void analysis_filterbank_close(tav_gmx_instance* core) {
    if (!core->coefs->legacy) return;
    for (vmr_hybrid_analysis* split : core->analysis.hybrid_analysis) VMR_hybrid_analysisCL_close(split);
}
