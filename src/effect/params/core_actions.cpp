#include "effect/params/core_actions.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "effect/params/count_rules.h"

namespace tav {
namespace {

// The start of each of the first `count` rows; the entries beyond are `fallback`.
template <size_t kEntries>
std::array<const int32_t*, kEntries> rowStarts(ParamValues rows, size_t count, size_t rowLength,
                                               const int32_t* fallback = nullptr) {
    std::array<const int32_t*, kEntries> starts;
    for (size_t row = 0; row < kEntries; ++row) starts[row] = row < count ? rows.data() + row * rowLength : fallback;
    return starts;
}

}  // namespace

void setAudioOptimizerBands(tav_gmx_instance* core, ParamValues values) {
    static constexpr std::array<tav_gmx_db16, TAV_GMX_MAX_BANDS> kFlat{};
    const size_t bands = values[0];
    const size_t channels = values[1];
    const ParamValues frequencies = values.subspan(2);
    const auto gains = rowStarts<TAV_GMX_MAX_CHANNELS>(frequencies.subspan(bands), channels, bands, kFlat.data());
    tav_gmx_audio_optimizer_bands_set(core, bands, frequencies.data(), gains.data());
}

void setRegulatorTuning(tav_gmx_instance* core, ParamValues values) {
    const size_t bands = values[0];
    const auto [frequencies, low, high, isolated] = rowStarts<4>(values.subspan(1), 4, bands);
    tav_gmx_regulator_tuning_set(core, bands, frequencies, low, high, isolated);
}

void setStressAmounts(tav_gmx_instance* core, ParamValues values) {
    tav_gmx_regulator_stress_amount_set(core, values[0], values.data() + 1);
}

void setSibilanceAmounts(tav_gmx_instance* core, ParamValues values) {
    const size_t count = std::min<size_t>(values[0], TAV_GMX_REGULATOR_MAX_SETS);
    const auto sets = rowStarts<TAV_GMX_REGULATOR_MAX_SETS>(values.subspan(2), count, TAV_GMX_SIBILANCE_AMOUNTS);
    tav_gmx_regulator_sibilance_suppress_amounts_set(core, count, sets.data());
}

void setBassCompressorTuning(tav_gmx_instance* core, ParamValues values) {
    std::array<tav_gmx_mbdrc_band, TAV_GMX_MBDRC_BANDS> records;
    std::memcpy(records.data(), values.data(), sizeof records);
    std::array<const tav_gmx_mbdrc_band*, TAV_GMX_MBDRC_BANDS> bands;
    std::ranges::transform(records, bands.begin(), [](const auto& record) { return &record; });
    tav_gmx_bass_mbdrc_tuning_set(core, bands.data());
}

void setComplexEqualizerTuning(tav_gmx_instance* core, ParamValues values) {
    const auto blocks = rowStarts<TAV_GMX_MAX_CHANNELS>(values.subspan(2), values[0], kEqualizerBlockValues);
    std::array<int32_t, TAV_GMX_MAX_CHANNELS> types{};
    std::array<const int32_t*, TAV_GMX_MAX_CHANNELS> coefficients{};
    for (size_t channel = 0; channel < blocks.size() && blocks[channel]; ++channel) {
        types[channel] = blocks[channel][0];
        coefficients[channel] = blocks[channel] + 1;
    }
    tav_gmx_complex_equalizer_tuning_set(core, types.data(), coefficients.data());
}

}  // namespace tav
