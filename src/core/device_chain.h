// The tail of the full variant, which fits the audio to the playback device: the equalizers, the bass enhancer, the
// bass compressor and the two regulators, and then the end chain, which it owns. Apart from the complex equalizer they
// all work on band gains, with every live channel as a group of its own, and the bins are multiplied once.
// The leveller goes ahead of them when it runs late.
#pragma once

#include <cstdint>

#include "core/chain/leveler_stage.h"
#include "core/end_chain.h"
#include "core/params/device.h"
#include "dynamics/bass/bass_compressor.h"
#include "dynamics/regulator/regulator.h"

namespace tav {

// What the band levels of this chain read for a full-scale band: the chain's 20 dB of headroom and the estimator's 6.
inline constexpr tav_gmx_pvt_log_gain kDeviceFullScale = -0.20015846f;

struct WooferChoice {
    uint32_t channel = kLfe;
    bool is_regulated = false;  // never for a silent channel
};

// The stages add to these, per band.
struct VisualizerSums {
    BandArray levels{};
    tav_gmx_pvt_band_gain_accumulator gains{};
};

// Where the block stands with respect to the level at which it will be heard.
struct DeviceGains {
    tav_gmx_pvt_log_gain boost;    // of the system gain, still to be applied as far as the bands have room
    tav_gmx_pvt_log_gain shift;    // left by the internal chain, to be applied in full
    tav_gmx_pvt_log_gain applied;  // of the system gain, in the audio already
    tav_gmx_pvt_log_gain pre;      // applied by the caller ahead of the core
    tav_gmx_pvt_log_gain post;     // and behind it
};

// What the chain leaves behind besides the samples.
struct DeviceReports {
    VisualizerSums& visualizer;
    tav_gmx_pvt_regulator_tuning_info& tuning_info;
};

}  // namespace tav

struct tav_gmx_pvt_virt_chain_settings {
    const tav::DeviceTuning& tuning;  // only its active values are read
    tav::DeviceGains gains;
    tav::WooferChoice woofer;
    const tav::LevelerStage& leveler;

    // For the end chain
    bool legacy;
    float limiter_peak;
    tav::HearingProtectionSettings hearing_protection;
};

struct tav_gmx_pvt_virt_chain_state {
    bool regulator_was_on = false;
    bool woofer_regulator_was_on = false;
    tav_gmx_pvt_arle_state* regulator = nullptr;
    tav_gmx_pvt_arle_state* woofer_regulator = nullptr;
    tav_gmx_pvt_bass_mbdrc_state* bass_compressor = nullptr;
    tav_gmx_pvt_end_chain_state* end_chain = nullptr;
};

namespace tav {

// Including its end chain.
void clear_device_chain(tav_gmx_pvt_virt_chain_state& state);

}  // namespace tav

extern "C" {

uint32_t TAV_GMX_PVT_tav_gmx_virt_chain_query_mem(const tav_gmx_pvt_coefs* coefs, uint32_t channels);
uint32_t TAV_GMX_PVT_tav_gmx_virt_chain_query_scratch(const tav_gmx_pvt_coefs* coefs);
tav_gmx_pvt_virt_chain_state* TAV_GMX_PVT_tav_gmx_virt_chain_init(void* memory, uint32_t channels,
                                                                  const tav_gmx_pvt_coefs* coefs);
void TAV_GMX_PVT_tav_gmx_virt_chain_close(tav_gmx_pvt_virt_chain_state* state);

// Uses up the block's rows, as the end chain does, and overwrites `vectors`.
void TAV_GMX_PVT_tav_gmx_virt_chain_process(tav_gmx_pvt_virt_chain_state* state,
                                            const tav_gmx_pvt_virt_chain_settings* settings,
                                            const tav_gmx_pvt_coefs* coefs, tav_gmx_pvt_cqmf_block* block,
                                            tav::BandVectors* vectors, tav_gmx_pvt_sample_block* out,
                                            const tav::DeviceReports* reports, void* scratch);
}
