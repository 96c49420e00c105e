// The setters and getters of the main and the woofer regulator.
#include "core/params/request.h"
#include "signal/clip_copy.h"

using namespace tav;

namespace {

using Requested = RegulatorSettings<tav_gmx_db16>;

constexpr tav_gmx_db16 kMaxOverdrive = db16_from_db(12);
constexpr tav_gmx_db16 kMaxStress = db16_from_db(18);
constexpr tav_gmx_db16 kLowestSibilanceAmount = db16_from_db(-35);

// The member pointer picks the field, so one function serves the scalar settings of the record. An
// unchanged value raises neither the record's flag nor the core's.
template <typename T>
int32_t request_setting(tav_gmx_instance& core, T Requested::*field, std::type_identity_t<T> value) {
    tav_gmx_pvt_regulator_params& regulator = core.device.regulator;
    return request_field(core, regulator.requested.*field, value, regulator.changed);
}

// The main and the woofer tuning live in one record and share its change flag; `set` tells which
// of them to replace. Whatever the flag holds after the call is passed on to the core.
int32_t set_tuning(tav_gmx_instance& core, RegulatorSet set, uint32_t count, const int32_t* frequencies,
                   const tav_gmx_db16* low_thresholds, const tav_gmx_db16* high_thresholds, const int32_t* isolated) {
    tav_gmx_pvt_regulator_params& regulator = core.device.regulator;
    return configure_record(core, regulator.changed, [&] {
        TAV_GMX_PVT_regulator_configure(&regulator, count, frequencies, low_thresholds, high_thresholds, isolated, set);
    });
}

// A null `out` means that the caller does not want this row. Readings are held between silence and
// 0, so a positive one shows as 0.
void read_row(const MeterRow& meters, uint32_t bands, tav_gmx_db16* out) {
    if (out == nullptr) return;
    for (uint32_t band = 0; band < bands; ++band) out[band] = std::clamp(meters[band].read(), kDb16Silence, 0);
}

// Each output is optional and is skipped when null. If `rows` is given, it needs a pointer, which
// may be null, for each row reported, up to kMaxRegulatorSets, and each buffer needs room for the
// core's band count.
int32_t read_meters(tav_gmx_instance& core, const RegulatorMeters& meters, uint32_t* channels, uint32_t* bands,
                    tav_gmx_db16* const* rows, tav_gmx_db16* band_values) {
    const uint32_t band_count = core.coefs->band_count;
    if (bands != nullptr) *bands = band_count;
    return with_lock(core, [&] {
        // A negative count turns into a very large one and is cut to kMaxRegulatorSets, so the
        // loop below stays within the rows.
        const uint32_t row_count = clamp_unsigned(meters.channels.read(), 0, kMaxRegulatorSets);
        if (channels != nullptr) *channels = row_count;
        for (uint32_t row = 0; rows != nullptr && row < row_count; ++row) {
            read_row(meters.rows[row], band_count, rows[row]);
        }
        read_row(meters.band_values, band_count, band_values);
    });
}

}  // namespace

int32_t tav_gmx_regulator_enable_set(tav_gmx_instance* core, int32_t enable) {
    return request_setting(*core, &Requested::enable, enable != 0);
}

int32_t tav_gmx_regulator_speaker_distortion_enable_set(tav_gmx_instance* core, int32_t enable) {
    return request_setting(*core, &Requested::speaker_distortion_enable, enable != 0);
}

int32_t tav_gmx_regulator_sibilance_suppress_enable_set(tav_gmx_instance* core, int32_t enable) {
    return request_setting(*core, &Requested::sibilance_enable, enable != 0);
}

int32_t tav_gmx_regulator_overdrive_set(tav_gmx_instance* core, tav_gmx_db16 overdrive) {
    return request_setting(*core, &Requested::overdrive, std::clamp(overdrive, 0, kMaxOverdrive));
}

int32_t tav_gmx_regulator_timbre_preservation_set(tav_gmx_instance* core, int32_t amount) {
    return request_setting(*core, &Requested::timbre_preservation, std::clamp(amount, 0, kFullAmount));
}

int32_t tav_gmx_regulator_distortion_slope_set(tav_gmx_instance* core, int32_t slope) {
    return request_setting(*core, &Requested::distortion_slope, std::clamp(slope, 0, kFullAmount));
}

int32_t tav_gmx_regulator_stress_amount_set(tav_gmx_instance* core, uint32_t count, const tav_gmx_db16* amounts) {
    tav_gmx_pvt_regulator_params& regulator = core->device.regulator;
    // Sets beyond the maximum are dropped here, so neither the stored count nor the copy can pass
    // the end of the array.
    count = std::min(count, kMaxRegulatorSets);
    return configure_record(*core, regulator.changed, [&] {
        // The exchange returns the old count, so this is true just when the count differs. Or-ing
        // keeps a flag that still waits for its commit, and the amounts below are copied whether
        // or not the count has changed.
        regulator.changed |= std::exchange(regulator.requested.stress_count, count) != count;
        regulator.changed |= TAV_GMX_PVT_tav_utilities_update_clip_signed(amounts, count, false, 0, kMaxStress,
                                                                          regulator.requested.stress_amounts.data());
    });
}

// `sets` holds one pointer for each set, and each of those must lead to kSibilanceAmounts values,
// which are clamped to between -35 and 0 dB. The maximum number of sets applies as for the stress
// amounts. A count of 0 reads no pointer and leaves the stored amounts as they are, but it still
// replaces the count.
int32_t tav_gmx_regulator_sibilance_suppress_amounts_set(tav_gmx_instance* core, uint32_t count,
                                                         const tav_gmx_db16* const* sets) {
    tav_gmx_pvt_regulator_params& regulator = core->device.regulator;
    count = std::min(count, kMaxRegulatorSets);
    return configure_record(*core, regulator.changed, [&] {
        regulator.changed |= std::exchange(regulator.requested.sibilance_count, count) != count;
        for (uint32_t set = 0; set < count; ++set) {
            regulator.changed |= TAV_GMX_PVT_tav_utilities_update_clip_signed(
                sets[set], kSibilanceAmounts, false, kLowestSibilanceAmount, 0,
                regulator.requested.sibilance_amounts[set].data());
        }
    });
}

int32_t tav_gmx_regulator_tuning_set(tav_gmx_instance* core, uint32_t count, const int32_t* frequencies,
                                     const tav_gmx_db16* low_thresholds, const tav_gmx_db16* high_thresholds,
                                     const int32_t* isolated) {
    return set_tuning(*core, RegulatorSet::kMain, count, frequencies, low_thresholds, high_thresholds, isolated);
}

int32_t tav_gmx_woofer_regulator_tuning_set(tav_gmx_instance* core, uint32_t count, const int32_t* frequencies,
                                            const tav_gmx_db16* low_thresholds, const tav_gmx_db16* high_thresholds,
                                            const int32_t* isolated) {
    return set_tuning(*core, RegulatorSet::kWoofer, count, frequencies, low_thresholds, high_thresholds, isolated);
}

// This switch is a setting of the device and not a field of the regulator's record, so changing it
// does not raise the record's flag.
int32_t tav_gmx_woofer_regulator_enable(tav_gmx_instance* core, int32_t enable) {
    return request(*core, core->device.woofer_regulator_enable, enable != 0);
}

int32_t tav_gmx_custom_woofer_channel_index_set(tav_gmx_instance* core, int32_t index) {
    // As an unsigned number a negative index is very large, so one comparison rejects it along
    // with those past the last channel. A rejected index returns 0 without taking the lock, and
    // the earlier choice stays.
    const auto channel = static_cast<uint32_t>(index);
    return channel < core->max_channels() ? request(*core, core->device.custom_woofer_channel, channel) : 0;
}

// The meters are read under the lock, but the band count is reported before it is taken. Values
// are in sixteenths of a dB, at most 0.
int32_t tav_gmx_regulator_tuning_info_get(tav_gmx_instance* core, uint32_t* channels, uint32_t* bands,
                                          tav_gmx_db16* const* rows, tav_gmx_db16* band_values) {
    return read_meters(*core, core->device.tuning_info.main, channels, bands, rows, band_values);
}

int32_t tav_gmx_woofer_regulator_tuning_info_get(tav_gmx_instance* core, uint32_t* channels, uint32_t* bands,
                                                 tav_gmx_db16* const* rows, tav_gmx_db16* band_values) {
    return read_meters(*core, core->device.tuning_info.woofer, channels, bands, rows, band_values);
}
