/*
 * Carves the loudness rows and the tables that point to them out of a single stretch of the
 * caller's memory. The same layout functions serve the size queries and the initialisation, so the
 * two agree as long as both get the same slot count.
 */
#include "dynamics/leveller/sone_buffer.h"

#include "base/const_math.h"

using namespace tav;

namespace {

float* lay_out_row(Arena& arena) { return arena.take<float>(kMaxBands, kRowAlignment); }

tav_gmx_pvt_sone_buffer lay_out(Arena& arena, uint32_t slots) {
    auto* accumulators = arena.take<float*>(slots);
    for (uint32_t slot = 0; slot < slots; ++slot) {
        float* row = lay_out_row(arena);
        // A counting arena only measures, so there is no table to write the pointer to yet.
        if (!arena.is_counting()) accumulators[slot] = row;
    }
    return {accumulators, lay_out_loudness_records(arena, slots)};
}

}  // namespace

constinit const std::array<float, 41> TAV_GMX_PVT_A_ZV_SONE_TO_NORM_LOG_SONE = const_math::tabulate<float, 41>(
    [](size_t sone) { return sone == 0 ? -1 : double{kLoudnessDoubling} * const_math::log2(sone); });

tav_gmx_pvt_loudness_record* tav::lay_out_loudness_records(Arena& arena, uint32_t slots) {
    auto* records = arena.take<tav_gmx_pvt_loudness_record>(slots);
    for (uint32_t slot = 0; slot < slots; ++slot) {
        float* row = lay_out_row(arena);
        if (!arena.is_counting()) records[slot].specific = row;
    }
    return records;
}

uint32_t TAV_GMX_PVT_sone_buffer_query_memory(uint32_t slots, uint32_t /*bands*/) { return bytes_for(lay_out, slots); }

void TAV_GMX_PVT_sone_buffer_init(tav_gmx_pvt_sone_buffer* buffer, uint32_t slots, uint32_t /*bands*/, void* memory) {
    Arena arena(memory);
    *buffer = lay_out(arena, slots);
}

uint32_t TAV_GMX_PVT_sone_buffer_channel_query_memory(uint32_t /*bands*/) { return bytes_for(lay_out_row); }

void TAV_GMX_PVT_sone_buffer_channel_init(float** row, void* memory) {
    Arena arena(memory);
    *row = lay_out_row(arena);
}
