/*
 * Runs a pair of channels through the speaker virtualizer with filters for a feed angle that
 * `amount` moves between the loudspeakers' angle and the nominal one. Filter sets exist for a
 * fixed row of feed angles, are generated on first use and kept in the pair; angles in between get
 * a blend of the two neighbours. Memory is laid out first. Preparing a pair then fills all sets
 * ahead, so that processing at the same angles has none to generate.
 */
#include "spatial/speaker/pair.h"

#include <algorithm>
#include <cmath>

#include "dsp/complex_math.h"

using namespace tav;

namespace {

// In 17ths of the way from the loudspeakers' angle to the nominal one, closer together near the
// loudspeakers.
constexpr std::array<int32_t, kFeedAngles> kFeedSteps = {0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 15, 17};
constexpr uint32_t kWidestFeed = kFeedAngles - 1;

// Sets belong to one pair of angles, so a change drops them all; their memory stays and is used
// again. With the same angles the sets are kept.
void set_angles(tav_gmx_pvt_sv_pair& pair, int32_t nominal_angle, int32_t speaker_angle) {
    if (nominal_angle == pair.nominal_angle && speaker_angle == pair.speaker_angle) return;
    pair.nominal_angle = nominal_angle;
    pair.speaker_angle = speaker_angle;
    TAV_GMX_PVT_calculate_intermediate_feed_angles(nominal_angle, speaker_angle, pair.feed_angles.data());
    pair.sets = {};
    pair.working_set = nullptr;
}

// A set that exists is returned whatever `grid` says, so callers must keep to one grid while the
// angles stay the same. The cast loses nothing, as feed angles are whole degrees.
const tav_gmx_pvt_sv_coefs& set_of_feed(tav_gmx_pvt_sv_pair& pair, const PairGrid& grid, uint32_t feed) {
    if (pair.sets[feed] == nullptr) {
        const int32_t angles[] = {-static_cast<int32_t>(pair.feed_angles[feed]), -pair.speaker_angle};
        pair.sets[feed] = TAV_GMX_PVT_sv_coefs_gen(
            kBins, kMaxBands, TAV_GMX_PVT_A_TAV_GMX_HCQMF_NORMALIZED_FREQUENCIES.data(), grid.bin_frequencies,
            grid.band_ends, grid.base_rate, angles, 0, grid.eq_weights, pair.set_memory[feed]);
    }
    return *pair.sets[feed];
}

// A share of 0 gives `from` and a share of 1 gives `to`, up to rounding.
void blend_filters(vmr_complex* out, const vmr_complex* from, const vmr_complex* to, float share) {
    for (uint32_t i = 0; i < 2 * kRowBins; i += kLanes) {
        const F4 start = F4::load(as_floats(from) + i);
        (start + (F4::load(as_floats(to) + i) - start) * share).store(as_floats(out) + i);
    }
}

void blend_sets(tav_gmx_pvt_sv_coefs& out, const tav_gmx_pvt_sv_coefs& from, const tav_gmx_pvt_sv_coefs& to,
                float share) {
    blend_filters(out.first_to_first, from.first_to_first, to.first_to_first, share);
    blend_filters(out.first_to_second, from.first_to_second, to.first_to_second, share);
    // These are taken over from the lower set, not blended.
    out.cutoff_bin = from.cutoff_bin;
    out.band_count = from.band_count;
}

const tav_gmx_pvt_sv_coefs& set_for_amount(tav_gmx_pvt_sv_pair& pair, const PairGrid& grid, float amount) {
    const auto& feeds = pair.feed_angles;
    // The square keeps small amounts near the loudspeakers. With angles of 10 and 44 degrees, an
    // amount of 0.5 gives 10 + 0.25 * 34 = 18.5, between the feeds at 18 and 20, so the share is
    // 0.25.
    const float angle = feeds.front() + amount * amount * (feeds.back() - feeds.front());
    if (angle >= feeds.back()) return set_of_feed(pair, grid, kWidestFeed);

    // The search from the top ends at the last feed not above the angle. The next one is then
    // greater, so the division below is not by zero even where close angles make neighbouring
    // feeds equal.
    uint32_t below = kWidestFeed - 1;
    while (below > 0 && feeds[below] > angle) --below;
    if (pair.working_set == nullptr) {
        pair.working_set = TAV_GMX_PVT_sv_coefs_init(kBins, kMaxBands, pair.working_memory);
    }
    blend_sets(*pair.working_set, set_of_feed(pair, grid, below), set_of_feed(pair, grid, below + 1),
               (angle - feeds[below]) / (feeds[below + 1] - feeds[below]));
    return *pair.working_set;
}

}  // namespace

// Only the virtualizer's state is set up here. The sets get their memory now and their contents
// later, once the angles are known.
tav_gmx_pvt_sv_pair tav::lay_out_pair(Arena& arena) {
    tav_gmx_pvt_sv_pair pair;
    if (void* memory = arena.take_bytes(TAV_GMX_PVT_sv_query_memory(kMaxBands))) {
        pair.state = TAV_GMX_PVT_sv_init(kMaxBands, memory);
    }
    const uint32_t set_bytes = TAV_GMX_PVT_sv_coefs_query_memory(kBins, kMaxBands, 1);
    for (void*& memory : pair.set_memory) memory = arena.take_bytes(set_bytes);
    pair.working_memory = arena.take_bytes(set_bytes);
    return pair;
}

void tav::prepare_pair(tav_gmx_pvt_sv_pair& pair, const PairGrid& grid, int32_t nominal_angle, int32_t speaker_angle) {
    set_angles(pair, nominal_angle, speaker_angle);
    for (uint32_t feed = 0; feed < kFeedAngles; ++feed) set_of_feed(pair, grid, feed);
}

// The model must have all its sets, since each is read here. Blending a set with itself at share 0
// copies its filters into this pair's own memory, which spares generating them.
void tav::prepare_pair_like(tav_gmx_pvt_sv_pair& pair, const tav_gmx_pvt_sv_pair& model) {
    set_angles(pair, model.nominal_angle, model.speaker_angle);
    for (uint32_t feed = 0; feed < kFeedAngles; ++feed) {
        pair.sets[feed] = TAV_GMX_PVT_sv_coefs_init(kBins, kMaxBands, pair.set_memory[feed]);
        blend_sets(*pair.sets[feed], *model.sets[feed], *model.sets[feed], 0.0f);
    }
}

void TAV_GMX_PVT_calculate_intermediate_feed_angles(int32_t nominal_angle, int32_t speaker_angle, float* feed_angles) {
    std::ranges::transform(kFeedSteps, feed_angles, [=](int32_t step) {
        // Rounded down to whole degrees: from 10 to 30, step 7 gives 10 + floor(140 / 17) = 18,
        // and step 17 gives exactly 30.
        const float widening = static_cast<float>((nominal_angle - speaker_angle) * step) / kFeedSteps.back();
        return static_cast<float>(speaker_angle) + std::floor(widening);
    });
}

void tav_speaker_virtualizer_process_channel(tav_gmx_pvt_sv_pair* pair, vmr_complex* const* first,
                                             vmr_complex* const* second, uint32_t slots, float amount,
                                             const uint32_t* bin_frequencies, const uint32_t* band_ends,
                                             uint32_t base_rate, int32_t nominal_angle, int32_t speaker_angle,
                                             uint32_t start_bin, const float* eq_weights, void* scratch) {
    // Has to come before the choice of a set, which reads the feed angles and the kept sets.
    set_angles(*pair, nominal_angle, speaker_angle);
    const PairGrid grid = {bin_frequencies, band_ends, base_rate, eq_weights};
    TAV_GMX_PVT_sv_process(pair->state, first, second, &set_for_amount(*pair, grid, amount), band_ends, start_bin,
                           slots, scratch);
}
