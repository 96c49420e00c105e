/*
 * Cancels loudspeaker crosstalk around the headphone renderer, with filters from tables picked by
 * rate and angle. Init lays out the state and calls update, which points it at one set of tables.
 * For each block, the direction equaliser first puts the centre into a buffer of its own; the
 * process call then takes each slot through canceller, level correction and the return of that
 * centre, in place. Of the state, the smoothed band energies alone change from slot to slot.
 */
#include "spatial/speaker/adaptive.h"

#include <algorithm>
#include <cmath>

#include "base/arena.h"
#include "dsp/complex_math.h"
#include "signal/bands.h"
#include "signal/blend.h"
#include "signal/layout.h"
#include "signal/rows.h"

using namespace tav;

namespace {

// The smallest angle that takes each table but the first.
constexpr std::array<uint32_t, kSpeakerAngles - 1> kAngleThresholds = {8, 10, 12, 14, 18, 23, 28};

// Not 1 / sqrt(2), on purpose.
constexpr float kCentreGain = 0.707f;
// Gives a silent band the gain 1.
constexpr float kEnergyFloor = 1e-16f;

constexpr SymmetricMatrix kIdentity = {1.0f, 0.0f, 0.0f, 0.0f};

// Serves both the memory query and the init, so the size asked for is the size taken. The state is
// null on an arena that only counts, hence the check.
tav_gmx_pvt_asv* lay_out(Arena& arena, uint32_t bands) {
    auto* state = arena.make<tav_gmx_pvt_asv>();
    auto* smoothed = arena.make<CrosstalkEnergies<float>>(bands);
    if (state) state->smoothed = smoothed;
    return state;
}

struct Pair4 {
    Complex4 left;
    Complex4 right;

    F4 energy() const { return power(left) + power(right); }
};

// The matrices of four bins.
struct Matrix4 {
    Complex4 same;
    Complex4 cross;

    Pair4 operator*(const Pair4& x) const { return {same * x.left + cross * x.right, cross * x.left + same * x.right}; }
};

using Matrices = std::array<Matrix4, kRowBins / kLanes>;

// The identity outside first_bin..end_bin - 1.
void gather(Matrices& matrices, const SymmetricMatrix* table, uint32_t first_bin, uint32_t end_bin) {
    // The tables end with the last cancelled band, so a bin from `end_bin` on must not be looked
    // up.
    const auto entry = [&](uint32_t bin) {
        return F4::load(bin >= first_bin && bin < end_bin ? table[bin] : kIdentity);
    };
    for (uint32_t bin = 0; bin < end_bin; bin += kLanes) {
        Matrix4 m = {{entry(bin), entry(bin + 1)}, {entry(bin + 2), entry(bin + 3)}};
        // Each load brought in the four floats of one bin. After the transpose each vector holds
        // one component, such as the real part of `same`, for four bins.
        transpose(m.same.re, m.same.im, m.cross.re, m.cross.im);
        matrices[bin / kLanes] = m;
    }
}

// Filters in place and takes the energies before and after. It runs in groups of four: with
// `end_bin` 18 it also writes bins 18 and 19, which keep their values because gather() gave them
// the identity.
void cancel_crosstalk(const Matrices& canceller, const Matrices& speaker_paths, uint32_t end_bin, vmr_complex* left,
                      vmr_complex* right, CrosstalkEnergies<BinArray>& energies) {
    for (size_t bin = 0; bin < end_bin; bin += kLanes) {
        const Pair4 input = {Complex4::load(left + bin), Complex4::load(right + bin)};
        const Pair4 output = canceller[bin / kLanes] * input;
        output.left.store(left + bin);
        output.right.store(right + bin);
        input.energy().store(&energies.input[bin]);
        output.energy().store(&energies.speakers[bin]);
        (speaker_paths[bin / kLanes] * output).energy().store(&energies.ears[bin]);
    }
}

// A listener hears something between the loudspeakers' energy (through the room) and that at the ears (directly), so
// the mean of the two is held to the input's.
void correct_levels(tav_gmx_pvt_asv& state, const CrosstalkEnergies<BinArray>& energies, const uint32_t* band_ends,
                    vmr_complex* left, vmr_complex* right) {
    const float smoothing = state.smoothing;
    for (uint32_t band = 0; band < state.bands; ++band) {
        const uint32_t first = band_start(band_ends, band);
        const uint32_t end = band_ends[band];
        CrosstalkEnergies<double> sums{};
        for (uint32_t bin = first; bin < end; ++bin) {
            sums.input += static_cast<double>(energies.input[bin]);
            sums.speakers += static_cast<double>(energies.speakers[bin]);
            sums.ears += static_cast<double>(energies.ears[bin]);
        }
        const auto follow = [=](float held, double sum) { return blend(smoothing, held, static_cast<float>(sum)); };
        CrosstalkEnergies<float>& held = state.smoothed[band];
        // The new energies were measured before the gain below is applied, so the gain does not
        // feed back into its own measurement.
        held = {follow(held.input, sums.input), follow(held.speakers, sums.speakers), follow(held.ears, sums.ears)};

        // The input counts twice to match the sum of two energies. With held energies of 1 for the
        // input, 6 at the loudspeakers and 2 at the ears, the gain is sqrt(2 / 8) = 0.5.
        const float gain = std::sqrt((2.0f * held.input + kEnergyFloor) / (held.speakers + held.ears + kEnergyFloor));
        for (uint32_t bin = first; bin < end; ++bin) {
            left[bin] = left[bin] * gain;
            right[bin] = right[bin] * gain;
        }
    }
}

// Runs over all bins of the centre, cancelled or not. One vector holds two complex bins, so an odd
// `bins` also touches the bin behind the last.
void add_centre(const vmr_complex* centre, uint32_t bins, vmr_complex* left, vmr_complex* right) {
    for (size_t bin = 0; bin < bins; bin += 2) {
        const F4 share = F4::load(as_floats(centre + bin)) * kCentreGain;
        (F4::load(as_floats(left + bin)) + share).store(as_floats(left + bin));
        (F4::load(as_floats(right + bin)) + share).store(as_floats(right + bin));
    }
}

}  // namespace

uint32_t TAV_GMX_PVT_asv_query_memory(uint32_t bands) { return bytes_for(lay_out, bands); }

uint32_t TAV_GMX_PVT_asv_query_scratch() { return 0; }

// `bands` sizes the smoothed energies, while the count in use comes from the tables, so it must be
// at least that count. The new state is zeroed, and rate 0 matches no real rate, so the update
// does not return early.
tav_gmx_pvt_asv* TAV_GMX_PVT_asv_init(uint32_t bands, uint32_t rate, uint32_t speaker_angle, void* memory) {
    Arena arena(memory);
    tav_gmx_pvt_asv* state = lay_out(arena, bands);
    TAV_GMX_PVT_asv_update(state, rate, speaker_angle);
    return state;
}

void TAV_GMX_PVT_asv_reset(tav_gmx_pvt_asv* state, uint32_t bands) {
    std::fill_n(state->smoothed, bands, CrosstalkEnergies<float>{});
}

// Leaves the smoothed energies alone, so the gain moves on from its old level instead of starting
// over.
void TAV_GMX_PVT_asv_update(tav_gmx_pvt_asv* state, uint32_t rate, uint32_t speaker_angle) {
    if (rate == state->rate && speaker_angle == state->speaker_angle) return;
    const size_t rate_index = for_base_rate<size_t>(rate, 2, 1, 0);
    // Counts the thresholds that the angle reaches: 7 gives 0, 8 gives 1, 13 gives 3, and 28 or
    // more gives 7. At 44.1 kHz, 13 degrees thus take table 1 * 8 + 3 = 11.
    const size_t angle_index = std::ranges::upper_bound(kAngleThresholds, speaker_angle) - kAngleThresholds.begin();
    const size_t table = rate_index * kSpeakerAngles + angle_index;
    state->speaker_angle = speaker_angle;
    state->rate = rate;
    // The table holds the index of the last band, the state a count.
    state->bands = SV_AMB_EXT_BAND_NUM[table] + 1;
    state->canceller = SV_XTC_MTX_COEFF_TAB[table];
    state->speaker_paths = SV_SPK_MTX_COEFF_TAB[table];
    state->front_eq = SV_FRONT_EQ_TAB[rate_index];
    state->smoothing = SV_DEQ_LEV_SMOOTH_COEF[rate_index];
}

void TAV_GMX_PVT_asv_direction_eq(const tav_gmx_pvt_asv* state, const clvec_buffer* block, const clvec_buffer* centre) {
    if (block->channels > kCentre) {
        copy_channel(*centre, 0, *block, kCentre);
        // Left in the block, the centre would be rendered as well and then added a second time.
        zero_channel(*block, kCentre);
    } else {
        // The process call adds this buffer whatever the layout, so without a centre it must be
        // silent.
        zero_channel(*centre, 0);
    }

    const float* eq = state->front_eq;
    const uint32_t bins = round_up_to_lanes(block->bins);
    for (uint32_t channel = 0; channel < block->channels; ++channel) {
        if (channel == kCentre || channel == kLfe) continue;
        for (uint32_t slot = 0; slot < block->slots; ++slot) scale_bins(block->data[channel][slot], bins, eq);
    }
}

void TAV_GMX_PVT_asv_process(tav_gmx_pvt_asv* state, const clvec_buffer* block, const clvec_buffer* centre,
                             uint32_t start_bin, const uint32_t* band_ends) {
    const uint32_t end_bin = band_ends[state->bands - 1];
    Matrices canceller;
    Matrices speaker_paths;
    gather(canceller, state->canceller, start_bin, end_bin);
    // From bin 0, unlike the canceller: below `start_bin` sound still crosses to the far ear, and
    // the energy at the ears has to include it.
    gather(speaker_paths, state->speaker_paths, 0, end_bin);

    for (uint32_t slot = 0; slot < block->slots; ++slot) {
        vmr_complex* left = block->data[kLeft][slot];
        vmr_complex* right = block->data[kRight][slot];
        CrosstalkEnergies<BinArray> energies;
        cancel_crosstalk(canceller, speaker_paths, end_bin, left, right, energies);
        correct_levels(*state, energies, band_ends, left, right);
        // Comes last, so that the centre is neither filtered nor counted in the energies.
        add_centre(centre->data[0][slot], centre->bins, left, right);
    }
}
