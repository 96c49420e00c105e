// The per-slot work of the direct renderer.
#include "signal/layout.h"
#include "spatial/renderer/direct.h"

namespace tav::renderer {
namespace {

Complex4 row_group(const vmr_complex* row, size_t group) { return Complex4::load(row + group * kLanes); }

void add_filtered(const Node& node, const vmr_complex* row, float* left, float* right) {
    const size_t complex_groups = node.complex_groups;
    for (size_t group = 0; group < complex_groups; ++group) {
        const Complex4 x = row_group(row, group);
        add_to_group(left, group, x * load_group(node.left.data(), group));
        add_to_group(right, group, x * load_group(node.right.data(), group));
    }
    for (size_t group = complex_groups; group < kRowGroups; ++group) {
        const Complex4 x = row_group(row, group);
        add_to_group(left, group, x * load_group(node.left.data(), group).re);
        add_to_group(right, group, x * load_group(node.right.data(), group).re);
    }
}

void add_lfe(const float* filter, F4 gain, const vmr_complex* row, float* left, float* right) {
    for (size_t group = 0; group < groups_for(kSplitBins); ++group) {
        const Complex4 x = row_group(row, group) * (gain * F4::load(filter + group * kLanes));
        add_to_group(left, group, x);
        add_to_group(right, group, x);
    }
}

}  // namespace

void mix_ears(const DirectState& state, SlotRows rows, bool direct_on, float* left, float* right) {
    const auto add_list = [&](const Node* first) {
        if (!direct_on) return;
        for (const Node* node = first; node; node = node->next) add_filtered(*node, rows.of(*node), left, right);
    };
    add_list(state.pca->hrtf_list);
    for (const Node* node = state.pca->lfe_list; node; node = node->next) {
        add_lfe(state.lfe_filter, node->lfe_gain, rows.of(*node), left, right);
    }
    add_list(state.pca->pan_list);
}

void mix_premix(const DirectState& state, SlotRows rows, uint32_t bins, uint32_t lines, float* premix) {
    for (const Node* node = state.pca->hrtf_list; node; node = node->next) {
        if (node->no_room) continue;
        const vmr_complex* row = rows.of(*node);
        for (size_t line = 0; line < lines; ++line) {
            const F4 gain = node->premix_gains[line];
            for (size_t group = 0; group < groups_for(bins); ++group) {
                add_to_group(premix, line_index(group, line), row_group(row, group) * gain);
            }
        }
    }
}

void render_ears(const DirectState& state, SlotRows rows, bool direct_on, const clvec_buffer& out, uint32_t bins) {
    alignas(16) Spectrum left{};
    alignas(16) Spectrum right{};
    mix_ears(state, rows, direct_on, left.data(), right.data());
    TAV_GMX_PVT_interleave_and_offset_store(left.data(), out.data[kLeft][rows.slot], 1, 0, bins);
    TAV_GMX_PVT_interleave_and_offset_store(right.data(), out.data[kRight][rows.slot], 1, 0, bins);
}

}  // namespace tav::renderer
