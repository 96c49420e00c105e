/*
 * Serializes room, head model and speaker tunings into one blob of words. The header comes first,
 * then the counts of each section present, then the sections in the same order, and seal() fills
 * in the check word last. Most real numbers become fixed point on the way, and per-bin tables are
 * put in plain bin order. The order of the writes is the format, so a change here must match the
 * code that reads the blob.
 */
#include "support/tuning_blob_writer.h"

#include <algorithm>
#include <cmath>

#include "spatial/renderer/tuning_blob.h"

namespace tav::test {
namespace {

using namespace renderer;

struct Writer {
    Blob words;

    void put(std::initializer_list<uint32_t> values) { put(values.begin(), values.size()); }
    void put(const uint32_t* values, size_t count) { words.insert(words.end(), values, values + count); }

    void q15(std::initializer_list<float> values, int exponent = 0) { q15(values.begin(), values.size(), exponent); }
    void q15(const float* values, size_t count, int exponent = 0) {
        // At exponent 0 a value of 0.5 becomes 16384, at exponent 1 it becomes 8192. Nothing is
        // clamped, so the caller picks an exponent that fits the range.
        for (size_t i = 0; i < count; ++i) words.push_back(std::lround(std::ldexp(values[i], 15 - exponent)));
    }

    // Reads the table through grouped_index and writes all coefficients of bin 0, then those of
    // bin 1, and so on.
    void per_bin(const float* grouped, size_t bins, size_t coefficients, int exponent = 0) {
        for (size_t bin = 0; bin < bins; ++bin) {
            for (size_t i = 0; i < coefficients; ++i) q15({grouped[grouped_index(bin, i, coefficients)]}, exponent);
        }
    }
};

// This is the length of phase_steps. The header and the section both take it from here, so they
// cannot disagree.
uint32_t phase_step_count(const PcaTuning& pca) {
    return std::count(pca.phase_step_types, pca.phase_step_types + pca.phase_bins, 1u);
}

void write_room(Writer& out, const RoomTuning& room) {
    out.put({room.basis_exponent});
    out.put(room.ap_delays, room.num_ap_groups);
    out.q15(room.ap_gains, room.num_ap_groups);
    out.q15({room.ap_mode});
    out.per_bin(room.out_mix, room.num_bands, 16);
    out.put(room.line_delays, 4);
    out.put({room.out_tap_delay});
    out.per_bin(room.line_filters, room.num_bands, 8);
    out.q15(room.fb_matrix, 16);
    out.per_bin(room.line_out_gains, room.num_bands, 4);
    out.put(room.early_delays, room.num_early_taps);
    // Each tap's gains start 160 floats after the last tap's and cover kBins bins, not num_bands
    // as the tables above do.
    for (size_t tap = 0; tap < room.num_early_taps; ++tap) out.per_bin(room.early_gains + 160 * tap, kBins, 2);
    out.q15(room.early_matrices, 16 * room.num_early_taps);
}

void write_head_model(Writer& out, const PcaTuning& pca) {
    const int exponent = static_cast<int>(pca.matrix_exponent);
    out.put({pca.sample_rate / 2, pca.matrix_exponent});
    for (const float* matrix : {pca.sh_to_pc_left, pca.sh_to_pc_right}) out.q15(matrix, 36 * pca.num_pcs, exponent);
    for (const float* path : {pca.path_sh_left, pca.path_sh_right}) out.q15(path, 36, exponent);
    for (const float* basis : {pca.pc_basis_left, pca.pc_basis_right}) {
        out.per_bin(basis, kBins, 2 * pca.num_pcs, pca.basis_exponent);
    }
    out.put(pca.phase_step_types, pca.phase_bins);
    out.q15(pca.phase_steps, phase_step_count(pca));
    // The distance gain is stored as a sixteenth: 4 becomes 0.25, which is written as 8192.
    out.q15({pca.pan_ear_offset, pca.delay_ear_offset, pca.delay_path_scale, pca.level_ear_offset, pca.level_path_scale,
             pca.distance_scale, pca.distance_gain_coef / 16});
    out.put({pca.pos_warp, pca.room_hold_slots});
    for (const auto& set : pca.default_group_coefs) {
        for (const Bounds& bounds : {set.front_bounds, set.left_bounds, set.up_bounds}) {
            out.q15({bounds.low, bounds.high});
        }
        int delay_exponent = 0;
        // frexp splits the scale into a fraction below 1 and a power of two: 6 becomes 0.75 and 3,
        // written as 24576 and 3. It also sets delay_exponent, so the exponent can only be pushed
        // afterwards.
        out.q15({std::frexp(set.delay_scale, &delay_exponent)});
        out.words.push_back(delay_exponent);
        out.q15({set.ear_offset_scale, set.left_scale, set.up_scale, set.front_scale, set.min_distance});
    }
    const auto& base = pca.group_base;
    out.q15({base.width, base.height, base.front_offset, base.left_offset, base.up_offset, base.front_extent,
             base.left_extent, base.up_extent});
    out.put({pca.crossfeed_mode, pca.near_is_anechoic, pca.head_tracking});
}

void write_speakers(Writer& out, const std::vector<SpeakerEntry>& speakers) {
    // With an exponent of 1 a gain of 1 is written as 16384, which leaves room for gains up to
    // nearly 2 in 16 bits.
    constexpr uint32_t kExponent = 1;
    out.put({kExponent});
    for (const SpeakerEntry& entry : speakers) {
        out.words.insert(out.words.end(), {entry.kind, entry.index});
        for (const float gain : {entry.left, entry.right}) {
            // The gain is the same in every bin, and the second value of each pair is 0.
            for (size_t bin = 0; bin < kBins; ++bin) out.q15({gain, 0}, kExponent);
        }
        out.q15({entry.premix, 0, 0, 0}, kExponent);
    }
}

}  // namespace

Blob write_tuning_blob(const RoomTuning* room, const PcaTuning* pca, const std::vector<SpeakerEntry>& speakers) {
    Writer out;
    // The 0 holds the place of the check word until seal() runs.
    out.put({kBlobMagic, 0, room != nullptr, pca != nullptr, !speakers.empty()});
    if (room) out.put({room->num_bands, room->num_ap_groups, room->num_early_taps, room->early_len, room->main_len});
    if (pca) out.put({pca->phase_bins, phase_step_count(*pca), pca->num_pcs});
    if (!speakers.empty()) out.put({static_cast<uint32_t>(speakers.size())});
    if (room) write_room(out, *room);
    if (pca) write_head_model(out, *pca);
    if (!speakers.empty()) write_speakers(out, speakers);
    const size_t filler = pca ? 0 : room ? 67 : 11;
    // The added words are zero and leave the check unchanged.
    out.words.resize(out.words.size() + filler);
    seal(out.words);
    // A copy has no spare capacity, so a read past the end shows under the address sanitizer.
    return {out.words.begin(), out.words.end()};
}

// Starts again from the seed, so it can be repeated after any edit to the blob. Only the low 16
// bits of the words from index 2 on count. The blob needs at least two words.
void seal(Blob& blob) {
    blob[1] = kBlobCheckSeed;
    for (size_t i = 2; i < blob.size(); ++i) blob[1] ^= blob[i] & 0xFFFF;
}

}  // namespace tav::test
