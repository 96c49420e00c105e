/*
 * Builds, as compile-time constants, the records that say how one channel layout becomes another.
 * A stage names a node, the two node positions that serve as its inputs, and a map from node
 * positions to block channels. plan<> joins stages with the channel counts and the gain, and
 * matrix() fills the descriptor of the other upmixer. The exported modes at the end wrap one or
 * the other. The records refer to each other by pointer, so everything they point to must have
 * static storage.
 */
#include "spatial/upmix/upmix_mode.h"

#include "signal/layout.h"

using namespace tav;

namespace {

using Stage = tav_gmx_pvt_ngcs_stage;
using Plan = tav_gmx_pvt_ngcs_upmix_plan;
using Mode = tav_gmx_pvt_upmix_mode;

constexpr float kStereoUpmixGain = 1.1220185f;  // +1 dB

// Index of the first top channel: 5.1 fills channels 0 to 5 and 7.1 fills 0 to 7, so the tops come
// right after.
constexpr uint32_t kTopsOf5_1_2 = 6;
constexpr uint32_t kTopsOf7_1_2 = 8;

// A variable template gives each list static storage, so a stage can keep a plain pointer to it.
// Equal lists share one array, as those of kFrontsTo7 and kFrontsTo5AndTops do.
template <uint32_t... Channels>
constexpr uint32_t kMap[] = {Channels...};

// The inputs are node positions, not channels: positions 0 and 2 map to channels 0 and 1, left and
// right, while position 1 is the centre, channel 2. No map names channel 3, the LFE.
constexpr Stage kFrontsTo5 = {&A_NGCS_NODE_5CH, 0, 2, kMap<0, 2, 1, 4, 5>};
constexpr Stage kFrontsTo7 = {&A_NGCS_NODE_7CH, 0, 2, kMap<0, 2, 1, 4, 5, 6, 7>};
constexpr Stage kFrontsTo5AndTops = {&A_NGCS_NODE_5CH_2TOP, 0, 2, kMap<0, 2, 1, 4, 5, 6, 7>};
constexpr Stage kFrontsTo7AndTops = {&A_NGCS_NODE_7CH_2TOP, 0, 2, kMap<0, 2, 1, 4, 5, 6, 7, 8, 9>};
// In the CC nodes left and right sit at positions 0 and 1. Channel 2 is missing from the map,
// which is what keeps the centre untouched.
constexpr Stage kFrontsTo4 = {&A_NGCS_NODE_4CH_CC, 0, 1, kMap<0, 1, 4, 5>};
constexpr Stage kFrontsTo6 = {&A_NGCS_NODE_6CH_CC, 0, 1, kMap<0, 1, 4, 5, 6, 7>};
constexpr Stage kFrontsTo4AndTops = {&A_NGCS_NODE_4CH_2TOP_CC, 0, 1, kMap<0, 1, 4, 5, 6, 7>};
constexpr Stage kFrontsTo6AndTops = {&A_NGCS_NODE_6CH_2TOP_CC, 0, 1, kMap<0, 1, 4, 5, 6, 7, 8, 9>};
constexpr Stage kSurroundsToBacks = {&A_NGCS_NODE_SURR_TO_BACK, 0, 1, kMap<4, 5, 6, 7>};
constexpr Stage kSurroundsToBacksAndTops = {&A_NGCS_NODE_SURR_TO_BACK_TOP, 0, 1, kMap<4, 5, 6, 7, 8, 9>};
// Channels 6 and 7 come in as the backs of 7.1 and leave as the tops of 5.1.2.
constexpr Stage kBacksToSurroundsAndTops = {&A_NGCS_NODE_PAIR_TO_TOP, 2, 3, kMap<4, 5, 6, 7>};

// Sends some of a pair's ambience to the tops.
template <uint32_t Pair, uint32_t Tops>
constexpr Stage kLift = {&A_NGCS_NODE_PAIR_TO_TOP, 0, 1, kMap<Pair, Pair + 1, Tops, Tops + 1>};

// The stages are passed by reference as template arguments, which works only for objects with
// static storage.
template <const Stage&... Stages>
constexpr Stage kStages[] = {Stages...};

// The stage count comes from the same pack as the array, so the two cannot disagree.
// plan<kFrontsTo6, kSurroundsToBacks>(k5_1, k7_1) gives 6 channels in, 8 out, gain 1 and two
// stages.
template <const Stage&... Stages>
constexpr Plan plan(tav_gmx_process_format from, tav_gmx_process_format to) {
    return {channel_count(from), channel_count(to), from == kStereo ? kStereoUpmixGain : 1.0f, sizeof...(Stages),
            kStages<Stages...>};
}

// One map covers the largest target: 7.1.4 has 12 channels, and leaving out channel 3 makes 11
// entries. The first seven entries name what 5.1.2 needs.
constexpr uint32_t kMatrixChannelMap[] = {0, 2, 1, 4, 5, 6, 7, 8, 9, 10, 11};

// Keeps the address of the coefficients, so they must outlive the descriptor.
constexpr tav_gmx_pvt_ltrt3d_upmix matrix(const tav_gmx_pvt_ltrt3d_upmix_coefs& coefs, tav_gmx_process_format to) {
    return {&coefs, {kLeft, kRight}, kMatrixChannelMap, channel_count(to)};
}

constexpr auto kMatrixTo5_1_2 = matrix(TAV_GMX_PVT_A_LTRT3D_UPMIX_COEFS_512, k5_1_2);
constexpr auto kMatrixTo5_1_4 = matrix(TAV_GMX_PVT_A_LTRT3D_UPMIX_COEFS_514, k5_1_4);
constexpr auto kMatrixTo7_1_2 = matrix(TAV_GMX_PVT_A_LTRT3D_UPMIX_COEFS_712, k7_1_2);
constexpr auto kMatrixTo7_1_4 = matrix(TAV_GMX_PVT_A_LTRT3D_UPMIX_COEFS_714, k7_1_4);

}  // namespace

// A constexpr variable would be internal to this file by default; the extern "C" in front gives it
// external linkage.
extern "C" constexpr Plan A_NGCS_UPMIX_PLAN_STEREO_TO_5CH1 = plan<kFrontsTo5>(kStereo, k5_1);
extern "C" constexpr Plan A_NGCS_UPMIX_PLAN_STEREO_TO_7CH1 = plan<kFrontsTo7>(kStereo, k7_1);
extern "C" constexpr Plan A_NGCS_UPMIX_PLAN_STEREO_TO_5D1D2 = plan<kFrontsTo5AndTops>(kStereo, k5_1_2);
extern "C" constexpr Plan A_NGCS_UPMIX_PLAN_STEREO_TO_7D1D2 = plan<kFrontsTo7AndTops>(kStereo, k7_1_2);
// The layout does not grow here. What the node makes for the centre and surrounds is added to the
// sound already in channels 2, 4 and 5.
extern "C" constexpr Plan A_NGCS_UPMIX_PLAN_5CH1_TO_5CH1 = plan<kFrontsTo5>(k5_1, k5_1);
extern "C" constexpr Plan A_NGCS_UPMIX_PLAN_5CH1_TO_5CH1_CC = plan<kFrontsTo4>(k5_1, k5_1);
extern "C" constexpr Plan A_NGCS_UPMIX_PLAN_5CH1_TO_7CH1 = plan<kSurroundsToBacks>(k5_1, k7_1);
// Both stages write channels 4 to 7. The outputs of kFrontsTo6 for 4 and 5 wait until
// kSurroundsToBacks has read the original surrounds, and its outputs for 6 and 7 go straight in
// because 5.1 leaves them empty.
extern "C" constexpr Plan A_NGCS_UPMIX_PLAN_5CH1_TO_7CH1_CC = plan<kFrontsTo6, kSurroundsToBacks>(k5_1, k7_1);
// Both lifts feed tops 6 and 7: the first writes them and the second adds to them.
extern "C" constexpr Plan A_NGCS_UPMIX_PLAN_5CH1_TO_5D1D2 =
    plan<kLift<kLeftSurround, kTopsOf5_1_2>, kLift<kLeft, kTopsOf5_1_2>>(k5_1, k5_1_2);
extern "C" constexpr Plan A_NGCS_UPMIX_PLAN_5CH1_TO_5D1D2_CC =
    plan<kLift<kLeftSurround, kTopsOf5_1_2>, kFrontsTo4AndTops>(k5_1, k5_1_2);
extern "C" constexpr Plan A_NGCS_UPMIX_PLAN_5CH1_TO_7D1D2 =
    plan<kSurroundsToBacksAndTops, kLift<kLeft, kTopsOf7_1_2>>(k5_1, k7_1_2);
extern "C" constexpr Plan A_NGCS_UPMIX_PLAN_5CH1_TO_7D1D2_CC =
    plan<kSurroundsToBacksAndTops, kFrontsTo6AndTops>(k5_1, k7_1_2);
extern "C" constexpr Plan A_NGCS_UPMIX_PLAN_7CH1_TO_7CH1 = plan<kFrontsTo7>(k7_1, k7_1);
extern "C" constexpr Plan A_NGCS_UPMIX_PLAN_7CH1_TO_7CH1_CC = plan<kFrontsTo6>(k7_1, k7_1);
// Input and output both have 8 channels, but 6 and 7 change their meaning from backs to tops. The
// backs must therefore be a stage's input, or their sound would stay in the tops.
extern "C" constexpr Plan A_NGCS_UPMIX_PLAN_7CH1_TO_5D1D2 =
    plan<kBacksToSurroundsAndTops, kLift<kLeftSurround, kTopsOf5_1_2>, kLift<kLeft, kTopsOf5_1_2>>(k7_1, k5_1_2);
extern "C" constexpr Plan A_NGCS_UPMIX_PLAN_7CH1_TO_5D1D2_CC =
    plan<kBacksToSurroundsAndTops, kLift<kLeftSurround, kTopsOf5_1_2>, kFrontsTo4AndTops>(k7_1, k5_1_2);
extern "C" constexpr Plan A_NGCS_UPMIX_PLAN_7CH1_TO_7D1D2 =
    plan<kLift<kLeftRear, kTopsOf7_1_2>, kLift<kLeftSurround, kTopsOf7_1_2>, kLift<kLeft, kTopsOf7_1_2>>(k7_1, k7_1_2);
extern "C" constexpr Plan A_NGCS_UPMIX_PLAN_7CH1_TO_7D1D2_CC =
    plan<kLift<kLeftRear, kTopsOf7_1_2>, kLift<kLeftSurround, kTopsOf7_1_2>, kFrontsTo6AndTops>(k7_1, k7_1_2);

// A const variable has internal linkage unless declared otherwise, so these are visible elsewhere
// only through the extern declarations in the header.
const Mode TAV_GMX_PVT_TAV_UPMIX_MODE_STEREO_TO_5CH1 = {&A_NGCS_UPMIX_PLAN_STEREO_TO_5CH1, nullptr};
const Mode TAV_GMX_PVT_TAV_UPMIX_MODE_STEREO_TO_7CH1 = {&A_NGCS_UPMIX_PLAN_STEREO_TO_7CH1, nullptr};
const Mode TAV_GMX_PVT_TAV_UPMIX_MODE_STEREO_TO_5D1D2 = {&A_NGCS_UPMIX_PLAN_STEREO_TO_5D1D2, nullptr};
const Mode TAV_GMX_PVT_TAV_UPMIX_MODE_STEREO_TO_7D1D2 = {&A_NGCS_UPMIX_PLAN_STEREO_TO_7D1D2, nullptr};
const Mode TAV_GMX_PVT_TAV_UPMIX_MODE_5CH1_TO_5CH1 = {&A_NGCS_UPMIX_PLAN_5CH1_TO_5CH1, nullptr};
const Mode TAV_GMX_PVT_TAV_UPMIX_MODE_5CH1_TO_5CH1_CC = {&A_NGCS_UPMIX_PLAN_5CH1_TO_5CH1_CC, nullptr};
const Mode TAV_GMX_PVT_TAV_UPMIX_MODE_5CH1_TO_7CH1 = {&A_NGCS_UPMIX_PLAN_5CH1_TO_7CH1, nullptr};
const Mode TAV_GMX_PVT_TAV_UPMIX_MODE_5CH1_TO_7CH1_CC = {&A_NGCS_UPMIX_PLAN_5CH1_TO_7CH1_CC, nullptr};
const Mode TAV_GMX_PVT_TAV_UPMIX_MODE_5CH1_TO_5D1D2 = {&A_NGCS_UPMIX_PLAN_5CH1_TO_5D1D2, nullptr};
const Mode TAV_GMX_PVT_TAV_UPMIX_MODE_5CH1_TO_5D1D2_CC = {&A_NGCS_UPMIX_PLAN_5CH1_TO_5D1D2_CC, nullptr};
const Mode TAV_GMX_PVT_TAV_UPMIX_MODE_5CH1_TO_7D1D2 = {&A_NGCS_UPMIX_PLAN_5CH1_TO_7D1D2, nullptr};
const Mode TAV_GMX_PVT_TAV_UPMIX_MODE_5CH1_TO_7D1D2_CC = {&A_NGCS_UPMIX_PLAN_5CH1_TO_7D1D2_CC, nullptr};
const Mode TAV_GMX_PVT_TAV_UPMIX_MODE_7CH1_TO_7CH1 = {&A_NGCS_UPMIX_PLAN_7CH1_TO_7CH1, nullptr};
const Mode TAV_GMX_PVT_TAV_UPMIX_MODE_7CH1_TO_7CH1_CC = {&A_NGCS_UPMIX_PLAN_7CH1_TO_7CH1_CC, nullptr};
const Mode TAV_GMX_PVT_TAV_UPMIX_MODE_7CH1_TO_5D1D2 = {&A_NGCS_UPMIX_PLAN_7CH1_TO_5D1D2, nullptr};
const Mode TAV_GMX_PVT_TAV_UPMIX_MODE_7CH1_TO_5D1D2_CC = {&A_NGCS_UPMIX_PLAN_7CH1_TO_5D1D2_CC, nullptr};
const Mode TAV_GMX_PVT_TAV_UPMIX_MODE_7CH1_TO_7D1D2 = {&A_NGCS_UPMIX_PLAN_7CH1_TO_7D1D2, nullptr};
const Mode TAV_GMX_PVT_TAV_UPMIX_MODE_7CH1_TO_7D1D2_CC = {&A_NGCS_UPMIX_PLAN_7CH1_TO_7D1D2_CC, nullptr};

const Mode TAV_UPMIX_MODE_STEREO_TO_5D1D2_GAMING = {nullptr, &kMatrixTo5_1_2};
const Mode TAV_UPMIX_MODE_STEREO_TO_5D1D4_GAMING = {nullptr, &kMatrixTo5_1_4};
const Mode TAV_UPMIX_MODE_STEREO_TO_7D1D2_GAMING = {nullptr, &kMatrixTo7_1_2};
const Mode TAV_UPMIX_MODE_STEREO_TO_7D1D4_GAMING = {nullptr, &kMatrixTo7_1_4};
