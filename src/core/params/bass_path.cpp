/*
 * Lays out, commits, clears and closes the harmonic bass, and takes its settings. Opening goes by
 * virtual_bass_process_enable and builds the state of the data bass, of the virtual bass or of
 * neither, with a delay ring to match when there is a high band. The setters clamp their values
 * and file them in the parameters of one path, the mode in both. The commit then hands the
 * parameters to whichever state exists, so settings for an absent path are kept but have no
 * effect.
 */
#include "core/params/bass_path.h"

#include "core/params/request.h"
#include "dynamics/bass/data_bass/data_bass.h"
#include "dynamics/bass/virtual_bass/virtual_bass.h"
#include "signal/clip_copy.h"

using namespace tav;

namespace {

// Caps the low mix frequency in both paths, whose limits for the high one differ.
constexpr uint32_t kMaxMixLowHz = 375;

// Of the data bass, either way. A single harmonic can also be muted.
constexpr tav_gmx_db16 kGainRange = db16_from_db(30);

// Ignores a reversed range.
int32_t request_range(tav_gmx_instance& core, Setting<uint32_t>& low, uint32_t low_hz, Setting<uint32_t>& high,
                      uint32_t high_hz, bool& record_changed) {
    // Equal ends pass. A reversed pair returns 0 just as an accepted one can, and leaves both ends
    // as they were, so no setter can file a low end above its high end.
    if (low_hz > high_hz) return 0;
    return configure_record(core, record_changed, [&] {
        // Or-ing keeps a change that an earlier call raised and no commit has taken yet; a plain
        // assignment would let a repeated value wipe it out.
        record_changed |= low.request(low_hz);
        record_changed |= high.request(high_hz);
    });
}

template <size_t Count>
int32_t request_gains(tav_gmx_instance& core, Setting<std::array<tav_gmx_db16, Count>>& setting, uint32_t count,
                      const tav_gmx_db16* gains, tav_gmx_db16 lowest, tav_gmx_db16 highest, bool& record_changed) {
    return configure_record(core, record_changed, [&] {
        // The gains go straight into the requested array, so the count is cut to its size: with a
        // Count of 6, a caller's 10 becomes 6 and the last four gains are left out.
        record_changed |= TAV_GMX_PVT_tav_utilities_update_clip_signed(gains, std::min<uint32_t>(count, Count), false,
                                                                       lowest, highest, setting.requested.data()) != 0;
    });
}

}  // namespace

void tav::open_bass_path(tav_gmx_instance& core, Arena& arena) {
    BassPath& bass = core.bass_path;
    const tav_gmx_pvt_coefs& coefs = *core.coefs;
    // Both sets are initialised whatever the path, because the setters write to them without
    // asking which path the instance has.
    tav_gmx_pvt_data_bass_params_init(&bass.data_params, coefs.base_rate);
    tav_gmx_pvt_virtual_bass_params_init(&bass.virtual_params, coefs.base_rate);

    uint32_t delay_slots = 0;
    if (core.info.virtual_bass_process_enable == TAV_GMX_BASS_PATH_DATA_BASS) {
        if (void* memory = arena.take_bytes(TAV_GMX_PVT_data_bass_query_memory(core.max_channels()))) {
            bass.data_bass = TAV_GMX_PVT_data_bass_init(coefs.data_bass_coefs, core.max_channels(), memory);
        }
        // Set outside the memory test, so the delay and the ring are laid out the same way even
        // when the arena returns null.
        delay_slots = kDataBassDelaySlots;
    } else if (core.info.virtual_bass_process_enable == TAV_GMX_BASS_PATH_VIRTUAL_BASS) {
        if (void* memory = arena.take_bytes(TAV_GMX_PVT_virtual_bass_query_memory())) {
            bass.virtual_bass = TAV_GMX_PVT_virtual_bass_init(coefs.virtual_bass_coefs, memory);
        }
        delay_slots = kVirtualBassDelaySlots;
    } else {
        // Without a path, bass_delay_blocks and the ring keep their initial values.
        return;
    }
    // Rounds up, so that a partly used block counts as a whole one. If kSlots were 16, 20 delay
    // slots would give (20 + 15) / 16 = 2 blocks, and 16 would give 31 / 16 = 1.
    core.bass_delay_blocks = (delay_slots + kSlots - 1) / kSlots;
    if (coefs.has_high_band()) {
        // The ring is given the delay in slots, not in rounded blocks, so the high band can lag by
        // exactly the path's own delay.
        bass.high_band_ring = lay_out_delay_ring(arena, core.max_channels(), delay_slots, coefs.high_band_bins());
    }
}

// Each update dereferences its state, so it is called only for a path that exists.
void tav::commit_bass_path(tav_gmx_instance& core) {
    if (core.bass_path.data_bass != nullptr) tav_gmx_pvt_data_bass_update_control(&core);
    if (core.bass_path.virtual_bass != nullptr) tav_gmx_pvt_virtual_bass_update_control(&core);
}

void tav::clear_bass_path(BassPath& bass) {
    if (bass.data_bass != nullptr) TAV_GMX_PVT_data_bass_clear_buffer(bass.data_bass);
    if (bass.virtual_bass != nullptr) TAV_GMX_PVT_virtual_bass_clear_buffer(bass.virtual_bass);
    // Emptied along with the state; otherwise the high band would go on with old audio over a bass
    // that starts afresh.
    bass.high_band_ring.clear();
}

// The pointers stay set, so is_present() still answers true afterwards.
void tav::close_bass_path(BassPath& bass) {
    if (bass.data_bass != nullptr) TAV_GMX_PVT_data_bass_close(bass.data_bass);
    if (bass.virtual_bass != nullptr) TAV_GMX_PVT_virtual_bass_close(bass.virtual_bass);
}

void tav_gmx_pvt_data_bass_update_control(tav_gmx_instance* core) {
    commit_data_bass(core->bass_path.data_params, *core->bass_path.data_bass);
}

void tav_gmx_pvt_virtual_bass_update_control(tav_gmx_instance* core) {
    commit_virtual_bass(core->bass_path.virtual_params, *core->bass_path.virtual_bass);
}

int32_t tav_gmx_virtual_bass_mode_set(tav_gmx_instance* core, int32_t mode) {
    // An unknown mode is dropped and still returns 0.
    if (mode != kHarmonicsOff && !makes_harmonics(mode)) return 0;
    const auto request_mode = [&](auto& params) {
        // The change is detected by hand: std::exchange stores the new mode and returns the old
        // one, so repeating a mode raises neither flag. The instance's flag is needed beside the
        // record's, as update_control returns early without it.
        if (std::exchange(params.mode_requested, mode) != mode) core->dirty = params.dirty = true;
    };
    return with_lock(*core, [&] {
        request_mode(core->bass_path.virtual_params);
        request_mode(core->bass_path.data_params);
    });
}

int32_t tav_gmx_virtual_bass_src_freqs_set(tav_gmx_instance* core, int32_t low_hz, int32_t high_hz) {
    constexpr uint32_t kMinSourceHz = 30;
    constexpr uint32_t kAlwaysSourceHz = 90;
    auto& params = core->bass_path.virtual_params;
    // The two limits meet at 90 Hz, so a clamped pair cannot be reversed: 120 and 60 both become
    // 90 and are accepted.
    return request_range(*core, params.source_low, clamp_unsigned(low_hz, kMinSourceHz, kAlwaysSourceHz),
                         params.source_high, clamp_unsigned(high_hz, kAlwaysSourceHz, kMaxSourceHz), params.dirty);
}

int32_t tav_gmx_virtual_bass_mix_freqs_set(tav_gmx_instance* core, int32_t low_hz, int32_t high_hz) {
    constexpr uint32_t kMinHighHz = 281;
    constexpr uint32_t kMaxHighHz = 938;
    auto& params = core->bass_path.virtual_params;
    // Here the limits overlap from 281 to 375 Hz, so a reversed pair can get through the clamps:
    // 375 and 300 stay as they are, and request_range ignores both.
    return request_range(*core, params.mix_low, clamp_unsigned(low_hz, 0, kMaxMixLowHz), params.mix_high,
                         clamp_unsigned(high_hz, kMinHighHz, kMaxHighHz), params.dirty);
}

int32_t tav_gmx_virtual_bass_overall_gain_set(tav_gmx_instance* core, tav_gmx_db16 gain) {
    auto& params = core->bass_path.virtual_params;
    // Can only lower the level, as 0 is the top; the subgains may go up to kMaxOrderGain.
    return request(*core, params.overall_gain, std::clamp(gain, kMinOrderGain, 0), params.dirty);
}

int32_t tav_gmx_virtual_bass_subgains_set(tav_gmx_instance* core, uint32_t count, const tav_gmx_db16* gains) {
    auto& params = core->bass_path.virtual_params;
    return request_gains(*core, params.subgains, count, gains, kMinOrderGain, kMaxOrderGain, params.dirty);
}

int32_t tav_gmx_virtual_bass_slope_gain_set(tav_gmx_instance* core, int32_t db_per_octave) {
    auto& params = core->bass_path.virtual_params;
    // kSlopes becomes an int32_t before the minus sign, because std::clamp needs three values of
    // one type and a negated unsigned number would wrap.
    return request(*core, params.slope, std::clamp(db_per_octave, -int32_t{kSlopes}, 0), params.dirty);
}

int32_t tav_gmx_virtual_bass_blend_linear_gain_set(tav_gmx_instance* core, int32_t gain) {
    auto& params = core->bass_path.data_params;
    // From here on the setters write to data_params, so they take effect only in an instance with
    // the data bass.
    return request(*core, params.blend, std::clamp(gain, -kFullBlend, kFullBlend), params.dirty);
}

int32_t tav_gmx_virtual_bass_harmgains_set(tav_gmx_instance* core, uint32_t count, const tav_gmx_db16* gains) {
    auto& params = core->bass_path.data_params;
    return request_gains(*core, params.harmonic_gains, count, gains, kDb16Silence, kGainRange, params.dirty);
}

int32_t tav_gmx_virtual_bass_hybgains_set(tav_gmx_instance* core, uint32_t count, const tav_gmx_db16* gains) {
    auto& params = core->bass_path.data_params;
    return request_gains(*core, params.hybrid_gains, count, gains, -kGainRange, kGainRange, params.dirty);
}

int32_t tav_gmx_virtual_bass_rolloff_gain_set(tav_gmx_instance* core, tav_gmx_db16 gain) {
    auto& params = core->bass_path.data_params;
    return request(*core, params.rolloff, std::clamp(gain, -kGainRange, 0), params.dirty);
}

int32_t tav_gmx_virtual_bass_mix_frequency_set(tav_gmx_instance* core, int32_t low_hz, int32_t high_hz) {
    constexpr uint32_t kMaxHighHz = 1500;
    auto& params = core->bass_path.data_params;
    // The high end has no floor here, unlike that of the virtual bass. A pair of 0 and 0 is
    // accepted, while 500 and 300 becomes 375 and 300 and is ignored.
    return request_range(*core, params.mix_low, clamp_unsigned(low_hz, 0, kMaxMixLowHz), params.mix_high,
                         clamp_unsigned(high_hz, 0, kMaxHighHz), params.dirty);
}

int32_t tav_gmx_virtual_bass_compressor_tuning_set(tav_gmx_instance* core, const int32_t* values) {
    // Reads seven values in this order, so the caller's array must be at least that long. Each is
    // clamped on its own: a ratio of 200 becomes 128 and a fall time of 0 becomes 1. The switch is
    // on only above zero, so a negative value means off.
    const HarmonicCompressorTuning tuning = {.enable = values[0] > 0,
                                             .makeup = std::clamp(values[1], -384, 384),
                                             .threshold = std::clamp(values[2], -1600, 0),
                                             .ratio = std::clamp(values[3], 16, 128),
                                             .knee = std::clamp(values[4], 0, 192),
                                             .fall_ms = std::clamp(values[5], 1, 1000),
                                             .rise_ms = std::clamp(values[6], 1, 1000)};
    auto& params = core->bass_path.data_params;
    return request(*core, params.compressor, tuning, params.dirty);
}
