// Reads the sections of a tuning blob. The same routines run twice: first on a counting arena, where they only check,
// then on the caller's memory. With either pointer width the records take less than the format's byte count.
#include "spatial/renderer/tuning_blob.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/arena.h"
#include "base/float_bits.h"
#include "base/numbers.h"
#include "spatial/renderer/pan_vector.h"

using namespace tav;
using namespace tav::renderer;

namespace {

constexpr uint32_t kRateWithoutHeadModel = 48000;
constexpr int32_t kDistanceGainExponent = 4;
constexpr float kNegligibleImaginaryPart = 1e-6f;
constexpr size_t kVectorAlignment = sizeof(F4);

// Each exponent is held to what the built-in tuning and its generators write. A larger one only reaches values beyond
// any that they need, which the renderer takes unchecked: a basis exponent of 40 buried the programme in noise. Only
// the delay's may be negative: at exponent 0 a word already reaches down to 2^-15, and the room keeps its copy of the
// basis exponent in 16 unsigned bits.
// tools/design_head_model.py writes the basis in Q12, so with exponent 3, and refuses a coefficient beyond Q12.
constexpr int32_t kMostBasisExponent = 3;
// The identity that maps pan terms onto components needs 1.0, which takes exponent 1.
constexpr int32_t kMostMatrixExponent = 1;
// Fixed spectra stand in for the head model's, so they get the same ceiling.
constexpr int32_t kMostSpeakerExponent = kMostBasisExponent;
// Of a group's metres per unit of the room's cube, which a blob's sets may hold as the renderer's own sets do: from
// the source distances these reach 368 for the farthest room, below 2^9, and fall below 1/2 in group 0 for a short
// delay scale, where a normalised mantissa needs a negative exponent. Below -126 a power of two is not a normal float.
constexpr int32_t kMostDelayExponent = 9;
constexpr int32_t kLeastDelayExponent = -126;

// Takes words from the blob, and memory for arrays from the arena. Arrays are null while it only checks.
class Reader {
public:
    Reader(const int32_t* words, Arena arena) : next_(words), arena_(arena) {}

    bool is_valid() const { return is_valid_; }
    void require(bool condition) { is_valid_ &= condition; }

    const int32_t* position() const { return next_; }

    int32_t word() { return *next_++; }
    uint32_t u16() { return static_cast<uint16_t>(word()); }

    // A value out of range spoils the blob, and reads as the lowest one.
    int32_t word_within(int32_t low, int32_t high) {
        const int32_t value = word();
        const bool is_within = low <= value && value <= high;
        require(is_within);
        return is_within ? value : low;
    }

    int32_t exponent(int32_t most, int32_t least = 0) { return word_within(least, most); }

    float q15(int32_t exponent = 0) { return from_q15(word()) * power_of_two(exponent); }

    const uint32_t* integers(uint32_t count, int32_t low, int32_t high) {
        return array<uint32_t>(count, [&] { return word_within(low, high); });
    }

    const float* floats(uint32_t count, int32_t exponent = 0) {
        return array<float>(count, [&] { return q15(exponent); });
    }

    // Q15 words of `low` and above.
    const float* floats_from(uint32_t count, int32_t low) {
        return array<float>(count, [&] { return from_q15(word_within(low, INT16_MAX)); });
    }

    // The blob has the coefficients of one bin together. `to` is zeroed already, or null.
    void read_grouped(float* to, uint32_t bins, uint32_t coefficients, int32_t exponent) {
        for (uint32_t bin = 0; bin < bins; ++bin) {
            for (uint32_t i = 0; i < coefficients; ++i) {
                const float value = q15(exponent);
                if (to) to[grouped_index(bin, i, coefficients)] = value;
            }
        }
    }

    // `count` per-bin arrays, one behind the other.
    const float* grouped(uint32_t bins, uint32_t coefficients, int32_t exponent = 0, uint32_t count = 1) {
        const size_t size = kRowBins * coefficients;
        float* values = arena_.make<float>(count * size, kVectorAlignment);
        for (size_t i = 0; i < count; ++i) {
            read_grouped(values ? values + i * size : nullptr, bins, coefficients, exponent);
        }
        return values;
    }

    template <typename Record>
    const Record* keep(const Record& record) {
        return array<Record>(1, [&] { return record; });
    }

private:
    template <typename T, typename Next>
    const T* array(uint32_t count, Next next_value) {
        T* values = arena_.take<T>(count);
        for (uint32_t i = 0; i < count; ++i) {
            const T value = next_value();
            if (values) values[i] = value;
        }
        return values;
    }

    const int32_t* next_;
    Arena arena_;
    bool is_valid_ = true;
};

// On each pass round the room's loop, the four lines of a bin go through the feedback M and then each through its own
// filter, so a pass scales the energy that they carry by at most the square of M's 2-norm times the square of the
// bin's largest line gain. A room is taken only when, in every bin, that product keeps at most 15/16 of the energy:
// each pass then takes at least 0.28 dB, 60 dB within 215 passes of the longest line. With the 33 slots that the
// core's budget leaves the longest line, the longest RT60 allowed is 14.1 s at 32 kHz, 10.3 s at 44.1 kHz and 9.4 s
// at 48 kHz, the higher rates having the slots of their base rates; with the longest lines of the built-in rooms it is
// 7.3, 7.1 and 7.1 s. The built-in rooms keep at most 0.63, 0.63 and 0.61, from line gains up to 0.79 and a norm of
// exactly 1; tools/design_room.py checks the same bound. Products of two words are in Q30, so the limit is in Q60.
constexpr int64_t kMostLoopEnergy = int64_t{15} << 56;

// The square of M's 2-norm is the largest eigenvalue of M M^T, which lies below the largest row sum of |M M^T|
// (Gershgorin). That bound is exact for an orthogonal matrix such as the built-in one, and it is computed in integers
// from the words, so no rounding decides. Far from orthogonal it is loose: 0.95 times a matrix of rank 1 with the
// rows (2, 0, 0, 0) / sqrt(5) and (1, 0, 0, 0) / sqrt(5) keeps 0.9 of the energy, but with a line gain of 1 it is
// refused. In Q30, at most 2^34.
int64_t squared_norm_bound(const int32_t* words) {
    const auto product_of_rows = [&](size_t i, size_t j) {
        int64_t sum = 0;
        for (size_t k = 0; k < kLines; ++k) sum += int64_t{words[i * kLines + k]} * words[j * kLines + k];
        return sum;
    };
    int64_t largest = 0;
    for (size_t i = 0; i < kLines; ++i) {
        int64_t row_sum = 0;
        for (size_t j = 0; j < kLines; ++j) row_sum += std::abs(product_of_rows(i, j));
        largest = std::max(largest, row_sum);
    }
    return largest;
}

// The words hold, per bin, a complex gain for each line, and behind them the feedback. The product of the two
// squares could reach 2^65, so the norm's is compared with the limit divided by the gain's, which for integers decides
// exactly as the product would.
bool dies_away(const int32_t* filter_words, uint32_t bins) {
    const int64_t squared_norm = squared_norm_bound(filter_words + bins * kLineFilterCoefficients);
    for (const int32_t* gains = filter_words; gains != filter_words + bins * kLineFilterCoefficients;
         gains += kLineFilterCoefficients) {
        int64_t largest = 0;
        for (const int32_t* gain = gains; gain != gains + kLineFilterCoefficients; gain += 2) {
            largest = std::max(largest, int64_t{gain[0]} * gain[0] + int64_t{gain[1]} * gain[1]);
        }
        if (largest > 0 && squared_norm > kMostLoopEnergy / largest) return false;
    }
    return true;
}

RoomTuning read_room(Reader& in, const BlobHeader& header) {
    const auto main_len = static_cast<int32_t>(header.main_len);
    const auto early_len = static_cast<int32_t>(header.early_len);
    const uint32_t taps = header.num_early_taps;
    in.require(main_len >= 1 && early_len >= 1);

    RoomTuning room{};
    room.num_ap_groups = header.num_ap_groups;
    room.num_ap_units = header.num_ap_units;
    room.main_len = header.main_len;
    room.early_len = header.early_len;
    room.num_early_taps = taps;
    room.num_bands = header.num_bands;

    room.basis_exponent = in.exponent(kMostBasisExponent);
    room.ap_delays = in.integers(room.num_ap_groups, 1, INT16_MAX);
    // At -1, the word -32768, an allpass's pole lies on the unit circle and its state grows without bound, as a
    // lossless loop's does. Every other word is below 1 in magnitude.
    room.ap_gains = in.floats_from(room.num_ap_groups, -INT16_MAX);
    room.ap_mode = in.q15();
    room.out_mix = in.grouped(room.num_bands, kOutMixCoefficients);
    room.line_delays = in.integers(kLines, 1, main_len);
    room.out_tap_delay = in.word_within(0, main_len - 1);
    // Over every bin that holds values: above kBins they are the spare bins of the last group, which the room runs.
    in.require(dies_away(in.position(), room.num_bands));
    room.line_filters = in.grouped(room.num_bands, kLineFilterCoefficients);
    room.fb_matrix = in.floats(kLineMatrixSize);
    room.line_out_gains = in.grouped(room.num_bands, kLines);
    room.early_delays = in.integers(taps, 0, early_len - 1);
    room.early_gains = in.grouped(kBins, 2, 0, taps);
    room.early_matrices = in.floats(taps * kLineMatrixSize);
    return room;
}

tav_gmx_pvt_corvane_group_coefs read_group_coefs(Reader& in) {
    tav_gmx_pvt_corvane_group_coefs set{};
    for (Bounds* bounds : {&set.front_bounds, &set.left_bounds, &set.up_bounds}) *bounds = {in.q15(), in.q15()};
    const float mantissa = in.q15();
    set.delay_scale = mantissa * power_of_two(in.exponent(kMostDelayExponent, kLeastDelayExponent));
    for (float* value : {&set.ear_offset_scale, &set.left_scale, &set.up_scale, &set.front_scale, &set.min_distance}) {
        *value = in.q15();
    }
    in.require(set.min_distance > 0.0f);
    return set;
}

bool is_real(const float* basis, uint32_t components) {
    for (uint32_t i = 0; i < kRowGroups * components; ++i) {
        if (any(abs(load_group(basis, i).im) > kNegligibleImaginaryPart)) return false;
    }
    return true;
}

PcaTuning read_head_model(Reader& in, const BlobHeader& header) {
    PcaTuning pca{};
    pca.num_pcs = header.num_pcs;
    pca.phase_bins = header.phase_bins;
    pca.basis_exponent = header.basis_exponent;

    pca.sample_rate = 2 * in.u16();
    const int32_t matrix_exponent = in.exponent(kMostMatrixExponent);
    pca.matrix_exponent = matrix_exponent;
    pca.sh_to_pc_left = in.floats(pca.num_pcs * kPanTerms, matrix_exponent);
    pca.sh_to_pc_right = in.floats(pca.num_pcs * kPanTerms, matrix_exponent);
    pca.path_sh_left = in.floats(kPanTerms, matrix_exponent);
    pca.path_sh_right = in.floats(kPanTerms, matrix_exponent);
    pca.pc_basis_left = in.grouped(kBins, 2 * pca.num_pcs, pca.basis_exponent);
    pca.pc_basis_right = in.grouped(kBins, 2 * pca.num_pcs, pca.basis_exponent);
    pca.reduced_form = pca.pc_basis_left && is_real(pca.pc_basis_left, pca.num_pcs);

    const auto new_steps = std::count(in.position(), in.position() + pca.phase_bins, kNewStep);
    in.require(static_cast<uint32_t>(new_steps) == header.num_phase_steps);
    pca.phase_step_types = in.integers(pca.phase_bins, kSameStep, kNoStep);
    pca.phase_steps = in.floats(header.num_phase_steps);

    for (float* value : {&pca.pan_ear_offset, &pca.delay_ear_offset, &pca.delay_path_scale, &pca.level_ear_offset,
                         &pca.level_path_scale, &pca.distance_scale}) {
        *value = in.q15();
    }
    pca.distance_gain_coef = in.q15(kDistanceGainExponent);
    // The distance gain takes a square root, which a negative coefficient would turn into NaN.
    in.require(pca.distance_gain_coef >= 0.0f);
    pca.pos_warp = in.word();
    pca.room_hold_slots = in.u16();
    for (auto& set : pca.default_group_coefs) set = read_group_coefs(in);
    pca.group_base = {in.q15(), in.q15(), in.q15(), in.q15(), in.q15(), in.q15(), in.q15(), in.q15()};
    pca.crossfeed_mode = in.word();
    pca.near_is_anechoic = in.word();
    pca.head_tracking = in.word();
    return pca;
}

// A later entry for a speaker replaces an earlier one.
SpeakerTuning read_speakers(Reader& in, const BlobHeader& header) {
    SpeakerTuning speakers{};
    speakers.num_entries = header.num_speaker_entries;
    const int32_t exponent = in.exponent(kMostSpeakerExponent);
    speakers.exponent = exponent;
    for (uint32_t i = 0; i < speakers.num_entries; ++i) {
        const int32_t kind = in.word();
        const int32_t index = in.word();
        const uint32_t speaker = virtual_speaker(kind, index);
        in.require(speaker != kNoVirtualSpeaker);
        if (!in.is_valid()) break;

        corvane_hpvirt_tuning_speaker_entry entry{};
        entry.position_class = position_class(kind, index);
        in.read_grouped(entry.left.data(), kBins, 2, exponent);
        in.read_grouped(entry.right.data(), kBins, 2, exponent);
        for (float& gain : entry.premix_gains) gain = in.q15(exponent);
        speakers.entries[speaker] = in.keep(entry);
    }
    return speakers;
}

struct Contents {
    tav_gmx_pvt_corvane_tuning tuning;
    uint32_t sample_rate;
};

Contents read_sections(Reader& in, const BlobHeader& header) {
    Contents contents = {{}, kRateWithoutHeadModel};
    if (header.has_room) contents.tuning.room = in.keep(read_room(in, header));
    if (header.has_pca) {
        const PcaTuning pca = read_head_model(in, header);
        contents.tuning.pca = in.keep(pca);
        contents.sample_rate = pca.sample_rate;
    }
    if (header.has_speakers) contents.tuning.speaker = in.keep(read_speakers(in, header));
    return contents;
}

}  // namespace

int32_t TAV_GMX_PVT_corvane_serial_tuning_init(const int32_t* blob, const RoomTuning** room, const PcaTuning** pca,
                                               const SpeakerTuning** speakers, void* memory) {
    BlobHeader header{};
    const int32_t* sections = read_header(blob, header);
    if (!sections) return 1;

    Reader checker(sections, Arena::counting());
    const uint32_t sample_rate = read_sections(checker, header).sample_rate;
    if (!checker.is_valid() || (*pca && (*pca)->sample_rate != sample_rate)) return 1;

    Reader reader(sections, Arena(memory));
    const tav_gmx_pvt_corvane_tuning tuning = read_sections(reader, header).tuning;
    *room = tuning.room;
    *pca = tuning.pca;
    *speakers = tuning.speaker;
    return 0;
}

int32_t TAV_GMX_PVT_tav_gmx_hpvirt_tuning_deserialize(const int32_t* blob, const RoomTuning** room,
                                                      const PcaTuning** pca, const SpeakerTuning** speakers,
                                                      void* memory) {
    return TAV_GMX_PVT_corvane_serial_tuning_init(blob, room, pca, speakers, memory);
}
