/*
 * Builds at compile time the constant tables that tell a node how to pan and spread two inputs
 * over four to nine outputs. Each layout is a list of segments around the steering circle;
 * templates split it into the parallel arrays that a steering table points at, and node() joins
 * that with phase turns, ambience gains and, where there is a centre, its spread. A position
 * number means the same loudspeaker in all of these, so reordering a layout means changing its
 * segments, turns and gains together.
 */
#include "base/const_math.h"
#include "spatial/upmix/plan/plan.h"
#include "spatial/upmix/plan/tables/node_gains.h"

using namespace tav;

namespace {

using Matrix = SteeringMatrix;

// A row covers the angles from the end of the row before it up to, but not including, its own end,
// so 256 already falls in the second row of kRingOfFive. The ends have to rise, because the lookup
// counts how many of them the angle has passed.
struct SteeringSegment {
    uint32_t end;
    OutputPair outputs;
    Matrix matrix;
};

// Each takes the sources at the two ends of its arc to one loudspeaker each.
constexpr Matrix kLeftToCentre = {0.12499999f, 0, -0.12499999f, 0.17677669f};
// Neighbouring matrices agree where their arcs meet. At 256 both inputs are 0.7071 at unit power,
// so the centre gets 0.7071 * 0.17677669 = 0.125 and the right 0, just as kLeftToCentre leaves it.
// At 512 only b remains, and the right alone gets 0.125.
constexpr Matrix kCentreToRight = {0.17677669f, -0.12499999f, 0, 0.12499999f};
constexpr Matrix kRightToSurround = {0.22115676f, -0.254038f, 0.125f, 0};
// Past 512 the inputs differ in sign. At 768, with a = -0.7071 and b = 0.7071, the outputs get
// about 0.065 and -0.065; the opposite quarter turns of the two surrounds bring these back into
// phase.
constexpr Matrix kAcrossSurrounds = {0.11925203f, 0.21098723f, 0.21098724f, 0.11925208f};
constexpr Matrix kSurroundToLeft = {0, 0.12499999f, -0.2540381f, 0.22115685f};
constexpr Matrix kRightSurroundToBack = {0.6813565f, -0.75079125f, 0.5286943f, -0.4243547f};
constexpr Matrix kAcrossBacks = {0.3085298f, 0.3976188f, 0.39761883f, 0.3085298f};
constexpr Matrix kBackToLeftSurround = {-0.4243539f, 0.52869356f, -0.75079024f, 0.6813556f};
constexpr Matrix kStraight = {0.125f, 0, 0, 0.125f};
// The thirds divide 0..512. At 170 a is about 0.867 and b 0.498, so the first output has faded to
// almost 0 and the second has reached about 0.125, where kSecondThird takes over with that same
// output as its first.
constexpr Matrix kFirstThird = {0.125f, 0, -0.21650638f, 0.25000003f};
constexpr Matrix kSecondThird = {0.21650635f, -0.12499999f, -0.12499999f, 0.21650635f};
constexpr Matrix kLastThird = {0.25000003f, -0.21650638f, 0, 0.125f};
// Paired with the outputs {1, 0}, this still takes a to position 0 and b to position 1, as
// kStraight does with {0, 1}.
constexpr Matrix kCrossed = {0, 0.125f, 0.125f, 0};

// L, C, R, Ls, Rs
constexpr SteeringSegment kRingOfFive[] = {{256, {0, 1}, kLeftToCentre},
                                           {512, {1, 2}, kCentreToRight},
                                           {679, {2, 4}, kRightToSurround},
                                           {856, {4, 3}, kAcrossSurrounds},
                                           {kSteeringCircle, {3, 0}, kSurroundToLeft}};

// L, C, R, Ls, Rs, Lb, Rb
constexpr SteeringSegment kRingOfSeven[] = {{256, {0, 1}, kLeftToCentre},
                                            {512, {1, 2}, kCentreToRight},
                                            {679, {2, 4}, kRightToSurround},
                                            {727, {4, 6}, kRightSurroundToBack},
                                            {808, {6, 5}, kAcrossBacks},
                                            {856, {5, 3}, kBackToLeftSurround},
                                            {kSteeringCircle, {3, 0}, kSurroundToLeft}};

// L, R, Ls, Rs
constexpr SteeringSegment kRingOfFour[] = {{512, {0, 1}, kStraight},
                                           {679, {1, 3}, kRightToSurround},
                                           {856, {3, 2}, kAcrossSurrounds},
                                           {kSteeringCircle, {2, 0}, kSurroundToLeft}};

// L, R, Ls, Rs, Lb, Rb
constexpr SteeringSegment kRingOfSix[] = {
    {512, {0, 1}, kStraight},    {679, {1, 3}, kRightToSurround},    {727, {3, 5}, kRightSurroundToBack},
    {808, {5, 4}, kAcrossBacks}, {856, {4, 2}, kBackToLeftSurround}, {kSteeringCircle, {2, 0}, kSurroundToLeft}};

// Ls, Rs, Lb, Rb: a source between the surrounds passes behind the listener.
constexpr SteeringSegment kRearArc[] = {{170, {0, 2}, kFirstThird},
                                        {341, {2, 3}, kSecondThird},
                                        {512, {3, 1}, kLastThird},
                                        {kSteeringCircle, {1, 0}, kCrossed}};

// Every source stays where it is; only ambience moves.
constexpr SteeringSegment kPairOnly[] = {{512, {0, 1}, kStraight}, {kSteeringCircle, {1, 0}, kCrossed}};

constexpr tav_gmx_pvt_ngcs_centre_spread_params kCentreSpread = {1, 2, 0, 2, {}, 0.12499999f, 0.12499999f};

// Copies one field of each row into an array of its own. The array has static storage, so the
// pointers that kSteering takes from it stay valid.
template <const auto& Segments, typename T, T SteeringSegment::*Field>
constexpr auto kColumn = const_math::tabulate<T, std::size(Segments)>([](size_t i) { return Segments[i].*Field; });

template <const auto& Segments>
constexpr tav_gmx_pvt_ngcs_steering_table kSteering = {kColumn<Segments, Matrix, &SteeringSegment::matrix>.data(),
                                                       kColumn<Segments, OutputPair, &SteeringSegment::outputs>.data(),
                                                       kColumn<Segments, uint32_t, &SteeringSegment::end>.data(),
                                                       std::size(Segments)};

// The positions that are not listed stay as they are.
template <int32_t... Turns>
constexpr int32_t kTurns[kMaxNodeChannels] = {Turns...};

using Node = tav_gmx_pvt_ngcs_node_config;

// The steering record is copied, but its columns, the turns and the gains are held by pointer and
// have to outlive the node.
constexpr Node node(uint32_t channels, const tav_gmx_pvt_ngcs_centre_spread_params* centre_spread,
                    const tav_gmx_pvt_ngcs_steering_table& steering, const int32_t* phase_flags,
                    const AmbienceGains& speakers, const AmbienceGains& virtualizer) {
    // Only the loudspeaker component count is stored. for_virtualizer() supplies
    // kAmbienceComponents instead, so a virtualizer table has to hold two gains for each position.
    return {.channels = channels,
            .centre_spread = centre_spread,
            .steering = steering,
            .phase_flags = phase_flags,
            .speaker_components = speakers.components,
            .speaker_steady = speakers.steady,
            .virtual_steady = virtualizer.steady,
            .speaker_correlation = speakers.correlation,
            .virtual_correlation = virtualizer.correlation,
            .speaker_onset = speakers.onset,
            .virtual_onset = virtualizer.onset};
}

}  // namespace

// A top pair follows the positions of the ring and receives ambience only.
constinit const Node A_NGCS_NODE_5CH =
    node(5, &kCentreSpread, kSteering<kRingOfFive>, kTurns<0, 0, 0, 1, -1>, k5ChSpeakerGains, k5ChVirtualGains);
constinit const Node A_NGCS_NODE_7CH =
    node(7, &kCentreSpread, kSteering<kRingOfSeven>, kTurns<0, 0, 0, 1, -1, 1, -1>, k7ChSpeakerGains, k7ChVirtualGains);
// Positions 5 and 6 are the top pair here but the backs in A_NGCS_NODE_7CH, so an equal channel
// count does not make the tables interchangeable. No segment of kRingOfFive names them.
constinit const Node A_NGCS_NODE_5CH_2TOP =
    node(7, &kCentreSpread, kSteering<kRingOfFive>, kTurns<0, 0, 0, 1, -1>, k5Ch2TopSpeakerGains, k5Ch2TopVirtualGains);
constinit const Node A_NGCS_NODE_7CH_2TOP =
    node(9, &kCentreSpread, kSteering<kRingOfSeven>, kTurns<0, 0, 0, 1, -1, 1, -1>, k7Ch2TopSpeakerGains,
         k7Ch2TopVirtualGains);

// Without a centre the surrounds move down to positions 2 and 3, and their turns move with them. A
// source at 256 stays equally loud in left and right.
constinit const Node A_NGCS_NODE_4CH_CC =
    node(4, nullptr, kSteering<kRingOfFour>, kTurns<0, 0, 1, -1>, k4ChNoCentreSpeakerGains, k4ChNoCentreVirtualGains);
constinit const Node A_NGCS_NODE_6CH_CC = node(6, nullptr, kSteering<kRingOfSix>, kTurns<0, 0, 1, -1, 1, -1>,
                                               k6ChNoCentreSpeakerGains, k6ChNoCentreVirtualGains);
constinit const Node A_NGCS_NODE_4CH_2TOP_CC = node(6, nullptr, kSteering<kRingOfFour>, kTurns<0, 0, 1, -1>,
                                                    k4Ch2TopNoCentreSpeakerGains, k4Ch2TopNoCentreVirtualGains);
constinit const Node A_NGCS_NODE_6CH_2TOP_CC = node(8, nullptr, kSteering<kRingOfSix>, kTurns<0, 0, 1, -1, 1, -1>,
                                                    k6Ch2TopNoCentreSpeakerGains, k6Ch2TopNoCentreVirtualGains);

constinit const Node A_NGCS_NODE_SURR_TO_BACK =
    node(4, nullptr, kSteering<kRearArc>, kTurns<>, kSurroundToBackSpeakerGains, kSurroundToBackVirtualGains);
constinit const Node A_NGCS_NODE_SURR_TO_BACK_TOP =
    node(6, nullptr, kSteering<kRearArc>, kTurns<>, kSurroundToBackTopSpeakerGains, kSurroundToBackTopVirtualGains);
constinit const Node A_NGCS_NODE_PAIR_TO_TOP =
    node(4, nullptr, kSteering<kPairOnly>, kTurns<>, kPairToTopSpeakerGains, kPairToTopVirtualGains);
