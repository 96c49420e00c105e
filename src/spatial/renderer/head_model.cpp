/*
 * Builds one source's left and right spectra, its interaural delay and its feed to the room from a
 * position, gains and a tuning. Levels, pans and delay all start from ear_views, which moves the
 * viewpoint sideways by an ear offset; the tuning has a separate offset for each, so the views are
 * worked out anew each time. synthesize sums the weighted basis spectra first and only then turns
 * the phase of the lagging ear, because the summing clears its target. Distances are in units of
 * the render group and become metres only through delay_scale.
 */
#include "spatial/renderer/head_model.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "base/numbers.h"

namespace tav::renderer {
namespace {

using GroupCoefs = tav_gmx_pvt_corvane_group_coefs;

// The reciprocal of about 343.3 m/s; at 48000 Hz it makes one metre about 139.8 samples.
constexpr float kSecondsPerMetre = 0.0029129044f;
// What each ear gets of a source inside the head: a little under kRootHalf, on purpose.
constexpr float kInsideGain = 0.707f;

template <typename T>
struct Ears {
    T left;
    T right;
};

// The source as one ear sees it.
struct EarView {
    float distance;
    PanVector pan;
};

// Works in multiples of the distance: the offset is divided by it and the ray's length multiplied
// by it again. A source at the left, (0, 1, 0), at distance 1 with an offset of 0.1 is 0.9 from
// the left ear and 1.1 from the right.
Ears<EarView> ear_views(Vector3 direction, float distance, float ear_offset) {
    // Also keeps a distance of 0 from being divided by when there is no offset.
    if (ear_offset == 0.0f) {
        const EarView common = {distance, pan_vector(direction)};
        return {common, common};
    }
    const auto seen_from = [&](float left) {
        const Vector3 ray = {direction.front, direction.left - left, direction.up};
        const float length = ray.length();
        return EarView{length * distance, pan_vector(direction_of(ray, length))};
    };
    return {seen_from(ear_offset / distance), seen_from(-ear_offset / distance)};
}

float dot(const PanVector& pan, const float* terms) { return std::inner_product(pan.begin(), pan.end(), terms, 0.0f); }

// The detour is a polynomial of the direction as that ear sees it; a negative value counts as 0.
Ears<float> path_lengths(const PcaTuning& pca, const Ears<EarView>& views, float detour_scale) {
    return {views.left.distance + detour_scale * std::max(0.0f, dot(views.left.pan, pca.path_sh_left)),
            views.right.distance + detour_scale * std::max(0.0f, dot(views.right.pan, pca.path_sh_right))};
}

Ears<EarView> delay_views(const PcaTuning& pca, const GroupCoefs& set, Vector3 direction, float distance) {
    return ear_views(direction, distance, pca.delay_ear_offset * set.ear_offset_scale);
}

// The difference of the paths is in group units; delay_scale turns it into metres and
// samples_per_metre into samples. A smaller near_factor shortens the delay, down to none at the
// centre. Equal paths report the left ear as lagging, with a delay of 0.
InterauralDelay delay_between(const PcaTuning& pca, const GroupCoefs& set, const Ears<EarView>& views,
                              float near_factor) {
    const auto [left, right] = path_lengths(pca, views, 2.0f * pca.delay_path_scale * set.ear_offset_scale);
    const float samples_per_metre = static_cast<float>(pca.sample_rate) * kSecondsPerMetre;
    return {samples_per_metre * near_factor * std::fabs(right - left) * set.delay_scale, left >= right};
}

// Their squares add up to 1, and the nearer ear gets more.
Ears<float> level_weights(const PcaTuning& pca, const GroupCoefs& set, Vector3 direction, float distance) {
    const Ears<EarView> views = ear_views(direction, distance, pca.level_ear_offset * set.ear_offset_scale);
    const auto [left, right] = path_lengths(pca, views, pca.level_path_scale * set.ear_offset_scale);
    const float norm = std::sqrt(left * left + right * right);
    // Two paths of 0 leave nothing to divide by, so the ears share the power equally.
    if (norm == 0.0f) return {kRootHalf, kRootHalf};
    // Each ear takes the other's path: 3 on the left and 4 on the right give weights of 0.8 and
    // 0.6.
    return {right / norm, left / norm};
}

// Goes from bin to bin by one complex product, with a sine and a cosine only where the spacing of the bins changes.
void fill_phase_table(Spectrum& table, const PcaTuning& pca, float delay_samples) {
    vmr_complex phase = {1.0f, 0.0f};
    vmr_complex step = phase;
    const float* next_step = pca.phase_steps;
    // Runs past phase_bins to fill up the last group. Those bins get a phase of 1, so that
    // apply_delay, which multiplies whole groups, leaves them as they were.
    for (uint32_t bin = 0; bin < round_up_to_lanes(pca.phase_bins); ++bin) {
        if (bin >= pca.phase_bins) {
            phase = {1.0f, 0.0f};
        } else if (pca.phase_step_types[bin] != kNoStep) {
            // phase_steps has an entry for each kNewStep only, read in order. Any other type but
            // kNoStep repeats the last step, and kNoStep keeps the phase of the bin before.
            if (pca.phase_step_types[bin] == kNewStep) {
                const float radians = delay_samples * *next_step++;
                step = {std::cos(radians), std::sin(radians)};
            }
            phase = phase * step;
        }
        table[grouped_index(bin, 0, 2)] = phase.re;
        table[grouped_index(bin, 1, 2)] = phase.im;
    }
}

void apply_delay(Spectrum& spectrum, const PcaTuning& pca, float delay_samples, Spectrum& phases) {
    fill_phase_table(phases, pca, delay_samples);
    for (uint32_t group = 0; group < groups_for(pca.phase_bins); ++group) {
        store_group(spectrum.data(), group, load_group(spectrum.data(), group) * load_group(phases.data(), group));
    }
}

// Meant for a single call: `pan` refers to the caller's view and must not outlive it.
struct EarMix {
    const PanVector& pan;
    float directional_gain;
    float inside_gain;  // of the constant term alone
    const float* sh_to_pc;
    const float* basis;
};

// With 36 components the pan terms are the weights themselves and sh_to_pc is not read. Otherwise
// each component has a row of 36 there, so component 2 starts at entry 72. The inside gain meets
// only the constant term, as that part has no direction.
float component_weight(const EarMix& ear, uint32_t component, uint32_t components) {
    if (components == kPanTerms) {
        return ear.directional_gain * ear.pan[component] + (component == 0 ? ear.inside_gain : 0.0f);
    }
    const float* row = ear.sh_to_pc + component * kPanTerms;
    return ear.directional_gain * dot(ear.pan, row) + ear.inside_gain * row[0];
}

// The basis keeps the components of a group side by side: with 10 components, group 3 of component
// 2 is entry 32. The reduced form gives the imaginary parts a weight of 0.
void sum_components(Spectrum& spectrum, const PcaTuning& pca, const EarMix& ear) {
    const uint32_t components = pca.num_pcs;
    const float* basis = ear.basis;
    spectrum = {};
    for (uint32_t component = 0; component < components; ++component) {
        const float weight = component_weight(ear, component, components);
        const Complex4 weights = {weight, pca.reduced_form ? 0.0f : weight};
        for (uint32_t group = 0; group < kRowGroups; ++group) {
            const Complex4 term = load_group(basis, group * components + component);
            add_to_group(spectrum.data(), group, {term.re * weights.re, term.im * weights.im});
        }
    }
}

}  // namespace

InterauralDelay interaural_delay(const PcaTuning& pca, const GroupCoefs& set, Vector3 direction, Nearness range) {
    return delay_between(pca, set, delay_views(pca, set, direction, range.distance), range.near_factor);
}

PremixGains synthesize(const PcaTuning& pca, const GroupCoefs& set, const BinauralSource& source, Spectrum& left,
                       Spectrum& right, Spectrum& phase_scratch) {
    const Vector3 direction = source.position.direction();
    const Nearness range = nearness(source.position.radius, set);
    const Ears<float> levels = level_weights(pca, set, direction, range.distance);
    const Ears<EarView> views = ear_views(direction, range.distance, pca.pan_ear_offset * set.ear_offset_scale);

    const float directional = range.near_factor * source.direct_gain;
    // near_factor fades between the two parts: at 0.25 and a direct gain of 1, the directional
    // part gets 0.25 before the level weights and the inside part 0.75 * 0.707, about 0.53, in
    // both ears.
    const float inside = (1.0f - range.near_factor) * kInsideGain * source.direct_gain;
    sum_components(left, pca,
                   {views.left.pan, directional * levels.left, inside, pca.sh_to_pc_left, pca.pc_basis_left});
    sum_components(right, pca,
                   {views.right.pan, directional * levels.right, inside, pca.sh_to_pc_right, pca.pc_basis_right});

    const InterauralDelay delay = interaural_delay(pca, set, direction, range);
    apply_delay(delay.left_lags ? left : right, pca, delay.samples, phase_scratch);

    PremixGains premix;
    // The room gets the first kLines pan terms as the left ear sees them, scaled by neither
    // direct_gain nor near_factor.
    for (uint32_t line = 0; line < kLines; ++line) premix[line] = source.room_gain * views.left.pan[line];
    return premix;
}

}  // namespace tav::renderer

using namespace tav::renderer;

void pca_hrtf_local_xyz_to_pan(float* out, float x, float y, float z) { std::ranges::copy(pan_vector({x, y, z}), out); }

// Shares delay_views and delay_between with synthesize, so both agree on the delay. `distance`
// must not be 0 when the tuning has an ear offset, since ear_views divides by it.
uint32_t pca_hrtf_calc_ec_delays_unit(const PcaTuning* pca, const GroupCoefs* set, float* pan_left, float* pan_right,
                                      float* delay, float front, float left, float up, float distance,
                                      float near_factor) {
    const Ears<EarView> views = delay_views(*pca, *set, {front, left, up}, distance);
    if (pca->delay_ear_offset != 0.0f || pca->delay_path_scale != 0.0f) {
        std::ranges::copy(views.left.pan, pan_left);
        std::ranges::copy(views.right.pan, pan_right);
    }
    const InterauralDelay result = delay_between(*pca, *set, views, near_factor);
    *delay = result.samples;
    return result.left_lags;
}
