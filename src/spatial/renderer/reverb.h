// The room of the headphone renderer. One slot at a time, it diffuses a four-line premix, sends it round a feedback
// delay network whose per-bin line filters set the decay, adds early reflections of the premix, and decodes the four
// lines for the two ears. All constants come from the room tuning, which must stay the one that sized the state.
#pragma once

#include <cstdint>

#include "signal/clvec_buffer.h"
#include "spatial/renderer/diffuser.h"
#include "spatial/renderer/slot_ring.h"
#include "spatial/renderer/tuning.h"

struct tav_gmx_pvt_vx7_fdn_config {
    uint32_t num_ap_units;
    uint32_t early_len;
    uint32_t main_len;
    uint32_t ap_channels;  // 1 or 4
    uint32_t num_bands;
};

struct tav_gmx_pvt_vx7_fdn {
    tav_gmx_pvt_cx_allpass* allpass;
    tav_gmx_pvt_delay* early_ring;  // past premixes
    tav_gmx_pvt_delay* main_ring;   // the four lines of the network
    bool early_taps_on;
};

namespace tav::renderer {

tav_gmx_pvt_vx7_fdn_config reverb_config(const RoomTuning& room);

// How many lines of the premix this room listens to.
inline uint32_t premix_lines(const RoomTuning& room) {
    return room.diffuses_four_lines() || room.num_early_taps != 0 ? kLines : 1;
}

// The premix of the coming slot, zeroed.
float* empty_premix(const tav_gmx_pvt_vx7_fdn& fdn);

}  // namespace tav::renderer

extern "C" {
const char* TAV_GMX_PVT_vx7_fdn_get_version();
uint32_t TAV_GMX_PVT_vx7_fdn_query_memory(const tav_gmx_pvt_vx7_fdn_config* config);
tav_gmx_pvt_vx7_fdn* TAV_GMX_PVT_vx7_fdn_init(const tav_gmx_pvt_vx7_fdn_config* config, void* memory);

// Where the premix of the coming slot goes, as grouped spectra of four lines.
float* TAV_GMX_PVT_vx7_fdn_get_write_pointer(const tav_gmx_pvt_vx7_fdn* fdn);

// Runs one slot and adds the room to the two rows.
void TAV_GMX_PVT_vx7_fdn_process_block(tav_gmx_pvt_vx7_fdn* fdn, const corvane_hpvirt_tuning_room_coef* room,
                                       vmr_complex* left, vmr_complex* right);

// A whole block, with the premix in channels 2 to 5. A premix of one line switches the early reflections off until
// the next init. Leaves two channels and returns 2.
uint32_t TAV_GMX_PVT_vx7_fdn_process(tav_gmx_pvt_vx7_fdn* fdn, const corvane_hpvirt_tuning_room_coef* room,
                                     clvec_buffer* block);
}
