/*
 * Builds one constant record per sample rate at compile time and hands out pointers into that
 * table. Each record ties a rate to its low-pass gains and to numbers derived from the rate, which
 * tables_for computes. Both lookups match the rate exactly, with no rounding to a neighbour, but
 * they treat a miss differently: find_rate_tables reports it with a null, while the C function
 * built on it falls back to a filter. Nothing here changes at run time, so the pointers stay valid
 * for the whole program.
 */
#include "spatial/renderer/rate_tables.h"

#include <algorithm>

#include "base/const_math.h"

using namespace tav;
using namespace tav::renderer;

const LfeFilter TAV_GMX_PVT_A_CORVANE_LFE_FILTER_SR48K = {
    2.6029f,         1.807418f,      0.6593424f,     -0.027585592f, -0.10580329f,  -0.06995092f,
    0.07490564f,     -0.009198099f,  0.0034901465f,  -0.015860075f, -0.000723022f, 0.0018818956f,
    -0.00042173543f, 3.2925276e-05f, 3.1739797e-05f, 5.80377e-07f};

namespace {

constexpr LfeFilter kLfeFilter44100 = {2.5187879f,      1.8978497f,     0.95766455f,   -0.04735159f,
                                       -0.12941007f,    -0.09976168f,   0.10123085f,   -0.0022725402f,
                                       0.004069764f,    -0.005105234f,  -0.000770808f, 0.0019487346f,
                                       -0.00028498276f, 4.6615853e-05f, 4.689291e-05f, -1.130665e-06f};
constexpr LfeFilter kLfeFilter32000 = {2.0488608f,    2.489012f,      1.8974893f,      -0.20875305f,
                                       0.31044984f,   0.05850942f,    0.007835375f,    0.026830815f,
                                       0.003620669f,  0.00073405984f, 0.0008155301f,   -0.0006575948f,
                                       0.0014919315f, 4.468473e-05f,  0.000110041074f, -3.808097e-05f};
constexpr LfeFilter kLfeFilter46034 = {2.568167f,       1.8423792f,    0.8042578f,      -0.034462716f,
                                       -0.121024236f,   -0.08601679f,  0.08916766f,     -0.0062885657f,
                                       0.0038267304f,   -0.010797629f, -0.00076601154f, 0.0019703708f,
                                       -0.00039257322f, 4.159398e-05f, 3.875867e-05f,   5.2124176e-07f};
constexpr LfeFilter kLfeFilter46080 = {2.5691583f,      1.8413152f,     0.8007356f,      -0.03423071f,
                                       -0.12073282f,    -0.08565792f,   0.08885174f,     -0.0063704206f,
                                       0.0038198195f,   -0.0109261405f, -0.00076540775f, 0.0019695195f,
                                       -0.00039416458f, 4.1430452e-05f, 3.857983e-05f,   5.4040606e-07f};
constexpr LfeFilter kLfeFilter51200 = {2.6272883f,      1.7939334f,     0.4496943f,      -0.02873373f,
                                       -0.0736825f,     -0.04308041f,   0.050371196f,    -0.01151313f,
                                       0.0028045634f,   -0.02175925f,   -0.00059568253f, 0.0015484127f,
                                       -0.00031983157f, 1.2921304e-05f, 2.2965656e-05f,  -2.0513046e-06f};

// Keeps the address of the filter, not a copy, so lfe_filter must name an object with static
// storage; the record could not be a constant otherwise. bin_centre is a fraction of the sample
// rate, so a centre of 0.01 becomes 480 Hz at 48000.
constexpr RateTables tables_for(uint32_t rate, const LfeFilter& lfe_filter) {
    return {rate, &lfe_filter, 1.0f / static_cast<float>(rate),
            const_math::tabulate<float, kBins>([=](size_t bin) { return bin_centre(bin) * rate; })};
}

constexpr std::array<RateTables, 6> kRateTables = {tables_for(32000, kLfeFilter32000),
                                                   tables_for(44100, kLfeFilter44100),
                                                   tables_for(46034, kLfeFilter46034),
                                                   tables_for(46080, kLfeFilter46080),
                                                   tables_for(48000, TAV_GMX_PVT_A_CORVANE_LFE_FILTER_SR48K),
                                                   tables_for(51200, kLfeFilter51200)};

}  // namespace

const RateTables* tav::renderer::find_rate_tables(uint32_t rate) {
    // A plain search that compares only the rate: 44100 stops at the second record, 22050 runs to
    // the end and gives null.
    const auto* found = std::ranges::find(kRateTables, rate, &RateTables::rate);
    return found == kRateTables.end() ? nullptr : found;
}

const float* TAV_GMX_PVT_corvane_lfe_filter_select(uint32_t rate) {
    const RateTables* tables = find_rate_tables(rate);
    // Both branches name existing arrays, so no copy is made and the pointer from data() outlives
    // the call. 46034 gets its own gains; 96000 has no record and gets those of 48000.
    return (tables ? *tables->lfe_filter : TAV_GMX_PVT_A_CORVANE_LFE_FILTER_SR48K).data();
}
