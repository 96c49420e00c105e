/*
 * Runs the downmixer on probes and compares its output rows with a reference written as weight
 * vectors. Each source row sounds in a bin of its own, so the value found in that bin is the
 * weight with which the row was mixed in. The reference comes from expected: folds between
 * surround layouts are taken side by side from expected_side, stereo goes through 5.1 except from
 * 5.1.2, and mono goes through stereo. Rows run left, right, centre, LFE, then left and right
 * pairs of surrounds, rears and heights.
 */
#include "spatial/downmixer.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <valarray>

#include "support/hybrid_block.h"
#include "support/memory.h"

namespace tav::test {
namespace {

// The reference works on named speakers, each a vector of the weights with which it holds the source's rows.
using Mix = std::valarray<double>;
using Mixes = std::vector<Mix>;

constexpr double q = 0.70710677;
// All four differ, so a swapped gain changes the result.
constexpr float kCentreGain = 0.31f, kSurroundGain = 0.43f, kCrossGain = 0.22f, kLfeGain = 0.11f;

Mixes source_rows(tav_gmx_process_format format) {
    Mixes rows(channel_count(format), Mix(kMaxChannels));
    for (size_t row = 0; row < rows.size(); ++row) rows[row][row] = 1;
    return rows;
}

// The left front, surround and further channels of the target (side 0), or the right ones; empty without a fold.
Mixes expected_side(tav_gmx_process_format from, tav_gmx_process_format to, bool matrixed, size_t side) {
    const Mixes in = source_rows(from);
    if (in.size() < 8) return {};
    const Mix none(kMaxChannels);
    const bool has_rears = base_layout(from) == 7;
    // Heights are the last rows: for 7.1.4 the first left one is 12 - 4 = 8, and its rear partner
    // lies two further on.
    const size_t heights = in.size() - height_count(from) + side;
    const Mix front = in[side], surround = in[4 + side];
    const Mix rear = has_rears ? in[6 + side] : none, far_rear = has_rears ? in[7 - side] : none;
    const Mix top = height_count(from) >= 2 ? in[heights] : none;
    const Mix top_rear = height_count(from) == 4 ? in[heights + 2] : none;
    const Mix back = surround + rear;
    // The explicit Mix gives both branches one type; valarray operators may otherwise return
    // differing expression types that refer to their operands.
    const Mix crossed = matrixed ? Mix(surround + 0.87 * rear + 0.5 * far_rear) : back;
    const Mix tops = q * (top + top_rear), raised_front = front + q * top;
    const Mix with_two = matrixed ? Mix(back + q * top) : Mix(0.9173 * (back + top));
    // Only the rear heights go in here, since raised_front has already taken the front ones.
    const Mix with_four = matrixed ? Mix(back + q * top_rear) : Mix(q * (back + top_rear));
    std::map<std::pair<int, int>, Mixes> folds = {
        {{k7_1_4, k7_1_2}, {front, surround, rear, tops}},
        {{k7_1_4, k5_1_4}, {front, crossed, top, top_rear}},
        {{k7_1_4, k7_1}, {raised_front, surround, rear + q * top_rear}},
        {{k7_1_4, k5_1_2}, {front, crossed, tops}},
        {{k7_1_4, k5_1}, {raised_front, with_four}},
        {{k5_1_4, k7_1_2}, {front, none, surround, tops}},
        {{k5_1_4, k7_1}, {raised_front, none, surround + q * top_rear}},
        {{k5_1_4, k5_1_2}, {front, surround, tops}},
        {{k5_1_4, k5_1}, {raised_front, with_four}},
        {{k7_1_2, k5_1_4}, {front, back, q * top, q * top}},
        {{k7_1_2, k7_1}, {front, 0.9306 * surround + 0.9173 * top, 0.9173 * rear}},
        {{k7_1_2, k5_1_2}, {front, back, top}},
        {{k7_1_2, k5_1}, {front, with_two}},
        {{k5_1_2, k7_1}, {front, q * top, surround}},
        {{k5_1_2, k5_1}, {front, with_two}},
        {{k7_1, k5_1}, {front, crossed}},
    };
    // A pair missing from the map gets an empty list inserted and returned, which makes expected
    // leave the rows alone.
    return folds[{from, to}];
}

Mixes stereo_fold(const Mixes& x, bool matrixed) {
    // The gains count double: a centre gain of 0.31 mixes in at 0.62.
    const Mix common = 2.0 * kCentreGain * x[2] + 2.0 * kLfeGain * x[3];
    const double same = 2.0 * kSurroundGain, cross = 2.0 * kCrossGain;
    if (!matrixed) return {x[0] + common + same * x[4], x[1] + common + same * x[5]};
    // Left subtracts both surrounds and right adds them, so the surrounds end up in opposite phase
    // on the two sides.
    return {x[0] + common - same * x[4] - cross * x[5], x[1] + common + cross * x[4] + same * x[5]};
}

Mixes expected(tav_gmx_process_format from, tav_gmx_process_format to, bool matrixed) {
    Mixes x = source_rows(from);
    // Equal counts go on, since 7.1 and 5.1.2 both have 8 channels but differ in layout.
    if (from == to || channel_count(to) > x.size()) return x;
    if (to == kMono) {
        // Matrixed mono from 5.1.2 goes through a plain 5.1 fold, although matrixed stereo from it
        // has weights of its own.
        x = from == k5_1_2 && matrixed ? stereo_fold(expected(from, k5_1, false), true)
                                       : expected(from, kStereo, matrixed);
        return {q * (x[0] + x[1])};
    }
    if (to == kStereo && from == k5_1_2) {
        const Mix left = x[4] + x[6], right = x[5] + x[7], centre = q * x[2];
        if (!matrixed) return {x[0] + centre + 0.7718 * left, x[1] + centre + 0.7718 * right};
        return {x[0] + centre - 0.798051 * left - 0.45865 * right, x[1] + centre + 0.45865 * left + 0.798051 * right};
    }
    if (to == kStereo) return stereo_fold(expected(from, k5_1, matrixed), matrixed);
    for (const size_t side : {0, 1}) {
        const Mixes pairs = expected_side(from, to, matrixed, side);
        // Pairs 0, 1, 2 and 3 land in rows 0, 4, 6 and 8, plus the side; centre and LFE in rows 2
        // and 3 stay as they are.
        for (size_t pair = 0; pair < pairs.size(); ++pair) x[(pair == 0 ? 0 : 2 + 2 * pair) + side] = pairs[pair];
    }
    x.resize(channel_count(to));
    return x;
}

// Row n sounds in one bin of its own; the last of them is the odd bin at the end of a row.
constexpr uint32_t kFirstProbe = kBins - kMaxChannels;
constexpr uint32_t kProbedSlot = kSlots - 1;

void fill_with_probes(HybridBlock& block, uint32_t channels) {
    block.reset(channels);
    // The imaginary part is -2 times the real one, so a weight has to act on both alike.
    for (uint32_t row = 0; row < channels; ++row) block.at(row, kProbedSlot, kFirstProbe + row) = {1, -2};
}

void expect_mixes(HybridBlock& block, const Mixes& mixes) {
    for (uint32_t row = 0; row < mixes.size(); ++row) {
        for (uint32_t source = 0; source < kMaxChannels; ++source) {
            const vmr_complex value = block.at(row, kProbedSlot, kFirstProbe + source);
            ASSERT_NEAR(value.re, mixes[row][source], 1e-6) << "row " << source << " into row " << row;
            ASSERT_EQ(value.im, -2 * value.re);
        }
    }
}

TEST(Downmixer, FoldsEveryPairOfLayouts) {
    constexpr std::array kLayouts = {kMono, kStereo, k5_1, k7_1, k5_1_2, k7_1_2, k5_1_4, k7_1_4};
    Memory scratch(TAV_GMX_PVT_simple_downmixer_query_scratch(kBins));
    HybridBlock block(0);
    for (const auto from : kLayouts) {
        for (const auto to : kLayouts) {
            for (const int32_t type : {kPlainDownmix, kMatrixedDownmix}) {
                SCOPED_TRACE(testing::Message() << std::hex << from << " to " << to << ", type " << type);
                fill_with_probes(block, channel_count(from));
                // For example, plain 7.1.4 to 5.1 gives the left surround a weight of 0.707 in the
                // probes of rows 4, 6 and 10.
                TAV_GMX_PVT_simple_downmixer_process(&block.view, channel_count(to), kCentreGain, kSurroundGain,
                                                     kCrossGain, kLfeGain, type, height_count(from), height_count(to),
                                                     scratch.get());
                EXPECT_EQ(block.view.channels, channel_count(to));
                expect_mixes(block, expected(from, to, type == kMatrixedDownmix));
            }
        }
    }
}

TEST(Downmixer, ReadsTheHeightCountOnlyWhereTheChannelCountIsAmbiguous) {
    Memory scratch(TAV_GMX_PVT_simple_downmixer_query_scratch(kBins));
    HybridBlock block(0);
    // Twelve channels can only be 7.1.4 and fold even with a height count of 0. Ten could be 7.1.2
    // or 5.1.4, so without a count the rows stay as they were.
    for (const auto& [channels, mixes] :
         {std::pair{12u, expected(k7_1_4, kStereo, false)}, {10u, source_rows(k7_1_2)}}) {
        fill_with_probes(block, channels);
        TAV_GMX_PVT_simple_downmixer_process(&block.view, 2, kCentreGain, kSurroundGain, kCrossGain, kLfeGain,
                                             kPlainDownmix, 0, 0, scratch.get());
        expect_mixes(block, mixes);
    }
}

TEST(Downmixer, SingleSlotFoldsTakeTheirRowsInOrder) {
    HybridBlock block(0);
    const auto row = [&](uint32_t channel) { return &block.at(channel, kProbedSlot, 0); };
    fill_with_probes(block, 10);
    simple_downmixer_X14toX1(row(0), row(1), row(4), row(5), row(6), row(7), row(8), row(9), kMatrixedDownmix, kBins);
    expect_mixes(block, expected(k5_1_4, k5_1, true));

    fill_with_probes(block, 8);
    // The surrounds move to the rears, overwriting what sounded there, and leave silence behind.
    simple_downmixer_51to71(row(4), row(5), row(6), row(7), kBins);
    const Mixes x = source_rows(k7_1);
    expect_mixes(block, {x[0], x[1], x[2], x[3], 0.0 * x[4], 0.0 * x[5], x[4], x[5]});
}

}  // namespace
}  // namespace tav::test
