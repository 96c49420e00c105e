/*
 * Drives a binaural renderer through its C entry points and checks the sound that comes out in the
 * two ear channels. Most checks put a unit value into the bins of one slot, let the renderer
 * overwrite the block in place, and compare the response with flat gains, with another renderer or
 * with a slow reference model. Renderer state outlives a block, so the room tests depend on the
 * order of their calls: excite first, then run silent blocks and measure the tail. The blob tests
 * write a tuning to words, load it into memory of the size asked for, and check that it is taken
 * unchanged or refused without a trace.
 */
#include "spatial/renderer/renderer.h"

#include <gtest/gtest.h>

#include <complex>
#include <numbers>

#include "signal/rows.h"
#include "spatial/renderer/tuning_blob.h"
#include "support/exact.h"
#include "support/hybrid_block.h"
#include "support/memory.h"
#include "support/tuning_blob_writer.h"

using namespace tav;
using namespace tav::renderer;
using namespace tav::test;

namespace {

using Object = tav_gmx_pvt_corvane_object;

// Turns an amplitude ratio into decibels, so a ratio of 0.5 gives about -6.02 and a ratio of 0
// gives minus infinity.
double db(Exact x) { return 20 * std::log10(std::abs(x)); }

// The group and the head flag are set after the getter has filled the object, so they win over
// what it wrote. With follows_head at 1 the rotation matrix acts on the object: a centre bed under
// kQuarterTurn is heard from the left side.
Object bed(int32_t id, int32_t group = kNearGroup) {
    Object object;
    TAV_GMX_PVT_corvane_get_bed(id, &object);
    object.render_group = group;
    object.follows_head = 1;
    return object;
}

// Coordinates run from 0 to 32768: x from left to right, y from front to back and z upwards.
// Unlike the objects of bed(), these stay where they are when a rotation is passed.
Object placed(RoomPosition position, int32_t group = kNearGroup) {
    Object object = bed_object(kBedLeft, position);
    object.render_group = group;
    return object;
}

// What a unit value in every bin of one slot becomes in that slot.
struct Response {
    std::array<Exact, kBins> left;
    std::array<Exact, kBins> right;

    // For a symmetric head, the response to a source is the mirrored response to the source on the
    // other side of the room.
    Response mirrored() const { return {right, left}; }

    // Adds the differences of both ears in a bin and returns the largest such sum, not an average,
    // so a bound such as 1e-5 holds bin by bin. For example, flat(1, 0) and flat(0.707, 0.707) lie
    // 0.293 + 0.707 = 1 apart.
    double distance_to(const Response& other) const {
        double largest = 0;
        for (uint32_t bin = 0; bin < kBins; ++bin) {
            const double step = std::abs(left[bin] - other.left[bin]) + std::abs(right[bin] - other.right[bin]);
            if (!(step <= largest)) largest = step;
        }
        return largest;
    }
};

// The values are real, so a comparison with this response checks the phase as well as the level.
Response flat(double left, double right) {
    Response response;
    response.left.fill(left);
    response.right.fill(right);
    return response;
}

// Keeps one renderer with its memory, tuning and block together. The tuning is a public record of
// pointers, so a test can swap its room, head or speaker part between blocks; whatever it points
// to must then live as long as the renderer is used.
class Renderer {
public:
    explicit Renderer(uint32_t rate = 48000) : tuning(builtin_tuning(rate)) {}

    // The block is both input and output: the objects' channels go in and the two ears come out in
    // the same storage. The object count comes from the vector and not from the block, which lets
    // a test pass more objects than the block has channels.
    void process(const std::vector<Object>& objects, const int32_t* rotation = nullptr) {
        TAV_GMX_PVT_corvane_process(state, &tuning, &block.view, objects.size(), objects.data(), rotation,
                                    scratch_.get());
    }

    // Excites slot 0 of one channel and reads back slot 0 of the ears; what falls into later slots
    // stays in the block for the caller to measure. The channel picks which object carries the
    // unit values while the others stay silent. The renderer is not reset, so a room that still
    // rings from an earlier call adds to the result.
    Response respond(const std::vector<Object>& objects, const int32_t* rotation = nullptr, uint32_t channel = 0) {
        block.reset(objects.size());
        for (uint32_t bin = 0; bin < kBins; ++bin) block.at(channel, 0, bin) = {1, 0};
        process(objects, rotation);
        Response response;
        for (uint32_t bin = 0; bin < kBins; ++bin) {
            response.left[bin] = exact(block.at(kLeft, 0, bin));
            response.right[bin] = exact(block.at(kRight, 0, bin));
        }
        return response;
    }

    // With no input in the block, the energy returned can come only from what the renderer still
    // holds, which makes this the probe for room tails.
    double run_silent_block(const std::vector<Object>& objects) {
        block.reset(objects.size());
        process(objects);
        return block.energy(kLeft) + block.energy(kRight);
    }

private:
    // Sized for the largest room rather than for the tuning at hand, because tests put other rooms
    // into the tuning after the state has been set up.
    Memory memory_{TAV_GMX_PVT_corvane_query_memory(kMaxChannels, &kLargestRoom)};
    Memory scratch_{TAV_GMX_PVT_corvane_query_scratch(kMaxChannels)};

public:
    // Members are initialised in the order of their declaration, so memory_ must stay above this
    // line: the state is built inside that memory.
    tav_gmx_pvt_corvane_state* state = TAV_GMX_PVT_corvane_init(kMaxChannels, memory_.get());
    tav_gmx_pvt_corvane_tuning tuning;
    HybridBlock block{0};
};

// A 3 by 3 matrix for a turn by 90 degrees about the vertical axis, which takes a centre source to
// the left side. Its entries are 16384, half of full scale, so the tests that use it also rely on
// the scale having no effect.
constexpr int32_t kQuarterTurn[] = {0, 16384, 0, -16384, 0, 0, 0, 0, 16384};

TEST(RendererGeometry, MapsTheRoomOntoTheHead) {
    const auto set = [](float front_scale) {
        return tav_gmx_pvt_corvane_group_coefs{{-1, 1}, {-1, 1}, {-1, 1}, 1, 1, 1, 1, front_scale, 0.1f};
    };
    // The third row shows the warp in two steps. The corner at front 1, left -1 and height 1 is
    // first drawn in horizontally to (0.707, -0.707), which has length 1; that length and the
    // height 1 are then drawn in the same way, which gives (0.5, -0.5, 0.707). The last row shows
    // the front scale: left would be 0.5 there, and a scale of 2 halves it to 0.25.
    const struct {
        RoomPosition position;
        float front_scale;
        bool warp;
        Vector3 expected;
    } cases[] = {{{0, 0, 0}, 1, false, {1, 1, 0}},
                 {{0, 0, 0}, 1, true, {0.70711f, 0.70711f, 0}},
                 {{32768, 0, 32768}, 1, true, {0.5f, -0.5f, 0.70711f}},
                 {{16384, 16384, 16384}, 1, true, {0, 0, 0.5f}},
                 {{8192, 0, 0}, 2, false, {1, 0.25f, 0}}};
    for (const auto& c : cases) {
        const Object object = placed(c.position);
        const auto coefs = set(c.front_scale);
        float front, left, up, radius;
        TAV_GMX_PVT_get_corvane_pos_from_metadata(&coefs, &object, &front, &left, &up, &radius, c.warp);
        EXPECT_NEAR(front, c.expected.front, 1e-5);
        EXPECT_NEAR(left, c.expected.left, 1e-5);
        EXPECT_NEAR(up, c.expected.up, 1e-5);
        // The radius belongs to the position after the warp: the warped corner has 1, while the
        // same corner without the warp has 1.414.
        EXPECT_NEAR(radius, c.expected.length(), 1e-5);
    }
}

// Both renderers hold the same tuning, but setting source distances makes one of them compute its
// own group sets. The object lies off the middle in each coordinate, so an error in any axis can
// show in the response.
TEST(RendererGeometry, TheDefaultDistancesGiveTheTuningsOwnGroups) {
    Renderer tuned;
    Renderer configured;
    const int32_t distances[] = {103 * 128, 8192, 5090 >> 2, 32568 >> 2, 11164 >> 2};
    TAV_GMX_PVT_corvane_source_dist_set(configured.state, distances);
    for (int32_t group = 0; group < 4; ++group) {
        const std::vector objects = {placed({3000, 9000, 20000}, group)};
        EXPECT_LT(configured.respond(objects).distance_to(tuned.respond(objects)), 0.01) << group;
    }
    // Read after the loop, since the sets must have been computed by then; they are kept in the
    // direct renderer's state and not written back to the tuning.
    EXPECT_NEAR(configured.state->direct->group_coefs[2].delay_scale, 11.09, 0.02);
}

TEST(HeadModel, ASideSourceIsEarlierAndLouderInTheNearEar) {
    for (const uint32_t rate : {32000, 44100, 48000}) {
        Renderer renderer(rate);
        const Response side = renderer.respond({bed(kBedLeftSide)});
        double near_energy = 0;
        double far_energy = 0;
        for (uint32_t bin = 0; bin < kBins; ++bin) {
            // The bin centre is a fraction of the sample rate, so the same physical bands are
            // checked at all three rates although they fall on different bins.
            const double hz = bin_centre(bin) * rate;
            // The phase that one millisecond of delay makes at this frequency: at 500 Hz it is pi
            // radians.
            const double radians_per_ms = 2e-3 * std::numbers::pi * hz;
            // Takes out the expected lead of 0.7 ms before the angle is formed. At 1500 Hz that
            // lead is 6.6 radians, beyond the range of arg, and the angle would wrap; what is left
            // after the division is small enough to be read as a time.
            const double excess = std::arg(side.left[bin] / side.right[bin] * std::polar(1.0, -0.7 * radians_per_ms));
            // Phase is judged below 1500 Hz and level between 2 and 6 kHz. The lead must therefore
            // lie between 0.6 and 0.8 ms from 400 Hz upwards, and between 0.72 and 0.92 ms below
            // that.
            if (hz < 1500) {
                // A real head delays the lowest frequencies a little more.
                EXPECT_NEAR(excess / radians_per_ms, hz < 400 ? 0.12 : 0, 0.1) << hz;
            } else if (hz > 2000 && hz < 6000) {
                near_energy += std::norm(side.left[bin]);
                far_energy += std::norm(side.right[bin]);
            }
        }
        // The near ear must be between 8 and 17 dB louder over the band. The next check is on the
        // lowest bin, where the powers of the two ears must add up to about 1, so the head model
        // neither adds nor loses bass.
        EXPECT_NEAR(10 * std::log10(near_energy / far_energy), 12.5, 4.5);
        EXPECT_NEAR(std::norm(side.left[0]) + std::norm(side.right[0]), 1, 0.05);
    }
}

TEST(HeadModel, IsSymmetricAndTellsFrontFromBackAndAbove) {
    Renderer renderer;
    const Response front = renderer.respond({bed(kBedCentre)});
    EXPECT_LT(front.distance_to(front.mirrored()), 1e-5);
    const Response left = renderer.respond({placed({3000, 9000, 20000})});
    // Taking x from 32768 reflects the position in the middle plane of the room, so the ears must
    // swap.
    EXPECT_LT(renderer.respond({placed({32768 - 3000, 9000, 20000})}).distance_to(left.mirrored()), 1e-4);

    // Straight behind and straight above lie in the middle plane like the front does, so the two
    // ears hear the same and give no clue. What tells them apart is the spectrum at one ear, which
    // must differ by more than 3 dB as the root mean square over the 30 bins from 20 to 49.
    for (const RoomPosition position : {RoomPosition{kMiddle, kFarWall, 0}, {kMiddle, kMiddle, kFarWall}}) {
        const Response other = renderer.respond({placed(position)});
        double sum = 0;
        for (uint32_t bin = 20; bin < 50; ++bin) sum += std::pow(db(front.left[bin] / other.left[bin]), 2);
        EXPECT_GT(std::sqrt(sum / 30), 3);
    }
}

TEST(HeadModel, FollowsTheHeadWhateverTheMatrixsScale) {
    const Response side = Renderer().respond({bed(kBedLeftSide)});
    Renderer renderer;
    const Response front = renderer.respond({bed(kBedCentre)});
    EXPECT_LT(renderer.respond({bed(kBedCentre)}, kQuarterTurn).distance_to(side), 1e-4);
    // The same turn at nearly full scale, 32767 against 16384; equal responses mean that the
    // matrix is normalised before use.
    const int32_t doubled[] = {0, 32767, 0, -32767, 0, 0, 0, 0, 32767};
    EXPECT_LT(renderer.respond({bed(kBedCentre)}, doubled).distance_to(side), 1e-4);
    // This object does not follow the head, so the turn must leave it at the front.
    EXPECT_LT(renderer.respond({placed({kMiddle, 0, 0})}, kQuarterTurn).distance_to(front), 1e-4);
}

// Two components, the pan terms 1 and y, with flat spectra; ears without offset or detour.
TEST(HeadModel, MapsPanTermsOntoComponents) {
    // One row of pan terms for each component: entry 0 of the first row picks the constant term,
    // and entry 2 of the second row picks y.
    std::array<float, 2 * kPanTerms> matrix{};
    matrix[0] = matrix[kPanTerms + 2] = 1;
    std::array<float, 4 * kRowBins> left{};
    std::array<float, 4 * kRowBins> right{};
    // The four coefficients of a bin are the real and imaginary parts of component 0 and then of
    // component 1. The left ear thus gets 1 + 0.5y and the right ear 1 - 0.5y. A source at the
    // left side has y = 1, which gives 1.5 and 0.5, and one in the middle has y = 0, which gives 1
    // and 1; both are then scaled by the root of one half.
    for (uint32_t bin = 0; bin < kBins; ++bin) {
        left[grouped_index(bin, 0, 4)] = right[grouped_index(bin, 0, 4)] = 1;
        right[grouped_index(bin, 2, 4)] = -(left[grouped_index(bin, 2, 4)] = 0.5f);
        left[grouped_index(bin, 1, 4)] = 1;  // imaginary, so the reduced form drops it
    }
    // A copy of the built-in record that still shares the arrays it does not replace. The local
    // matrix and spectra are declared before it and stay alive until the last response is taken.
    PcaTuning pca = CORVANE_HPVIRT_TUNING_PCA_COEF_SR48KHZ;
    pca.num_pcs = 2;
    pca.reduced_form = 1;
    pca.sh_to_pc_left = pca.sh_to_pc_right = matrix.data();
    pca.pc_basis_left = left.data();
    pca.pc_basis_right = right.data();
    pca.delay_ear_offset = pca.delay_path_scale = pca.level_ear_offset = pca.level_path_scale = 0;
    Renderer renderer;
    renderer.tuning.pca = &pca;
    EXPECT_LT(renderer.respond({bed(kBedLeftSide)}).distance_to(flat(1.5 * kRootHalf, 0.5 * kRootHalf)), 1e-5);
    EXPECT_LT(renderer.respond({placed({kMiddle, kMiddle, 0})}).distance_to(flat(0.707, 0.707)), 1e-5);
}

// Object 0 changes from the low-pass route to the head model while its channel stays silent. The
// unit values go into channels 1 and 2, and the distances must be exactly 0, so the change may not
// disturb the other objects' results even by rounding.
TEST(DirectRenderer, AnObjectThatChangesRouteLeavesTheOthersAlone) {
    Renderer renderer;
    std::vector objects = {bed(kBedLfe), bed(kBedRight), bed(kBedLeft, kPannedGroup)};
    const Response binaural = renderer.respond(objects, nullptr, 1);
    const Response panned = renderer.respond(objects, nullptr, 2);
    objects[0] = bed(kBedLeftRear);
    EXPECT_EQ(renderer.respond(objects, nullptr, 1).distance_to(binaural), 0);
    EXPECT_EQ(renderer.respond(objects, nullptr, 2).distance_to(panned), 0);
}

TEST(DirectRenderer, PansAndCrossfeeds) {
    Renderer renderer;
    EXPECT_LT(renderer.respond({bed(kBedLeft, kPannedGroup)}).distance_to(flat(1, 0)), 1e-4);
    EXPECT_LT(renderer.respond({bed(kBedCentre, kPannedGroup)}, kQuarterTurn).distance_to(flat(1, 0)), 1e-4);

    // From this call on, a left object reaches the right ear as well: at half the left ear's
    // amplitude in bin 0, but at a hundredth in bin 30. Before it, the same object gave flat(1,
    // 0).
    TAV_GMX_PVT_corvane_crossfeed_bypass_set(renderer.state, 1);
    Object left = bed(kBedLeft, kPannedGroup);
    const Response fed = renderer.respond({left}, kHeadStraight.data());
    EXPECT_NEAR(std::abs(fed.right[0] / fed.left[0]), 0.5, 0.02);
    EXPECT_NEAR(std::abs(fed.right[30] / fed.left[30]), 0.01, 0.001);
    // One unit value went into each bin, so a total of kBins means that the crossfeed splits the
    // power between the ears without changing the sum. It reads the block of the last response and
    // must come before the next one.
    EXPECT_NEAR(renderer.block.energy(kLeft) + renderer.block.energy(kRight), kBins, 0.01);
    // A centre source already sounds the same in both ears, and the crossfeed must not colour it.
    EXPECT_LT(renderer.respond({bed(kBedCentre, kPannedGroup)}).distance_to(flat(kRootHalf, kRootHalf)), 1e-6);
    left.gain = 0;
    EXPECT_EQ(renderer.respond({left}).distance_to(flat(0, 0)), 0);
}

// The ears are compared for exact equality, and the response has to be exactly 0 in bin
// kSplitBins. The rate of 44100 shows that the filter follows the tuning's rate and not the 48000
// that Renderer takes by default.
TEST(DirectRenderer, TheLfeGetsOnlyTheLowPassOfItsRate) {
    const Response lfe = Renderer(44100).respond({bed(kBedLfe)});
    EXPECT_EQ(lfe.left, lfe.right);
    EXPECT_NEAR(lfe.left[2].real(), 0.95766455, 1e-6);
    EXPECT_EQ(lfe.left[kSplitBins], 0.0);
}

TEST(DirectRenderer, UnknownSpeakersAndMissingChannelsAreSilent) {
    Renderer renderer;
    Object isf;
    TAV_GMX_PVT_corvane_get_isf(6, 29, &isf);
    EXPECT_EQ(isf.z, kFarWall);
    // Pairs that name no loudspeaker: a configuration of 0 or 7, an index one past the four of
    // configuration 1, and a negative index. The getter still fills the object, and that object
    // must render as exact silence.
    for (const auto& [config, index] : {std::pair{0, 1}, {7, 0}, {1, 4}, {6, -1}}) {
        TAV_GMX_PVT_corvane_get_isf(config, index, &isf);
        EXPECT_EQ(renderer.respond({isf}).distance_to(flat(0, 0)), 0);
    }
    for (const int32_t id : {0, 17}) EXPECT_EQ(renderer.respond({bed(id)}).distance_to(flat(0, 0)), 0);

    // The default group sets the room ringing, and the block keeps its two channels. The next call
    // then claims three objects, so one has no channel. The result must be exactly 0, which means
    // that the room's tail and the old contents of the block are cleared as well.
    renderer.respond({bed(kBedLeft, kDefaultGroup), bed(kBedRight)});
    renderer.process({bed(kBedLeft), bed(kBedRight), bed(kBedCentre)});
    EXPECT_EQ(renderer.block.energy(kLeft) + renderer.block.energy(kRight), 0);
}

// An object in the default group feeds the room and one in the near group does not. After the hold
// time without a feeding object the room stops at exact zero, but its contents are kept.
TEST(Room, FreezesAfterItsHoldTimeAndResumes) {
    Renderer renderer;
    const std::vector far = {bed(kBedLeft, kDefaultGroup)};
    const std::vector near = {bed(kBedLeft, kNearGroup)};
    renderer.respond(far);
    // Runs at least 260 slots of silence in whole blocks. One more block must still sound and the
    // one after it must not, which pins the hold time to a block.
    for (uint32_t slot = 0; slot < 260; slot += kSlots) renderer.run_silent_block(near);
    EXPECT_GT(renderer.run_silent_block(near), 0);
    EXPECT_EQ(renderer.run_silent_block(near), 0);
    // The input is still silent, so this energy is the old tail going on from where it was frozen.
    EXPECT_GT(renderer.run_silent_block(far), 0);
    // Asking for initialisation throws the kept tail away, so the same object now gives silence.
    corvane_requires_init_set(renderer.state, 1);
    EXPECT_EQ(renderer.run_silent_block(far), 0);
}

// A blob cannot bring such a room, but a record can: the renderer silences the block and starts the room again.
TEST(Room, OneThatRunsAwayIsSilencedAndStartedAgain) {
    static constexpr std::array<uint32_t, kLines> kShortest = {1, 1, 1, 1};
    // With all sixteen entries at 0.99, four equal lines feed back 3.96 times their level, and
    // with delays of one slot this happens in each slot.
    std::array<float, kLineMatrixSize> feedback;
    feedback.fill(0.99f);
    Renderer renderer;
    RoomTuning unstable = *renderer.tuning.room;
    unstable.line_delays = kShortest.data();
    unstable.fb_matrix = feedback.data();
    renderer.tuning.room = &unstable;
    const std::vector objects = {bed(kBedLeft, kDefaultGroup)};
    renderer.respond(objects);
    int blocks = 0;
    // Starts at 1 just to enter the loop, then runs until a block is exactly silent or 100 have
    // passed. The bound of 2^64 must hold on the way, and it also fails for a value that is not a
    // number, because such a comparison is false.
    for (double energy = 1; energy != 0 && blocks < 100; ++blocks) {
        energy = renderer.run_silent_block(objects);
        ASSERT_LE(energy, 0x1p64) << blocks;
    }
    EXPECT_LT(blocks, 100);
    // A second silent block shows that the lines were emptied and not just muted. The response
    // after it shows that the room takes input again.
    EXPECT_EQ(renderer.run_silent_block(objects), 0);
    EXPECT_GT(renderer.respond(objects).distance_to(Response{}), 0);
}

TEST(Room, DecaysAsTunedAndDiffersBetweenTheEars) {
    for (const uint32_t rate : {32000, 44100, 48000}) {
        Renderer renderer(rate);
        const std::vector objects = {bed(kBedCentre, kDefaultGroup)};
        renderer.respond(objects);
        const uint32_t top = renderer.tuning.room->num_bands - 1;
        // The energy of two windows that lie 0.15 s apart.
        const uint32_t window = std::lround(0.15 * rate / kBlockSamples);
        double low[2] = {};
        double high[2] = {};
        double ears[2] = {};
        Exact cross;
        for (uint32_t block = 0; block < 2 * window + 8; ++block) {
            renderer.run_silent_block(objects);
            // The first 8 blocks are left out of the decay so that the onset does not count. The
            // quotient is then 0 for the first window and 1 for the second, and the loop ends
            // where the second window does.
            if (block >= 8) {
                low[(block - 8) / window] += renderer.block.energy(kLeft, 0, 2);
                high[(block - 8) / window] += renderer.block.energy(kLeft, top, top + 1);
            }
            for (uint32_t bin = 0; bin < kBins; ++bin) {
                if (bin_centre(bin) * rate < 1000 || bin_centre(bin) * rate > 4000) continue;
                for (const uint32_t ear : {kLeft, kRight}) ears[ear] += renderer.block.energy(ear, bin, bin + 1);
                for (uint32_t slot = 0; slot < kSlots; ++slot) {
                    // Sums left times the conjugate of right. Divided by the root of the two
                    // energies below, its modulus is 1 for ears that differ by just a constant
                    // factor and near 0 for unrelated ones.
                    cross +=
                        exact(times_conj(renderer.block.at(kLeft, slot, bin), renderer.block.at(kRight, slot, bin)));
                }
            }
        }
        // A decay of 60 dB is six powers of ten in energy, so the time is six windows over the
        // logarithm of the energy ratio. With a window of 0.15 s, a ratio of 1000 gives 0.9 / 3 =
        // 0.3 s.
        const auto t60 = [&](const double* e) { return 6.0 * window * kBlockSamples / rate / std::log10(e[0] / e[1]); };
        EXPECT_NEAR(t60(low), 0.3, 0.045) << rate;
        // With the long slots of 32 kHz the diffuser outlasts the network.
        EXPECT_NEAR(t60(high), rate == 32000 ? 0.144 : 0.1, 0.02) << rate;
        EXPECT_LT(std::abs(cross) / std::sqrt(ears[kLeft] * ears[kRight]), 0.5) << rate;
        EXPECT_NEAR(10 * std::log10(ears[kLeft] / ears[kRight]), 0, 1) << rate;
    }
}

// A room that uses everything the built-in one does not, with values that a blob holds exactly.
struct RandomRoom {
    // Each value is a multiple of 2^-15, so a Q15 word holds it without loss. The arrays of the
    // room are overlapping slices of one pool, which is harmless because they are only read. The
    // room points into this very object, so a copy would still refer to the pool of the first.
    explicit RandomRoom(float ap_mode) {
        Random random(7);
        for (float& value : pool) value = std::round(random.uniform() * 16000) / 32768;
        const float* at = pool.data();
        room = {2,       delays, at, 3, ap_mode,    at + 4,   5,       delays + 2, 1, at + 16,
                at + 40, at + 8, 3,  2, delays + 6, at + 100, at + 60, 0,          6};
    }

    // In order: two diffuser delays, four line delays and two early delays. The longest line delay
    // of 5 and the largest early delay of 2 just fit the lengths of 5 and 3 given above.
    static constexpr uint32_t delays[] = {1, 2, 5, 3, 2, 1, 0, 2};
    std::array<float, 1500> pool;
    RoomTuning room;
};

// One bin of the room, over whole histories in double precision.
class ReferenceRoom {
public:
    using Lines = std::array<Exact, kLines>;

    ReferenceRoom(const RoomTuning& room, uint32_t bin) : room_(room), bin_(bin), allpass_(room.num_ap_groups) {}

    // Computes one slot and must be called once for each slot in order, as it appends to the
    // histories. Where a delay is read before the new entry is pushed, back() takes the plain
    // delay; after the push it takes 1 + delay, since back(history, 1) is then the current slot.
    std::array<Exact, 2> step(const Lines& premix) {
        premixes_.push_back(premix);
        Lines w = premix;
        // Below 0.5 the first premix channel alone feeds all four lines, scaled by the root of one
        // half. From 0.5 on, each line has its own channel.
        if (room_.ap_mode < 0.5f) w.fill(premix[0] * std::sqrt(0.5));
        for (size_t g = 0; g < allpass_.size(); ++g) {
            // An allpass: the stored value is the input minus c times the delayed one, and the
            // output is the delayed one plus c times the stored one. For c = 0.5 and a delay of
            // one slot, a unit input gives 0.5, 0.75, -0.375 and so on, whose squares add up to 1.
            const Lines old = back(allpass_[g], room_.ap_delays[g]);
            const double c = room_.ap_gains[g];
            for (size_t j = 0; j < kLines; ++j) w[j] -= c * old[j];
            allpass_[g].push_back(w);
            for (size_t j = 0; j < kLines; ++j) w[j] = old[j] + c * w[j];
        }
        for (size_t j = 0; j < kLines; ++j) {
            for (size_t i = 0; i < kLines; ++i) {
                // Row i and column j carry line i into line j. The line filter comes after this
                // sum, so it acts on the fresh input as well as on the feedback.
                w[j] += double{room_.fb_matrix[4 * i + j]} * back(network_, room_.line_delays[i])[i];
            }
            w[j] *= complex(room_.line_filters, j, 4);
        }
        network_.push_back(w);

        std::array<Exact, 2> ears;
        for (size_t j = 0; j < kLines; ++j) {
            Exact z =
                double{room_.line_out_gains[grouped_index(bin_, j, 4)]} * back(network_, 1 + room_.out_tap_delay)[j];
            for (size_t k = 0; k < room_.num_early_taps; ++k) {
                for (size_t i = 0; i < kLines; ++i) {
                    // The stride of 160 is one complex gain for each of the 80 bins of a row, and
                    // 16 is one 4 by 4 matrix for each tap. Early taps read the premix before the
                    // diffuser and join the line outputs ahead of the mix to the ears.
                    z += complex(room_.early_gains + 160 * k, 0, 1) * double{room_.early_matrices[16 * k + 4 * j + i]} *
                         back(premixes_, 1 + room_.early_delays[k])[i];
                }
            }
            for (size_t ear = 0; ear < 2; ++ear) ears[ear] += z * complex(room_.out_mix, 2 * j + ear, 8);
        }
        return ears;
    }

private:
    // Counts from the end of the history, with 1 as the newest entry. Before enough slots have
    // passed it returns zeros, like a room that starts empty.
    static Lines back(const std::vector<Lines>& history, size_t slots) {
        return slots <= history.size() ? history[history.size() - slots] : Lines{};
    }

    // Real and imaginary parts are neighbouring coefficients of a bin, so complex value number
    // index of count values sits at 2 * index and 2 * index + 1.
    Exact complex(const float* values, size_t index, size_t count) const {
        return {values[grouped_index(bin_, 2 * index, 2 * count)],
                values[grouped_index(bin_, 2 * index + 1, 2 * count)]};
    }

    const RoomTuning& room_;
    uint32_t bin_;
    std::vector<std::vector<Lines>> allpass_;
    std::vector<Lines> premixes_;
    std::vector<Lines> network_;
};

// The order of the members matters: the configuration is needed to size the memory, and both are
// needed to set up the reverb in it.
struct Reverb {
    explicit Reverb(const RoomTuning& room) : config(reverb_config(room)) {}

    tav_gmx_pvt_vx7_fdn_config config;
    Memory memory{TAV_GMX_PVT_vx7_fdn_query_memory(&config)};
    tav_gmx_pvt_vx7_fdn* fdn = TAV_GMX_PVT_vx7_fdn_init(&config, memory.get());
};

TEST(Room, MatchesItsDifferenceEquations) {
    constexpr uint32_t kBin = 5;
    // The modes 0.49 and 0.5 lie on either side of the threshold at which the four lines get their
    // own inputs. The last case swaps the random feedback for the built-in Hadamard matrix.
    for (const auto& [ap_mode, is_hadamard] : {std::pair{0.49f, false}, {0.5f, false}, {0.5f, true}}) {
        RandomRoom tuning(ap_mode);
        if (is_hadamard) tuning.room.fb_matrix = kHadamardMatrix.data();
        Reverb reverb(tuning.room);
        ReferenceRoom reference(tuning.room, kBin);
        Random random(1);
        HybridBlock block(0);
        for (int count = 0; count < 5; ++count) {
            // Channels 2 to 5 carry the premix and channels 0 and 1 receive the ears, all in one
            // block that is processed in place.
            block.reset(6);
            for (uint32_t channel = 2; channel < 6; ++channel) block.fill_with_noise(channel, random, 1);
            EXPECT_EQ(TAV_GMX_PVT_vx7_fdn_process(reverb.fdn, &tuning.room, &block.view), 2u);
            for (uint32_t slot = 0; slot < kSlots; ++slot) {
                const auto at = [&](uint32_t channel) { return exact(block.at(channel, slot, kBin)); };
                const auto ears = reference.step({at(2), at(3), at(4), at(5)});
                EXPECT_LT(std::abs(at(kLeft) - ears[kLeft]) + std::abs(at(kRight) - ears[kRight]), 1e-5);
            }
            // The random room has 6 bands, and the bins run in groups of four, so bins 6 and 7
            // belong to a group that runs and silence can be asked for from bin 8 on.
            EXPECT_EQ(block.energy(kLeft, 8), 0);
        }
    }
}

TEST(Room, FedFromThePremixOutputSoundsAsInsideTheRenderer) {
    for (const uint32_t early_taps : {0, 2}) {
        RandomRoom tuning(0);
        tuning.room.num_early_taps = early_taps;
        const std::vector objects = {bed(kBedLeftTopFront, 2), bed(kBedRightRear, 3)};
        Renderer whole;
        whole.tuning.room = &tuning.room;
        // Lends just its direct renderer and head tuning. Its own room never runs; the separate
        // reverb takes that place.
        Renderer parts;
        Reverb reverb(tuning.room);
        Memory scratch(TAV_GMX_PVT_corvane_direct_query_scratch(2));
        Random random(1);
        for (int count = 0; count < 3; ++count) {
            whole.block.reset(2);
            parts.block.reset(6);
            for (const uint32_t channel : {0, 1}) {
                // Copies the generator before it advances, so both blocks get the same noise while
                // random moves on for the next channel.
                Random same = random;
                whole.block.fill_with_noise(channel, random, 1);
                parts.block.fill_with_noise(channel, same, 1);
            }
            whole.process(objects);

            clvec_buffer& view = parts.block.view;
            // A view of the same block that starts two channels in, so the premix lands in
            // channels 2 to 5, where the reverb looks for its input.
            const clvec_buffer premix = {kLines, kSlots, kBins, view.data + 2, kLines, kSlots, kRowBins};
            TAV_GMX_PVT_corvane_direct_process_vx7_premix_tuvo_output(parts.state->direct, parts.tuning.pca, nullptr,
                                                                      &view, &premix, &view, 2, objects.data(), 1,
                                                                      scratch.get());
            // The premix output has to be raised by this factor before the reverb to match the
            // level inside the whole renderer. The reverb then adds its sound to the direct sound
            // already in the ear channels, and the energies must agree exactly.
            scale_channels(premix, 32);
            TAV_GMX_PVT_vx7_fdn_process(reverb.fdn, &tuning.room, &view);
            for (const uint32_t ear : {kLeft, kRight}) EXPECT_EQ(parts.block.energy(ear), whole.block.energy(ear));
        }
    }
}

// Reads a blob into exactly the memory that its query asks for.
class Loaded {
public:
    // Starts from the built-in tuning, so a test can see whether a refused blob left the pointers
    // alone. After a blob is taken, the tuning points into memory_, and a copy of it must not be
    // used longer than this object lives.
    explicit Loaded(const Blob& blob, uint32_t rate = 48000) : tuning(builtin_tuning(rate)) {
        uint32_t unused;
        TAV_GMX_PVT_corvane_serial_tuning_query_memory(blob.data(), &unused, &unused, &unused, &unused, &bytes);
        memory_ = Memory(bytes);
        is_accepted = TAV_GMX_PVT_corvane_serial_tuning_init(blob.data(), &tuning.room, &tuning.pca, &tuning.speaker,
                                                             memory_.get()) == 0;
    }

    // Relies on fresh Memory being filled with 0xFF: a byte written with another value makes the
    // count fall short.
    bool memory_is_untouched() {
        const auto* first = static_cast<const uint8_t*>(memory_.get());
        return std::count(first, first + bytes, 0xFF) == static_cast<ptrdiff_t>(bytes);
    }

    tav_gmx_pvt_corvane_tuning tuning;
    uint32_t bytes;
    bool is_accepted;

private:
    Memory memory_{0};
};

TEST(TuningBlob, CarriesEveryValue) {
    // The random room has the four-line diffuser and early taps; of the built-in rooms, the 32 kHz one keeps the most
    // of its energy on a pass round its loop.
    const RandomRoom random_room(0.5f);
    const std::pair<uint32_t, const RoomTuning*> tunings[] = {
        {32000, &random_room.room}, {32000, nullptr}, {44100, nullptr}, {48000, nullptr}};
    for (const auto& [rate, other_room] : tunings) {
        Renderer original(rate);
        if (other_room) original.tuning.room = other_room;
        RoomTuning room = *original.tuning.room;
        // A blob has a single basis exponent for the room and the head, so the room's copy must
        // agree with the head's.
        room.basis_exponent = original.tuning.pca->basis_exponent;
        const Blob blob = write_tuning_blob(&room, original.tuning.pca);
        const Loaded loaded(blob, rate);
        ASSERT_TRUE(loaded.is_accepted && blob_fits(blob.data())) << rate;
        // The terms that grow can be traced: a diffuser group adds a 4-byte delay and a 4-byte
        // gain, which is 8, and an early tap adds 160 gains, 16 matrix entries and a delay of 4
        // bytes each, which is 640 + 64 + 4 = 708.
        EXPECT_EQ(loaded.bytes, 9457 + 8 * room.num_ap_groups + 708 * room.num_early_taps + 895 + 1568 * 36 + 4 * 31);
        // Writing the loaded tuning again must give the same words, which covers values that the
        // listening check below might not reveal.
        EXPECT_EQ(write_tuning_blob(loaded.tuning.room, loaded.tuning.pca), blob);

        Renderer copy;
        copy.tuning = loaded.tuning;
        for (int32_t id = 1; id <= 12; ++id) {
            const std::vector objects = {bed(id, id % 4)};
            original.respond(objects);
            copy.respond(objects);
            for (const uint32_t ear : {kLeft, kRight}) {
                EXPECT_EQ(copy.block.energy(ear, 0, 6), original.block.energy(ear, 0, 6));
            }
        }
    }
}

TEST(TuningBlob, TheHeaderReportsItsCounts) {
    const Blob blob =
        write_tuning_blob(&CORVANE_HPVIRT_TUNING_ROOM_COEF_SR48KHZ, &CORVANE_HPVIRT_TUNING_PCA_COEF_SR48KHZ);
    std::array<uint32_t, 13> n{};
    int32_t basis_exponent = 0;
    // The exponent is signed and has a variable of its own between the last two counts. The
    // pointer returned is the first word after the header, number 13.
    EXPECT_EQ(deserialize_tuning_header(blob.data(), &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6], &n[7], &n[8],
                                        &n[9], &n[10], &n[11], &basis_exponent, &n[12]),
              &blob[13]);
    EXPECT_EQ(n, (std::array<uint32_t, 13>{1, 1, 0, 64, 3, 0, 1, 25, 36, 20, 11, 0, 6}));
    EXPECT_EQ(basis_exponent, 3);
}

TEST(TuningBlob, SectionsMayBeAbsent) {
    const Loaded empty(write_tuning_blob(nullptr, nullptr));
    // A blob without sections is valid, and loading it replaces the built-in pointers by null ones
    // instead of leaving them.
    EXPECT_TRUE(empty.is_accepted && empty.tuning == tav_gmx_pvt_corvane_tuning{});

    RoomTuning no_bands = CORVANE_HPVIRT_TUNING_ROOM_COEF_SR48KHZ;
    no_bands.num_bands = 0;
    const Loaded room_only(write_tuning_blob(&no_bands, nullptr));
    ASSERT_TRUE(room_only.is_accepted && !room_only.tuning.pca);
    Renderer renderer;
    renderer.tuning.room = room_only.tuning.room;
    const std::vector objects = {bed(kBedLeft, kDefaultGroup)};
    renderer.respond(objects);
    EXPECT_EQ(renderer.run_silent_block(objects), 0);
}

TEST(TuningBlob, SpeakerSpectraReplaceTheHeadModelWhileTheHeadIsStraight) {
    const Loaded loaded(write_tuning_blob(
        nullptr, nullptr, {{0, kBedCentre, 1, 1}, {0, kBedCentre, 0.5f, 0.25f, 1}, {6, 29, 1, 0}, {1, 2, 0, 1}}));
    ASSERT_TRUE(loaded.is_accepted);
    EXPECT_EQ(loaded.tuning.speaker->entries[96]->position_class, 56);
    EXPECT_EQ(loaded.tuning.speaker->entries[18]->position_class, 10);

    Renderer renderer;
    renderer.tuning.speaker = loaded.tuning.speaker;
    // The level for the distance: 1 / sqrt(1.0132) is about 0.9935, so the spectrum value of 0.5
    // is expected as about 0.497.
    const double at_one_metre = 1 / std::sqrt(1 + 432 / 32768.0);
    EXPECT_LT(renderer.respond({bed(kBedCentre)}).distance_to(flat(0.5 * at_one_metre, 0.25 * at_one_metre)), 1e-4);
    // The left speaker has no spectrum in the blob, so it must go through the head model with
    // exactly the result of an untouched renderer.
    EXPECT_EQ(renderer.respond({bed(kBedLeft)}).distance_to(Renderer().respond({bed(kBedLeft)})), 0);
    EXPECT_LT(renderer.respond({bed(kBedCentre)}, kQuarterTurn).distance_to(Renderer().respond({bed(kBedLeftSide)})),
              1e-4);
}

TEST(TuningBlob, ADamagedOneIsRefusedBeforeAnythingIsWritten) {
    struct Source {
        RoomTuning room = CORVANE_HPVIRT_TUNING_ROOM_COEF_SR48KHZ;
        PcaTuning pca = CORVANE_HPVIRT_TUNING_PCA_COEF_SR48KHZ;
        SpeakerEntry speaker = {0, kBedLeft, 1, 0};

        Blob blob() {
            // One component keeps the many blobs of this test small.
            pca.num_pcs = 1;
            return write_tuning_blob(&room, &pca, {speaker});
        }
    };
    // A refusal must leave three things as they were: the result says no, the tuning is still the
    // built-in one, and no byte of the memory has been written.
    const auto expect_refused = [](const Blob& blob, const char* what) {
        Loaded loaded(blob);
        EXPECT_TRUE(!loaded.is_accepted && loaded.tuning == builtin_tuning(48000) && loaded.memory_is_untouched())
            << what;
    };
    const Blob sound = Source().blob();
    ASSERT_TRUE(Loaded(sound).is_accepted);

    static constexpr uint32_t kZeros[4] = {};
    static constexpr uint32_t kThrees[4] = {3, 3, 3, 3};
    // With a gain of -1 the allpass stores its input plus the whole delayed value, so nothing in
    // it would ever die away.
    static constexpr float kAllpassGainOfMinusOne[3] = {0.75f, -1, 0.75f};
    // Each entry spoils one value of a fresh source, so a refusal can be traced to that value.
    // Several lie just past a limit: an output tap equal to the ring length, a delay scale of 512
    // where 511.984375 is the largest taken, and a mode of 1, which would need the word 32768.
    const std::pair<const char*, void (*)(Source&)> faults[] = {
        {"rate", [](Source& s) { s.pca.sample_rate = 44100; }},
        {"allpass delay", [](Source& s) { s.room.ap_delays = kZeros; }},
        {"allpass gain of -1", [](Source& s) { s.room.ap_gains = kAllpassGainOfMinusOne; }},
        {"no line delay", [](Source& s) { s.room.line_delays = kZeros; }},
        {"line delay beyond the ring", [](Source& s) { --s.room.main_len; }},
        {"output tap", [](Source& s) { s.room.out_tap_delay = s.room.main_len; }},
        {"no early ring", [](Source& s) { s.room.early_len = 0; }},
        {"early delay",
         [](Source& s) {
             // A ring of 3 slots holds delays from 0 to 2, so a delay of 3 is one too many. The
             // gains and matrices just need readable arrays that are long enough, and the line
             // filters serve for both.
             s.room.num_early_taps = 1;
             s.room.early_len = 3;
             s.room.early_delays = kThrees;
             s.room.early_gains = s.room.early_matrices = s.room.line_filters;
         }},
        {"exponent", [](Source& s) { s.room.basis_exponent = 128; }},
        {"basis exponent", [](Source& s) { s.room.basis_exponent = 4; }},
        {"negative exponent", [](Source& s) { s.room.basis_exponent = -1; }},
        {"matrix exponent", [](Source& s) { s.pca.matrix_exponent = 2; }},
        {"delay exponent", [](Source& s) { s.pca.default_group_coefs[2].delay_scale = 512; }},
        {"phase step type", [](Source& s) { s.pca.phase_bins = 4, s.pca.phase_step_types = kThrees; }},
        {"minimum distance", [](Source& s) { s.pca.default_group_coefs[3].min_distance = 0; }},
        {"distance gain", [](Source& s) { s.pca.distance_gain_coef = -1; }},
        {"word out of range", [](Source& s) { s.room.ap_mode = 1; }},
        {"bed", [](Source& s) { s.speaker.index = 17; }},
        {"loudspeaker",
         [](Source& s) {
             s.speaker = {1, 4, 0, 0};
         }},
    };
    for (const auto& [what, spoil] : faults) {
        Source source;
        spoil(source);
        expect_refused(source.blob(), what);
    }

    // These faults are put into the finished words. Sealing the blob again makes the refusal
    // depend on the edited word itself, while the edit of the last word stays unsealed so that the
    // damage remains.
    const struct {
        const char* what;
        size_t word;
        int32_t value;
        bool is_sealed;
    } edits[] = {{"magic", 0, 0, true},
                 {"last word", sound.size() - 1, 1, false},
                 {"no room", 2, 0, true},
                 {"bins beyond a row", 5, 81, true},
                 {"huge count", 7, 30000, true},
                 {"negative count", 12, -1, true},
                 {"phase step count", 11, 10, true},
                 {"speaker exponent", sound.size() - 315, 4, true}};
    for (const auto& edit : edits) {
        Blob blob = sound;
        blob[edit.word] = edit.value;
        if (edit.is_sealed) seal(blob);
        expect_refused(blob, edit.what);
    }

    // The sound blob has the largest basis and matrix exponents that are taken, those of the built-in tuning; speaker
    // spectra may have the basis's.
    Blob loudest_speakers = sound;
    loudest_speakers[sound.size() - 315] = 3;
    seal(loudest_speakers);
    EXPECT_TRUE(Loaded(loudest_speakers).is_accepted);

    // The allpass gains nearest to 1 that are taken.
    static constexpr float kLargestAllpassGains[3] = {-32767 / 32768.0f, 32767 / 32768.0f, 0};
    Source nearly_lossless;
    nearly_lossless.room.ap_gains = kLargestAllpassGains;
    const Loaded largest_gains(nearly_lossless.blob());
    ASSERT_TRUE(largest_gains.is_accepted);
    EXPECT_TRUE(std::equal(kLargestAllpassGains, std::end(kLargestAllpassGains), largest_gains.tuning.room->ap_gains));
}

// The room runs at most 77 bins, in groups of four, so a record that holds all 80 bins of a row has its last three run
// as the spare bins of the last group.
TEST(TuningBlob, TakesEveryBinOfARow) {
    const RoomTuning& built_in = CORVANE_HPVIRT_TUNING_ROOM_COEF_SR32KHZ;
    constexpr uint32_t kLastBin = kBins - 1;
    // The built-in arrays over 80 bins, with the values of the last bin in the spare ones.
    const auto widened = [&](const float* values, uint32_t coefficients) {
        std::vector<float> wide(values, values + kRowBins * coefficients);
        for (uint32_t bin = kBins; bin < kRowBins; ++bin) {
            for (uint32_t i = 0; i < coefficients; ++i) {
                wide[grouped_index(bin, i, coefficients)] = values[grouped_index(kLastBin, i, coefficients)];
            }
        }
        return wide;
    };
    const std::vector mix = widened(built_in.out_mix, kOutMixCoefficients);
    const std::vector gains = widened(built_in.line_out_gains, kLines);
    std::vector filters = widened(built_in.line_filters, kLineFilterCoefficients);
    const PcaTuning* head = &CORVANE_HPVIRT_TUNING_PCA_COEF_SR32KHZ;

    // The four counts from 77 to 80 cover each possible fill of the last group of four.
    for (const uint32_t bins : {kBins, kBins + 1, kBins + 2, kRowBins}) {
        RoomTuning room = built_in;
        room.out_mix = mix.data();
        room.line_filters = filters.data();
        room.line_out_gains = gains.data();
        room.num_bands = bins;
        const Blob blob = write_tuning_blob(&room, head);
        const Loaded loaded(blob, 32000);
        ASSERT_TRUE(loaded.is_accepted && blob_fits(blob.data())) << bins;
        const RoomTuning& read = *loaded.tuning.room;
        EXPECT_EQ(reverb_config(read).num_bands, kBins);
        EXPECT_EQ(write_tuning_blob(&read, loaded.tuning.pca), blob);
        Renderer original(32000), copy(32000);
        original.tuning.room = &room;
        copy.tuning.room = &read;
        const std::vector objects = {bed(kBedLeft, kDefaultGroup)};
        // The original uses the wide arrays directly and the copy uses those from the blob; with
        // the same values and operations the results must be identical, in this slot and in the
        // tails below.
        EXPECT_EQ(copy.respond(objects).distance_to(original.respond(objects)), 0);
        for (int count = 0; count < 3; ++count) {
            const double tail = original.run_silent_block(objects);
            EXPECT_GT(tail, 0);
            EXPECT_EQ(copy.run_silent_block(objects), tail);
        }
        // Above its bins the arrays are zero.
        for (const auto& [values, coefficients] : {std::pair{read.out_mix, kOutMixCoefficients},
                                                   {read.line_filters, kLineFilterCoefficients},
                                                   {read.line_out_gains, kLines}}) {
            for (uint32_t bin = bins; bin < kRowBins; ++bin) {
                for (uint32_t i = 0; i < coefficients; ++i) {
                    EXPECT_EQ(values[grouped_index(bin, i, coefficients)], 0) << bins;
                }
            }
        }

        // The loop's bound holds in the last bin too.
        const size_t last_gain = grouped_index(bins - 1, 0, kLineFilterCoefficients);
        // The room points at this vector, so the change reaches the next blob without further ado.
        // The old value has to be put back because the filters serve all passes of the loop.
        const float as_built = std::exchange(filters[last_gain], -1.0f);
        EXPECT_FALSE(Loaded(write_tuning_blob(&room, head), 32000).is_accepted) << bins;
        filters[last_gain] = as_built;
    }
}

// In every bin, the largest line gain times the feedback's norm bound must keep at most 15/16 of the energy on a pass.
TEST(TuningBlob, TakesOnlyARoomThatDiesAway) {
    using Words = std::array<int32_t, kLineMatrixSize>;
    using Gain = std::array<int32_t, 2>;
    const RoomTuning& built_in = CORVANE_HPVIRT_TUNING_ROOM_COEF_SR48KHZ;
    const auto gain_index = [](uint32_t bin, size_t line, size_t part) {
        return grouped_index(bin, 2 * line + part, kLineFilterCoefficients);
    };
    // Gives the last line of the last bin, or every line of every bin, that gain.
    const auto is_taken = [&](const Words& feedback, const Gain& gain, bool is_everywhere) {
        RoomTuning room = built_in;
        std::array<float, kLineMatrixSize> matrix;
        std::ranges::transform(feedback, matrix.begin(), from_q15);
        std::array<float, kRowBins * kLineFilterCoefficients> filters;
        std::copy_n(room.line_filters, filters.size(), filters.begin());
        for (uint32_t bin = is_everywhere ? 0 : room.num_bands - 1; bin < room.num_bands; ++bin) {
            for (size_t line = is_everywhere ? 0 : kLines - 1; line < kLines; ++line) {
                for (const size_t part : {0, 1}) filters[gain_index(bin, line, part)] = from_q15(gain[part]);
            }
        }
        room.fb_matrix = matrix.data();
        room.line_filters = filters.data();
        return Loaded(write_tuning_blob(&room, nullptr)).is_accepted;
    };
    // The values are multiples of 2^-15.
    const auto word = [](float value) { return static_cast<int32_t>(value * kQ15One); };
    const auto all = [](int32_t value) {
        Words same;
        same.fill(value);
        return same;
    };
    const auto hadamard = [&](float scale) {
        Words words;
        // At scales such as 0.9 the product is no multiple of 2^-15, and the cast to a word drops
        // the fraction.
        std::ranges::transform(kHadamardMatrix, words.begin(), [&](float value) { return word(value * scale); });
        return words;
    };
    // Turns by 45 degrees in two planes, whose rows are orthogonal: 23170 is the last word below 1/sqrt(2).
    const auto turns = [](int32_t c) { return Words{c, -c, 0, 0, c, c, 0, 0, 0, 0, c, c, 0, 0, -c, c}; };
    // Of rank 1, with a norm whose square is 15/16: 15 = 9 + 4 + 1 + 1, so the row is (3, 2, 1, 1) / 4.
    const auto first_row = [](int32_t last) { return Words{24576, 16384, 8192, last}; };
    const Words minus_one = {-32768, 0, 0, 0, 0, -32768, 0, 0, 0, 0, -32768, 0, 0, 0, 0, -32768};
    const uint32_t last_bin = built_in.num_bands - 1;
    const Gain as_built = {word(built_in.line_filters[gain_index(last_bin, kLines - 1, 0)]),
                           word(built_in.line_filters[gain_index(last_bin, kLines - 1, 1)])};
    // Written as -1 because +1 would be 32768, one more than the largest word; the size of the
    // gain is the same.
    const Gain one = {-32768, 0};
    // |0.75 + 0.75i| = 1.06.
    const Gain above_one = {24576, 24576};

    // Two examples. Turns of 23170 keep 0.999959 of the energy; with a gain of 31728, whose square
    // is 0.937531, that makes 0.937493, just under 15/16 = 0.9375, while 31729 gives 0.937552. For
    // the largest words, the squared gain is 2^31 and the squared feedback norm is 2^34 in units
    // of 2^-30, so their product is 2^65.
    const struct {
        const char* what;
        Words feedback;
        Gain gain;
        bool is_everywhere;
        bool is_taken;
    } cases[] = {
        {"built in", hadamard(1), as_built, false, true},
        {"minus one, and every line gain -1", minus_one, one, true, false},
        {"a line gain of 1.06 and 0.9 times the built-in feedback", hadamard(0.9f), above_one, false, true},
        {"a line gain of 1.06", hadamard(1), above_one, false, false},
        {"a line gain of 1", hadamard(1), one, false, false},
        {"a feedback norm of 1.2", hadamard(1.2f), as_built, false, true},
        {"nearly all ones", all(32767), as_built, false, false},
        {"the largest words, whose product overflows 64 bits", all(-32768), {-32768, -32768}, true, false},
        {"turns, with the largest line gain that they leave", turns(23170), {31728, 0}, false, true},
        {"turns, with a line gain larger by a last bit", turns(23170), {31729, 0}, false, false},
        {"a loop that keeps 15/16", first_row(8192), one, false, true},
        {"a loop that keeps a little more", first_row(8193), one, false, false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_taken(c.feedback, c.gain, c.is_everywhere), c.is_taken) << c.what;
}

// The slowest room that the core may take from a blob: every line as long as its budget allows, at the rate of the
// longest slots, with the largest line gain that the built-in feedback leaves.
TEST(TuningBlob, TheSlowestRoomThatFitsHasAnRt60Of14Seconds) {
    constexpr uint32_t kLongestLine = 33;
    // The square of 31727 / 32768 is 0.93747, just under 15/16, while 31728 would give 0.93753.
    constexpr int32_t kLargestGain = 31727;
    static constexpr std::array<uint32_t, kLines> kLongest = {kLongestLine, kLongestLine, kLongestLine, kLongestLine};
    RoomTuning slowest = CORVANE_HPVIRT_TUNING_ROOM_COEF_SR32KHZ;
    // Without a diffuser, the decay measured below is that of the lines alone.
    slowest.num_ap_groups = slowest.num_ap_units = 0;
    slowest.main_len = kLongestLine;
    slowest.line_delays = kLongest.data();
    std::array<float, kRowBins * kLineFilterCoefficients> filters{};
    for (uint32_t bin = 0; bin < slowest.num_bands; ++bin) {
        for (size_t line = 0; line < kLines; ++line) {
            filters[grouped_index(bin, 2 * line, kLineFilterCoefficients)] = from_q15(kLargestGain);
        }
    }
    slowest.line_filters = filters.data();
    const PcaTuning* head = &CORVANE_HPVIRT_TUNING_PCA_COEF_SR32KHZ;
    const Blob blob = write_tuning_blob(&slowest, head);
    const Loaded loaded(blob, 32000);
    ASSERT_TRUE(loaded.is_accepted && blob_fits(blob.data()));
    // One step more in a single line of a single bin must tip the decision. The blob loaded above
    // was written before this and is not affected.
    filters[0] = from_q15(kLargestGain + 1);
    ASSERT_FALSE(Loaded(write_tuning_blob(&slowest, head), 32000).is_accepted);

    // Two windows of four passes, 216 passes apart: the lines' pattern repeats every two passes.
    constexpr uint32_t kWindowBlocks = 4 * kLongestLine / kSlots;
    constexpr uint32_t kApartBlocks = 216 * kLongestLine / kSlots;
    constexpr uint32_t kWindowStarts[] = {kWindowBlocks, kWindowBlocks + kApartBlocks};
    Reverb reverb(*loaded.tuning.room);
    HybridBlock block(0);
    block.reset(6);
    // A single excitation in the first premix channel. Later blocks bring no input, since the
    // reset at the end of the loop clears the ears and nothing is written to the premix again.
    for (uint32_t bin = 0; bin < kBins; ++bin) block.at(2, 0, bin) = {1, 0};
    double windows[2] = {};
    for (uint32_t count = 0; count < kApartBlocks + 2 * kWindowBlocks; ++count) {
        TAV_GMX_PVT_vx7_fdn_process(reverb.fdn, loaded.tuning.room, &block.view);
        for (const size_t window : {0, 1}) {
            if (count >= kWindowStarts[window] && count < kWindowStarts[window] + kWindowBlocks) {
                windows[window] += block.energy(kLeft) + block.energy(kRight);
            }
        }
        block.reset(2);
    }
    // The bound allows 14.13 s.
    const double apart_s = kApartBlocks * kBlockSamples / 32000.0;
    // At 15/16 of the energy for a pass, 60 dB take 6 / 0.02803 = 214 passes, so the windows lie
    // about one full decay apart. The rounding of the gain to a word accounts for the step from
    // 14.13 to 14.12.
    EXPECT_NEAR(6 * apart_s / std::log10(windows[0] / windows[1]), 14.12, 0.01);
}

// A blob's group sets may hold the delay scales of the sets that the renderer makes from the source distances.
TEST(TuningBlob, CarriesTheDelayScalesOfTheRenderersOwnGroups) {
    constexpr float kMost = 32767 / 32768.0f;
    const tav_gmx_pvt_corvane_group_base widest = {-1, -1, 0, 0, 0, kMost, kMost, kMost};
    std::array<tav_gmx_pvt_corvane_group_coefs, kRenderGroups> farthest, nearest;
    compute_group_scale_coeffs(&widest, kMost, kMost, kMost, kMost, kMost, farthest.data());
    // The same sets with one distance at the smallest positive word, 2^-15, in place of the
    // largest, to reach the other end of the range of delay scales.
    compute_group_scale_coeffs(&widest, kMost, from_q15(1), kMost, kMost, kMost, nearest.data());
    EXPECT_NEAR(farthest[1].delay_scale, 368, 0.5);
    EXPECT_EQ(nearest[0].delay_scale, 0x1p-13f);

    // The largest that a blob takes, and as far as it reaches into each side of the renderer's range.
    for (const float delay_scale : {0x1p-13f, 0.375f, 368.0f, 511.984375f}) {
        PcaTuning pca = CORVANE_HPVIRT_TUNING_PCA_COEF_SR48KHZ;
        pca.default_group_coefs[0].delay_scale = delay_scale;
        const Blob blob = write_tuning_blob(&CORVANE_HPVIRT_TUNING_ROOM_COEF_SR48KHZ, &pca);
        const Loaded loaded(blob);
        ASSERT_TRUE(loaded.is_accepted) << delay_scale;
        EXPECT_EQ(loaded.tuning.pca->default_group_coefs[0].delay_scale, delay_scale);
        EXPECT_EQ(write_tuning_blob(loaded.tuning.room, loaded.tuning.pca), blob);
    }
}

TEST(TuningBlob, TheBudgetsDecideWhatFits) {
    RoomTuning room = CORVANE_HPVIRT_TUNING_ROOM_COEF_SR32KHZ;
    room.ap_mode = 0.5f;
    const auto fits = [&](size_t speakers) {
        // Repeats one silent speaker entry as often as asked, since it is the number of entries
        // that uses up the budget.
        return blob_fits(write_tuning_blob(&room, nullptr, {speakers, {0, kBedLeft, 0, 0}}).data());
    };
    EXPECT_TRUE(fits(40));
    EXPECT_FALSE(fits(41));

    room.main_len = 27;
    EXPECT_TRUE(fits(0));
    const tav_gmx_pvt_vx7_fdn_config fullest = reverb_config(room);
    // Renderer sizes its memory by kLargestRoom, so a room that passes as fitting must not ask for
    // more than that.
    EXPECT_LE(TAV_GMX_PVT_vx7_fdn_query_memory(&fullest), TAV_GMX_PVT_vx7_fdn_query_memory(&kLargestRoom));
    room.main_len = 28;
    EXPECT_FALSE(fits(0));

    // The units of these would wrap a 32-bit sum back into the budget.
    std::vector<uint32_t> delays(49, 32767);
    // Chosen so that the delays add up to 1595456. Times 2692 that is 2^32 + 256, which a 32-bit
    // product would turn into a harmless looking 256. The other 48 delays are 32767, which leaves
    // 22640 for this one.
    delays[0] = (uint64_t{1} << 32) / 2692 + 1 - 48 * 32767;
    room = CORVANE_HPVIRT_TUNING_ROOM_COEF_SR32KHZ;
    room.num_ap_groups = delays.size();
    room.ap_delays = delays.data();
    // Any array of at least 49 floats serves here, as the decision is to rest on the delays.
    room.ap_gains = room.line_out_gains;
    EXPECT_FALSE(fits(0));
}

}  // namespace
