// Runs the stages of the volume leveller, the intelligent equalizer and the volume modeler over one block. They share
// one analysis and one way back from loudness to gain:
//
//   band levels -> excitation -> loudness -> AGC -> leveller -> equalizer -> band gains
//                      '-> scene analysis: program changes, events, noise
#pragma once

#include <cstdint>

#include "dynamics/leveller/gain_calc.h"
#include "dynamics/leveller/noise_detector.h"
#include "dynamics/leveller/tuning.h"

struct tav_gmx_pvt_volume_and_ieq_state {
    tav_gmx_pvt_gain_calc_state* gain_calc;
    tav_gmx_pvt_asa_event_state* asa_event;
    tav_gmx_pvt_asa_reset_state* asa_reset;
    tav::ExcitationHistory* loudness;
    tav_gmx_pvt_leveler_state* leveler;
    tav_gmx_pvt_agc_state* agc;
    tav_gmx_pvt_ieq_state* ieq;
    tav_gmx_pvt_asa_noise_state* asa_noise;
};

namespace tav {

struct LevelerControls {
    const tav_gmx_pvt_drc_curve* curve;        // null switches the leveller off
    const tav_gmx_pvt_drc_curve* agc_curve;    // null for no AGC gain
    const tav_gmx_pvt_leveler_timing* timing;  // null for that of the tuning
    int32_t amount;
    float steering_weight;
    float cut_floor;

    bool suppress_noise;
    float analysis_noise_weight;
    tav_gmx_pvt_log_gain noise_headroom;  // how much further noise may be turned down
};

struct EqualizerControls {
    bool enable;
    float amount;
    float steering_weight;
    const tav_gmx_pvt_ieq_preset* preset;
    bool preset_changed;
};

struct VolumeAndIeqControls {
    bool first_block;
    tav_gmx_pvt_log_gain in_target;
    tav_gmx_pvt_log_gain out_target;
    tav_gmx_pvt_log_gain volume_cut;  // goes into the band gains
    tav_gmx_pvt_log_gain other_gain;  // what else lies between the programme and the listener; for the modeler
    bool modeler_enable;
    LevelerControls leveler;
    EqualizerControls ieq;
};

struct VolumeAndIeqResult {
    tav_gmx_pvt_log_gain output_gain;  // an estimate of the wideband gain, without the volume
    float noise_weight;                // 1 for programme, 0 for noise
    bool long_silence;
};

}  // namespace tav

extern "C" {

// Both hold for any layout.
uint32_t TAV_GMX_PVT_volume_and_ieq_query_memory();
uint32_t TAV_GMX_PVT_volume_and_ieq_query_scratch();

// May be run again on the same memory, to start afresh.
tav_gmx_pvt_volume_and_ieq_state* TAV_GMX_PVT_volume_and_ieq_init(const tav_gmx_pvt_volume_and_ieq_tuning* tuning,
                                                                  uint32_t channels, uint32_t bands, void* memory);

// Makes the equalizer forget the programme, and raises the flag.
void TAV_GMX_PVT_ieq_clear(tav_gmx_pvt_volume_and_ieq_state* state, bool* preset_changed);

// `vectors` hold two or three channels; the gains are added to both. `reported` may be null.
tav::VolumeAndIeqResult TAV_GMX_PVT_volume_and_ieq_process(tav_gmx_pvt_volume_and_ieq_state* state,
                                                           const tav_gmx_pvt_volume_and_ieq_tuning* tuning,
                                                           const tav::VolumeAndIeqControls* controls,
                                                           const tav::BandVectors* vectors,
                                                           tav_gmx_pvt_band_gain_accumulator* reported, void* scratch);
}
