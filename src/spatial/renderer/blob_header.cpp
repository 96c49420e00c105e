// The header of a tuning blob, and the lengths and budgets that follow from it. The formulas define the format: they
// decide which blobs load, so they stay as they are whatever the records really take.
#include <cstdint>
#include <numeric>

#include "spatial/renderer/tuning_blob.h"

using namespace tav;
using namespace tav::renderer;

namespace {

// Word 0 is the magic number. The check word stands before the first word it covers, so it does
// not enter its own sum.
constexpr uint32_t kCheckWord = 1;
constexpr uint32_t kFirstCountedWord = 2;

// Far more than fits the budget; it bounds how far a damaged count can send the check.
constexpr uint32_t kMaxCount = 255;

// The built-in 48 kHz room, with 6 allpass units and rings of 1 and 25 slots, would take 6 * 2692
// + 26 * 2560 = 82712 bytes. With 28 slots the budget is used up to the byte. The constants have
// 64 bits because 255 groups of 32767 units would overflow 32.
constexpr uint64_t kRoomBudgetBytes = 87832;
constexpr uint64_t kBytesPerAllpassUnit = 2692;
constexpr uint64_t kBytesPerRingSlot = 2560;
static_assert(kBytesPerRingSlot * (kLargestRoom.early_len + kLargestRoom.main_len) > kRoomBudgetBytes);

// The flags are 0 or 1 and act as factors, so a missing section adds nothing. Speakers alone, with
// one entry, make 1203 + 1467 = 2670 bytes.
uint32_t record_bytes(const BlobHeader& h) {
    return h.has_room * (9457 + 8 * h.num_ap_groups + 708 * h.num_early_taps) +
           h.has_pca * (895 + 1568 * h.num_pcs + 4 * (h.phase_bins + h.num_phase_steps)) +
           h.has_speakers * (1203 + 1467 * h.num_speaker_entries);
}

// With the filler.
uint32_t words_behind_header(const BlobHeader& h) {
    // The last 11 words are there whatever the sections. Speakers alone with one entry make 314 +
    // 1 + 11 = 326.
    return h.has_room * (171 * h.num_early_taps + 2 * h.num_ap_groups + 28 * h.num_bands + 79) +
           h.has_pca * (h.phase_bins + h.num_phase_steps + 380 * h.num_pcs + 79) +
           h.has_speakers * (314 * h.num_speaker_entries + 1) + 11;
}

// Reads no further than the header, and returns the word behind it, or null.
const int32_t* read_counts(const int32_t* blob, BlobHeader& header) {
    header = {};
    if (blob[0] != kBlobMagic) return nullptr;

    const int32_t* next = blob + kFirstCountedWord;
    bool is_valid = true;
    // A negative word turns into a huge unsigned one and fails the same comparison: -1 becomes
    // 4294967295. A bad count does not stop the reading, it spoils the verdict at the end; the
    // header is at most 14 words in any case.
    const auto count = [&](uint32_t most) {
        const auto value = static_cast<uint32_t>(*next++);
        is_valid &= value <= most;
        return value;
    };
    header.has_room = count(1);
    // Without a room the limit is 0, so a blob cannot bring a head section alone.
    header.has_pca = count(header.has_room);
    header.has_speakers = count(1);
    if (header.has_room) {
        // Every per-bin array holds a row's bins, though the room runs no more than kBins of them.
        header.num_bands = count(kRowBins);
        header.num_ap_groups = count(kMaxCount);
        header.num_early_taps = count(kMaxCount);
        header.early_len = count(INT16_MAX);
        header.main_len = count(INT16_MAX);
    }
    if (header.has_pca) {
        header.phase_bins = count(kBins);
        header.num_phase_steps = count(header.phase_bins);
        header.num_pcs = count(kMaxCount);
    }
    if (header.has_speakers) header.num_speaker_entries = count(kMaxCount);
    return is_valid ? next : nullptr;
}

bool check_word_matches(const int32_t* blob, const int32_t* end) {
    uint16_t check = kBlobCheckSeed;
    for (const int32_t* word = blob + kFirstCountedWord; word != end; ++word) {
        // Each 32-bit word carries a 16-bit value, and one outside that range fails the blob at
        // once. The rest is an exclusive or of the low halves, from the seed on; the check word
        // too is compared by its low half.
        if (*word < INT16_MIN || *word > INT16_MAX) return false;
        check ^= static_cast<uint16_t>(*word);
    }
    return check == static_cast<uint16_t>(blob[kCheckWord]);
}

}  // namespace

// Needs no more than the header in memory and does not test the check word, so the length can be
// learnt before the rest is read. Returns 0 for a header that fails. One speaker entry alone gives
// 6 + 326 = 332 words.
size_t tav::renderer::blob_length(const int32_t* blob) {
    BlobHeader header{};
    const int32_t* sections = read_counts(blob, header);
    return sections ? sections - blob + words_behind_header(header) : 0;
}

// Walks the whole blob, so blob_length words must be readable. The values behind the counts are
// used only after the check word has matched.
const int32_t* tav::renderer::read_header(const int32_t* blob, BlobHeader& header) {
    const int32_t* sections = read_counts(blob, header);
    if (!sections || !check_word_matches(blob, blob + blob_length(blob))) return nullptr;
    if (header.has_room) {
        header.basis_exponent = sections[0];
        // The delays of the allpass groups follow the exponent, one word each; their sum is the
        // number of units the budget counts.
        header.num_ap_units = std::accumulate(sections + 1, sections + 1 + header.num_ap_groups, 0);
    }
    return sections;
}

bool tav::renderer::blob_fits(const int32_t* blob) {
    BlobHeader header{};
    // The record size follows from the counts alone, so a blob that is too large is turned down
    // before its sections are walked.
    if (!read_counts(blob, header) || record_bytes(header) > kTuningAreaBytes) return false;
    return read_header(blob, header) &&
           kBytesPerAllpassUnit * header.num_ap_units + kBytesPerRingSlot * (header.early_len + header.main_len) <=
               kRoomBudgetBytes;
}

const int32_t* deserialize_tuning_header(const int32_t* blob, uint32_t* has_room, uint32_t* has_pca,
                                         uint32_t* has_speakers, uint32_t* num_bands, uint32_t* num_ap_groups,
                                         uint32_t* num_early_taps, uint32_t* early_len, uint32_t* main_len,
                                         uint32_t* num_pcs, uint32_t* phase_bins, uint32_t* num_phase_steps,
                                         uint32_t* num_speaker_entries, int32_t* basis_exponent,
                                         uint32_t* num_ap_units) {
    // The results are written only on success; after a null they hold what the caller had there.
    BlobHeader header{};
    const int32_t* sections = read_header(blob, header);
    if (!sections) return nullptr;
    *has_room = header.has_room;
    *has_pca = header.has_pca;
    *has_speakers = header.has_speakers;
    *num_bands = header.num_bands;
    *num_ap_groups = header.num_ap_groups;
    *num_early_taps = header.num_early_taps;
    *early_len = header.early_len;
    *main_len = header.main_len;
    *num_pcs = header.num_pcs;
    *phase_bins = header.phase_bins;
    *num_phase_steps = header.num_phase_steps;
    *num_speaker_entries = header.num_speaker_entries;
    *basis_exponent = header.basis_exponent;
    *num_ap_units = header.num_ap_units;
    return sections;
}

// Returns 0 for success and 1 for a bad blob. In that case `bytes` is 0 and the other results are
// untouched. The budgets are not tested here; blob_fits does that.
int32_t TAV_GMX_PVT_corvane_serial_tuning_query_memory(const int32_t* blob, uint32_t* num_ap_units, uint32_t* early_len,
                                                       uint32_t* main_len, uint32_t* num_speaker_entries,
                                                       uint32_t* bytes) {
    *bytes = 0;
    BlobHeader header{};
    if (!read_header(blob, header)) return 1;
    *num_ap_units = header.num_ap_units;
    *early_len = header.early_len;
    *main_len = header.main_len;
    *num_speaker_entries = header.num_speaker_entries;
    *bytes = record_bytes(header);
    return 0;
}

// Takes all three sections as present and reads entries 4 to 9 of the counts, without limits. The
// ring lengths play no part, as record_bytes does not depend on them.
uint32_t TAV_GMX_PVT_tav_gmx_hpvirt_tuning_query_memory(const uint32_t* counts) {
    BlobHeader header{};
    header.has_room = header.has_pca = header.has_speakers = true;
    header.num_ap_groups = counts[4];
    header.num_early_taps = counts[5];
    header.num_pcs = counts[6];
    header.phase_bins = counts[7];
    header.num_phase_steps = counts[8];
    header.num_speaker_entries = counts[9];
    return record_bytes(header);
}
