// The height virtualizer on blocks of bins, and the delay line that it is built on.
#include <gtest/gtest.h>

#include <complex>

#include "spatial/height/virtualizer.h"
#include "support/exact.h"
#include "support/hybrid_block.h"
#include "support/memory.h"
#include "support/meters.h"

namespace tav::test {
namespace {

using namespace height;

// Two fields travel through a line of four entries: a plain 16-bit number and a typed one of two
// rows of three complex values. Neither the query nor the init is told how many fields there are,
// so the empty third entry has to end the table.
TEST(TypedDelayLine, DelaysPlainAndTypedFieldsAlike) {
    constexpr tav_gmx_pvt_delay_line_clvec_config kTwoRows = {2, 3};
    tav_gmx_pvt_delay_line_field table[] = {{}, TAV_GMX_PVT_A_HP_HEIGHT_REVERB_LINE_FIELDS[0], {}};
    table[0].size = table[0].alignment = sizeof(int16_t);
    table[1].arg = &kTwoRows;
    Memory memory(TAV_GMX_PVT_delay_line_query_memory(table, 4));
    tav_gmx_pvt_delay_line* line = TAV_GMX_PVT_delay_line_init(table, 4, memory.get());

    vmr_complex values[3] = {};
    // Both rows point at one array, so a write should store the same values twice. The lambda
    // below reads the last row, which would show a copy that stopped after the first.
    vmr_complex* rows[] = {values, values};
    const tav_gmx_pvt_delay_line_clvec_field slot = {rows, 2};
    int16_t number = 0;
    const void* const sources[] = {&number, &slot};
    const auto peek = [&](uint32_t offset) {
        void* fields[2];
        void** const outputs[] = {&fields[0], &fields[1]};
        TAV_GMX_PVT_delay_line_peek_indirect_offset(line, table, offset, outputs);
        const auto* typed = static_cast<tav_gmx_pvt_delay_line_clvec_field*>(fields[1]);
        return std::pair<int, int>(*static_cast<int16_t*>(fields[0]), typed->rows[typed->row_count - 1][2].re);
    };

    for (const int count : {4, 1, 3}) {
        // Only the round with count 3 starts from a value: number is still 7 after the loop before
        // it. In the other rounds a null source has to leave zero. The typed field is expected to
        // come back as zero each time, even when its slot still holds the 6 written last.
        const int start = count == 3 ? number : 0;
        const void* const resets[] = {start != 0 ? &number : nullptr, &slot};
        TAV_GMX_PVT_delay_line_reset(line, table, count, resets);
        for (number = 1; number < 7; ++number) {
            // With a delay of 4 and number at 5, the oldest entry is 1. While the difference is
            // zero or less, the oldest entry still stems from the reset.
            const int oldest = number - count;
            EXPECT_EQ(peek(0), oldest > 0 ? std::pair(oldest, oldest) : std::pair(start, 0));
            values[2].re = number;
            TAV_GMX_PVT_delay_line_write(line, table, sources);
            EXPECT_EQ(peek(count - 1), (std::pair<int, int>(number, number)));
        }
    }

    void* oldest = nullptr;
    // A null output skips its field. The last round kept three entries, 4, 5 and 6, so the oldest
    // is 4.
    void** const only_the_number[] = {&oldest, nullptr};
    TAV_GMX_PVT_delay_line_peek_indirect(line, table, only_the_number);
    EXPECT_EQ(*static_cast<int16_t*>(oldest), 4);
}

// Holds one state across calls, so a second impulse meets the room tail of the first unless the
// parts are reset in between. The memory is declared before the state, because the state is built
// inside it. After a call the first two channels of the block hold the ears.
struct Virtualizer {
    // One block, in which `channel` is 1 in every bin of the first slot.
    void hear_impulse(const tav_gmx_pvt_hp_height_coefs& coefs, uint32_t channels, uint32_t channel, int32_t distance) {
        block.reset(channels);
        std::fill_n(&block.at(channel, 0, 0), kBins, vmr_complex{1, 0});
        Memory scratch(TAV_GMX_PVT_hp_height_query_scratch(0, channels));
        EXPECT_EQ(TAV_GMX_PVT_hp_height_process(state, &coefs, &block.view, scratch.get(), distance), 2);
    }

    Memory memory{TAV_GMX_PVT_hp_height_query_memory()};
    tav_gmx_pvt_hp_height* state = TAV_GMX_PVT_hp_height_init(memory.get());
    HybridBlock block{2};
};

// The response of one bin of the room to an impulse, from its difference equations.
std::vector<std::array<Exact, 2>> room_response(const tav_gmx_pvt_hp_height_coefs& coefs, uint32_t bin, int slots) {
    using History = std::vector<Exact>;
    const auto at = [](const History& x, int slot) { return slot < 0 ? 0 : x[slot]; };
    History input(slots);
    input[0] = exact(coefs.input_filter[bin]);
    for (const int delay : {1, 2, 3}) {
        // The copy is needed because the stage overwrites its input slot by slot: x gives the old
        // samples, while the last term must read this stage's own earlier output.
        const History x = input;
        const double g = coefs.diffuser_coefficient;
        for (int t = 0; t < slots; ++t) input[t] = g * x[t] + at(x, t - delay) - g * at(input, t - delay);
    }
    std::vector<History> lines(kLines, History(slots));
    std::vector<std::array<Exact, 2>> ears(slots);
    for (int t = 0; t < slots; ++t) {
        for (uint32_t i = 0; i < kLines; ++i) {
            Exact sum = input[t];
            for (uint32_t j = 0; j < kLines; ++j) {
                // Lines after i have no value at t yet, so this order of evaluation holds only
                // while every delay is at least 1.
                sum += Exact(coefs.feedback[i][j]) * at(lines[j], t - coefs.delays[j]);
            }
            lines[i][t] = exact(coefs.line_gains[i][bin]) * sum;
            const Exact tap = at(lines[i], t + 1 + coefs.tap_offset - coefs.delays[i]);
            for (const uint32_t ear : {kLeft, kRight}) ears[t][ear] += Exact(coefs.tap_gains[ear][i][bin]) * tap;
        }
    }
    return ears;
}

TEST(HeightVirtualizer, TheRoomFollowsItsDifferenceEquations) {
    constexpr uint32_t kFullLengths[] = {18, 23, 28, 32};
    auto longest = kCoefs44k[0];
    longest.delays = kFullLengths;
    for (const auto& coefs : {kCoefs48k[0], kCoefs32k[0], longest}) {
        Virtualizer virtualizer;
        HybridBlock& block = virtualizer.block;
        Memory scratch(TAV_GMX_PVT_hp_height_query_scratch(0, 2));
        // The 80 slots have to be a multiple of kSlots, or the last block would read past the end
        // of the expected response.
        const auto expected = room_response(coefs, 30, 80);
        for (uint32_t start = 0; start < expected.size(); start += kSlots) {
            block.reset(3);
            block.at(kCentre, 0, 30).re = start == 0;
            // The room is added to the ears, so what is already in one has to survive. It must not
            // feed the room either, which listens to the third channel here.
            block.at(kRight, 2, 30).im = 1;
            TAV_GMX_PVT_hp_height_fdn_ane_mixing_process(virtualizer.state, &coefs, &block.view, scratch.get());
            block.at(kRight, 2, 30).im -= 1;
            for (uint32_t i = 0; i < 2 * kSlots; ++i) {
                EXPECT_LT(std::abs(exact(block.at(i % 2, i / 2, 30)) - expected[start + i / 2][i % 2]), 1e-6) << start;
            }
        }
    }
}

TEST(HeightVirtualizer, EveryChannelOfEveryLayoutHasTheGainsOfItsPlace) {
    struct Place {
        double near, far, degrees;
    };
    constexpr Place kFront = {0.7943, 0.7012, -7.3}, kSide = {0.8676, 0.7311, -11}, kRear = {0.8397, 0.7127, -7};
    constexpr Place kTop = {0.8887, 0.7738, -7.3}, kTopFront = {0.8689, 0.7711, -5.6},
                    kTopRear = {0.8532, 0.7585, -5.1};
    const std::pair<tav_gmx_process_format, std::vector<Place>> layouts[] = {
        {k5_1, {kRear}},
        {k7_1, {kSide, kRear}},
        {k5_1_2, {kRear, kTop}},
        {k7_1_2, {kSide, kRear, kTop}},
        {k5_1_4, {kRear, kTopFront, kTopRear}},
        {k7_1_4, {kSide, kRear, kTopFront, kTopRear}}};
    for (const auto& [format, others] : layouts) {
        for (uint32_t channel = 0; channel < channel_count(format); ++channel) {
            // From channel 4 on, each pair shares a place: channel 9 of 7.1.4 gives 9 / 2 - 2 = 2,
            // which is kTopFront.
            const Place place = channel < kCentre    ? kFront
                                : channel == kCentre ? Place{0.7441, 0.7441, 0}
                                : channel == kLfe    ? Place{0.7071, 0.7071, 0}
                                                     : others[channel / 2 - 2];
            // A new virtualizer for each channel keeps the room tail of the previous impulse out
            // of the measurement.
            Virtualizer virtualizer;
            virtualizer.hear_impulse(kCoefs48k[layout_family(format)], channel_count(format), channel, 4);
            const Exact far = std::polar(place.far, place.degrees * std::numbers::pi / 180);
            // The first slot holds the direct sound alone, to within the tolerance. Even channels
            // are nearer to the left ear and odd ones to the right. Centre and LFE have equal
            // gains for both, so it does not matter which ear counts as near.
            EXPECT_LT(std::abs(exact(virtualizer.block.at(channel % 2, 0, 0)) - place.near), 1e-4) << channel;
            EXPECT_LT(std::abs(exact(virtualizer.block.at(1 - channel % 2, 0, 0)) - far), 1e-4) << channel;
            EXPECT_EQ(virtualizer.block.at(kLeft, 1, 0).re == 0, channel == kLfe) << "only the LFE has no room";
        }
    }
}

TEST(HeightVirtualizer, DistanceTradesDirectSoundForRoom) {
    Virtualizer virtualizer;
    const auto hear = [&](int32_t distance) {
        // Both the diffuser and the reverb have to be emptied, or the second measurement would
        // include the tail of the first.
        TAV_GMX_PVT_hp_height_fdn_allpass_reset(virtualizer.state->diffuser);
        TAV_GMX_PVT_hp_height_reverb_reset(virtualizer.state->reverb);
        virtualizer.hear_impulse(kCoefs48k[0], 6, kLeft, distance);
        return std::pair(exact(virtualizer.block.at(kLeft, 0, 20)), exact(virtualizer.block.at(kLeft, 3, 20)));
    };
    const auto [near_direct, near_room] = hear(4);
    EXPECT_NEAR(virtualizer.state->fdn_gain, 0.2498, 1e-4);
    const auto [far_direct, far_room] = hear(64);
    EXPECT_NEAR(std::abs(far_direct / near_direct), 0.8535, 1e-4);
    // 24.1 dB is 20 log10(64 / 4): the room grows against the direct sound in proportion to the
    // distance.
    EXPECT_NEAR(db_from_power(std::norm(far_room / far_direct * near_direct / near_room)), 24.1, 0.05);
}

}  // namespace
}  // namespace tav::test
