/*
 * Prepares, commits and sets the stages that are tuned to the playback device. Opening initialises
 * the records held in DeviceTuning and takes arena memory for the two that are sized by the
 * channel count. The setters file requests and, except for the bass enhancer's switch, pass along
 * the change flag of the stage's own record. The commit then takes the stages one after another,
 * and each update gets its own record with the requests and the flag in it.
 */
#include "core/params/device.h"

#include "core/params/request.h"

using namespace tav;

void tav::open_device_tuning(tav_gmx_instance& core, Arena& arena) {
    DeviceTuning& device = core.device;
    const uint32_t* centres = core.coefs->band_centres;
    const uint32_t bands = core.coefs->band_count;
    // These records are part of DeviceTuning, so they are initialised in place whatever the arena
    // returns.
    TAV_GMX_PVT_tav_pvt_graphic_equalizer_param_init(&device.graphic_equalizer, centres, bands);
    TAV_GMX_PVT_tav_pvt_bass_enhancer_param_init(&device.bass_enhancer, centres, bands);
    tav_pvt_bass_mbdrc_param_init(&device.bass_compressor);
    TAV_GMX_PVT_tav_pvt_regulator_params_init(&device.regulator, centres, bands);

    const uint32_t channels = core.max_channels();
    // The size depends on the channel count, so the query and the init must get the same number.
    if (void* memory = arena.take_bytes(tav_gmx_pvt_complex_equalizer_param_query_memory(channels))) {
        device.complex_equalizer = tav_gmx_pvt_complex_equalizer_param_init(channels, memory);
    }
    // Leaves audio_optimizer null in a variant that does not support it; the optimizer's setters
    // test for that.
    if (tav_gmx_pvt_audio_optimizer_supported(core.info.variant) == 0) return;
    if (void* memory = arena.take_bytes(TAV_GMX_PVT_tav_pvt_audio_optimizer_param_query_memory(channels))) {
        device.audio_optimizer = TAV_GMX_PVT_tav_pvt_audio_optimizer_param_init(centres, bands, channels, memory);
    }
}

void tav::commit_device_tuning(tav_gmx_instance& core) {
    DeviceTuning& device = core.device;
    TAV_GMX_PVT_tav_pvt_graphic_equalizer_update_control(&device.graphic_equalizer);
    tav_gmx_pvt_complex_equalizer_update_control(device.complex_equalizer, core.max_channels(), core.coefs->band_count,
                                                 core.coefs->band_ends);
    TAV_GMX_PVT_tav_pvt_bass_enhancer_update_control(&device.bass_enhancer);
    TAV_GMX_PVT_tav_pvt_regulator_params_update_control(&device.regulator, &device.tuning_info);
    // The woofer settings sit in DeviceTuning itself, outside the two records passed to the
    // regulator's update, so they need a commit of their own.
    commit(device.custom_woofer_channel, device.woofer_regulator_enable);
    // The switch is committed apart and ahead of the update, which therefore runs with the new
    // value already active.
    device.bass_compressor.enable.commit();
    tav_pvt_bass_mbdrc_update_control(&device.bass_compressor, core.coefs->base_rate);
    TAV_GMX_PVT_tav_pvt_audio_optimizer_update_control(device.audio_optimizer);
}

int32_t tav_gmx_graphic_equalizer_enable_set(tav_gmx_instance* core, int32_t enable) {
    auto& equalizer = core->device.graphic_equalizer;
    // Normalised to a bool, so a 2 after a 1 is not a change.
    return request(*core, equalizer.enable, enable != 0, equalizer.changed);
}

int32_t tav_gmx_graphic_equalizer_bands_set(tav_gmx_instance* core, uint32_t count, const int32_t* frequencies,
                                            const tav_gmx_db16* gains) {
    auto& equalizer = core->device.graphic_equalizer;
    // No result is or-ed into the flag here, because the configure call gets the whole record, its
    // changed flag included.
    return configure_record(*core, equalizer.changed, [&] {
        TAV_GMX_PVT_tav_pvt_graphic_equalizer_configure(&equalizer, count, frequencies, gains);
    });
}

int32_t tav_gmx_audio_optimizer_enable_set(tav_gmx_instance* core, int32_t enable) {
    auto* optimizer = core->device.audio_optimizer;
    // Without an audio optimizer the request is dropped and the caller gets 0, as after a request
    // that went through.
    return optimizer == nullptr ? 0 : request(*core, optimizer->enable, enable != 0, optimizer->changed);
}

// As a parameter, gains is only a pointer: TAV_GMX_MAX_CHANNELS tells the caller how many entries
// are expected, and the compiler does not enforce it.
int32_t tav_gmx_audio_optimizer_bands_set(tav_gmx_instance* core, uint32_t count, const int32_t* frequencies,
                                          const tav_gmx_db16* const gains[TAV_GMX_MAX_CHANNELS]) {
    auto* optimizer = core->device.audio_optimizer;
    if (optimizer == nullptr) return 0;
    return configure_record(*core, optimizer->changed,
                            [&] { TAV_GMX_PVT_tav_pvt_optimizer_configure(optimizer, count, frequencies, gains); });
}

int32_t tav_gmx_complex_equalizer_enable_set(tav_gmx_instance* core, int32_t enable) {
    auto& equalizer = *core->device.complex_equalizer;
    return request(*core, equalizer.enable, enable != 0, equalizer.dirty);
}

int32_t tav_gmx_complex_equalizer_tuning_set(tav_gmx_instance* core, const int32_t* headrooms,
                                             const int32_t* const* gains) {
    auto& equalizer = *core->device.complex_equalizer;
    // Or-ed, so a call that changes nothing leaves an earlier, uncommitted change standing.
    return configure_record(*core, equalizer.dirty,
                            [&] { equalizer.dirty |= request_complex_equalizer_tuning(equalizer, headrooms, gains); });
}

int32_t tav_gmx_bass_mbdrc_enable_set(tav_gmx_instance* core, int32_t enable) {
    auto& compressor = core->device.bass_compressor;
    return request(*core, compressor.enable, enable != 0, compressor.dirty);
}

int32_t tav_gmx_bass_mbdrc_tuning_set(tav_gmx_instance* core,
                                      const tav_gmx_mbdrc_band* const bands[TAV_GMX_MBDRC_BANDS]) {
    auto& compressor = core->device.bass_compressor;
    // All bands are handed over in one call, and any non-zero result marks the record, again
    // without losing an earlier mark.
    return configure_record(*core, compressor.dirty,
                            [&] { compressor.dirty |= tav_pvt_bass_mbdrc_configure(&compressor, bands) != 0; });
}

int32_t tav_gmx_bass_enhancer_enable_set(tav_gmx_instance* core, int32_t enable) {
    // Leaves enhancer.changed alone, unlike the three setters below: switching on or off does not
    // mark the boost, cutoff or width as changed.
    return request(*core, core->device.bass_enhancer.enable, enable != 0);
}

int32_t tav_gmx_bass_enhancer_boost_set(tav_gmx_instance* core, tav_gmx_db16 boost) {
    constexpr tav_gmx_db16 kMaxBoost = db16_from_db(24);
    auto& enhancer = core->device.bass_enhancer;
    // Never a cut: a negative boost becomes 0.
    return request(*core, enhancer.boost, std::clamp(boost, 0, kMaxBoost), enhancer.changed);
}

int32_t tav_gmx_bass_enhancer_cutoff_frequency_set(tav_gmx_instance* core, int32_t hz) {
    constexpr uint32_t kLowestHz = 20;
    constexpr uint32_t kHighestHz = 2000;
    auto& enhancer = core->device.bass_enhancer;
    // Held to 20..2000 Hz, so 10 becomes 20 and 5000 becomes 2000.
    return request(*core, enhancer.cutoff_hz, clamp_unsigned(hz, kLowestHz, kHighestHz), enhancer.changed);
}

int32_t tav_gmx_bass_enhancer_width_set(tav_gmx_instance* core, int32_t width) {
    constexpr int32_t kNarrowest = 2;
    constexpr int32_t kWidest = 64;
    auto& enhancer = core->device.bass_enhancer;
    // The width cannot reach zero: 0 and 1 become 2, and at the other end 100 becomes 64.
    return request(*core, enhancer.width, std::clamp(width, kNarrowest, kWidest), enhancer.changed);
}
