/*
 * Runs a room one slot at a time. The premix enters the early ring, is diffused into a work
 * buffer, joins the delayed and mixed lines of the main ring, and is filtered into the newest slot
 * there. The ears then get a tap of that ring plus any early reflections, read from past premixes.
 * Both rings move on once per slot and delays count from the write position, so a read before the
 * write and one after it need different offsets.
 */
#include "spatial/renderer/reverb.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "base/arena.h"
#include "base/numbers.h"
#include "signal/layout.h"

using namespace tav;
using namespace tav::renderer;

namespace {

using Reverb = tav_gmx_pvt_vx7_fdn;

constexpr float kOneLineGain = kRootHalf;

// Sizing and processing both take the bin count from here, so a tuning that claims more than kBins
// cannot push the loops past its per-bin arrays.
uint32_t bins_of(const RoomTuning& room) { return std::min(room.num_bands, kBins); }

Reverb* lay_out(Arena& arena, const tav_gmx_pvt_vx7_fdn_config& config) {
    // These names bind by position and must keep the field order of the config. With 80 bins, a
    // slot takes 4 lines x 80 bins x 8 bytes = 2560 bytes.
    const auto [units, early_len, main_len, diffused_lines, bins] = config;
    const uint32_t slot_bytes = kLines * round_up_to_lanes(bins) * sizeof(vmr_complex);
    auto* fdn = arena.take<Reverb>();
    void* diffuser = arena.take_bytes(TAV_GMX_PVT_cx_allpass_query_memory(units, bins, diffused_lines));
    void* early_ring = arena.take_bytes(TAV_GMX_PVT_delay_query_memory(slot_bytes, early_len));
    void* main_ring = arena.take_bytes(TAV_GMX_PVT_delay_query_memory(slot_bytes, main_len));
    if (!fdn) return nullptr;
    *fdn = {.allpass = TAV_GMX_PVT_cx_allpass_init(units, bins, diffused_lines, diffuser),
            .early_ring = TAV_GMX_PVT_delay_init(slot_bytes, early_len, early_ring),
            .main_ring = TAV_GMX_PVT_delay_init(slot_bytes, main_len, main_ring),
            .early_taps_on = true};
    return fdn;
}

// The four lines of one group of bins.
using LineGroup = std::array<Complex4, kLines>;

// A matrix of the tuning with every element in all lanes.
class LineMatrix {
public:
    // The weight of input i in output j is elements[i * input_stride + j * output_stride].
    LineMatrix(const float* elements, size_t input_stride, size_t output_stride) {
        for (size_t j = 0; j < kLines; ++j) {
            // The two strides let one class read both layouts. The weight of input 2 in output 1
            // is elements[2 * 4 + 1] = elements[9] for the feedback, but elements[2 + 1 * 4] =
            // elements[6] for an early matrix.
            for (size_t i = 0; i < kLines; ++i) weights_[j][i] = elements[i * input_stride + j * output_stride];
        }
    }

    Complex4 output(size_t line, const LineGroup& in) const {
        const auto& w = weights_[line];
        return in[0] * w[0] + in[1] * w[1] + in[2] * w[2] + in[3] * w[3];
    }

private:
    std::array<std::array<F4, kLines>, kLines> weights_;
};

// kHadamardMatrix, as the built-in rooms have it. Its sums share their first terms and need a single product.
struct HadamardMatrix {
    [[gnu::always_inline]] Complex4 output(size_t line, const LineGroup& in) const {
        const auto add = [](Complex4 a, bool is_plus, Complex4 b) { return is_plus ? a + b : a - b; };
        const auto is_plus = [=](size_t input) { return kHadamardMatrix[input * kLines + line] > 0; };
        return add(add(add(in[0], is_plus(1), in[1]), is_plus(2), in[2]), is_plus(3), in[3]) * kHadamardMatrix[0];
    }
};

// Line i comes from slots[i].
[[gnu::always_inline]] inline LineGroup load_lines(const std::array<const float*, kLines>& slots, size_t group) {
    const auto line = [&](size_t i) { return load_group(slots[i], line_index(group, i)); };
    return {line(0), line(1), line(2), line(3)};
}

// The input of the network. A single diffused line serves as all four.
struct Diffused {
    const float* spectra;
    size_t group_stride;
    size_t line_stride;

    Complex4 at(size_t group, size_t line) const {
        return load_group(spectra, group * group_stride + line * line_stride);
    }
};

Diffused diffuse(Reverb& fdn, const RoomTuning& room, const float* premix, float* work) {
    const uint32_t bins = bins_of(room);
    if (room.diffuses_four_lines()) {
        TAV_GMX_PVT_cx_allpass_process_4(fdn.allpass, &room, bins, premix, work);
        return {work, kLines, 1};
    }
    for (size_t group = 0; group < groups_for(bins); ++group) {
        store_group(work, group, load_group(premix, line_index(group, 0)) * kOneLineGain);
    }
    TAV_GMX_PVT_cx_allpass_process(fdn.allpass, &room, bins, work);
    return {work, 1, 0};
}

template <typename Matrix>
void advance_network(tav_gmx_pvt_delay& ring, const RoomTuning& room, const Matrix& feedback, Diffused input) {
    std::array<const float*, kLines> taps;
    // Read before the write moves the ring on, or every delay would be one slot short: with length
    // 10, write index 3 and delay 4 this reads slot 9, while afterwards it would read slot 0.
    for (size_t i = 0; i < kLines; ++i) taps[i] = TAV_GMX_PVT_delay_read(&ring, room.line_delays[i]);
    // This is also the slot that the longest line reads, so a group is read whole before any of it is written.
    float* newest = TAV_GMX_PVT_delay_write(&ring);

    const float* filters = room.line_filters;
    const size_t groups = groups_for(bins_of(room));
    for (size_t group = 0; group < groups; ++group) {
        const LineGroup delayed = load_lines(taps, group);
#pragma GCC unroll 4
        for (size_t line = 0; line < kLines; ++line) {
            const size_t index = line_index(group, line);
            const Complex4 sum = input.at(group, line) + feedback.output(line, delayed);
            // The filter also covers the new input, so even sound on its first way round has been
            // filtered once before the ears get it.
            store_group(newest, index, sum * load_group(filters, index));
        }
    }
}

void sum_early_reflections(const tav_gmx_pvt_delay& ring, const RoomTuning& room, LineSpectra& sum) {
    sum = {};
    const size_t groups = groups_for(bins_of(room));
    for (size_t tap = 0; tap < room.num_early_taps; ++tap) {
        // The ring has already moved on in this slot, so 1 back is the current premix and an early
        // delay of 0 means no delay.
        const float* premix = TAV_GMX_PVT_delay_read(&ring, 1 + room.early_delays[tap]);
        const LineMatrix turn(room.early_matrices + tap * kLineMatrixSize, 1, kLines);
        for (size_t group = 0; group < groups; ++group) {
            const LineGroup lines = load_lines({premix, premix, premix, premix}, group);
            const Complex4 gain = load_group(room.early_gains, tap * kRowGroups + group);
            for (size_t line = 0; line < kLines; ++line) {
                add_to_group(sum.data(), line_index(group, line), gain * turn.output(line, lines));
            }
        }
    }
}

// `early` is null when there are no early reflections.
void add_to_ears(const RoomTuning& room, const float* late, const float* early, vmr_complex* left, vmr_complex* right) {
    const float* gains = room.line_out_gains;
    const float* mix = room.out_mix;
    const size_t groups = groups_for(bins_of(room));
    for (size_t group = 0; group < groups; ++group) {
        Complex4 left_sum = Complex4::load(left + group * kLanes);
        Complex4 right_sum = Complex4::load(right + group * kLanes);
#pragma GCC unroll 4
        for (size_t line = 0; line < kLines; ++line) {
            const size_t index = line_index(group, line);
            Complex4 sound = load_group(late, index) * F4::load(gains + index * kLanes);
            if (early) sound += load_group(early, index);
            left_sum += sound * load_group(mix, index * kEars + kLeft);
            right_sum += sound * load_group(mix, index * kEars + kRight);
        }
        left_sum.store(left + group * kLanes);
        right_sum.store(right + group * kLanes);
    }
}

}  // namespace

tav_gmx_pvt_vx7_fdn_config tav::renderer::reverb_config(const RoomTuning& room) {
    // Summed from the delays rather than taken from the room's num_ap_units: delays of 3, 5 and 7
    // need 15 units.
    return {.num_ap_units = std::accumulate(room.ap_delays, room.ap_delays + room.num_ap_groups, 0u),
            .early_len = room.early_len,
            .main_len = room.main_len,
            .ap_channels = room.diffuses_four_lines() ? kLines : 1,
            .num_bands = bins_of(room)};
}

float* tav::renderer::empty_premix(const Reverb& fdn) {
    float* premix = TAV_GMX_PVT_vx7_fdn_get_write_pointer(&fdn);
    // The slot still holds an old premix, and lines that are not filled must be silent. The ring
    // does not move here, so the process function finds the same slot.
    std::memset(premix, 0, fdn.early_ring->slot_bytes);
    return premix;
}

const char* TAV_GMX_PVT_vx7_fdn_get_version() { return "1.2.0"; }

uint32_t TAV_GMX_PVT_vx7_fdn_query_memory(const tav_gmx_pvt_vx7_fdn_config* config) {
    return bytes_for(lay_out, *config);
}

Reverb* TAV_GMX_PVT_vx7_fdn_init(const tav_gmx_pvt_vx7_fdn_config* config, void* memory) {
    Arena arena(memory);
    return lay_out(arena, *config);
}

float* TAV_GMX_PVT_vx7_fdn_get_write_pointer(const Reverb* fdn) {
    return TAV_GMX_PVT_delay_get_write_ptr(fdn->early_ring);
}

void TAV_GMX_PVT_vx7_fdn_process_block(Reverb* fdn, const RoomTuning* room, vmr_complex* left, vmr_complex* right) {
    alignas(16) LineSpectra work;
    const float* premix = TAV_GMX_PVT_delay_write(fdn->early_ring);
    const Diffused diffused = diffuse(*fdn, *room, premix, work.data());
    // Any matrix with exactly these 16 values takes the short way, whoever supplied it; one
    // differing element selects the general form.
    if (std::equal(kHadamardMatrix.begin(), kHadamardMatrix.end(), room->fb_matrix)) {
        advance_network(*fdn->main_ring, *room, HadamardMatrix{}, diffused);
    } else {
        advance_network(*fdn->main_ring, *room, LineMatrix(room->fb_matrix, kLines, 1), diffused);
    }

    const bool has_early = fdn->early_taps_on && room->num_early_taps != 0;
    // advance_network has used up the diffused spectra by now, so work can take the early sum.
    // Without early taps it keeps those spectra, and the null below stops them from reaching the
    // ears.
    if (has_early) sum_early_reflections(*fdn->early_ring, *room, work);
    // The main ring has moved on too, so an out_tap_delay of 0 reads the slot just written, and
    // the largest allowed, main_len - 1, reads the oldest.
    const float* late = TAV_GMX_PVT_delay_read(fdn->main_ring, 1 + room->out_tap_delay);
    add_to_ears(*room, late, has_early ? work.data() : nullptr, left, right);
}

uint32_t TAV_GMX_PVT_vx7_fdn_process(Reverb* fdn, const RoomTuning* room, clvec_buffer* block) {
    // 6 channels give 4 lines, 3 give 1, and 2 or fewer give none; the room then runs on with a
    // silent premix, so its tail still sounds.
    const uint32_t lines = std::clamp(block->channels, kEars, kEars + kLines) - kEars;
    if (lines == 1) fdn->early_taps_on = false;
    for (uint32_t slot = 0; slot < block->slots; ++slot) {
        float* premix = empty_premix(*fdn);
        for (uint32_t line = 0; line < lines; ++line) {
            const vmr_complex* row = block->data[kEars + line][slot];
            for (uint32_t group = 0; group < groups_for(bins_of(*room)); ++group) {
                store_group(premix, line_index(group, line), Complex4::load(row + group * kLanes));
            }
        }
        TAV_GMX_PVT_vx7_fdn_process_block(fdn, room, block->data[kLeft][slot], block->data[kRight][slot]);
    }
    return block->channels = kEars;
}
