// The external form of a headphone tuning: an array of 16-bit values, one to an int32.
//
//   magic word, check word, then flags for a room, a head model and a speaker section (a head model needs a room)
//   the counts of the sections that are present
//   the sections, in the order in which tuning_blob.cpp reads them
//   filler, up to the length that blob_header.cpp derives from the counts
//
// The check word is kBlobCheckSeed XORed with the low halves of all later words. No length is passed, so the caller's
// array must be as long as its header says. A blob is checked whole before anything is written; besides its form,
// the check refuses a room whose loop might keep more than 15/16 of its energy on a pass (the largest line gain of a
// bin times a bound on the feedback's norm), an allpass gain of -1, and exponents beyond those of the built-in tuning.
#pragma once

#include <cstddef>
#include <cstdint>

#include "spatial/renderer/reverb.h"
#include "spatial/renderer/tuning.h"

namespace tav::renderer {

// The counts of an absent section are 0, except for `num_bands`.
struct BlobHeader {
    bool has_room;
    bool has_pca;
    bool has_speakers;
    uint32_t num_bands = kBins;
    uint32_t num_ap_groups;
    uint32_t num_early_taps;
    uint32_t early_len;
    uint32_t main_len;
    uint32_t num_pcs;
    uint32_t phase_bins;
    uint32_t num_phase_steps;
    uint32_t num_speaker_entries;
    // From the room section.
    int32_t basis_exponent;
    uint32_t num_ap_units;
};

inline constexpr int32_t kBlobMagic = 28786;
// Not zero, so that a blob wiped behind its magic word fails. The letters "TV".
inline constexpr uint16_t kBlobCheckSeed = 0x5456;

// The format's budget for a tuning's records, as the memory query counts them.
inline constexpr uint32_t kTuningAreaBytes = 69567;
// Takes more memory than any room within the format's budget.
inline constexpr tav_gmx_pvt_vx7_fdn_config kLargestRoom = {0, 1, 34, kLines, kBins};

// The words that a blob has by its header, or 0 when the header is not valid. Reads no further than the header.
size_t blob_length(const int32_t* blob);

// Checks the counts and the check word. Returns the first word behind the header, or null.
const int32_t* read_header(const int32_t* blob, BlobHeader& header);

// True for a blob that passes the header check and fits kTuningAreaBytes and kLargestRoom.
bool blob_fits(const int32_t* blob);

}  // namespace tav::renderer

extern "C" {

// read_header() with an output for each field. They are left alone when it fails.
const int32_t* deserialize_tuning_header(const int32_t* blob, uint32_t* has_room, uint32_t* has_pca,
                                         uint32_t* has_speakers, uint32_t* num_bands, uint32_t* num_ap_groups,
                                         uint32_t* num_early_taps, uint32_t* early_len, uint32_t* main_len,
                                         uint32_t* num_pcs, uint32_t* phase_bins, uint32_t* num_phase_steps,
                                         uint32_t* num_speaker_entries, int32_t* basis_exponent,
                                         uint32_t* num_ap_units);

// 0, or 1 and no bytes when the header check fails. The byte count is part of the format, the same on every machine.
int32_t TAV_GMX_PVT_corvane_serial_tuning_query_memory(const int32_t* blob, uint32_t* num_ap_units, uint32_t* early_len,
                                                       uint32_t* main_len, uint32_t* num_speaker_entries,
                                                       uint32_t* bytes);

// Lays the records out in `memory`, replaces the three pointers (null for an absent section) and returns 0. Returns 1
// and writes nothing for a damaged or unsafe blob, or one of another rate than the head model that `*pca` points to,
// if any.
int32_t TAV_GMX_PVT_corvane_serial_tuning_init(const int32_t* blob, const corvane_hpvirt_tuning_room_coef** room,
                                               const corvane_hpvirt_tuning_pca_coef** pca,
                                               const corvane_hpvirt_tuning_speaker_coef** speakers, void* memory);

// The bytes of all three sections. Of the ten counts, the last six are read: allpass groups, early taps, components,
// phase bins, phase steps and speaker entries.
uint32_t TAV_GMX_PVT_tav_gmx_hpvirt_tuning_query_memory(const uint32_t* counts);

// Another name for TAV_GMX_PVT_corvane_serial_tuning_init.
int32_t TAV_GMX_PVT_tav_gmx_hpvirt_tuning_deserialize(const int32_t* blob, const corvane_hpvirt_tuning_room_coef** room,
                                                      const corvane_hpvirt_tuning_pca_coef** pca,
                                                      const corvane_hpvirt_tuning_speaker_coef** speakers,
                                                      void* memory);
}
