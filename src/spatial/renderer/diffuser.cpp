/*
 * Runs a chain of allpass filters over a slot of grouped spectra, each filter replacing the oldest
 * unit of its own ring of history. The caller queries the memory size, has that memory laid out,
 * then calls a process function for each slot, which moves every ring in use on by one. The units
 * asked for have to cover the sum of the room's delays.
 */
#include "spatial/renderer/diffuser.h"

#include <algorithm>

#include "base/arena.h"

using namespace tav;
using namespace tav::renderer;

namespace {

uint32_t floats_in(uint32_t bins, uint32_t lines) { return 2 * round_up_to_lanes(bins) * lines; }

tav_gmx_pvt_cx_allpass* lay_out(Arena& arena, uint32_t units, uint32_t bins, uint32_t lines) {
    auto* diffuser = arena.take<tav_gmx_pvt_cx_allpass>();
    const tav_gmx_pvt_cx_allpass parts = {arena.make<uint32_t>(units), arena.take<float*>(units)};
    float* history = arena.make<float>(units * floats_in(bins, lines), kRowAlignment);
    // Comes after all requests to the arena, so that the size query, which runs this same
    // function, counts them all.
    if (!diffuser) return nullptr;
    for (uint32_t unit = 0; unit < units; ++unit) parts.units[unit] = history + unit * floats_in(bins, lines);
    *diffuser = parts;
    return diffuser;
}

void run_cascade(tav_gmx_pvt_cx_allpass& diffuser, const RoomTuning& room, size_t floats, const float* input,
                 float* output) {
    float* const* units = diffuser.units;
    for (uint32_t filter = 0; filter < room.num_ap_groups; ++filter) {
        uint32_t& oldest = diffuser.index[filter];
        float* history = units[oldest];
        const F4 gain = room.ap_gains[filter];
#pragma GCC unroll 2
        for (size_t i = 0; i < floats; i += kLanes) {
            const F4 delayed = F4::load(history + i);
            // The history keeps w = x - g * delayed, and delayed + g * w goes out. With x = 1, g =
            // 0.5 and an empty history, w is 1 and the output 0.5.
            const F4 fed_back = F4::load(input + i) - gain * delayed;
            fed_back.store(history + i);
            (delayed + gain * fed_back).store(output + i);
        }
        // A delay of 3 visits the units 0, 1, 2, 0, so what is stored now is read again three
        // slots later.
        if (++oldest == room.ap_delays[filter]) oldest = 0;
        units += room.ap_delays[filter];
        input = output;
    }
}

}  // namespace

uint32_t TAV_GMX_PVT_cx_allpass_query_memory(uint32_t units, uint32_t bins, uint32_t lines) {
    return bytes_for(lay_out, units, bins, lines);
}

tav_gmx_pvt_cx_allpass* TAV_GMX_PVT_cx_allpass_init(uint32_t units, uint32_t bins, uint32_t lines, void* memory) {
    Arena arena(memory);
    return lay_out(arena, units, bins, lines);
}

void TAV_GMX_PVT_cx_allpass_process(tav_gmx_pvt_cx_allpass* diffuser, const RoomTuning* room, uint32_t bins,
                                    float* data) {
    run_cascade(*diffuser, *room, floats_in(bins, 1), data, data);
}

void TAV_GMX_PVT_cx_allpass_process_4(tav_gmx_pvt_cx_allpass* diffuser, const RoomTuning* room, uint32_t bins,
                                      const float* input, float* output) {
    if (room->num_ap_groups == 0) std::fill_n(output, floats_in(bins, kLines), 0.0f);
    run_cascade(*diffuser, *room, floats_in(bins, kLines), input, output);
}
