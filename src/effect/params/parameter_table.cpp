#include "effect/params/parameter_table.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "effect/log.h"
#include "effect/params/core_actions.h"

namespace {

constexpr int32_t kBassCompressorValues = TAV_GMX_MBDRC_BANDS * sizeof(tav_gmx_mbdrc_band) / sizeof(int32_t);

}  // namespace

template <auto kSetter>
constexpr Tav2Process::Parameters::Entry Tav2Process::Parameters::scalar(std::string_view name) {
    return {name, &tav::CountCheck::any, onCore<tav::setFirst<kSetter>>};
}

const Tav2Process::Parameters::Entry* Tav2Process::Parameters::find(TavParamId id) {
    using namespace tav;
    using Count = CountCheck;
    static constexpr Entry kTable[] = {
        // Volume and the gains around the core
        scalar<tav_gmx_system_gain_set>("vol"),
        scalar<tav_gmx_calibration_boost_set>("plb"),
        scalar<tav_gmx_volmax_boost_set>("vmb"),
        scalar<tav_gmx_pregain_set>("preg"),
        scalar<tav_gmx_postgain_set>("pstg"),

        // Output mode and downmix
        {"dom", &Count::any, setOutputConfiguration},
        {"dmc", &Count::downmixCoefficients, setDownmix},

        // Upmixer and virtualizers
        scalar<tav_gmx_surround_decoder_enable_set>("ngon"),
        scalar<tav_gmx_surround_boost_set>("dsb"),
        scalar<tav_gmx_height_filter_mode_set>("dhfm"),
        {"hvm", &Count::any, setHeadphoneVirtualizerMode},
        {"hvrc", &Count::values<8>, onCore<setArray<tav_gmx_advanced_headphone_virtualizer_rendering_config_set>>},
        scalar<tav_gmx_headphone_virtualizer_steerer_source_distance_set>("vssd"),
        scalar<tav_gmx_speaker_virtualizer_mode_set>("svm"),
        {"svrc", &Count::values<8>, onCore<setArray<tav_gmx_advanced_speaker_virtualizer_rendering_config_set>>},
        scalar<tav_gmx_virtualizer_start_band_set>("svsb"),
        scalar<tav_gmx_advanced_speaker_virtualizer_start_bin_set>("avsb"),
        scalar<tav_gmx_virtualizer_front_speaker_angle_set>("dfsa"),
        scalar<tav_gmx_virtualizer_surround_speaker_angle_set>("dsa"),
        scalar<tav_gmx_virtualizer_height_speaker_angle_set>("dhsa"),

        // Steering by the content analysis
        {"mave", &Count::any, setVirtualizerSteering},
        scalar<tav_gmx_mi2dialog_enhancer_steering_enable_set>("mdee"),
        scalar<tav_gmx_mi2zv_leveler_steering_enable_set>("mdle"),
        scalar<tav_gmx_mi2ieq_steering_enable_set>("miee"),
        scalar<tav_gmx_mi2surround_compressor_steering_enable_set>("msce"),
        scalar<tav_gmx_mi2virtualizer_binaural_steering_enable_set>("mvbe"),

        // Volume leveller, volume modeler and intelligent equalizer
        scalar<tav_gmx_volume_leveler_enable_set>("zvle"),
        scalar<tav_gmx_volume_leveler_amount_set>("zvla"),
        scalar<tav_gmx_volume_leveler_compressor_enable_set>("zvlc"),
        scalar<tav_gmx_volume_leveler_in_target_set>("zvli"),
        scalar<tav_gmx_volume_leveler_out_target_set>("zvlo"),
        {"drcm", &Count::any, setCustomDrc},
        scalar<tav_gmx_volume_modeler_enable_set>("zvme"),
        scalar<tav_gmx_volume_modeler_calibration_set>("zvmc"),
        scalar<tav_gmx_ieq_enable_set>("ieon"),
        scalar<tav_gmx_ieq_amount_set>("iea"),
        {"iebs", &Count::bands<2>, onCore<setBands<tav_gmx_ieq_bands_set>>},

        // Dialogue enhancer and band modulation gain
        scalar<tav_gmx_de_enable_set>("deon"),
        scalar<tav_gmx_de_amount_set>("dea"),
        scalar<tav_gmx_de_ducking_set>("ded"),
        scalar<tav_gmx_rs_enable_set>("rvse"),
        scalar<tav_gmx_rs_amount_set>("rvsa"),

        // Equalizers
        scalar<tav_gmx_graphic_equalizer_enable_set>("geon"),
        {"gebs", &Count::bands<2>, onCore<setBands<tav_gmx_graphic_equalizer_bands_set>>},
        scalar<tav_gmx_audio_optimizer_enable_set>("aoon"),
        {"aobs", &Count::bandsPerChannel, onCore<setAudioOptimizerBands>},
        scalar<tav_gmx_process_optimizer_enable_set>("poon"),
        {"pobs", &Count::bands<1 + TAV_GMX_MAX_CHANNELS>, onCore<setBands<tav_gmx_process_optimizer_bands_set>>},
        scalar<tav_gmx_complex_equalizer_enable_set>("ceon"),
        {"ceqt", &Count::equalizerBlocks, onCore<setComplexEqualizerTuning>},

        // Bass enhancer, extraction and compressor
        scalar<tav_gmx_bass_enhancer_enable_set>("beon"),
        scalar<tav_gmx_bass_enhancer_boost_set>("beb"),
        scalar<tav_gmx_bass_enhancer_cutoff_frequency_set>("becf"),
        scalar<tav_gmx_bass_enhancer_width_set>("bew"),
        scalar<tav_gmx_bass_extraction_enable_set>("bexe"),
        scalar<tav_gmx_bass_extraction_cutoff_frequency_set>("bexf"),
        scalar<tav_gmx_bass_mbdrc_enable_set>("bmde"),
        {"bmdt", &Count::values<kBassCompressorValues>, onCore<setBassCompressorTuning>},

        // Virtual bass
        scalar<tav_gmx_virtual_bass_mode_set>("vbm"),
        scalar<tav_gmx_virtual_bass_overall_gain_set>("vbog"),
        scalar<tav_gmx_virtual_bass_slope_gain_set>("vbsg"),
        scalar<tav_gmx_virtual_bass_rolloff_gain_set>("vbrg"),
        scalar<tav_gmx_virtual_bass_blend_linear_gain_set>("vbbg"),
        {"vbct", &Count::values<7>, onCore<setArray<tav_gmx_virtual_bass_compressor_tuning_set>>},
        {"vbhb", &Count::values<6>, onCore<setCountedArray<tav_gmx_virtual_bass_hybgains_set>>},
        {"vbhm", &Count::values<4>, onCore<setCountedArray<tav_gmx_virtual_bass_harmgains_set>>},
        {"vbhg", &Count::values<1, 3>, onCore<setCountedArray<tav_gmx_virtual_bass_subgains_set>>},
        {"vbmf", &Count::values<2>, onCore<setPair<tav_gmx_virtual_bass_mix_freqs_set>>},
        {"vbmx", &Count::values<2>, onCore<setPair<tav_gmx_virtual_bass_mix_frequency_set>>},
        {"vbsf", &Count::values<2>, onCore<setPair<tav_gmx_virtual_bass_src_freqs_set>>},

        // Regulator
        scalar<tav_gmx_regulator_enable_set>("aron"),
        scalar<tav_gmx_regulator_speaker_distortion_enable_set>("arde"),
        {"arbs", &Count::bands<4>, onCore<setRegulatorTuning>},
        scalar<tav_gmx_regulator_distortion_slope_set>("ards"),
        scalar<tav_gmx_regulator_overdrive_set>("arod"),
        scalar<tav_gmx_regulator_timbre_preservation_set>("artp"),
        {"arsa", &Count::amountPerChannel, onCore<setStressAmounts>},
        scalar<tav_gmx_regulator_sibilance_suppress_enable_set>("rsse"),
        {"rssa", &Count::sibilanceSets, onCore<setSibilanceAmounts>},

        // Peak limiter and hearing protection
        scalar<tav_gmx_peak_limiter_peak_set>("dplp"),
        scalar<tav_gmx_hearing_protection_enable_set>("hpon"),
        scalar<tav_gmx_hearing_protection_rms_attenuation_target_set>("hpat"),
        scalar<tav_gmx_hearing_protection_rms_averaging_time_win_len_set>("hptw"),
        scalar<tav_gmx_hearing_protection_attenuation_attack_time_set>("hpaa"),
        scalar<tav_gmx_hearing_protection_attenuation_release_time_set>("hpar"),

        // Custom visualizer bands, which are only kept
        {"vcbf", &Count::any, setVcbf},
        {"vcnb", &Count::any, [](Tav2Process&, Values) {}},
    };
    const Entry* entry = std::ranges::find(kTable, id, [](const Entry& row) { return paramId(row.name); });
    return entry != std::end(kTable) ? entry : nullptr;
}

// [domEnable][domKind][domLayout][mix matrices]. Of the first three, those that are left out keep their values.
void Tav2Process::Parameters::setOutputConfiguration(Tav2Process& self, Values values) {
    for (int32_t* field : {&self.mDom.domEnable, &self.mDom.domKind, &self.mDom.domLayout}) {
        if (values.empty()) break;
        *field = values.front();
        values = values.subspan(1);
    }
    self.parseMixMatrix(static_cast<int32_t>(values.size()), values.data());
    self.updateOutputMode();
}

void Tav2Process::Parameters::setHeadphoneVirtualizerMode(Tav2Process& self, Values values) {
    tav_gmx_headphone_virtualizer_mode_set(self.mCore, values[0]);
    self.mHeadphoneVirtualizerMode = values[0];
    self.updateOutputMode();
}

void Tav2Process::Parameters::setVirtualizerSteering(Tav2Process& self, Values values) {
    self.mMave = values[0];
    self.setMave();
}

void Tav2Process::Parameters::setDownmix(Tav2Process& self, Values values) {
    self.mSettings.downmix = {values[0], values[1], values[2], values[3]};
}

// Any other number of values than a profile has takes the custom profile away.
void Tav2Process::Parameters::setCustomDrc(Tav2Process& self, Values values) {
    const auto logTag = [&] { return self.logTag(); };
    if (values.size_bytes() == sizeof(tav_gmx_drc_profile)) {
        TAV_LOG(kCommand, "Get valid custom DRC meta data");
        std::memcpy(&self.mSettings.customDrc.emplace(), values.data(), values.size_bytes());
    } else {
        TAV_LOG(kCommand, "No custom DRC meta data");
        self.mSettings.customDrc.reset();
    }
}

void Tav2Process::Parameters::setVcbf(Tav2Process& self, Values values) {
    self.mVcbf.clear();
    for (const int32_t value : values) self.mVcbf.add(static_cast<uint32_t>(value));
}
