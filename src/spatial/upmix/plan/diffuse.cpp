/*
 * Adds ambience to the outputs through a gain for each output, band and component. When more than
 * the two ambience components are wanted, three further rows are first made from delayed copies of
 * those two, then all are mixed in one pass. The delays sit in a single ring whose layout is
 * worked out at compile time. The ring's position moves one entry per decorrelated slot, so slots
 * must come in order and once each.
 */
#include "spatial/upmix/plan/diffuse.h"

#include <algorithm>

#include "signal/bin_loop.h"
#include "spatial/upmix/plan/plan.h"

using namespace tav;

namespace {

using Decorrelator = tav_gmx_pvt_ngcs_decorrelator;

// In slots.
using Delays = std::array<uint16_t, 3>;

// Covers the bins from the previous range's end up to, but not including, end_bin, so the ranges
// must rise.
struct DelayRange {
    uint32_t end_bin;
    Delays delays;
};

// Among the narrow bins the three delays take turns, so that neighbouring frequencies differ too.
constexpr DelayRange kDelayRanges[] = {{2, {29, 31, 23}},  {4, {23, 29, 31}},  {5, {31, 23, 29}},  {7, {29, 31, 23}},
                                       {10, {23, 29, 31}}, {12, {17, 19, 13}}, {14, {13, 17, 19}}, {15, {19, 13, 17}},
                                       {16, {17, 19, 13}}, {17, {13, 17, 19}}, {19, {19, 13, 17}}, {31, {11, 7, 5}},
                                       {41, {7, 5, 1}},    {kBins, {2, 3, 1}}};

// Counted from the ring's position.
struct DelayLine {
    // Where this slot's entry is written; a tap is this offset plus its delay.
    uint16_t input;
    Delays taps;
};

constexpr std::array<DelayLine, kBins> kDelayLines = [] {
    std::array<DelayLine, kBins> lines{};
    uint32_t bin = 0;
    uint16_t start = 0;
    for (const auto& [end_bin, delays] : kDelayRanges) {
        for (; bin < end_bin; ++bin) {
            lines[bin].input = start;
            for (size_t tap = 0; tap < delays.size(); ++tap) lines[bin].taps[tap] = start + delays[tap];
            // Each line takes as many entries as its longest delay. Bin 0 writes at 0 and reads at
            // 29, 31 and 23; bin 1 writes at 31, the very entry that bin 0 reads last.
            start += std::ranges::max(delays);
        }
    }
    return lines;
}();

// The last line reaches furthest. An offset equal to the ring's length would wrap onto bin 0's
// input, which has already been overwritten in the same slot.
static_assert(std::ranges::max(kDelayLines.back().taps) < Decorrelator::kRingLength);

template <uint32_t Components>
void mix_components(vmr_complex* const* outputs, const vmr_complex* const* components, const float* gains,
                    uint32_t output_count, const uint32_t* band_ends) {
    for (uint32_t band = 0; band < kMaxBands; ++band) {
        for_bins(band_start(band_ends, band), band_ends[band], [&](auto at) {
            decltype(at.read(nullptr)) values[Components];
#pragma GCC unroll kMaxMixingComponents
            // Read once per step and reused for every output; the fixed count lets the loops
            // unroll.
            for (uint32_t i = 0; i < Components; ++i) values[i] = at.read(components[i]);
            for (uint32_t output = 0; output < output_count; ++output) {
                const float* gain = gains + (output * kMaxBands + band) * Components;
                // Adds to what the output already holds, so the steered sound has to be there
                // first.
                auto sum = at.read(outputs[output]);
#pragma GCC unroll kMaxMixingComponents
                for (uint32_t i = 0; i < Components; ++i) sum += values[i] * gain[i];
                at.write(outputs[output], sum);
            }
        });
    }
}

}  // namespace

void TAV_GMX_PVT_init_hcqmf_3ch_decorr(Decorrelator* decorrelator) {
    decorrelator->ring.fill({});
    decorrelator->position = 0;
}

void TAV_GMX_PVT_ngcs_diffuse_init(Decorrelator* decorrelator) { TAV_GMX_PVT_init_hcqmf_3ch_decorr(decorrelator); }

void TAV_GMX_PVT_ngcs_diffuse_reset(Decorrelator* decorrelator) { TAV_GMX_PVT_init_hcqmf_3ch_decorr(decorrelator); }

// A line's input is the oldest entry of the line before it, so the bins must be taken in rising order.
void TAV_GMX_PVT_calc_hcqmf_3ch_decorr(Decorrelator* decorrelator, vmr_complex* const* components) {
    // Stepping back makes an entry written at offset n appear at n + 1 in the next slot. The first
    // step wraps below zero, which does no harm because the ring's length of 1024 divides the
    // range of the unsigned position.
    const uint32_t position = --decorrelator->position;
    const auto entry = [&](uint32_t offset) -> Decorrelator::Entry& {
        return decorrelator->ring[(position + offset) % Decorrelator::kRingLength];
    };
    vmr_complex* const* decorrelated = components + kAmbienceComponents;
    for (uint32_t bin = 0; bin < kBins; ++bin) {
        const DelayLine& line = kDelayLines[bin];
        const Decorrelator::Entry first = entry(line.taps[0]);
        const Decorrelator::Entry second = entry(line.taps[1]);
        const Decorrelator::Entry third = entry(line.taps[2]);
        // Each row pairs a and b at different delays, and each tap gives its a to one row and its
        // b to another. In bin 0 this row holds a from 23 slots ago and b from 29.
        decorrelated[0][bin] = third.a + first.b;
        decorrelated[1][bin] = second.a + third.b;
        decorrelated[2][bin] = first.a + second.b;
        entry(line.input) = {components[0][bin], components[1][bin]};
    }
}

void TAV_GMX_PVT_ngcs_diffuse_run(Decorrelator* decorrelator, vmr_complex* const* outputs,
                                  vmr_complex* const* components, const float* gains, uint32_t component_count,
                                  uint32_t output_count, const uint32_t* band_ends) {
    constexpr std::array kMixers = {mix_components<2>, mix_components<3>, mix_components<4>, mix_components<5>};
    // Writes all three extra rows even if fewer are mixed, so `components` needs five rows
    // whenever the count exceeds two.
    if (component_count > kAmbienceComponents) TAV_GMX_PVT_calc_hcqmf_3ch_decorr(decorrelator, components);
    // The count must be 2 to 5, as it picks the mixer by its distance from two.
    kMixers[component_count - kAmbienceComponents](outputs, components, gains, output_count, band_ends);
}
