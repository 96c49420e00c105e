/*
 * Gathers one line's bins from grouped storage into a plain row, whole vectors first and then the
 * bins left over.
 */
#include "spatial/renderer/bin_groups.h"

using namespace tav;
using namespace tav::renderer;

void TAV_GMX_PVT_interleave_and_offset_store(const float* src, vmr_complex* dst, uint32_t stride, uint32_t index,
                                             uint32_t count) {
    for (size_t group = 0; group < count / kLanes; ++group) {
        load_group(src, group * stride + index).store(dst + group * kLanes);
    }
    for (uint32_t bin = round_down_to_lanes(count); bin < count; ++bin) {
        dst[bin] = {src[grouped_index(bin, 2 * index, 2 * stride)], src[grouped_index(bin, 2 * index + 1, 2 * stride)]};
    }
}
