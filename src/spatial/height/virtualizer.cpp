/*
 * Turns a block of many channels into two ears, one slot after the other. The first half of a slot
 * mixes the channels through the head gains into one direct sound per ear, parked in the centre
 * and LFE rows, and sums the channels but the LFE into a work row. The second half sends that row
 * through the room and adds the parked sound. The room's histories live in the state, so slots
 * must come in order of time, while the scratch carries nothing from block to block. Two further
 * entry points run the room without the head gains.
 */
#include "spatial/height/virtualizer.h"

#include <algorithm>
#include <cmath>

#include "base/arena.h"
#include "base/numbers.h"
#include "dsp/complex_math.h"
#include "signal/bands.h"
#include "signal/rows.h"

using namespace tav;
using namespace tav::height;

namespace {

constexpr int32_t kNearestDistance = 4;
constexpr float kDistanceUnit = 0.0625f;
// The power of the room over that of the direct sound, at a distance of one unit.
constexpr float kRoomPower = 0.023412403f;
// Brings the direct sound to unity at the nearest distance.
constexpr float kNearestLevel = 0.70762396f;

// Where the direct sound of each ear waits for the room.
constexpr std::array<uint32_t, kEars> kDirectChannels = {kCentre, kLfe};

// One walk over the arena serves both the size query and the init, so the two agree on sizes and
// order as long as changes are made here. The rooms are set up only when there is a state to hold
// them.
tav_gmx_pvt_hp_height* lay_out(Arena& arena) {
    auto* state = arena.make<tav_gmx_pvt_hp_height>();
    void* diffuser = arena.take_bytes(TAV_GMX_PVT_hp_height_fdn_allpass_query_memory());
    void* reverb = arena.take_bytes(TAV_GMX_PVT_hp_height_reverb_query_memory());
    if (state) {
        state->diffuser = TAV_GMX_PVT_hp_height_fdn_allpass_init(diffuser);
        state->reverb = TAV_GMX_PVT_hp_height_reverb_init(reverb);
    }
    return state;
}

// Working memory of one call. The view owns no rows: its channels are the entries of
// slot_channels, which must be pointed at the rows of a slot before the view is read.
struct Scratch {
    clvec_buffer work;                   // one row
    vmr_complex* const** slot_channels;  // for a view of one slot

    clvec_buffer slot_view(uint32_t channels) const {
        return {channels, 1, kBins, slot_channels, channels, 1, kRowBins};
    }
};

Scratch lay_out_scratch(Arena& arena, uint32_t channels) {
    return {lay_out_rows(arena, 1, 1, kBins), arena.take<vmr_complex* const*>(channels)};
}

// A view has a single slot, so its row is at index 0.
vmr_complex* row_of(const clvec_buffer& slot, uint32_t channel) { return slot.data[channel][0]; }

// Feeds `input` to the room, and calls `use(ear, bin, value)` with what each ear hears of it in each group of bins.
template <typename Use>
void run_room(tav_gmx_pvt_hp_height_fdn_allpass* diffuser, tav_gmx_pvt_hp_height_reverb* reverb,
              const tav_gmx_pvt_hp_height_coefs& coefs, vmr_complex* input, Use use) {
    // The order matters: the diffuser and the network both work in place on `input`, and the taps
    // are looked up after this slot has gone into the lines, since their place is counted from the
    // next slot.
    TAV_GMX_PVT_hp_height_fdn_allpass_process(diffuser, coefs.diffuser_coefficient, input);
    TAV_GMX_PVT_hp_height_reverb_process(reverb, coefs.feedback, coefs.line_gains, coefs.input_filter, coefs.delays,
                                         input);
    std::array<const vmr_complex*, kLines> taps;
    TAV_GMX_PVT_hp_height_reverb_peek(reverb, coefs.delays, coefs.tap_offset, taps.data());

    // By now `input` has done its work, so `use` may write over that row. The loop covers the full
    // 80 bins, in vectors of kLanes.
    for (uint32_t bin = 0; bin < kRowBins; bin += kLanes) {
        std::array<Complex4, kLines> tapped;
        std::ranges::transform(taps, tapped.begin(), [=](const vmr_complex* row) { return Complex4::load(row + bin); });
        for (uint32_t ear = 0; ear < kEars; ++ear) {
            const auto share = [&](uint32_t line) { return tapped[line] * F4::load(coefs.tap_gains[ear][line] + bin); };
            use(ear, bin, share(0) + share(1) + share(2) + share(3));
        }
    }
}

}  // namespace

uint32_t TAV_GMX_PVT_hp_height_query_memory() { return bytes_for(lay_out); }

uint32_t TAV_GMX_PVT_hp_height_query_scratch(uint32_t /*ignored*/, uint32_t channels) {
    // At least two channels, because the mixing entry point lays out its scratch for kEars
    // whatever the block has.
    return bytes_for(lay_out_scratch, std::max(channels, kEars));
}

tav_gmx_pvt_hp_height* TAV_GMX_PVT_hp_height_init(void* memory) {
    Arena arena(memory);
    return lay_out(arena);
}

// The power of direct sound and room together stays the same at every distance.
void TAV_GMX_PVT_calculate_hrtf_and_fdn_downmix_gains(int32_t distance, float* hrtf_gain, float* fdn_gain) {
    // Distance 4 is 0.25 units and 64 is 4 units. At 64 the level is 1 / sqrt(0.5 + 0.5 * 0.0234 *
    // 16) = 1.206, which gives a direct gain of 0.854 and a room gain of 3.41. At 4 they are 1 and
    // 0.25; the direct gain is set there outright, free of the rounding of the product.
    const float units = static_cast<float>(distance) * kDistanceUnit;
    const float level = 1.0f / std::sqrt(0.5f + 0.5f * kRoomPower * units * units);
    *hrtf_gain = distance == kNearestDistance ? 1.0f : kNearestLevel * level;
    *fdn_gain = units * kRootHalf * level;
}

void hp_height_hrtf_and_fdn_downmix_process(const clvec_buffer* slot, const clvec_buffer* work,
                                            const vmr_complex* const* hrtf_rows, float hrtf_gain, float fdn_gain) {
    // The centre and the LFE stand between the first pair and the others.
    const uint32_t pairs = slot->channels / 2 - 1;
    // Every channel of a group of bins is read before the two stores go over the centre and the
    // LFE, so the parking spoils no input.
    for (uint32_t bin = 0; bin < kRowBins; bin += kLanes) {
        const auto input = [=](uint32_t channel) { return Complex4::load(row_of(*slot, channel) + bin); };
        // Row 0 is for the centre. Pair p has row 2p + 1 for its sum and row 2p + 2 for its
        // difference, so 7.1.4 with its five pairs takes 11 rows.
        const auto head = [=](uint32_t row) { return Complex4::load(hrtf_rows[row] + bin); };
        Complex4 total = input(kCentre);
        Complex4 in_both_ears = head(0) * total;
        Complex4 between_the_ears = Complex4::splat({});
        for (uint32_t pair = 0; pair < pairs; ++pair) {
            // The first pair is channels 0 and 1; later ones skip the centre and the LFE, so pair
            // 1 starts at channel 4 and pair 2 at 6.
            const uint32_t left = pair == 0 ? kLeft : 2 * (pair + 1);
            const Complex4 a = input(left);
            const Complex4 b = input(left + 1);
            total += a + b;
            in_both_ears += head(2 * pair + 1) * (a + b);
            // A sound in the left channel alone reaches the left ear with the sum of the two head
            // gains and the right ear with their difference. A mirrored head thus needs two
            // complex products per pair, not four.
            between_the_ears += head(2 * pair + 2) * (a - b);
        }
        // The LFE joins after the distance gain, so it keeps its level of 0.707 in both ears at
        // every distance. It is not part of `total` either.
        in_both_ears = in_both_ears * hrtf_gain + input(kLfe) * kRootHalf;
        between_the_ears = between_the_ears * hrtf_gain;
        (in_both_ears + between_the_ears).store(row_of(*slot, kDirectChannels[kLeft]) + bin);
        (in_both_ears - between_the_ears).store(row_of(*slot, kDirectChannels[kRight]) + bin);
        (total * fdn_gain).store(row_of(*work, 0) + bin);
    }
}

void hp_height_fdn_and_hrtfsum_process(tav_gmx_pvt_hp_height_fdn_allpass* diffuser,
                                       tav_gmx_pvt_hp_height_reverb* reverb, const tav_gmx_pvt_hp_height_coefs* coefs,
                                       const clvec_buffer* work, const clvec_buffer* slot) {
    // Reads channels 2 and 3 and writes channels 0 and 1, so it must follow the first half on the
    // same slot. The work row is left filtered.
    run_room(diffuser, reverb, *coefs, row_of(*work, 0), [=](uint32_t ear, uint32_t bin, Complex4 room) {
        (Complex4::load(row_of(*slot, kDirectChannels[ear]) + bin) + room).store(row_of(*slot, ear) + bin);
    });
}

uint32_t TAV_GMX_PVT_hp_height_process(tav_gmx_pvt_hp_height* state, const tav_gmx_pvt_hp_height_coefs* coefs,
                                       clvec_buffer* block, void* scratch, int32_t distance) {
    // The gains are kept until the distance changes. The stored 0 lies outside 4..64, so the first
    // block computes them.
    if (distance != state->distance) {
        state->distance = distance;
        TAV_GMX_PVT_calculate_hrtf_and_fdn_downmix_gains(distance, &state->hrtf_gain, &state->fdn_gain);
    }
    Arena arena(scratch);
    // Both the scratch and the view take the channel count before the end of the call cuts it to
    // two.
    const Scratch area = lay_out_scratch(arena, block->channels);
    const clvec_buffer view = area.slot_view(block->channels);
    for (uint32_t slot = 0; slot < block->slots; ++slot) {
        for (uint32_t channel = 0; channel < block->channels; ++channel) {
            // block->data[channel] is a list of row pointers, one per slot; stepping into it makes
            // this slot the view's slot 0 without moving a bin.
            area.slot_channels[channel] = block->data[channel] + slot;
        }
        hp_height_hrtf_and_fdn_downmix_process(&view, &area.work, coefs->hrtf_rows, state->hrtf_gain, state->fdn_gain);
        hp_height_fdn_and_hrtfsum_process(state->diffuser, state->reverb, coefs, &area.work, &view);
    }
    return block->channels = kEars;
}

void TAV_GMX_PVT_hp_height_fdn_process(tav_gmx_pvt_hp_height_fdn_allpass* diffuser,
                                       tav_gmx_pvt_hp_height_reverb* reverb, const tav_gmx_pvt_hp_height_coefs* coefs,
                                       clvec_buffer* slot) {
    // The left ear lands on the row that held the input. That works because run_room is through
    // with it before the first store.
    run_room(diffuser, reverb, *coefs, row_of(*slot, 0),
             [=](uint32_t ear, uint32_t bin, Complex4 room) { room.store(row_of(*slot, ear) + bin); });
    slot->channels = kEars;
}

// The centre goes into the room as it stands: neither the distance nor fdn_gain has a part here.
void TAV_GMX_PVT_hp_height_fdn_ane_mixing_process(tav_gmx_pvt_hp_height* state,
                                                  const tav_gmx_pvt_hp_height_coefs* coefs, clvec_buffer* block,
                                                  void* scratch) {
    Arena arena(scratch);
    const Scratch area = lay_out_scratch(arena, kEars);
    clvec_buffer room = area.slot_view(kEars);
    // The room needs a second row for its right ear. It is the work row, the same for every slot,
    // so it is set once; the left ear reuses the centre's row, whose content is lost.
    area.slot_channels[kRight] = area.work.data[0];
    for (uint32_t slot = 0; slot < block->slots; ++slot) {
        area.slot_channels[kLeft] = block->data[kCentre] + slot;
        TAV_GMX_PVT_hp_height_fdn_process(state->diffuser, state->reverb, coefs, &room);
        for (uint32_t ear = 0; ear < kEars; ++ear) {
            vmr_complex* row = block->data[ear][slot];
            for (uint32_t bin = 0; bin < kRowBins; bin += kLanes) {
                (Complex4::load(row + bin) + Complex4::load(row_of(room, ear) + bin)).store(row + bin);
            }
        }
    }
    block->channels = kEars;
}
