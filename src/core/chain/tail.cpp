// The end of the chain, which applies the boost that the front end left pending, and the meters that follow it.
#include <algorithm>

#include "core/chain/stages.h"
#include "core/device_chain.h"
#include "core/end_chain.h"
#include "dynamics/visualizer.h"

namespace tav {
namespace {

// What the visualizer reads for a full-scale band.
constexpr tav_gmx_pvt_log_gain kVisualizerFullScale = log_gain_from_db(36);

// The meters show the volume, but not the calibration boost, which belongs to the device.
void show_system_gain(ChainContext& chain) {
    const Decisions& decisions = chain.decisions;
    // The part of the boost that is not the volmax term. With a boost of 6, a volmax term of 2 and
    // a system gain of 10, all in log gain units, the calibration is 4 and the meters show 6.
    const tav_gmx_pvt_log_gain calibration = decisions.boost - decisions.volmax_term;
    const tav_gmx_db16 gain = db16_from_log_gain(decisions.system_gain - calibration);
    // The calibration is taken out here as well, so that levels and gains leave out the same
    // amount.
    const float level = (chain.block.pending_gain + kVisualizerFullScale) - (calibration + kDeviceFullScale);
    for (uint32_t band = 0; band < chain.coefs.band_count; ++band) {
        // Both values are added to what chain.visualizer already holds, so this may run only once
        // per block.
        chain.visualizer.gains[band] += gain;
        chain.visualizer.levels[band] += level;
    }
}

// Passes the boost, the shift and the applied gain on as separate values, whereas run_end_chain
// hands over a single sum.
void run_device_chain(ChainContext& chain, tav_gmx_pvt_log_gain boost) {
    tav_gmx_instance& core = chain.core;
    show_system_gain(chain);
    const tav_gmx_pvt_virt_chain_settings settings = {.tuning = core.device,
                                                      .gains = {.boost = boost,
                                                                .shift = chain.shift_gain,
                                                                .applied = chain.block.applied_gain,
                                                                .pre = core.gains.pregain.active,
                                                                .post = core.gains.postgain.active},
                                                      .woofer = chain.woofer,
                                                      .leveler = chain.leveler,
                                                      .legacy = chain.legacy,
                                                      .limiter_peak = core.protection.limiter_peak.active,
                                                      .hearing_protection = core.protection.hearing.active()};
    const DeviceReports reports = {chain.visualizer, core.device.tuning_info};
    TAV_GMX_PVT_tav_gmx_virt_chain_process(core.virt_chain, &settings, &chain.coefs, &chain.block, &chain.bands.vectors,
                                           &chain.samples, &reports, chain.scratch);
}

void run_end_chain(ChainContext& chain, tav_gmx_pvt_log_gain boost) {
    // The excitations are measured in the device chain. Without one, the meters read silence.
    chain.visualizer.levels.fill(kLogSilence);
    const Protection& protection = chain.core.protection;
    // Held in a local because the call below takes the settings by address.
    const HearingProtectionSettings hearing = protection.hearing.active();
    // Shift and boost are log gains, so adding them multiplies the linear factors: a shift of -3
    // and a boost of 5 give 2.
    TAV_GMX_PVT_tav_gmx_end_chain_process(chain.core.end_chain, &chain.coefs, &chain.block, &chain.samples,
                                          chain.shift_gain + boost, chain.legacy, false, 0,
                                          protection.limiter_peak.active, &hearing, chain.scratch);
}

}  // namespace

void run_tail(ChainContext& chain) {
    // Capped at the top only; a pending gain below kMaxSystemGain, even a negative one, passes
    // unchanged.
    const tav_gmx_pvt_log_gain boost = std::min(chain.block.pending_gain, kMaxSystemGain);
    if (chain.core.has_device_processing()) {
        run_device_chain(chain, boost);
    } else {
        run_end_chain(chain, boost);
    }
}

// Has to follow run_tail, which adds the system gain to both arrays or, without device processing,
// overwrites the levels with silence.
void update_visualizer(ChainContext& chain) {
    TAV_GMX_PVT_visualizer_bands_store(chain.core.visualizer, chain.coefs.band_count, chain.visualizer.gains.data(),
                                       chain.visualizer.levels.data());
}

}  // namespace tav
