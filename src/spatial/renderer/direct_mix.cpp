// The per-slot work of the direct renderer.
#include <algorithm>
#include <functional>
#include <utility>

#include "signal/layout.h"
#include "spatial/renderer/direct.h"

namespace tav::renderer {
namespace {

Complex4 row_group(const vmr_complex* row, size_t group) { return Complex4::load(row + group * kLanes); }

struct Source {
    const Node* node;
    const vmr_complex* row;
};

// Calls `add` with the wanted nodes in their order, two at a time while there are two: that halves the passes over
// the sums.
template <typename Wanted, typename Add>
void in_pairs(const Node* first, SlotRows rows, Wanted is_wanted, Add add) {
    // Holds a node until a partner turns up. Three wanted nodes a, b, c lead to add(a, b) and then
    // add(c), so `add` has to accept one source as well as two.
    Source waiting{};
    for (const Node* node = first; node; node = node->next) {
        if (!is_wanted(*node)) continue;
        const Source source = {node, rows.of(*node)};
        if (waiting.node) {
            add(std::exchange(waiting, {}), source);
        } else {
            waiting = source;
        }
    }
    if (waiting.node) add(waiting);
}

// `part_of` picks what counts of a group of a filter.
template <typename PartOf, typename... Sources>
void add_filtered_groups(size_t begin, size_t end, PartOf part_of, float* left, float* right, Sources... sources) {
    for (size_t group = begin; group < end; ++group) {
        // The sums are loaded and stored once per group for all the sources together, which is
        // where a pair saves work.
        Complex4 left_sum = load_group(left, group);
        Complex4 right_sum = load_group(right, group);
        const auto add = [&](Source source) {
            const Complex4 x = row_group(source.row, group);
            left_sum += x * part_of(load_group(source.node->left.data(), group));
            right_sum += x * part_of(load_group(source.node->right.data(), group));
        };
        (add(sources), ...);
        store_group(left, group, left_sum);
        store_group(right, group, right_sum);
    }
}

template <typename... Sources>
void add_filtered(float* left, float* right, Sources... sources) {
    const auto real_part = [](Complex4 filter) { return filter.re; };
    // The larger count is right for both sources. With 5 and 2, groups 0 to 4 are multiplied as
    // complex; the second filter's imaginary parts are zero from group 2 on, so its result is the
    // same, only dearer. From group 5 on neither filter has an imaginary part to lose.
    const size_t complex_groups = std::max({sources.node->complex_groups...});
    add_filtered_groups(0, complex_groups, std::identity(), left, right, sources...);
    add_filtered_groups(complex_groups, kRowGroups, real_part, left, right, sources...);
}

struct WeightedRow {
    const vmr_complex* row;
    F4 gain;
};

template <typename... Rows>
void add_to_line(float* premix, size_t line, size_t groups, Rows... rows) {
    for (size_t group = 0; group < groups; ++group) {
        const size_t index = line_index(group, line);
        // The fold adds each row, times its gain, to what the line already holds, so repeated
        // calls build up the premix.
        store_group(premix, index, (load_group(premix, index) + ... + (row_group(rows.row, group) * rows.gain)));
    }
}

void add_lfe(const float* filter, F4 gain, const vmr_complex* row, float* left, float* right) {
    // An LFE object reaches only the groups of the first kSplitBins bins, with the same signal in
    // both ears.
    for (size_t group = 0; group < groups_for(kSplitBins); ++group) {
        const Complex4 x = row_group(row, group) * (gain * F4::load(filter + group * kLanes));
        add_to_group(left, group, x);
        add_to_group(right, group, x);
    }
}

}  // namespace

void mix_ears(const DirectState& state, SlotRows rows, bool direct_on, float* left, float* right) {
    const auto add_list = [&](const Node* first) {
        // Applies to the binaural and panned lists. The LFE loop below does not ask, which is why
        // LFE objects sound regardless.
        const auto is_heard = [=](const Node&) { return direct_on; };
        in_pairs(first, rows, is_heard, [=](auto... sources) { add_filtered(left, right, sources...); });
    };
    add_list(state.pca->hrtf_list);
    for (const Node* node = state.pca->lfe_list; node; node = node->next) {
        add_lfe(state.lfe_filter, node->lfe_gain, rows.of(*node), left, right);
    }
    add_list(state.pca->pan_list);
}

void mix_premix(const DirectState& state, SlotRows rows, uint32_t bins, uint32_t lines, float* premix) {
    // Only the binaural list is walked, so panned and LFE objects do not feed the room. A node
    // marked no_room still counts in the ears.
    const auto feeds_room = [](const Node& node) { return !node.no_room; };
    in_pairs(state.pca->hrtf_list, rows, feeds_room, [=](auto... sources) {
        for (size_t line = 0; line < lines; ++line) {
            add_to_line(premix, line, groups_for(bins), WeightedRow{sources.row, sources.node->premix_gains[line]}...);
        }
    });
}

void render_ears(const DirectState& state, SlotRows rows, bool direct_on, const clvec_buffer& out, uint32_t bins) {
    // Starts from zero because the mix only adds to what it is given.
    alignas(16) Spectrum left{};
    alignas(16) Spectrum right{};
    // Both ears are finished before either is stored, as an output row may also be an object's
    // input row. Storing the left one first could spoil the right.
    mix_ears(state, rows, direct_on, left.data(), right.data());
    TAV_GMX_PVT_interleave_and_offset_store(left.data(), out.data[kLeft][rows.slot], 1, 0, bins);
    TAV_GMX_PVT_interleave_and_offset_store(right.data(), out.data[kRight][rows.slot], 1, 0, bins);
}

}  // namespace tav::renderer
