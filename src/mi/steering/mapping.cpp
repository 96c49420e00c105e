/*
 * Turns the confidences of a block into the weights that steer the modules. The smoothing step
 * runs first and stores what it heard in the mapping; the weight functions read that and, unless
 * they take a const mapping, also move a slower filter or a switch kept in the same place. A
 * weight that is skipped for a block therefore falls behind, and one asked for twice moves twice.
 * Init picks the timing set for the sample rate and then clears both halves of the mapping.
 */
#include "mi/steering/mapping.h"

#include <algorithm>

#include "signal/blend.h"

using namespace tav;
using namespace tav::mi;

namespace {

using Mapping = tav_gmx_pvt_mi_smoothed_confidence;

// The same times in seconds at each rate.
constexpr MappingTiming kTiming32k = {
    .release_pole = 0.994470179f,
    .voice_chat = {.hold = 0.366210938f, .pole = 0.981747925f},
    .binaural = {.hold = 0.183105469f, .pole = 0.988970935f},
    .falling_pole = 0.992696464f,
    .rising_pole = 0.995921731f,
    .virtualizer_pole = 0.997007072f,
    .boost_blocks = 640,
    .boost_step = 0.000781250012f,
};
// In each set the blocks times the step come to about 0.5, as in 882 * 0.00056689, which takes the
// boost from 1 to one half. Change the two together.
constexpr MappingTiming kTiming44k = {
    .release_pole = 0.995984375f,
    .voice_chat = {.hold = 0.504684448f, .pole = 0.986722469f},
    .binaural = {.hold = 0.252342224f, .pole = 0.991984844f},
    .falling_pole = 0.994695067f,
    .rising_pole = 0.99703908f,
    .virtualizer_pole = 0.997827411f,
    .boost_blocks = 882,
    .boost_step = 0.000566889998f,
};
constexpr MappingTiming kTiming48k = {
    .release_pole = 0.996310055f,
    .voice_chat = {.hold = 0.549316406f, .pole = 0.987794638f},
    .binaural = {.hold = 0.274658203f, .pole = 0.9926337f},
    .falling_pole = 0.995125055f,
    .rising_pole = 0.997279286f,
    .virtualizer_pole = 0.998003721f,
    .boost_blocks = 960,
    .boost_step = 0.000520829984f,
};

float boost_share(int32_t dialogue_amount) {
    constexpr int32_t kFullBoostAmount = 4;
    constexpr int32_t kNoBoostAmount = 9;
    // An amount of 4 or less keeps the whole boost, 6 leaves 3 of 5 steps and so 0.6, and 9 or
    // more leaves nothing.
    const int32_t steps_left = kNoBoostAmount - std::clamp(dialogue_amount, kFullBoostAmount, kNoBoostAmount);
    return static_cast<float>(steps_left) * (1.0f / (kNoBoostAmount - kFullBoostAmount));
}

// The boost sinks to one half and then ends at once; the release smooths the step.
float boost_music(LegacyMapping& legacy, const MappingTiming& timing, float music) {
    if (legacy.boosted_blocks >= timing.boost_blocks) return music;
    ++legacy.boosted_blocks;
    legacy.boost -= timing.boost_step;
    // The boost fills part of the gap up to 1, so it cannot push music past 1: music of 0.2 with a
    // boost of 0.75 and a full share gives 0.2 + 0.8 * 0.75 = 0.8.
    return music + (1.0f - music) * legacy.boost * boost_share(legacy.dialogue_amount);
}

void follow_peak(float& smoothed, float input, float release_pole) {
    smoothed = input > smoothed ? input : blend(release_pole, smoothed, input);
}

float follow_slowly(float& smoothed, float input, const MappingTiming& timing) {
    // In each timing set the rising pole is closer to 1 than the falling one, so music gains
    // weight more slowly than it loses it.
    return smoothed = blend(input > smoothed ? timing.rising_pole : timing.falling_pole, smoothed, input);
}

// Squared, a weak rival takes little away.
float music_without(const LegacyMapping& legacy, float rival) { return legacy.music * (1.0f - rival * rival); }

// Both curves are steep in the middle and flat at the ends, which turns a drift into a decision.
float compressor_curve(float music) {
    // The pieces meet at 0.12 and 0.88. Whoever changes a slope must move the offsets too, or the
    // weight jumps.
    if (music <= 0.3f) return 0.4f * music;
    if (music < 0.7f) return 1.9f * (music - 0.3f) + 0.12f;
    return 0.88f + 0.4f * (music - 0.7f);
}

float virtualizer_curve(float music) {
    if (music <= 0.225f) return 0.4444444f * music;
    // Meets its neighbours at 0.1 and 0.9.
    if (music < 0.525f) return 4.0f * (0.6666667f * music - 0.125f);
    if (music < 0.749f) return 0.4444444f * music + 0.6666667f;
    return 1.0f;
}

}  // namespace

void tav::mi::smooth(Mapping& mapping, const tav_gmx_pvt_mi_confidences& confidences) {
    LegacyMapping& legacy = mapping.legacy;
    const float release_pole = mapping.timing.release_pole;
    legacy.last_speech = confidences.speech;
    legacy.last_music = boost_music(legacy, mapping.timing, confidences.music);
    follow_peak(legacy.music, legacy.last_music, release_pole);
    follow_peak(legacy.speech, confidences.speech, release_pole);
    follow_peak(legacy.class3, confidences.class3, release_pole);
    follow_peak(legacy.class2, confidences.class2, release_pole);
    follow_peak(mapping.binaural.confidence, confidences.binaural, release_pole);

    // Deliberately the opposite of the classifier's gate: only the undecided 0.5 gets through, never the model's word.
    if (std::max(legacy.last_speech, legacy.last_music) < std::max(confidences.class3, confidences.class2)) {
        // While the gate is shut the value stays where it was instead of decaying. The music
        // compared above already carries the boost, which tends to keep the gate shut at the
        // start.
        legacy.second_stage = blend(release_pole, legacy.second_stage, confidences.second_stage);
    }
}

void TAV_GMX_PVT_mi_tav_mapping_init(int32_t sample_rate, Mapping* mapping) {
    mapping->timing = sample_rate == 48000 ? kTiming48k : sample_rate == 44100 ? kTiming44k : kTiming32k;
    TAV_GMX_PVT_mi_tav_mapping_reset(mapping, true, true);
}

void TAV_GMX_PVT_mi_tav_mapping_reset(Mapping* mapping, int32_t legacy, int32_t binaural) {
    // The defaults also put the dialogue amount back to 4 and start the boost afresh, so the
    // amount has to be given again after a reset.
    if (legacy) mapping->legacy = {};
    if (binaural) mapping->binaural = {};
}

float TAV_GMX_PVT_get_zv_event_weight(Mapping* mapping) {
    LegacyMapping& legacy = mapping->legacy;
    const float voice_chat = legacy.voice_chat.update(legacy.second_stage, mapping->timing.voice_chat);
    // Speech shields a programme from class3 but does not count for voice chat: class3 of 0.8,
    // class2 of 0.3 and speech of 0.5 give 0.6 here and 0.2 below.
    const float for_programme = 1.0f - legacy.class3 * (1.0f - legacy.speech);
    const float for_voice_chat = 1.0f - std::max(legacy.class3, legacy.class2);
    return blend(voice_chat, for_voice_chat, for_programme);
}

float TAV_GMX_PVT_get_deq_event_weight(Mapping* mapping) {
    LegacyMapping& legacy = mapping->legacy;
    return follow_slowly(legacy.equalizer_music, music_without(legacy, legacy.speech), mapping->timing);
}

float TAV_GMX_PVT_get_adaptive_profile_weight(Mapping* mapping) {
    LegacyMapping& legacy = mapping->legacy;
    const float music = music_without(legacy, std::max(legacy.speech, legacy.class2));
    // The filter holds the music before the curve, so the curve shapes the returned weight without
    // feeding back into the next block.
    return compressor_curve(follow_slowly(legacy.compressor_music, music, mapping->timing));
}

float TAV_GMX_PVT_get_adaptive_virtualizer_amount_event_weight(Mapping* mapping) {
    LegacyMapping& legacy = mapping->legacy;
    const float music = music_without(legacy, std::max({legacy.speech, legacy.class3, legacy.class2}));
    legacy.virtualizer_music = blend(mapping->timing.virtualizer_pole, legacy.virtualizer_music, music);
    return 1.0f - virtualizer_curve(legacy.virtualizer_music);
}

float TAV_GMX_PVT_get_binaural_event_weight(Mapping* mapping) {
    return mapping->binaural.decision.update(mapping->binaural.confidence, mapping->timing.binaural);
}

float TAV_GMX_PVT_mi_tav_get_binaural_virtualizer_amount(Mapping* mapping) {
    return 1.0f - TAV_GMX_PVT_get_binaural_event_weight(mapping);
}

float TAV_GMX_PVT_get_zv_noise_weight(const Mapping* mapping) {
    constexpr float kSureNoise = 0.9f;
    constexpr float kFaintNoise = 0.2f;
    constexpr float kClearRival = 0.6f;
    constexpr float kClearForeground = 0.65f;

    const LegacyMapping& legacy = mapping->legacy;
    const float noise = legacy.class3;
    const float foreground = std::max(legacy.music, legacy.speech);
    const float rival = std::max({legacy.class2, foreground, 0.0f});
    // class2 can outweigh the noise here, but it does not count as foreground in the formula at
    // the end. With noise of 0.5, foreground of 0.4 and class2 of 0.6 neither shortcut applies,
    // and the result is 1 - 0.5 * 0.6 = 0.7.
    if (noise > rival) {
        if (noise > kSureNoise && rival < kClearRival) return 0.0f;
    } else if (noise < kFaintNoise || foreground > kClearForeground) {
        return 1.0f;
    }
    return std::clamp(1.0f - noise * (1.0f - foreground), 0.0f, 1.0f);
}

float TAV_GMX_PVT_get_ge_speech_confidence(const Mapping* mapping) { return mapping->legacy.last_speech; }
float TAV_GMX_PVT_get_ge_music_confidence(const Mapping* mapping) { return mapping->legacy.last_music; }
float TAV_GMX_PVT_get_scle_music_confidence(const Mapping* mapping) { return mapping->legacy.music; }
