/*
 * Blends the first stage's music probability towards a raised one. The model proposes a strength,
 * from which come the raised value and a belief in it; the belief feeds the slow average, and the
 * average and a ramp over past clips set the share of the rise that is taken. A clear lead of the
 * background skips the model and lets the ramp run down.
 */
#include "mi/classifier/music_refinement.h"

#include "signal/blend.h"

namespace tav::mi {

namespace {

// Both gates open over a margin of this width, so that the result has no step.
constexpr float kMargin = 0.125f;

// The model is not asked about clips that are clearly music already.
constexpr float kSureMusic = 0.95f;
// The marginal lead plus kMargin, so the fade in propose ends just where the model stops being
// asked.
constexpr float kMaxMusicLead = 0.4125f;
constexpr float kMarginalMusicLead = 0.2875f;
constexpr float kSureRefinement = 0.9f;

// About 4 s. The gain is 1 - 0.99 as floats have it.
constexpr float kTrackerPole = 0.99f;
constexpr float kTrackerGain = 0.00999999046f;
constexpr float kTrustSlope = 0.575f;
// About 11 s.
constexpr int32_t kRampClips = 256;

struct Proposal {
    float strength;
    bool is_sure;
};

Proposal propose(const FirstStage& first, const tav_gmx_pvt_adaboost_model& model, const float* features) {
    const float music_lead = first.music - first.speech;
    // Undecided is still a strength of 0.5: music at 0.96 gets a raised value of 0.98.
    if (!(first.music < kSureMusic && music_lead < kMaxMusicLead)) return {kUndecided, false};
    float strength = evaluate(model, features).probability;
    if (music_lead > kMarginalMusicLead) {
        // A lead of 0.35 is halfway through the margin, so a strength of 0.9 becomes 0.7.
        strength = blend((music_lead - kMarginalMusicLead) / kMargin, kUndecided, strength);
    }
    return {strength, strength >= kSureRefinement};
}

}  // namespace

void MusicRefinement::track(float music) { recent_music_ = kTrackerPole * recent_music_ + kTrackerGain * music; }

float MusicRefinement::refine(const FirstStage& first, const tav_gmx_pvt_adaboost_model& model, const float* features) {
    if (first.background() - kMargin >= first.foreground()) {
        track(first.music);
        ramp_clips_ = std::max(ramp_clips_ - 1, 0);
        return first.music;
    }

    const Proposal proposal = propose(first, model, features);
    const float raised = first.music + (1.0f - first.music) * proposal.strength;
    // Music at 0.5 and a strength of 0.5 give a raised value of 0.75 and a belief of 0.5.
    const float belief = proposal.is_sure ? 1.0f : std::min(2.0f * (raised - first.music), 1.0f);
    track(blend(belief, raised, first.music));
    ramp_clips_ = std::min(ramp_clips_ + 1, kRampClips);

    // The minus sign turns the falling curve into a rising one: an average of 0.5 gives a trust of
    // 0.5, an average of 1 about 0.99. This clip is already in the average.
    const float trust = falling_logistic(-kTrustSlope * (recent_music_ - kUndecided));
    const float ramp = static_cast<float>(ramp_clips_) / kRampClips;
    // The weight cannot exceed 1, as the second term only fills part of what trust leaves. Trust
    // 0.5, belief 1, strength 0.9 and half a ramp give 0.725.
    const float refined = blend(trust + belief * (1.0f - trust) * proposal.strength * ramp, raised, first.music);
    const float background_lead = first.background() - first.foreground();
    // At a lead of kMargin this reaches first.music, which the early return gives from there on.
    return background_lead > 0.0f ? blend(background_lead / kMargin, first.music, refined) : refined;
}

}  // namespace tav::mi
