// Setters flag only real changes. So an id has reached the right setter, with the right arguments, when a direct call
// that would change a new core finds nothing left to change.
#include <algorithm>
#include <array>
#include <functional>
#include <numeric>

#include "core/instance.h"
#include "core/params/control_update.h"
#include "effect/chain/tav2_process.h"
#include "effect/fixture.h"

namespace tav::test {
namespace {

using Core = tav_gmx_instance*;
using DirectCall = std::function<void(Core core, const int32_t* values)>;

// The header, then values that all differ.
Words ramp(Words header, size_t count, int32_t first, int32_t step) {
    // The header goes in unchanged and the steps follow it: ramp({2, 200, 5000}, 2, -160, 200)
    // gives 2, 200, 5000, -160, 40. A step of 0 would break the promise that the values differ,
    // and two swapped words could then pass unnoticed.
    for (size_t index = 0; index < count; ++index) header.push_back(first + step * static_cast<int32_t>(index));
    return header;
}

// Each check needs two passes over a new core. The first shows that a direct call with the values
// raises the dirty flag at all. The second sends the values through the adapter, then makes the
// same direct call and expects the flag to stay down.
class ParameterTableLong : public WrapperTest {
protected:
    // This has to come before any use of fresh_core(), which writes into the memory of the core
    // that the adapter sets up here.
    ParameterTableLong() { adapter.init(); }

    // Puts the adapter's core back to its defaults, in the same place.
    static Core fresh_core() {
        // Every call builds the core in the same memory, so a pointer from an earlier call then
        // refers to the new core. Finish with one core before asking for the next.
        const tav_gmx_init_info info = {48000, 1, {}, 0, 1, TAV_GMX_BASS_PATH_NONE, 12, TAV_GMX_VARIANT_FULL};
        return tav_gmx_init(&info, last_core_memory().data());
    }

    // Tells whether the direct call leaves the core dirty. It alters the core by doing so, which
    // is why a caller needs a fresh core before probing again.
    static bool is_a_change(Core core, const Words& values, const DirectCall& direct) {
        // Takes in what is still pending, from the start of the core or from the adapter, so that
        // the flag read at the end can only come from the direct call.
        update_control(core);
        // Without a bass path nothing commits these two records.
        core->bass_path.data_params.dirty = core->bass_path.virtual_params.dirty = false;
        // The setter itself decides whether its arguments differ from what the core holds. The
        // test therefore needs no getter and no knowledge of the fields behind an id.
        direct(core, values.data());
        return core->dirty;
    }

    // False when the values are the defaults, and so prove nothing.
    bool expect_same_request(const char* name, const Words& values, const DirectCall& direct) {
        // The adapter is not called at all when this probe finds no change. A caller has to look
        // at the result, because a return of false records no failure here.
        if (!is_a_change(fresh_core(), values, direct)) return false;
        // The probe has left its values in the core. Without a new start the last check would find
        // nothing to change even if setParam had done nothing.
        const Core core = fresh_core();
        // The size is a count of 32-bit words, not of bytes.
        EXPECT_EQ(adapter.setParam(paramId(name), values.data(), static_cast<int32_t>(values.size())), 0) << name;
        // If the id had gone to another setter, or two arguments had been swapped on the way, the
        // direct call would still have something to change and the flag would go up.
        EXPECT_FALSE(is_a_change(core, values, direct)) << name;
        return true;
    }

    Tav2Process adapter{false, false, true, "VmrGameTav2Process"};
};

TEST_F(ParameterTableLong, EachOneValueIdReachesItsSetter) {
    // Each row pairs an id with the setter it must reach. These setters take the core and one
    // number, so a single loop can serve them all.
    const std::pair<const char*, std::function<void(Core, int32_t)>> cases[] = {
        {"aoon", tav_gmx_audio_optimizer_enable_set},
        {"arde", tav_gmx_regulator_speaker_distortion_enable_set},
        {"ards", tav_gmx_regulator_distortion_slope_set},
        {"arod", tav_gmx_regulator_overdrive_set},
        {"aron", tav_gmx_regulator_enable_set},
        {"artp", tav_gmx_regulator_timbre_preservation_set},
        {"beb", tav_gmx_bass_enhancer_boost_set},
        {"becf", tav_gmx_bass_enhancer_cutoff_frequency_set},
        {"beon", tav_gmx_bass_enhancer_enable_set},
        {"bew", tav_gmx_bass_enhancer_width_set},
        {"bexe", tav_gmx_bass_extraction_enable_set},
        {"bexf", tav_gmx_bass_extraction_cutoff_frequency_set},
        {"bmde", tav_gmx_bass_mbdrc_enable_set},
        {"ceon", tav_gmx_complex_equalizer_enable_set},
        {"dea", tav_gmx_de_amount_set},
        {"ded", tav_gmx_de_ducking_set},
        {"deon", tav_gmx_de_enable_set},
        {"dhfm", tav_gmx_height_filter_mode_set},
        {"dplp", tav_gmx_peak_limiter_peak_set},
        {"dsb", tav_gmx_surround_boost_set},
        {"geon", tav_gmx_graphic_equalizer_enable_set},
        {"ngon", tav_gmx_surround_decoder_enable_set},
        {"poon", tav_gmx_process_optimizer_enable_set},
        {"rsse", tav_gmx_regulator_sibilance_suppress_enable_set},
        {"rvsa", tav_gmx_rs_amount_set},
        {"rvse", tav_gmx_rs_enable_set},
        {"vbbg", tav_gmx_virtual_bass_blend_linear_gain_set},
        {"vbm", tav_gmx_virtual_bass_mode_set},
        {"vbog", tav_gmx_virtual_bass_overall_gain_set},
        {"vbrg", tav_gmx_virtual_bass_rolloff_gain_set},
        {"vbsg", tav_gmx_virtual_bass_slope_gain_set},
        {"plb", tav_gmx_calibration_boost_set},
        {"preg", tav_gmx_pregain_set},
        {"pstg", tav_gmx_postgain_set},
        {"vmb", tav_gmx_volmax_boost_set},
        {"vol", tav_gmx_system_gain_set},
        {"zvli", tav_gmx_volume_leveler_in_target_set},
        {"zvlo", tav_gmx_volume_leveler_out_target_set},
        {"zvmc", tav_gmx_volume_modeler_calibration_set},
        {"iea", tav_gmx_ieq_amount_set},
        {"ieon", tav_gmx_ieq_enable_set},
        {"zvla", tav_gmx_volume_leveler_amount_set},
        {"zvlc", tav_gmx_volume_leveler_compressor_enable_set},
        {"zvle", tav_gmx_volume_leveler_enable_set},
        {"zvme", tav_gmx_volume_modeler_enable_set},
        {"hpaa", tav_gmx_hearing_protection_attenuation_attack_time_set},
        {"hpar", tav_gmx_hearing_protection_attenuation_release_time_set},
        {"hpat", tav_gmx_hearing_protection_rms_attenuation_target_set},
        {"hpon", tav_gmx_hearing_protection_enable_set},
        {"hptw", tav_gmx_hearing_protection_rms_averaging_time_win_len_set},
        {"mdee", tav_gmx_mi2dialog_enhancer_steering_enable_set},
        {"mdle", tav_gmx_mi2zv_leveler_steering_enable_set},
        {"miee", tav_gmx_mi2ieq_steering_enable_set},
        {"msce", tav_gmx_mi2surround_compressor_steering_enable_set},
        {"mvbe", tav_gmx_mi2virtualizer_binaural_steering_enable_set},
        {"avsb", tav_gmx_advanced_speaker_virtualizer_start_bin_set},
        {"dfsa", tav_gmx_virtualizer_front_speaker_angle_set},
        {"dhsa", tav_gmx_virtualizer_height_speaker_angle_set},
        {"dsa", tav_gmx_virtualizer_surround_speaker_angle_set},
        {"svm", tav_gmx_speaker_virtualizer_mode_set},
        {"svsb", tav_gmx_virtualizer_start_band_set},
        {"vssd", tav_gmx_headphone_virtualizer_steerer_source_distance_set},
        {"hvm", tav_gmx_headphone_virtualizer_mode_set},
        {"mave", tav_gmx_mi2adaptive_virtualizer_steering_enable_set},
    };
    for (const auto& [name, setter] : cases) {
        const auto changes_the_core = [&](int32_t value) {
            // A spare word follows the value. The direct call reads v[0] alone, so an adapter that
            // handed on the 9999 instead would normally leave it something to change.
            return expect_same_request(name, {value, 9999}, [&](Core c, auto* v) { setter(c, v[0]); });
        };
        // The search ends at the first value that differs from the default. A setting that starts
        // at 1 is unmoved by 1, so 0 is tried next and checked in full. The last two values serve
        // settings that neither 1 nor 0 would move. A row fails if none of the four changes the
        // core.
        EXPECT_TRUE(std::ranges::any_of(std::array{1, 0, -100, 300}, changes_the_core)) << name;
    }
}

TEST_F(ParameterTableLong, EachArrayReachesItsSetterUnpacked) {
    // The values are packed as the adapter receives them, and the direct call spells out how they
    // are to be unpacked. In the first row a count of 2 is followed by two words at v + 1 and two
    // at v + 3. The id "dom" comes twice, since its short form leads to a null pointer and its
    // long form to a pointer at the 9000.
    const struct {
        const char* name;
        Words values;
        DirectCall direct;
    } cases[] = {
        {"gebs", ramp({2, 200, 5000}, 2, -160, 200),
         [](Core c, auto* v) { tav_gmx_graphic_equalizer_bands_set(c, 2, v + 1, v + 3); }},
        {"iebs", ramp({2, 200, 5000}, 2, -160, 200),
         [](Core c, auto* v) { tav_gmx_ieq_bands_set(c, 2, v + 1, v + 3); }},
        {"pobs", ramp({2, 200, 5000}, 24, -160, 9),
         [](Core c, auto* v) { tav_gmx_process_optimizer_bands_set(c, 2, v + 1, v + 3); }},
        {"aobs", ramp({2, 3, 200, 5000}, 6, -160, 9),
         [](Core c, auto* v) {
             // The setter wants a pointer for each of twelve sets, but only three sets of two
             // words are packed, at v + 4, v + 6 and v + 8. The other nine pointers share this row
             // of zeros, which has to live until the call returns.
             const int32_t flat[20] = {};
             std::vector<const int32_t*> gains = {v + 4, v + 6, v + 8};
             gains.resize(12, flat);
             tav_gmx_audio_optimizer_bands_set(c, 2, v + 2, gains.data());
         }},
        {"arbs", Words{2, 200, 5000, -700, -600, -650, -500, 1, 0},
         [](Core c, auto* v) { tav_gmx_regulator_tuning_set(c, 2, v + 1, v + 3, v + 5, v + 7); }},
        {"arsa", ramp({2}, 3, 10, 10), [](Core c, auto* v) { tav_gmx_regulator_stress_amount_set(c, 2, v + 1); }},
        {"rssa", ramp({2, 6}, 12, -10, -10),
         [](Core c, auto* v) {
             // The header says two sets of six. The first starts after the two header words and
             // the second six words later, at v + 8.
             const int32_t* const sets[] = {v + 2, v + 8};
             tav_gmx_regulator_sibilance_suppress_amounts_set(c, 2, sets);
         }},
        {"ceqt", ramp({2, 155}, 310, 1, 1),
         [](Core c, auto* v) {
             // A set takes 155 words, its type and then 154 coefficients. The second therefore
             // starts at 2 + 155 = 157, with its coefficients from 158. The ten unused types are
             // zero and their pointers null.
             const int32_t types[12] = {v[2], v[157]};
             const int32_t* const coefficients[12] = {v + 3, v + 158};
             tav_gmx_complex_equalizer_tuning_set(c, types, coefficients);
         }},
        {"bmdt", ramp({}, 80, -40, 1),
         [](Core c, auto* v) {
             const tav_gmx_mbdrc_band* bands[8];
             for (int band = 0; band < 8; ++band) {
                 // The 80 words are read as eight records of ten words, so band 3 starts at v +
                 // 30. This holds only while the struct consists of exactly ten 32-bit words.
                 bands[band] = reinterpret_cast<const tav_gmx_mbdrc_band*>(v + 10 * band);
             }
             tav_gmx_bass_mbdrc_tuning_set(c, bands);
         }},
        {"hvrc", Words{200, 30000, 10000, 5000, 0, 1, 2, 3},
         tav_gmx_advanced_headphone_virtualizer_rendering_config_set},
        {"svrc", Words{200, 30000, 10000, 5000, 0, 1, 2, 3}, tav_gmx_advanced_speaker_virtualizer_rendering_config_set},
        {"vbct", ramp({}, 7, 1, 10), tav_gmx_virtual_bass_compressor_tuning_set},
        {"vbhb", ramp({}, 6, -10, -10), [](Core c, auto* v) { tav_gmx_virtual_bass_hybgains_set(c, 6, v); }},
        {"vbhm", ramp({}, 4, -10, -10), [](Core c, auto* v) { tav_gmx_virtual_bass_harmgains_set(c, 4, v); }},
        {"vbhg", ramp({}, 2, -10, -10), [](Core c, auto* v) { tav_gmx_virtual_bass_subgains_set(c, 2, v); }},
        {"vbmf", Words{120, 400}, [](Core c, auto*) { tav_gmx_virtual_bass_mix_freqs_set(c, 120, 400); }},
        {"vbmx", Words{120, 400}, [](Core c, auto*) { tav_gmx_virtual_bass_mix_frequency_set(c, 120, 400); }},
        {"vbsf", Words{50, 200}, [](Core c, auto*) { tav_gmx_virtual_bass_src_freqs_set(c, 50, 200); }},
        {"dom", Words{1, 1, 2}, [](Core c, auto*) { tav_gmx_output_mode_set(c, 8, 2, nullptr); }},
        {"dom", Words{0, 0, 0, 0, 2, 9000, 7000}, [](Core c, auto* v) { tav_gmx_output_mode_set(c, 0, 2, v + 5); }},
    };
    // There is one set of values for a row and no second try. A new row whose values equal the
    // defaults fails here instead of passing without proof.
    for (const auto& c : cases) EXPECT_TRUE(expect_same_request(c.name, c.values, c.direct)) << c.name;
}

}  // namespace
}  // namespace tav::test
