/*
 * Brings samples, or ready-made filterbank bands, into rows of hybrid bins. Either entry point
 * writes a block of band rows to the newest slots of a ring, and make_hybrid_bins finishes the
 * work. It splits the lowest bands straight from the new rows and takes the other bands from the
 * oldest ones, so that both parts line up in time. The coefficients choose between a library split
 * for each channel and one shared filter state. Restarting lays the modules out again at the same
 * memory, so the coefficients must not have changed in between.
 */
#include "core/input_analysis.h"

#include <algorithm>
#include <span>

#include "core/instance.h"
#include "core/pcm.h"
#include "dsp/complex_math.h"
#include "signal/rows.h"

namespace tav {
namespace {

// A factor of 0.5 is 6.02 dB down. Each band gets it once: the lowest in the ring before their
// split, the others on their way out of the ring.
constexpr float kInputGain = 0.5f;

// [slot][channel], as the filterbank takes them.
template <typename T>
class SlotTable {
public:
    // Fills only the channels in use. Entries past `channels` stay unset and must not be read.
    template <typename RowOf>
    SlotTable(uint32_t channels, RowOf row_of) {
        for (uint32_t slot = 0; slot < kSlots; ++slot) {
            for (uint32_t channel = 0; channel < channels; ++channel) rows_[slot][channel] = row_of(slot, channel);
            slots_[slot] = rows_[slot].data();
        }
    }
    // slots_ points into this object's own rows_, so a copy would still point into the original.
    SlotTable(const SlotTable&) = delete;
    SlotTable& operator=(const SlotTable&) = delete;

    T* const* const* get() const { return slots_.data(); }

private:
    std::array<std::array<T*, kMaxChannels>, kSlots> rows_;
    std::array<T* const*, kSlots> slots_;
};

void lay_out_hybrid_split(InputAnalysis& analysis, Arena& arena) {
    uint32_t data_bytes = 0;
    uint32_t scratch_bytes = 0;
    uint32_t object_bytes = 0;
    VMR_hybrid_analysisCL_query_mem(kHybridMode844, &data_bytes, &scratch_bytes, &object_bytes);
    // One scratch area serves the splits of all channels, so they have to run one after another.
    void* shared_scratch = arena.take_bytes(scratch_bytes);
    for (vmr_hybrid_analysis*& split : analysis.hybrid_analysis) {
        void* data = arena.take_bytes(data_bytes);
        if (void* object = arena.take_bytes(object_bytes)) {
            split = VMR_hybrid_analysisCL_open(kHybridMode844 | kHybridReorder, data, shared_scratch, object);
        }
    }
}

// Takes the same pieces in the same order whether it counts or opens, which keeps the counted size
// right for the real block.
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
    analysis.slot_ring = lay_out_rows(arena, kMaxChannels, coefs.nyquist_filters->delay + kSlots, bands);
    analysis.slot_ring_pos = 0;
    // When counting there are no rows behind the ring to write to. Otherwise it starts as silence,
    // since the first blocks read slots that have not been written yet.
    if (arena.is_counting()) return;
    for (uint32_t channel = 0; channel < kMaxChannels; ++channel) zero_channel(analysis.slot_ring, channel);
}

// The ring's position is that of its oldest slot; a block's worth of new ones follow the delay.
vmr_complex* ring_row(const InputAnalysis& analysis, uint32_t channel, uint32_t slot) {
    // Position and slot are both below the length, so one subtraction is enough to wrap. With a
    // length of 10, position 8 and slot 5 give 13, which wraps to row 3.
    const uint32_t index = analysis.slot_ring_pos + slot;
    const uint32_t length = analysis.slot_ring.slots;
    return analysis.slot_ring.data[channel][index < length ? index : index - length];
}

// With a delay of 6 and 4 new slots the ring has 10 rows, and new slot 0 is ring slot 6. It is
// read as delayed once the position has moved on by 6 slots in all.
vmr_complex* new_row(const InputAnalysis& analysis, uint32_t channel, uint32_t slot) {
    return ring_row(analysis, channel, analysis.slot_ring.slots - kSlots + slot);
}

void split_lowest_bands(const tav_gmx_instance& core, uint32_t channel, const clvec_buffer& low) {
    SplitRows bins;
    ConstSplitRows bands;
    for (uint32_t slot = 0; slot < kSlots; ++slot) {
        vmr_complex* row = new_row(core.analysis, channel, slot);
        // Scales in place, so this may run only once for each new row. The copy of the delayed
        // bands starts behind these, so they are not scaled a second time.
        for (vmr_complex& band : std::span(row, kHybridSplitBands)) band = band * kInputGain;
        bands[slot] = row;
        bins[slot] = low.data[channel][slot];
    }
    if (!core.coefs->legacy) {
        // This split takes the block's slots in one call; the library's below goes slot by slot,
        // in order, because it carries its history from one to the next.
        return split_four_slots(*core.analysis.nyquist_split, *core.coefs->nyquist_filters, channel, bins, bands);
    }
    for (uint32_t slot = 0; slot < kSlots; ++slot) {
        VMR_CLhybrid_analysisCL(core.analysis.hybrid_analysis[channel], bins[slot], bands[slot]);
    }
}

// Once the new rows of the ring hold a block of filterbank bands.
void make_hybrid_bins(tav_gmx_instance& core, const clvec_buffer& low, const clvec_buffer* high) {
    InputAnalysis& analysis = core.analysis;
    for (uint32_t channel = 0; channel < low.channels; ++channel) {
        split_lowest_bands(core, channel, low);
        for (uint32_t slot = 0; slot < kSlots; ++slot) {
            const vmr_complex* delayed = ring_row(analysis, channel, slot);
            // The split bins fill the front of the row, and the bands that were not split follow
            // directly behind them.
            copy_scaled_row(low.data[channel][slot] + kSplitBins, delayed + kHybridSplitBands, kBins - kSplitBins,
                            kInputGain);
            if (high != nullptr) {
                // The high band starts at filterbank band kSlotSamples and gets the same delay and
                // gain as the low bins.
                copy_scaled_row(high->data[channel][slot], delayed + kSlotSamples, high->bins, kInputGain);
            }
        }
    }
    // Moves on only after the last channel, as the channels share one position. The rows just read
    // become the place for a later block's new ones.
    analysis.slot_ring_pos = (analysis.slot_ring_pos + kSlots) % analysis.slot_ring.slots;
}

}  // namespace

void open_input_analysis(tav_gmx_instance& core, Arena& arena) {
    // Remembers where this part begins, before anything is taken, so that a restart can lay it out
    // again from the same address.
    core.analysis.memory = arena.rest();
    lay_out(core.analysis, arena, *core.coefs);
}

void restart_input_analysis(tav_gmx_instance& core) {
    analysis_filterbank_close(&core);
    analysis_filterbank_open(&core);
}

// Clears the filterbank, the split and the ring for one channel. The ring position is shared with
// the other channels and stays.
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
    // Slot 2 of a channel reads from 2 x bands samples into it. The output table points at the
    // ring's new rows, which the filterbank has to fill before the bins are made.
    const SlotTable<const float> in(
        low.channels, [&](uint32_t slot, uint32_t channel) { return samples.data[channel] + slot * coefs.bands(); });
    const SlotTable<vmr_complex> out(
        low.channels, [&](uint32_t slot, uint32_t channel) { return new_row(core.analysis, channel, slot); });
    filterbank(core.analysis.mfb_analysis, coefs.mfb_prototype, coefs.mfb_twiddles, scratch, low.channels, kSlots,
               coefs.bands(), out.get(), in.get());
    make_hybrid_bins(core, low, high);
}

void analyse_bands(tav_gmx_instance& core, const clvec_buffer& bands, uint32_t block, const clvec_buffer& low) {
    for (uint32_t channel = 0; channel < low.channels; ++channel) {
        for (uint32_t slot = 0; slot < kSlots; ++slot) {
            vmr_complex* row = new_row(core.analysis, channel, slot);
            // Slot 3 of block 2 is input row 2 x kSlots + 3. The bands that the input lacks are
            // zeroed, as the ring row still holds an older slot.
            vmr_complex* end = std::copy_n(bands.data[channel][block * kSlots + slot], bands.bins, row);
            std::fill(end, row + kSlotSamples, vmr_complex{});
            // Two floats for each complex band.
            make_safe(as_floats(row), 2 * kSlotSamples);
        }
    }
    make_hybrid_bins(core, low, nullptr);
}

}  // namespace tav

void analysis_filterbank_open(tav_gmx_instance* core) {
    tav::Arena arena(core->analysis.memory);
    tav::lay_out(core->analysis, arena, *core->coefs);
}

void analysis_filterbank_close(tav_gmx_instance* core) {
    // Only the library's splits are closed; the other modules here have nothing to release.
    if (!core->coefs->legacy) return;
    for (vmr_hybrid_analysis* split : core->analysis.hybrid_analysis) VMR_hybrid_analysisCL_close(split);
}
