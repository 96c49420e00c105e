#include "core/switches.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "base/const_math.h"

namespace tav::test {
namespace {

using Core = tav_gmx_instance*;

constexpr bool kDisplacesOthers = true;

constexpr Switch kSwitches[] = {
    // The kind of instance
    {"LegacyFilterbank", [](Core, bool) {}, [](RigOptions& options) { options.low_latency = false; }, kDisplacesOthers},
    {"NoDeviceProcessing", [](Core, bool) {},
     [](RigOptions& options) { options.variant = TAV_GMX_VARIANT_NO_DEVICE_PROCESSING; }, kDisplacesOthers},
    {"Minimal", [](Core, bool) {}, [](RigOptions& options) { options.variant = TAV_GMX_VARIANT_MINIMAL; },
     kDisplacesOthers},

    // Upmixing
    {"NoSurroundDecoder", [](Core core, bool on) { tav_gmx_surround_decoder_enable_set(core, !on); }, kAnyInstance,
     kDisplacesOthers},

    // Loudness
    {"Boost",
     [](Core core, bool on) {
         tav_gmx_system_gain_set(core, on ? 96 : 0);
         tav_gmx_calibration_boost_set(core, on ? 48 : 0);
     }},

    // Virtualizers
    {"BasicVirtualizers",
     [](Core core, bool on) {
         tav_gmx_headphone_virtualizer_mode_set(core, on ? TAV_GMX_VIRTUALIZER_BASIC : TAV_GMX_VIRTUALIZER_ADVANCED);
         tav_gmx_speaker_virtualizer_mode_set(core, on ? TAV_GMX_VIRTUALIZER_BASIC : TAV_GMX_VIRTUALIZER_ADVANCED);
     },
     kAnyInstance, kDisplacesOthers},

    // The output layout
    {"HeightFilters",
     [](Core core, bool on) {
         tav_gmx_height_filter_mode_set(core, on ? 1 : 0);
         tav_gmx_rear_height_filter_mode_set(core, on ? 2 : 0);
     }},
    {"ProcessOptimizer",
     [](Core core, bool on) {
         constexpr std::array kHz = {100, 10000};
         constexpr auto kGains = const_math::tabulate<int32_t, 2 * kMaxChannels>([](size_t i) { return 4 * i; });
         tav_gmx_process_optimizer_bands_set(core, on ? 2 : 1, kHz.data(), kGains.data());
         tav_gmx_process_optimizer_enable_set(core, on);
     }},

    // Back to samples
    {"Protection",
     [](Core core, bool on) {
         tav_gmx_peak_limiter_peak_set(core, on ? 16 : 256);
         tav_gmx_hearing_protection_enable_set(core, on);
         tav_gmx_hearing_protection_rms_attenuation_target_set(core, on ? -640 : 0);
     }},
};

}  // namespace

std::span<const Switch> all_switches() { return kSwitches; }

std::vector<Switch> alternatives() {
    std::vector<Switch> rows = {{"Usual", [](Core, bool) {}}};
    std::ranges::copy_if(kSwitches, std::back_inserter(rows), &Switch::displaces_others);
    return rows;
}

void Switch::set_with_the_rest(Core core, bool on) const {
    for (const Switch& row : kSwitches) {
        if (!row.displaces_others) row.set(core, on);
    }
    set(core, on);
}

void Switch::open_with_the_rest(RigOptions& options) const {
    for (const Switch& row : kSwitches) {
        if (!row.displaces_others) row.open(options);
    }
    open(options);
}

}  // namespace tav::test
