// The per-block work of the direct renderer: sorts the objects by route and computes the filters of those that changed.
#include <algorithm>
#include <cmath>

#include "base/arena.h"
#include "spatial/renderer/direct.h"
#include "spatial/renderer/panning.h"

using namespace tav;
using namespace tav::renderer;

namespace {

using Object = tav_gmx_pvt_corvane_object;
using GroupCoefs = tav_gmx_pvt_corvane_group_coefs;
using SpeakerEntry = corvane_hpvirt_tuning_speaker_entry;

float linear_gain(const Object& object) { return static_cast<float>(object.gain) / kUnityGain; }

// Puts the node in front, so channels pushed as 0, 1, 2 are walked as 2, 1, 0. Its old link is
// overwritten, so a node can be in one list only.
void push(const Node*& list, Node& node) {
    node.next = list;
    list = &node;
}

// Searches from the top for the last group with an imaginary part in either ear. If that is group
// 4 the result is 5, even when some group below it is real; if there is none the result is 0.
uint32_t count_complex_groups(const Node& node) {
    const auto is_real = [&](uint32_t group) {
        return !any(abs(load_group(node.left.data(), group).im) + abs(load_group(node.right.data(), group).im) > 0.0f);
    };
    uint32_t groups = kRowGroups;
    while (groups > 0 && is_real(groups - 1)) --groups;
    return groups;
}

// Computes filters under the settings of one update.
struct FilterDesigner {
    const DirectState& state;
    const PcaTuning& pca;
    const SpeakerTuning* speakers;
    Spectrum& phase_scratch;

    const GroupCoefs& group_coefs(const Object& object) const {
        return (state.group_coefs_valid ? state.group_coefs : pca.default_group_coefs)[object.render_group];
    }

    bool is_turned(const Object& object) const { return object.follows_head && state.head_rotation != kHeadStraight; }

    bool is_anechoic(const Object& object) const {
        return object.render_group == kNearGroup && mode_is_on(state.near_is_anechoic, pca.near_is_anechoic);
    }

    // Fixed spectra cannot follow the head.
    const SpeakerEntry* speaker_entry(const Object& object) const {
        const uint32_t speaker = virtual_speaker(object);
        // Null sends the object to synthesis instead. That also happens when the table holds no
        // entry for its speaker.
        return speakers && speaker != kNoVirtualSpeaker && !is_turned(object) ? speakers->entries[speaker] : nullptr;
    }

    // The room's share grows with the distance, as the direct sound would fall against it.
    BinauralSource source_at(const Position& position, const Object& object, bool has_distance) const {
        const float metres = has_distance ? pca.distance_scale * group_coefs(object).delay_scale * position.radius : 0;
        const float loss = state.no_distance_gain ? 0.0f : pca.distance_gain_coef;
        // With a loss of 1, a distance of 2 m and a linear gain of 1, the direct gain is 1 /
        // sqrt(5) = 0.447 and the room's is 2 * 0.447 = 0.894. Without distance the metres are 0,
        // which leaves the direct gain whole and makes the room's 0.
        const float gain = linear_gain(object) / std::sqrt(1.0f + loss * metres * metres);
        return {position, gain, metres * gain};
    }

    void design_panned(Node& node, const Object& object) const {
        const GroupCoefs& set = group_coefs(object);
        Position position = position_of(object, set, false);
        if (mode_is_on(state.head_tracking, pca.head_tracking) && is_turned(object)) {
            position = rotated(position, state.head_rotation);
        }
        if (mode_is_on(state.crossfeed_mode, pca.crossfeed_mode)) {
            pan_with_crossfeed(pca, set, *state.rate_tables, position, linear_gain(object), node.left, node.right);
        } else {
            // Uses the left coordinate alone, so front, height and distance make no difference in
            // this mode.
            pan_constant_power(position.vector.left, linear_gain(object), node.left, node.right);
        }
        // Makes the mix use only the real parts of these filters, in every group.
        node.complex_groups = 0;
    }

    void design_binaural(Node& node, const Object& object) const {
        const GroupCoefs& set = group_coefs(object);
        Position position = position_of(object, set, pca.pos_warp != 0);
        if (const SpeakerEntry* entry = speaker_entry(object)) {
            // The position serves only for its distance here, as the direction is already
            // contained in the stored spectra.
            const BinauralSource source = source_at(position, object, true);
            const auto times = [](float gain) { return [gain](float value) { return gain * value; }; };
            std::ranges::transform(entry->left, node.left.begin(), times(source.direct_gain));
            std::ranges::transform(entry->right, node.right.begin(), times(source.direct_gain));
            std::ranges::transform(entry->premix_gains, node.premix_gains.begin(), times(source.room_gain));
        } else {
            if (is_turned(object)) position = rotated(position, state.head_rotation);
            const BinauralSource source = source_at(position, object, !is_anechoic(object));
            node.premix_gains = synthesize(pca, set, source, node.left, node.right, phase_scratch);
        }
        // Has to come last, as it inspects the finished filters of both ears, whichever branch
        // wrote them.
        node.complex_groups = count_complex_groups(node);
    }
};

// True when the rotation is a new one.
bool store_rotation(DirectState& state, const int32_t* rotation) {
    if (!rotation || std::equal(state.head_rotation.begin(), state.head_rotation.end(), rotation)) return false;
    std::copy_n(rotation, state.head_rotation.size(), state.head_rotation.begin());
    return true;
}

void follow_rate(DirectState& state, uint32_t rate) {
    state.lfe_filter = TAV_GMX_PVT_corvane_lfe_filter_select(rate);
    // A rate without tables keeps the previous ones, so the pointer does not become null here.
    if (const RateTables* tables = find_rate_tables(rate)) state.rate_tables = tables;
}

}  // namespace

void TAV_GMX_PVT_corvane_direct_update_metadata(DirectState* state, const PcaTuning* pca, const SpeakerTuning* speakers,
                                                float lfe_object_gain, const Object* records, uint32_t num_objects,
                                                const int32_t* head_rotation, void* scratch) {
    // Stored before any filter is designed, because the designer reads the rotation through its
    // reference to the state.
    const bool head_has_moved = store_rotation(*state, head_rotation);
    follow_rate(*state, pca->sample_rate);
    const FilterDesigner designer = {*state, *pca, speakers, *Arena(scratch).take<Spectrum>()};

    tav_gmx_pvt_pca_hrtf_state& lists = *state->pca;
    // The lists are linked afresh in every update, while the filters stay in their nodes. An
    // unchanged object thus costs no more than a push.
    lists.hrtf_list = lists.lfe_list = lists.pan_list = nullptr;
    state->num_room_objects = 0;

    for (uint32_t channel = 0; channel < num_objects; ++channel) {
        Object& object = state->prev_objects[channel];
        // Without records nothing counts as changed, and the stored ones still decide each
        // object's route. A new route always comes with a changed record, so the filters are
        // computed whenever an object moves to another list that needs them.
        const bool has_changed = records && records[channel] != object;
        if (has_changed) object = records[channel];

        Node& node = lists.nodes[channel];
        node.channel = channel;
        if (object.is_lfe) {
            push(lists.lfe_list, node);
            // Computed even for an unchanged record, since lfe_object_gain is an argument of its
            // own and can differ from call to call.
            node.lfe_gain = linear_gain(object) * lfe_object_gain;
        } else if (object.render_group == kPannedGroup) {
            push(lists.pan_list, node);
            // A head movement recomputes every panned object, whether or not it follows the head;
            // the binaural ones below are recomputed only if they do.
            if (has_changed || head_has_moved) designer.design_panned(node, object);
        } else {
            push(lists.hrtf_list, node);
            // Refreshed on every update, so a change of the near group's mode acts on the premix
            // at once, ahead of the filters.
            node.no_room = designer.is_anechoic(object);
            state->num_room_objects += object.render_group != kNearGroup;
            if (has_changed || (head_has_moved && object.follows_head)) designer.design_binaural(node, object);
        }
    }
}
