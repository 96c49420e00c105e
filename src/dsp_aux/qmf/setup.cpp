/*
 * Picks the constant tables and FFT pairs for a band count and mode and packs them with the
 * caller's choices into one Setup. make_setup gathers the tables, lets has_tables judge the
 * combination, and gives nothing when the band count, mode or order is not supported. A Setup only
 * points to its tables, so the caller's prototype must outlive any bank that keeps it.
 */
#include "dsp_aux/qmf/setup.h"

#include "dsp_aux/dct_tables.h"
#include "dsp_aux/qmf/modulation.h"
#include "dsp_aux/qmf/qmf_tables.h"

namespace tav::qmf {
namespace {

// A null dct marks an unsupported band count, which is what the default case of tables_for
// returns.
struct Tables {
    const float* analysis_twiddles = vmr_cos_32_full_scl.data();
    const float* synthesis_twiddles = vmr_cos_32_full.data();
    const float* per_band = nullptr;
    const float* dct = nullptr;
};

Tables tables_for(uint32_t bands) {
    switch (bands) {
        case 4:
            // Only the DCT table is replaced here. The twiddles stay at their defaults, which the
            // plain synthesis filters do not read.
            return {.dct = vmr_dct_twiddle_table16_L4.data()};
        case 8:
            return {vmr_cos_8_full_scl.data(), vmr_cos_8_full.data(), vmr_cos_8_ast_mini_twiddle.data(),
                    vmr_dct_twiddle_table16_L8.data()};
        case 16:
            return {vmr_cos_16_full_scl.data(), vmr_cos_16_full.data(), vmr_cos_16_ast_mini_twiddle.data(),
                    vmr_dct_twiddle_table16_L16.data()};
        case 32:
            return {vmr_cos_32_full_scl.data(), vmr_cos_32_full.data(), vmr_cos_32_ast_mini_twiddle.data(),
                    vmr_dct_twiddle_table16_L32.data()};
        case 48:
            return {vmr_cos_48_full_scl.data(), vmr_cos_48_full.data(), vmr_cos_48_ast_mini_twiddle.data(),
                    vmr_dct_twiddle_table16_L48.data()};
        case 64:
            // There is no per-band table because the exponent of its factors contains 64 / M - 1,
            // which is 0 at 64 bands: each factor would be 1.
            return {vmr_cos_64_full_scl.data(), vmr_cos_64_full.data(), nullptr, vmr_dct_twiddle_table16_L64.data()};
        default:
            return {};
    }
}

const float* modulation_table(const Tables& tables, uint32_t bands, uint32_t mode) {
    if (is_half_band_mode(mode)) return bands == 64 ? vmr_cos_64_full_twiddle.data() : vmr_cos_32_full_twiddle.data();
    return mode == kPerBandMode ? tables.per_band : nullptr;
}

// Every band count that has a DCT table, so that the real forms can run too.
bool has_tables(const Tables& tables, uint32_t bands, uint32_t mode) {
    // 48 bands have no half-band table. Refusing the pair here keeps modulation_table from handing
    // out the one for 32 bands.
    return tables.dct != nullptr && !(bands == 48 && is_half_band_mode(mode));
}

}  // namespace

std::optional<Setup> make_setup(uint32_t bands, uint32_t slots, uint32_t mode, uint32_t order, const float* prototype) {
    const Tables tables = tables_for(bands);
    if (!has_tables(tables, bands, mode) || (order != kLongOrder && order != kShortOrder)) return std::nullopt;
    // slot_increment starts at the band count, so the slots of real input lie back to back until a
    // setter changes it.
    return Setup{.bands = bands,
                 .prototype = prototype,
                 .order = order,
                 .slots = slots,
                 .slot_increment = bands,
                 .mode = mode,
                 .analysis_twiddles = tables.analysis_twiddles,
                 .synthesis_twiddles = tables.synthesis_twiddles,
                 .modulation_table = modulation_table(tables, bands, mode),
                 .fft = VMR_r4_cplx_fwd_pair(static_cast<int32_t>(bands)),
                 .half_fft = VMR_r4_cplx_fwd_pair(static_cast<int32_t>(bands / 2)),
                 .dct_table = tables.dct};
}

}  // namespace tav::qmf
