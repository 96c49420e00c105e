// The hybrid filterbank. The three lowest bands of a modulated filterbank are too wide for work on the bass, so the
// analysis splits them again, slot by slot, with linear-phase filters of 13 taps; the synthesis adds the sub-bands
// back up. The pair delays by 6 slots. An object serves one channel.
#pragma once

#include <array>
#include <cstdint>

#include "dsp/complex_math.h"
#include "dsp/fft/fft.h"

// One of the two modes below, to which kHybridReorder may be added.
using vmr_hybrid_config = uint32_t;

namespace tav {

inline constexpr vmr_hybrid_config kHybridMode622 = 0;  // 6 + 2 + 2 sub-bands
inline constexpr vmr_hybrid_config kHybridMode844 = 1;  // 8 + 4 + 4 sub-bands
inline constexpr vmr_hybrid_config kHybridReorder = 4;  // the 16 sub-bands come in the order of their frequencies

inline constexpr uint32_t kHybridSplitBands = 3;
inline constexpr uint32_t kHybridSubBands = 16;  // of kHybridMode844
inline constexpr uint32_t kHybridTaps = 13;
inline constexpr uint32_t kHybridDelaySlots = 6;

// Filterbank band 0 again, from the 16 sub-bands in the order of their frequencies.
inline vmr_complex merge_band_0(const vmr_complex* in) {
    return in[0] + conj(in[1]) + in[2] + conj(in[3]) + in[4] + in[6] + in[7] + in[9];
}

}  // namespace tav

struct vmr_hybrid_analysis {
    uint32_t mode;
    uint32_t reorder;
    vmr_complex* state;  // the last 13 slots of each band in turn, oldest first
    const vmr_fft_pair* pair4;
    const vmr_fft_pair* pair8;
};

struct vmr_hybrid_synthesis {
    uint32_t mode;
    uint32_t reorder;
};

extern "C" {

// The odd taps of the 2-band filter, and the 4- and 8-band filters with part of their modulation in the signs.
extern const std::array<float, 6> vmr_hyb_p2_6;
extern const std::array<float, tav::kHybridTaps> vmr_hyb_p4_13;
extern const std::array<float, tav::kHybridTaps> vmr_hyb_p8_13;

// Where kHybridReorder puts the sub-bands of band 1, then of band 2.
extern const std::array<int32_t, 8> vmr_hyb_reorder;

void VMR_hybrid_analysisCL_query_mem(vmr_hybrid_config config, uint32_t* data_bytes, uint32_t* scratch_bytes,
                                     uint32_t* object_bytes);
// Null for an unknown mode.
vmr_hybrid_analysis* VMR_hybrid_analysisCL_open(vmr_hybrid_config config, void* data_memory, void* scratch_memory,
                                                void* object_memory);
// Clears the history.
void VMR_hybrid_analysisCL_init(vmr_hybrid_analysis* analysis);
// From bands 0, 1 and 2 of one slot to 10 or 16 sub-bands.
void VMR_CLhybrid_analysisCL(vmr_hybrid_analysis* analysis, vmr_complex* out, const vmr_complex* in);
int32_t VMR_hybrid_analysisCL_get_delay(const vmr_hybrid_analysis* analysis);
// The headroom of the history in bits, and its multiplication by 2^shift.
int32_t VMR_hybrid_analysisCL_get_scale(const vmr_hybrid_analysis* analysis);
void VMR_hybrid_analysisCL_shl(vmr_hybrid_analysis* analysis, int32_t shift);
void VMR_hybrid_analysisCL_close(vmr_hybrid_analysis* analysis);

// The transform input for the 8 sub-bands of band 0, from its 13 slots.
void polyEight(vmr_complex* folded, const vmr_complex* line);
// The 4 sub-bands of band 1 (offset 8) or band 2 (offset 12), written to their places among the 16 of `out`.
void fourChannelFiltering(vmr_complex* out, uint32_t offset, const vmr_complex* line, const vmr_fft_pair* pair4,
                          uint32_t reorder);

void VMR_hybrid_synthesisCL_query_mem(vmr_hybrid_config config, uint32_t* data_bytes, uint32_t* scratch_bytes,
                                      uint32_t* object_bytes);
// Null for an unknown mode.
vmr_hybrid_synthesis* VMR_hybrid_synthesisCL_open(vmr_hybrid_config config, void* data_memory, void* scratch_memory,
                                                  void* object_memory);
void VMR_hybrid_synthesisCL_init(vmr_hybrid_synthesis* synthesis);
// From 10 or 16 sub-bands to bands 0, 1 and 2.
void VMR_CLhybrid_synthesisCL(const vmr_hybrid_synthesis* synthesis, vmr_complex* out, const vmr_complex* in);
int32_t VMR_hybrid_synthesisCL_get_delay(const vmr_hybrid_synthesis* synthesis);
void VMR_hybrid_synthesisCL_close(vmr_hybrid_synthesis* synthesis);
}
