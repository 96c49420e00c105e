// Cuts a prepared buffer into blocks, takes each to the hybrid domain and hands it to the chain.
#include <algorithm>

#include "base/arena.h"
#include "base/subnormal_guard.h"
#include "core/chain/chain.h"
#include "core/instance.h"
#include "core/pcm.h"
#include "core/row_table.h"
#include "signal/rows.h"

using namespace tav;

namespace {

// The rows of one block, at full capacity. They live in the caller's scratch, ahead of what the stages borrow.
struct BlockRows {
    tav_gmx_pvt_sample_block samples;
    clvec_buffer low;
    clvec_buffer high;  // above 48 kHz
};

tav_gmx_pvt_sample_block lay_out_samples(Arena& arena, uint32_t length) {
    float* values = arena.take<float>(kMaxChannels * length, kRowAlignment);
    float** rows = arena.take<float*>(kMaxChannels);
    // A counting pass only adds up sizes and has no memory behind its pointers, so the table is
    // filled only in a real one.
    if (!arena.is_counting()) {
        for (uint32_t channel = 0; channel < kMaxChannels; ++channel) rows[channel] = values + channel * length;
    }
    return {kMaxChannels, length, rows, kMaxChannels, length};
}

// Each row lies right behind room for the low band, where the end chain joins the two again.
clvec_buffer lay_out_high_band(Arena& arena, uint32_t bins) {
    const clvec_buffer whole = lay_out_rows(arena, kMaxChannels, kSlots, kBins + bins);
    // The table comes from the arena because the view points into it and must outlive this
    // function.
    auto* table = arena.take<RowTable>();
    return arena.is_counting() ? whole : table->shifted_view(whole, kBins);
}

// Both the size query and the processing run this function, so any row added here is counted
// automatically.
BlockRows lay_out_block(Arena& arena, const tav_gmx_pvt_coefs& coefs) {
    return {lay_out_samples(arena, coefs.block_length), lay_out_rows(arena, kMaxChannels, kSlots, kBins),
            coefs.has_high_band() ? lay_out_high_band(arena, coefs.high_band_bins()) : clvec_buffer{}};
}

void process_block(tav_gmx_instance& core, uint32_t block, const tav_gmx_pcm_buffer& output, void* scratch,
                   tav_gmx_mi_metadata& metadata) {
    const tav_gmx_pvt_coefs& coefs = *core.coefs;
    const PreparedBuffer& buffer = core.buffer;
    const uint32_t first_frame = block * coefs.block_length;

    // Starts again at the beginning of the scratch for each block, so nothing kept there survives
    // into the next.
    Arena arena(scratch);
    BlockRows rows = lay_out_block(arena, coefs);
    // The rows are laid out for the maximum and only then narrowed to the channels in use.
    rows.samples.channels = rows.low.channels = rows.high.channels = buffer.input_channels();
    clvec_buffer* high = coefs.has_high_band() ? &rows.high : nullptr;

    if (buffer.cqmf_input != nullptr) {
        analyse_bands(core, *buffer.cqmf_input, block, rows.low);
    } else {
        // The temporary view lives until the end of the full expression, so the buffer it lends
        // stays valid throughout the call.
        read_pcm(PcmView(buffer.input, first_frame).buffer(), rows.samples);
        analyse_samples(core, rows.samples, rows.low, high, arena.rest());
    }
    // Borrows the same rest of the arena as the analysis did, so anything that analysis left there
    // may be overwritten.
    cqmf_process_channels(&metadata, &core, &rows.samples, &rows.low, high, buffer.input_format,
                          &PcmView(output, first_frame).buffer(), coefs.legacy, arena.rest());
}

}  // namespace

uint32_t tav_gmx_query_scratch(const tav_gmx_init_info* info) {
    tav_gmx_instance model;
    if (!describe_instance(model, *info)) return 0;
    // The rows last for the whole block, but analysis and chain take turns in the remainder, so
    // only the larger need is added: rows of 100 bytes with needs of 30 and 50 make 150.
    return bytes_for(lay_out_block, *model.coefs) +
           std::max(input_analysis_scratch(*model.coefs), chain_scratch(model));
}

tav_gmx_mi_metadata tav_gmx_process(tav_gmx_instance* core, const tav_gmx_pcm_buffer* output, void* scratch) {
    const SubnormalGuard guard;
    // This is the result when no block is prepared; otherwise it is passed through the blocks in
    // turn.
    tav_gmx_mi_metadata metadata = metadata_of(tav_gmx_pvt_mi_steering{});
    for (uint32_t block = 0; block < core->buffer.block_count; ++block) {
        process_block(*core, block, *output, scratch, metadata);
    }
    return metadata;
}
