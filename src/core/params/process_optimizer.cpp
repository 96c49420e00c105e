/*
 * Turns the caller's band gains into a factor for every bin of every channel. The setter
 * interpolates them to the core's own bands under the lock and raises a change flag; the commit
 * does the costlier spreading over bins, and just when that flag is up.
 */
#include "core/params/process_optimizer.h"

#include "base/float_bits.h"
#include "core/params/request.h"

using namespace tav;

namespace {

constexpr tav_gmx_db16 kMaxGain = db16_from_db(30);
// One unit is 0.0625 dB, and 0.0625 / 6.0206 is about 0.01038 octaves of amplitude. A gain of 96
// units, or 6 dB, thus gives 2^0.9966, about 1.995.
constexpr float kOctavesPerDb16 = 340.16544f / 32768;
constexpr int32_t kLargestShift = 60;

bool set_curve(ProcessOptimizer::Curve& curve, const tav_gmx_pvt_interp& interp, const tav_gmx_db16* gains) {
    if (TAV_GMX_PVT_tav_interp_int_test(&interp, curve.values.data(), gains, -kMaxGain, kMaxGain) == 0) return false;
    std::ranges::transform(curve.values, curve.gains.begin(),
                           [](tav_gmx_db16 gain) { return fast_exp2(static_cast<float>(gain) * kOctavesPerDb16); });
    curve.exponent = 0;
    return true;
}

}  // namespace

void tav::commit_process_optimizer(ProcessOptimizer& optimizer, const tav_gmx_pvt_coefs& coefs) {
    optimizer.enable.commit();
    if (!std::exchange(optimizer.changed, false)) return;

    optimizer.headroom = 0;
    for (const auto& curve : optimizer.requested) optimizer.headroom = std::max(optimizer.headroom, curve.exponent);

    for (uint32_t channel = 0; channel < kMaxChannels; ++channel) {
        const ProcessOptimizer::Curve& curve = optimizer.requested[channel];
        // Brings every curve to the common headroom: with a headroom of 3, a curve of exponent 1
        // is scaled by 2^-2, or 0.25.
        const float scale = power_of_two(-std::min(optimizer.headroom - curve.exponent, kLargestShift));
        float* bins = optimizer.bin_gains[channel].data();
        for (uint32_t band = 0; band < coefs.band_count; ++band) {
            std::fill(bins + band_start(coefs.band_ends, band), bins + coefs.band_ends[band],
                      curve.gains[band] * scale);
        }
    }
}

int32_t tav_gmx_process_optimizer_enable_set(tav_gmx_instance* core, int32_t enable) {
    return request(*core, core->process_optimizer.enable, enable != 0);
}

int32_t tav_gmx_process_optimizer_bands_set(tav_gmx_instance* core, uint32_t count, const int32_t* frequencies,
                                            const tav_gmx_db16* gains) {
    if (count == 0) return 0;
    ProcessOptimizer& optimizer = core->process_optimizer;
    return configure_record(*core, optimizer.changed, [&] {
        if (accept_band_set(optimizer.interp, core->coefs->band_centres, core->coefs->band_count, frequencies, count)) {
            for (uint32_t channel = 0; channel < kMaxChannels; ++channel) {
                // The gains lie channel after channel, so with 5 bands channel 2 starts at 10, and
                // the caller must supply kMaxChannels * count of them. The flag is or-ed so that
                // one channel's change survives an unchanged one after it.
                optimizer.changed |= set_curve(optimizer.requested[channel], optimizer.interp, gains + channel * count);
            }
        } else {
            // A band set that is not accepted makes every channel flat again, with factors of 1.
            optimizer.requested.fill({});
            optimizer.changed = true;
        }
    });
}
