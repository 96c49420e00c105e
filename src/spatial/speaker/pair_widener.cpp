/*
 * Moves a pair of channels apart while keeping part of their common content out of the filters.
 * Each slot goes through three steps: the energies of the half sum and half difference are
 * measured per bin, summed per band and smoothed into a share, and the rows are then rewritten
 * with that share of the half sum led around the filters. The smoothed energies live in the state
 * and carry over from slot to slot and call to call, so slots have to arrive in order.
 */
#include "spatial/speaker/pair_widener.h"

#include <algorithm>
#include <cmath>

#include "base/arena.h"
#include "base/float_bits.h"
#include "dsp/complex_math.h"
#include "signal/blend.h"

using namespace tav;

namespace {

constexpr float kLeastMidShare = 0.02f;
constexpr float kMostMidShare = 0.98f;

struct BinEnergies {
    BinArray mid;
    BinArray side;
};

tav_gmx_pvt_sv_state* lay_out(Arena& arena, uint32_t bands) {
    auto* state = arena.take<tav_gmx_pvt_sv_state>(1, kRowAlignment);
    auto* mid = arena.make<float>(bands);
    auto* side = arena.make<float>(bands);
    if (state) *state = {mid, side};
    return state;
}

// Works in whole groups from the group that holds the start bin, so it also fills a few bins
// outside the range; the band sums leave those out.
void measure(const vmr_complex* first, const vmr_complex* second, uint32_t start_bin, uint32_t end_bin,
             BinEnergies& energies) {
    for (uint32_t bin = round_down_to_lanes(start_bin); bin < end_bin; bin += kLanes) {
        const Complex4 a = Complex4::load(first + bin);
        const Complex4 b = Complex4::load(second + bin);
        power((a + b) * 0.5f).store(&energies.mid[bin]);
        power((a - b) * 0.5f).store(&energies.side[bin]);
    }
}

// `smoothing` is the weight of the old value, so a larger one reacts more slowly.
float follow(float& held, float energy, float smoothing) {
    return held = flush_subnormal(blend(smoothing, held, energy));
}

// A band with a side and no mid at all gets the largest share, on purpose: it has no mid to share.
float mid_share(float mid_energy, float side_energy) {
    if (mid_energy == 0.0f) return side_energy == 0.0f ? kLeastMidShare : kMostMidShare;
    // A mid of 4 and a side of 1 give 1 - sqrt(1/4) = 0.5. A side as strong as the mid, or
    // stronger, ends at the lower limit.
    return std::clamp(1.0f - std::sqrt(side_energy / mid_energy), kLeastMidShare, kMostMidShare);
}

void update_mid_shares(const tav_gmx_pvt_sv_state& state, const tav_gmx_pvt_sv_coefs& set, const BinEnergies& energies,
                       const uint32_t* band_ends, uint32_t start_bin, BinArray& shares) {
    for (uint32_t band = 0; band < set.band_count; ++band) {
        // In a band that lies wholly below the start bin both loops are empty, and its held
        // energies decay towards zero.
        const uint32_t first = std::max(start_bin, band_start(band_ends, band));
        float mid = 0.0f;
        float side = 0.0f;
        for (uint32_t bin = first; bin < band_ends[band]; ++bin) {
            mid += energies.mid[bin];
            side += energies.side[bin];
        }
        const float share = mid_share(follow(state.mid_energies[band], mid, set.smoothing[band]),
                                      follow(state.side_energies[band], side, set.smoothing[band]));
        for (uint32_t bin = first; bin < band_ends[band]; ++bin) shares[bin] = share;
    }
}

void widen(const tav_gmx_pvt_sv_coefs& set, const BinArray& shares, uint32_t start_bin, vmr_complex* first,
           vmr_complex* second) {
    for (uint32_t bin = round_down_to_lanes(start_bin); bin < set.cutoff_bin; bin += kLanes) {
        const auto at = [=](const vmr_complex* row) { return Complex4::load(row + bin); };
        const Complex4 a = at(first);
        const Complex4 b = at(second);
        // The same centre is taken from both channels, so their difference reaches the filters
        // whole and only the common part is reduced.
        const Complex4 centre = (a + b) * 0.5f * F4::load(&shares[bin]);
        const Complex4 x = a - centre;
        const Complex4 y = b - centre;

        const F4 bins = F4(0, 1, 2, 3) + static_cast<float>(bin);
        // Groups may stick out at both ends. With a start bin of 5 and a cutoff of 10, bins 4, 10
        // and 11 are stored back as they were.
        const Mask4 is_inside = (bins >= static_cast<float>(start_bin)) & (bins < static_cast<float>(set.cutoff_bin));
        select(is_inside, centre + at(set.first_to_first) * x + at(set.second_to_first) * y, a).store(first + bin);
        select(is_inside, centre + at(set.first_to_second) * x + at(set.second_to_second) * y, b).store(second + bin);
    }
}

}  // namespace

uint32_t TAV_GMX_PVT_sv_query_memory(uint32_t bands) { return bytes_for(lay_out, bands); }

uint32_t TAV_GMX_PVT_sv_query_scratch(uint32_t /*bins*/, uint32_t /*bands*/) { return 0; }

tav_gmx_pvt_sv_state* TAV_GMX_PVT_sv_init(uint32_t bands, void* memory) {
    Arena arena(memory);
    return lay_out(arena, bands);
}

// After this the first slot alone decides the share: smoothing from zero scales both energies
// alike, and only their ratio counts.
void TAV_GMX_PVT_sv_clear_center_state(tav_gmx_pvt_sv_state* state, uint32_t bands) {
    std::fill_n(state->mid_energies, bands, 0.0f);
    std::fill_n(state->side_energies, bands, 0.0f);
}

void TAV_GMX_PVT_sv_process(tav_gmx_pvt_sv_state* state, vmr_complex* const* first, vmr_complex* const* second,
                            const tav_gmx_pvt_sv_coefs* set, const uint32_t* band_ends, uint32_t start_bin,
                            uint32_t slots, void* /*scratch*/) {
    BinEnergies energies;
    BinArray shares{};
    for (uint32_t slot = 0; slot < slots; ++slot) {
        // Must come before the widening, which overwrites the rows it reads. The set needs at
        // least one band here.
        measure(first[slot], second[slot], start_bin, band_ends[set->band_count - 1], energies);
        update_mid_shares(*state, *set, energies, band_ends, start_bin, shares);
        widen(*set, shares, start_bin, first[slot], second[slot]);
    }
}
