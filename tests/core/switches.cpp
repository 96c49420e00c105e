/*
 * Keeps a table with one row per feature, each pairing a function that works the feature's calls
 * with one that adjusts the options an instance is opened with. Rows that can run together form a
 * common set, and a row marked as displacing others is applied on top of that set, one at a time.
 * The options must be gathered with open_with_the_rest before the instance exists, and
 * set_with_the_rest can then be called on it repeatedly. Most setters pass different values for on
 * and off, so that toggling a row changes its parameters as well as its enable flag.
 */
#include "core/switches.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "base/const_math.h"
#include "support/tuning_blob_writer.h"

namespace tav::test {
namespace {

using Core = tav_gmx_instance*;

// Gives the bare true at the end of a row a name. A row that leaves it out joins the common set.
constexpr bool kDisplacesOthers = true;

// The arrays keep two bands throughout, and off passes a count of 1, so the tuning itself changes
// with each toggle.
void set_equalizers(Core core, bool on) {
    constexpr std::array kHz = {100, 10000};
    constexpr std::array kGains = {48, -48};
    // Runs 0, 100, 200 and so on up to 15300 over its 154 entries.
    constexpr auto kQ15 = const_math::tabulate<int32_t, 2 * 77>([](size_t i) { return 100 * i; });
    // The first and third channels have a curve and the second a null, as do the channels beyond,
    // since entries left out of the braces are null. The arrays of pointers are const and not
    // constexpr because the address of a local array is not a constant expression.
    const std::array<const int32_t*, kMaxChannels> curves = {kGains.data(), nullptr, kGains.data()};
    // The null sits on the first channel here, so the two tunings leave out different channels.
    const std::array<const int32_t*, kMaxChannels> complex_gains = {nullptr, kQ15.data(), kQ15.data()};
    const std::array<int32_t, kMaxChannels> headrooms = {0, on ? 1 : 0, -1};
    tav_gmx_graphic_equalizer_bands_set(core, on ? 2 : 1, kHz.data(), kGains.data());
    tav_gmx_audio_optimizer_bands_set(core, on ? 2 : 1, kHz.data(), curves.data());
    tav_gmx_complex_equalizer_tuning_set(core, headrooms.data(), complex_gains.data());
    tav_gmx_graphic_equalizer_enable_set(core, on);
    tav_gmx_audio_optimizer_enable_set(core, on);
    tav_gmx_complex_equalizer_enable_set(core, on);
    tav_gmx_bass_enhancer_enable_set(core, on);
}

// Shared by the plain and the steered dialogue rows, so both work the enhancer with the same
// amounts.
void set_dialogue_enhancer(Core core, bool on) {
    tav_gmx_de_amount_set(core, on ? 12 : 0);
    tav_gmx_de_ducking_set(core, on ? 8 : 0);
    tav_gmx_de_enable_set(core, on);
}

void set_speaker_distortion(Core core, bool on) {
    constexpr std::array kHz = {100, 10000};
    constexpr std::array kLow = {-900, -800};
    constexpr std::array kHigh = {-700, -600};
    constexpr std::array kIsolated = {1, 0};
    constexpr std::array kStress = {96, 48};
    constexpr std::array kSibilance = {-16, -32, -64, -96, -96, -48};
    // Three sets that all point to the same six values.
    const std::array sets = {kSibilance.data(), kSibilance.data(), kSibilance.data()};
    tav_gmx_regulator_tuning_set(core, 2, kHz.data(), kLow.data(), kHigh.data(), kIsolated.data());
    tav_gmx_woofer_regulator_tuning_set(core, 1, kHz.data(), kLow.data(), kHigh.data(), kIsolated.data());
    // Off keeps the pointer and passes a count of 0, which here and in the sibilance call below
    // exercises an empty list.
    tav_gmx_regulator_stress_amount_set(core, on ? kStress.size() : 0, kStress.data());
    tav_gmx_regulator_sibilance_suppress_amounts_set(core, on ? sets.size() : 0, sets.data());
    tav_gmx_regulator_sibilance_suppress_enable_set(core, on);
    tav_gmx_regulator_speaker_distortion_enable_set(core, on);
    tav_gmx_custom_woofer_channel_index_set(core, on ? 1 : 0);
    tav_gmx_woofer_regulator_enable(core, on);
}

// At their widest ranges, and with more gains than there is room for.
void set_harmonic_bass(Core core, bool on) {
    constexpr std::array kGains = {0, 16, 32, 48, 64, 80, 96};
    // Only the second value follows the switch, 96 or 0, and the rest stay as they are.
    const std::array compressor = {1, on ? 96 : 0, -800, 64, 96, 10, 100};
    tav_gmx_virtual_bass_src_freqs_set(core, 0, on ? 999 : 0);
    tav_gmx_virtual_bass_mix_freqs_set(core, 0, on ? 9999 : 0);
    tav_gmx_virtual_bass_overall_gain_set(core, on ? -16 : 0);
    tav_gmx_virtual_bass_slope_gain_set(core, on ? -9 : 9);
    tav_gmx_virtual_bass_subgains_set(core, kGains.size(), kGains.data());
    tav_gmx_virtual_bass_blend_linear_gain_set(core, on ? -99 : 0);
    tav_gmx_virtual_bass_harmgains_set(core, kGains.size(), kGains.data());
    tav_gmx_virtual_bass_hybgains_set(core, kGains.size(), kGains.data());
    tav_gmx_virtual_bass_rolloff_gain_set(core, on ? -48 : 0);
    tav_gmx_virtual_bass_mix_frequency_set(core, 0, on ? 9999 : 0);
    tav_gmx_virtual_bass_compressor_tuning_set(core, compressor.data());
    // DataBass and VirtualBass both come through here with the same calls. What tells them apart
    // is the bass_path that their instance was opened with.
    tav_gmx_virtual_bass_mode_set(core, on ? 3 : 0);
}

// The values read are dropped. The calls matter, since they put the getters beside processing in
// the threads test.
void read_meters(Core core) {
    constexpr std::array kCentres = {100, 1000, 10000};
    std::array<int32_t, TAV_GMX_MAX_BANDS> a;
    std::array<int32_t, TAV_GMX_MAX_BANDS> b;
    // The four rows share one buffer, so each overwrites the last, which does no harm as nobody
    // reads them. Separate rows would be needed before checking any values.
    const std::array<int32_t*, TAV_GMX_REGULATOR_MAX_SETS> rows = {a.data(), a.data(), a.data(), a.data()};
    uint32_t count = 0;
    tav_gmx_vis_bands_get(core, &count, nullptr, a.data(), b.data());
    tav_gmx_vis_custom_bands_get(core, kCentres.size(), kCentres.data(), a.data(), b.data());
    tav_gmx_regulator_tuning_info_get(core, &count, nullptr, rows.data(), b.data());
    tav_gmx_woofer_regulator_tuning_info_get(core, &count, nullptr, rows.data(), b.data());
}

// The mode is a template parameter because Switch::set is a plain function pointer, which a lambda
// capturing the mode could not become. The mode is set for off too, and only the enable flag
// follows the switch.
template <int32_t Mode>
void set_matrix_upmixer(Core core, bool on) {
    tav_gmx_ltrt3d_decoder_enable_set(core, on);
    tav_gmx_ltrt3d_decoder_mode_set(core, Mode);
}

// The common rows are applied in table order, so a later one wins if two write the same parameter.
// The names of displacing rows become test names in the threads test, where GoogleTest wants them
// unique and made of letters and digits. Lambdas here must capture nothing, since they are stored
// as function pointers.
constexpr Switch kSwitches[] = {
    // The kind of instance
    {"LegacyFilterbank", [](Core, bool) {}, [](RigOptions& options) { options.low_latency = false; }, kDisplacesOthers},
    {"NoDeviceProcessing", [](Core, bool) {},
     [](RigOptions& options) { options.variant = TAV_GMX_VARIANT_NO_DEVICE_PROCESSING; }, kDisplacesOthers},
    {"Minimal", [](Core, bool) {}, [](RigOptions& options) { options.variant = TAV_GMX_VARIANT_MINIMAL; },
     kDisplacesOthers},

    // Content analysis
    {"Steering",
     [](Core core, bool on) {
         // All six steerings go on together, which is why the instance is opened with both
         // analyses.
         tav_gmx_mi2ieq_steering_enable_set(core, on);
         tav_gmx_mi2zv_leveler_steering_enable_set(core, on);
         tav_gmx_mi2dialog_enhancer_steering_enable_set(core, on);
         tav_gmx_mi2surround_compressor_steering_enable_set(core, on);
         tav_gmx_mi2adaptive_virtualizer_steering_enable_set(core, on);
         tav_gmx_mi2virtualizer_binaural_steering_enable_set(core, on);
         tav_gmx_pregain_set(core, on ? -96 : 0);
         tav_gmx_de_amount_set(core, on ? 6 : 0);
     },
     [](RigOptions& options) { options.content_analysis = options.binaural_analysis = true; }, kDisplacesOthers},
    {"BinauralSteering", [](Core core, bool on) { tav_gmx_mi2virtualizer_binaural_steering_enable_set(core, on); },
     [](RigOptions& options) { options.binaural_analysis = true; }, kDisplacesOthers},

    // Upmixing
    {"NoSurroundDecoder", [](Core core, bool on) { tav_gmx_surround_decoder_enable_set(core, !on); }, kAnyInstance,
     kDisplacesOthers},
    {"CentreSpreading", [](Core core, bool on) { tav_gmx_surround_decoder_center_spreading_enable_set(core, on); }},
    {"MatrixUpmixerWithoutUpmix", set_matrix_upmixer<0>, kAnyInstance, kDisplacesOthers},
    {"MatrixUpmixerTo512", set_matrix_upmixer<1>, kAnyInstance, kDisplacesOthers},
    {"MatrixUpmixerTo714", set_matrix_upmixer<2>, kAnyInstance, kDisplacesOthers},

    // Loudness
    {"Boost",
     [](Core core, bool on) {
         tav_gmx_system_gain_set(core, on ? 96 : 0);
         tav_gmx_calibration_boost_set(core, on ? 48 : 0);
     }},
    {"Leveler",
     [](Core core, bool on) {
         tav_gmx_volume_leveler_enable_set(core, on);
         tav_gmx_volume_leveler_compressor_enable_set(core, on);
         tav_gmx_volume_leveler_amount_set(core, on ? 99 : -1);
         tav_gmx_volume_leveler_in_target_set(core, on ? -640 : -320);
     }},
    {"IntelligentEqualizer",
     [](Core core, bool on) {
         constexpr std::array kHz = {100, 10000};
         constexpr std::array kGains = {96, -96};
         tav_gmx_ieq_enable_set(core, on);
         tav_gmx_ieq_amount_set(core, on ? 16 : 0);
         tav_gmx_ieq_bands_set(core, on ? 2 : 1, kHz.data(), kGains.data());
     }},
    {"VolumeModeler",
     [](Core core, bool on) {
         tav_gmx_volume_modeler_enable_set(core, on);
         tav_gmx_postgain_set(core, on ? -480 : 0);
     }},
    {"SurroundBoost", [](Core core, bool on) { tav_gmx_surround_boost_set(core, on ? 96 : 0); }},
    {"BandModulation",
     [](Core core, bool on) {
         tav_gmx_rs_amount_set(core, on ? 16 : 0);
         tav_gmx_rs_enable_set(core, on);
     }},
    // Its upmix plans take the place of the usual ones.
    {"DialogueEnhancer", set_dialogue_enhancer, kAnyInstance, kDisplacesOthers},
    {"SteeredDialogueEnhancer",
     [](Core core, bool on) {
         set_dialogue_enhancer(core, on);
         tav_gmx_mi2dialog_enhancer_steering_enable_set(core, on);
     },
     [](RigOptions& options) { options.content_analysis = true; }, kDisplacesOthers},

    // Virtualizers
    {"RenderingConfigs",
     [](Core core, bool on) {
         constexpr std::array kConfig = {40, 32767, 16384, 8192, 1, 0, 1, 2};
         // Off hands over a null in place of a config, so toggling goes between a custom config
         // and none.
         tav_gmx_advanced_headphone_virtualizer_rendering_config_set(core, on ? kConfig.data() : nullptr);
         tav_gmx_advanced_speaker_virtualizer_rendering_config_set(core, on ? kConfig.data() : nullptr);
         tav_gmx_virtualizer_front_speaker_angle_set(core, on ? 6 : 10);
     }},
    {"HeadphoneTuning",
     [](Core core, bool on) {
         // Built once, on the first call for any instance, and kept until the program ends. The
         // pointer handed over therefore stays valid however long an instance holds it.
         static const Blob blob =
             write_tuning_blob(&CORVANE_HPVIRT_TUNING_ROOM_COEF_SR32KHZ, &CORVANE_HPVIRT_TUNING_PCA_COEF_SR48KHZ);
         tav_gmx_advanced_headphone_virtualizer_tuning_set(core, on ? blob.data() : nullptr);
     }},
    {"PairAnglesAndSourceDistance",
     [](Core core, bool on) {
         // Each pair gets an angle of its own, 1, 99, 30 and 0, against a common 10 for off.
         tav_gmx_virtualizer_surround_speaker_angle_set(core, on ? 1 : 10);
         tav_gmx_virtualizer_rear_surround_speaker_angle_set(core, on ? 99 : 10);
         tav_gmx_virtualizer_height_speaker_angle_set(core, on ? 30 : 10);
         tav_gmx_virtualizer_rear_height_speaker_angle_set(core, on ? 0 : 10);
         tav_gmx_virtualizer_start_band_set(core, on ? 3 : 0);
         tav_gmx_headphone_virtualizer_steerer_source_distance_set(core, on ? 64 : 4);
     }},
    {"BasicVirtualizers",
     [](Core core, bool on) {
         // Off selects the advanced mode and does not disable anything. The rows above that tune
         // the advanced virtualizers are thus also tried without this one.
         tav_gmx_headphone_virtualizer_mode_set(core, on ? TAV_GMX_VIRTUALIZER_BASIC : TAV_GMX_VIRTUALIZER_ADVANCED);
         tav_gmx_speaker_virtualizer_mode_set(core, on ? TAV_GMX_VIRTUALIZER_BASIC : TAV_GMX_VIRTUALIZER_ADVANCED);
     },
     kAnyInstance, kDisplacesOthers},

    // The output layout
    {"HeightFilters",
     [](Core core, bool on) {
         // The front and rear modes differ, 1 and 2, so the two settings are told apart.
         tav_gmx_height_filter_mode_set(core, on ? 1 : 0);
         tav_gmx_rear_height_filter_mode_set(core, on ? 2 : 0);
     }},
    {"ProcessOptimizer",
     [](Core core, bool on) {
         constexpr std::array kHz = {100, 10000};
         // Rises in steps of 4, as 0, 4, 8 and on, so that no two entries are alike.
         constexpr auto kGains = const_math::tabulate<int32_t, 2 * kMaxChannels>([](size_t i) { return 4 * i; });
         tav_gmx_process_optimizer_bands_set(core, on ? 2 : 1, kHz.data(), kGains.data());
         tav_gmx_process_optimizer_enable_set(core, on);
     }},

    // The device
    {"BassExtraction",
     [](Core core, bool on) {
         tav_gmx_bass_extraction_cutoff_frequency_set(core, on ? 300 : 200);
         tav_gmx_bass_extraction_enable_set(core, on);
     },
     kAnyInstance, kDisplacesOthers},
    {"DataBass", set_harmonic_bass, [](RigOptions& options) { options.bass_path = TAV_GMX_BASS_PATH_DATA_BASS; },
     kDisplacesOthers},
    {"VirtualBass", set_harmonic_bass, [](RigOptions& options) { options.bass_path = TAV_GMX_BASS_PATH_VIRTUAL_BASS; },
     kDisplacesOthers},
    {"Equalizers", set_equalizers},
    {"BassCompressor",
     [](Core core, bool on) {
         // Only the ninth value follows the switch, 50 or 60, so the tuning changes a little with
         // each toggle.
         const tav_gmx_mbdrc_band band = {1, -960, 96, -800, -640, -160, -192, 5, on ? 50 : 60, 16};
         std::array<const tav_gmx_mbdrc_band*, TAV_GMX_MBDRC_BANDS> bands;
         // Every band points to the one local struct, which outlives the calls below.
         bands.fill(&band);
         tav_gmx_bass_mbdrc_tuning_set(core, bands.data());
         tav_gmx_bass_mbdrc_enable_set(core, on);
     }},
    {"SpeakerDistortion", set_speaker_distortion},
    {"NoRegulator", [](Core core, bool on) { tav_gmx_regulator_enable_set(core, !on); }, kAnyInstance,
     kDisplacesOthers},
    {"Meters", [](Core core, bool) { read_meters(core); }},

    // Back to samples
    {"Protection",
     [](Core core, bool on) {
         tav_gmx_peak_limiter_peak_set(core, on ? 16 : 256);
         tav_gmx_hearing_protection_enable_set(core, on);
         tav_gmx_hearing_protection_rms_attenuation_target_set(core, on ? -640 : 0);
     }},
};

}  // namespace

// The table has static storage, so the span stays valid for the whole program.
std::span<const Switch> all_switches() { return kSwitches; }

// Copies the displacing rows in table order behind a row that does nothing. With that first row,
// set_with_the_rest applies the common set alone, so the features that others displace are covered
// too.
std::vector<Switch> alternatives() {
    std::vector<Switch> rows = {{"Usual", [](Core, bool) {}}};
    std::ranges::copy_if(kSwitches, std::back_inserter(rows), &Switch::displaces_others);
    return rows;
}

// The row's own calls come last, so they win over the common set. For Equalizers, itself a common
// row, set runs twice, once in the loop and once after it. Other displacing rows are not touched,
// so whatever one of them set earlier on the same instance remains.
void Switch::set_with_the_rest(Core core, bool on) const {
    for (const Switch& row : kSwitches) {
        if (!row.displaces_others) row.set(core, on);
    }
    set(core, on);
}

void Switch::open_with_the_rest(RigOptions& options) const {
    for (const Switch& row : kSwitches) {
        // The common rows in the table all keep the default open, so this changes nothing until
        // one is added that needs an option.
        if (!row.displaces_others) row.open(options);
    }
    // Last, so that a displacing row such as Minimal has the final word on the options.
    open(options);
}

}  // namespace tav::test
