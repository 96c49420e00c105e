// The filterbanks, per slot of one channel. A slot lasts 1.33 ms at 48, 96 and 192 kHz.
#include <benchmark/benchmark.h>

#include <vector>

#include "dsp/complex_math.h"
#include "dsp/filterbank/hybrid.h"
#include "dsp/filterbank/modulated.h"
#include "dsp/filterbank/nyquist_filters.h"
#include "support/memory.h"
#include "support/signals.h"

namespace tav::test {
namespace {

// Times analysis and synthesis by modulated filterbanks of several sizes, and then two ways to
// split the lowest bands further. A Bank gathers what tells one filterbank from another, so that
// one function times all the analyses and another all the syntheses. A Slot supplies noise on both
// sides together with the pointer tables that the filterbanks expect. Each benchmark asks for its
// memory sizes, opens its state in that memory and then feeds it the same slot again and again,
// while the state carries its history from call to call.
struct Bank {
    uint32_t bands;
    const float* prototype;
    const float* twiddles;
    // The defaults serve the low-delay banks; the legacy bank replaces both functions along with
    // its tables.
    MfbAnalysisProcess* analysis = TAV_GMX_PVT_mfb_rcp10km_ana_process;
    MfbSynthesisProcess* synthesis = TAV_GMX_PVT_mfb_rcp10km_syn_process_even_0;
};

// The size goes with the sampling rate so that a slot keeps its length: 64 samples at 48 kHz, 128
// at 96 kHz and 256 at 192 kHz are all 1.33 ms.
const Bank kLowDelay64{64, TAV_GMX_PVT_MFB_RCP10KM_P4_319SC.data(), TAV_GMX_PVT_MFB_TWID64E.data()};
const Bank kLowDelay128{128, TAV_GMX_PVT_MFB_RCP10KM_P4_319SC_128M.data(), TAV_GMX_PVT_MFB_TWID128E.data()};
const Bank kLowDelay256{256, TAV_GMX_PVT_MFB_RCP10KM_P4_319SC_256M.data(), TAV_GMX_PVT_MFB_TWID256E.data()};
const Bank kLegacy{64, TAV_GMX_PVT_MFB_RCP10KM_P64QRZ301_LEGACY.data(), TAV_GMX_PVT_MFB_TWID64O.data(),
                   TAV_GMX_PVT_mfb_rcp10km_ana_process_legacy,
                   TAV_GMX_PVT_mfb_rcp10km_syn_process_legacy_extra_latency};

// One slot of noise on both sides of a bank, as [slot][channel] tables.
struct Slot {
    // A complex value takes two floats, hence twice as many for the bands.
    explicit Slot(uint32_t bands) : samples(uniform_noise(bands, 1)), parts(uniform_noise(2 * bands, 2)) {}

    Signal samples;
    Signal parts;
    // These pointers lead into the object itself, so a copy would still point at the original.
    // They must also stay below the two signals, whose data they take while the object is being
    // built.
    float* const sample_row = samples.data();
    vmr_complex* const band_row = as_complex(parts.data());
    float* const* const sample_rows = &sample_row;
    vmr_complex* const* const band_rows = &band_row;
};

void filterbank_analysis(benchmark::State& run, const Bank& bank) {
    Memory memory(TAV_GMX_PVT_mfb_rcp10km_ana_query_mem(1, 0, bank.bands));
    Memory scratch(TAV_GMX_PVT_mfb_rcp10km_ana_query_scratch(1, 0, bank.bands));
    auto* state = TAV_GMX_PVT_mfb_rcp10km_ana_init(1, 0, bank.bands, memory.get());
    Slot slot(bank.bands);
    for (auto _ : run) {
        // The address of band_rows or sample_rows adds the slot level to the table, so [0][0] is
        // the row of the only slot and channel.
        bank.analysis(state, bank.prototype, bank.twiddles, scratch.get(), 1, 1, bank.bands, &slot.band_rows,
                      &slot.sample_rows);
    }
}
BENCHMARK_CAPTURE(filterbank_analysis, 64, kLowDelay64);
BENCHMARK_CAPTURE(filterbank_analysis, 128, kLowDelay128);
BENCHMARK_CAPTURE(filterbank_analysis, 256, kLowDelay256);
BENCHMARK_CAPTURE(filterbank_analysis, legacy, kLegacy);

void filterbank_synthesis(benchmark::State& run, const Bank& bank) {
    Memory memory(TAV_GMX_PVT_mfb_rcp10km_syn_query_mem(1, 0, bank.bands));
    Memory scratch(TAV_GMX_PVT_mfb_rcp10km_syn_query_scratch(1, 0, bank.bands));
    auto* state = TAV_GMX_PVT_mfb_rcp10km_syn_init(1, 0, bank.bands, memory.get());
    Slot slot(bank.bands);
    for (auto _ : run) {
        // The destination comes first here too, so the two tables trade places: the bands are read
        // and the samples overwritten.
        bank.synthesis(state, bank.prototype, bank.twiddles, scratch.get(), 1, 1, bank.bands, &slot.sample_rows,
                       &slot.band_rows);
    }
}
BENCHMARK_CAPTURE(filterbank_synthesis, 64, kLowDelay64);
BENCHMARK_CAPTURE(filterbank_synthesis, 128, kLowDelay128);
BENCHMARK_CAPTURE(filterbank_synthesis, 256, kLowDelay256);
BENCHMARK_CAPTURE(filterbank_synthesis, legacy, kLegacy);

void filterbank_low_latency_split(benchmark::State& run) {
    const auto& config = TAV_GMX_PVT_NYQUIST_FILTERS_844_LOW_LATENCY;
    // The state is sized by the number of taps, so the query and the init must be given the same
    // count as the configuration used for processing.
    Memory memory(TAV_GMX_PVT_nyquist_filters_844_query_memory(1, config.taps));
    auto* state = TAV_GMX_PVT_nyquist_filters_844_init(memory.get(), 1, config.taps);
    Slot slot(kHybridSplitBands);
    vmr_complex bins[kHybridSubBands];
    for (auto _ : run) TAV_GMX_PVT_nyquist_filters_844_analyse_channel(state, &config, 0, bins, slot.band_row);
}
BENCHMARK(filterbank_low_latency_split);

void filterbank_hybrid_split(benchmark::State& run) {
    constexpr vmr_hybrid_config kConfig = kHybridMode844 | kHybridReorder;
    uint32_t data_bytes, scratch_bytes, object_bytes;
    // Fills in three sizes, one for each block of memory that open() takes. Both calls must get
    // the same configuration, or the blocks would not fit the object.
    VMR_hybrid_analysisCL_query_mem(kConfig, &data_bytes, &scratch_bytes, &object_bytes);
    Memory data(data_bytes), scratch(scratch_bytes), object(object_bytes);
    auto* analysis = VMR_hybrid_analysisCL_open(kConfig, data.get(), scratch.get(), object.get());
    Slot slot(kHybridSplitBands);
    vmr_complex bins[kHybridSubBands];
    for (auto _ : run) VMR_CLhybrid_analysisCL(analysis, bins, slot.band_row);
}
BENCHMARK(filterbank_hybrid_split);

}  // namespace
}  // namespace tav::test
