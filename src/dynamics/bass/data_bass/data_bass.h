// Data bass adds harmonics to the bass of every channel. Up to six low hybrid bins are each normalised by their
// envelope, turned into a time signal and raised to the second to fourth power, so the harmonics follow the level of
// their source. Their sum is compressed, split into bins again and mixed into the dry signal, which has waited for
// 7 slots. The delay is there in every mode. The core runs it between the output matrix and the end of the chain.
#pragma once

#include <array>
#include <cstdint>

#include "base/numbers.h"
#include "dsp/filterbank/modulated.h"
#include "dsp/filterbank/nyquist_filters.h"
#include "dynamics/bass/data_bass/params.h"
#include "dynamics/bass/data_bass/tables.h"
#include "dynamics/bass/delay_ring.h"

namespace tav {

inline constexpr uint32_t kDataBassDelaySlots = 7;

inline constexpr uint32_t kWetSamples = kSlots * kWetSamplesPerSlot;
// The filterbank that takes the harmonics back has as many bands as a slot has samples.
inline constexpr uint32_t kWetBands = kWetSamplesPerSlot;
inline constexpr uint32_t kBandRingSlots = 10;

// What earlier slots add to the interpolator's coming output.
using SynthesisLine = std::array<vmr_complex, kInterpolatorTaps - kWetSamplesPerSlot>;

// One channel's wet path, at rest.
struct DataBassChannel {
    static constexpr float kRestingEnvelope = kRootHalf;

    std::array<float, kSourceBands> envelopes =
        const_math::tabulate<float, kSourceBands>([](size_t) { return kRestingEnvelope; });
    std::array<SynthesisLine, kSourceBands> synthesis_lines{};
    float level = 0.0f;  // of the compressor's detector
    std::array<std::array<float, kWetSamples>, 2> analysis_ring{};
    std::array<std::array<vmr_complex, kWetBands>, kBandRingSlots> band_ring{};
};

enum class WetActivity { kBeforeFirstBlock, kOff, kOn };
enum class WetFade { kNone, kIn, kOut };

}  // namespace tav

struct tav_gmx_pvt_data_bass_state {
    tav_gmx_pvt_bass_delay_ring ring;

    tav::DataBassChannel* wet = nullptr;
    uint32_t channels = 0;
    uint32_t analysis_position = 0;  // in blocks
    uint32_t band_position = 0;      // in slots
    float compressor_gain = 0.0f;    // dB / 2048, for all channels

    tav_gmx_pvt_mfb_analysis* analysis_bank = nullptr;
    tav_gmx_pvt_nyquist_filters_844* nyquist = nullptr;
    const tav_gmx_pvt_nyquist_filters_844_config* nyquist_table = &TAV_GMX_PVT_NYQUIST_FILTERS_844_LOW_LATENCY;
    const tav_gmx_pvt_data_bass_coef_block* coef_block = nullptr;

    // The clears leave the rest as it is.
    int32_t last_gain_shift = tav_gmx_pvt_data_bass_coefs{}.gain_shift;
    uint32_t last_source_count = tav_gmx_pvt_data_bass_coefs{}.source_count;
    tav::WetActivity active = tav::WetActivity::kBeforeFirstBlock;
    tav::WetFade fade_state = tav::WetFade::kNone;
    float fade_gain = 1.0f;
    int32_t last_mode = tav::kHarmonicsOff;  // the one that a fade-out keeps running
};

namespace tav {

// While a mode is on, and while it fades out.
bool is_making_harmonics(const tav_gmx_pvt_data_bass_state& state);

// Empties the dry and the wet path of the channels first..last, and leaves the other channels running.
void clear_data_bass_channels(tav_gmx_pvt_data_bass_state& state, uint32_t first, uint32_t last);

}  // namespace tav

extern "C" {

uint32_t TAV_GMX_PVT_data_bass_query_memory(uint32_t channels);
uint32_t TAV_GMX_PVT_data_bass_query_scratch(uint32_t channels);
tav_gmx_pvt_data_bass_state* TAV_GMX_PVT_data_bass_init(const tav_gmx_pvt_data_bass_coef_block* coef_block,
                                                        uint32_t channels, void* memory);
void TAV_GMX_PVT_data_bass_close(tav_gmx_pvt_data_bass_state* state);

// In samples, for a filterbank of `bands` bands.
uint32_t TAV_GMX_PVT_data_bass_get_latency(uint32_t bands);

// The wet path up to its filterbank; everything; the dry signal of the channels first..last.
void TAV_GMX_PVT_data_bass_clear_db_processing_buf(tav_gmx_pvt_data_bass_state* state);
void TAV_GMX_PVT_data_bass_clear_buffer(tav_gmx_pvt_data_bass_state* state);
void TAV_GMX_PVT_data_bass_clear_delayline_buf(tav_gmx_pvt_data_bass_state* state, uint32_t first, uint32_t last);
// Of the channels first..end - 1.
void TAV_GMX_PVT_data_bass_delayline_buf_attenuate(tav_gmx_pvt_data_bass_state* state, uint32_t first, uint32_t end,
                                                   float gain);

// In place. `mode` is that of the coefficients, or 0 for a block without bass; a change to or from 0 fades over
// 65 blocks, and a fade-out with the coefficients' mode at 0 ends by emptying the wet path. A new `gain_shift` or
// `source_count` starts afresh, and drops the dry signal that was waiting.
void TAV_GMX_PVT_data_bass_process(tav_gmx_pvt_data_bass_state* state, const tav_gmx_pvt_data_bass_coefs* coefs,
                                   int32_t mode, const clvec_buffer* block, void* scratch);
}
