/*
 * Holds the transposer's constant data, computed at compile time where a formula gives it. Both
 * coefficient blocks point at the same windows and shift tables and differ only in band
 * compensation and phases. Slope gains are one array per rate, slope and order, which rows of
 * pointers and counts make selectable at run time.
 */
#include "dynamics/bass/virtual_bass/tables.h"

#include "base/const_math.h"
#include "base/numbers.h"
#include "dsp/complex_math.h"
#include "dynamics/bass/virtual_bass/params.h"
#include "signal/bands.h"

using namespace tav;

namespace {

using Coefs = tav_gmx_pvt_virtual_bass_coefs;

// A delay of 2.5 slots turns harmonic bin k by -2.5 * k / 32 turns, so bin 8 gets -0.625 and bin
// -8 gets +0.625.
template <size_t Count>
constexpr std::array<vmr_complex, Count> delay_factors(double first_bin) {
    constexpr double kDelaySlots = 2.5;
    return const_math::tabulate<vmr_complex, Count>([=](size_t i) {
        const double turns = -kDelaySlots * (first_bin + static_cast<double>(i)) / kSynthesisBins;
        return polar_turns(1, turns);
    });
}

// Runs from `FirstBin` up to the harmonic of the highest source. Higher orders fall faster.
template <uint32_t BaseRate, uint32_t FirstBin, int DbPerOctave, uint32_t Order>
constexpr auto kSlopeGains = [] {
    // Both divisions round down. The transposer holds the last gain for bins beyond the table,
    // which works only if the table has at least one entry.
    constexpr uint32_t kHighestSourceBin = kMaxSourceHz * kSlotSamples * kSpectrumBins / BaseRate;
    constexpr uint32_t kLastBin = kHighestSourceBin * Order * kSynthesisBins / kSpectrumBins;
    return const_math::tabulate<float, kLastBin + 1 - FirstBin>([](size_t i) {
        // Octaves count from the bin before the first, so `FirstBin` has to be above 1 and the
        // first gain is already below one. With a first bin of 14, bin 26 is log2(26 / 13) = 1
        // octave up, and at -3 dB per octave order 4 gets -3 * 2 * 1 = -6 dB.
        const double octaves = const_math::log2(static_cast<double>(FirstBin + i) / (FirstBin - 1));
        return const_math::amplitude_from_db(DbPerOctave * const_math::log2(Order) * octaves);
    });
}();

// The arrays differ in type with their length, so a row keeps a pointer and a count for each.
// Entry i has to serve order i + 2, as the transposer indexes it.
template <uint32_t BaseRate, uint32_t FirstBin, int DbPerOctave>
constexpr SlopeRow slope_row() {
    const auto slope = [](const auto& gains) {
        return HarmonicSlope{FirstBin, static_cast<uint32_t>(gains.size()), gains.data()};
    };
    return {slope(kSlopeGains<BaseRate, FirstBin, DbPerOctave, 2>),
            slope(kSlopeGains<BaseRate, FirstBin, DbPerOctave, 3>),
            slope(kSlopeGains<BaseRate, FirstBin, DbPerOctave, 4>)};
}

// Row i has to hold the slope of -(i + 1) dB per octave, because the parameter update computes its
// row index from the slope.
template <uint32_t BaseRate, uint32_t FirstBin>
constexpr std::array<SlopeRow, kSlopes> slope_rows() {
    return {slope_row<BaseRate, FirstBin, -1>(), slope_row<BaseRate, FirstBin, -2>(),
            slope_row<BaseRate, FirstBin, -3>()};
}

constexpr Coefs make_coefs(const BandCompensation& band0, const BandCompensation& band1, vmr_complex pre_phase,
                           vmr_complex band0_phase, vmr_complex band1_phase) {
    return {.analysis_window = TAV_GMX_PVT_A_VIRTUAL_BASS_ANA_WINDOW.data(),
            .order_compensation = TAV_GMX_PVT_A_VIRTUAL_BASS_SUBGAIN_COMPENSATION_FACTOR.data(),
            .synthesis_window = TAV_GMX_PVT_A_VIRTUAL_BASS_SYN_WINDOW.data(),
            .shift_positive = TAV_GMX_PVT_A_VIRTUAL_BASS_MOD_SHIFT_POS.data(),
            .shift_negative = TAV_GMX_PVT_A_VIRTUAL_BASS_MOD_SHIFT_NEG.data(),
            .band0_compensation = band0.data(),
            .band1_compensation = band1.data(),
            .pre_phase = pre_phase,
            .band0_phase = band0_phase,
            .band1_phase = band1_phase};
}

// Any nonzero `low_latency` selects the low-latency block.
void get_phase(vmr_complex Coefs::*phase, int32_t low_latency, float* re, float* im) {
    const Coefs& coefs = low_latency != 0 ? kVirtualBassLowLatency : kVirtualBassStandard;
    *re = (coefs.*phase).re;
    *im = (coefs.*phase).im;
}

}  // namespace

// The largest value, 1.288217, sits at index 43, and kAnalysisWindowPeak has to follow if the
// window changes.
constinit const std::array<float, kTransposerFrame> TAV_GMX_PVT_A_VIRTUAL_BASS_ANA_WINDOW = {
    0.0102748f,    0.01742011f,  0.02161499f,  0.02254217f,  0.02092895f,  0.01654603f,  0.01008072f,  0.001715914f,
    -0.007666883f, -0.01771959f, -0.0274296f,  -0.03635405f, -0.04342846f, -0.04819747f, -0.04962385f, -0.04731918f,
    -0.04035101f,  -0.02846848f, -0.01090848f, 0.01238609f,  0.04195964f,  0.07763255f,  0.119701f,    0.167731f,
    0.2216885f,    0.2808115f,   0.3448157f,   0.4127076f,   0.4839905f,   0.5574876f,   0.6325469f,   0.7078701f,
    0.7827194f,    0.8557473f,   0.9262032f,   0.9927651f,   1.054742f,    1.110909f,    1.160704f,    1.203062f,
    1.237607f,     1.263486f,    1.280559f,    1.288217f,    1.286571f,    1.275286f,    1.254745f,    1.224881f,
    1.186344f,     1.13932f,     1.084696f,    1.022878f,    0.9549446f,   0.8814716f,   0.8036799f,   0.7222604f,
    0.6385158f,    0.5531903f,   0.4676108f,   0.3825117f,   0.2991778f,   0.218295f,    0.1410195f,   0.06790513f};

// Each factor is the square root of 8 / order, for example 1.632993 for order 3.
constinit const std::array<float, kHarmonicOrders> TAV_GMX_PVT_A_VIRTUAL_BASS_SUBGAIN_COMPENSATION_FACTOR = {
    2.0f, 1.632993f, 1.414214f};

constinit const std::array<float, kSynthesisWindow> TAV_GMX_PVT_A_VIRTUAL_BASS_SYN_WINDOW = {
    0.04801618f, 0.5107152f, 0.8661217f, 0.8506932f, 0.5005397f, 0.1186037f, -0.03345971f, 0.001213334f};

constinit const std::array<vmr_complex, kPositiveHarmonicBins> TAV_GMX_PVT_A_VIRTUAL_BASS_MOD_SHIFT_POS =
    delay_factors<kPositiveHarmonicBins>(0);
// The count is unsigned and would wrap if negated as it is, so it becomes a double first. Entry i
// holds bin i - 8.
constinit const std::array<vmr_complex, kNegativeHarmonicBins> TAV_GMX_PVT_A_VIRTUAL_BASS_MOD_SHIFT_NEG =
    delay_factors<kNegativeHarmonicBins>(-double{kNegativeHarmonicBins});

// Falls over harmonic bins 8 to 23 while band 1's table rises. Both are about 0.7067 at entry 8,
// which is bin 16, and their squares add up to nearly one there.
constinit const BandCompensation TAV_GMX_PVT_A_VIRTUAL_BASS_QMF0_COMPENSATION = {
    0.9997103f, 1.0f,       0.9989435f, 0.9924869f, 0.9752571f, 0.941483f,  0.8864331f,  0.8077831f,
    0.7067022f, 0.5883225f, 0.4613151f, 0.3364901f, 0.2246453f, 0.1341901f, 0.06921866f, 0.02853602f};
constinit const BandCompensation TAV_GMX_PVT_A_VIRTUAL_BASS_QMF1_COMPENSATION = {
    0.00634681f, 0.0290078f, 0.06984161f, 0.1348411f, 0.2251845f, 0.3368532f, 0.4615112f, 0.5884004f,
    0.7067021f,  0.8076798f, 0.8860661f,  0.9404671f, 0.9728796f, 0.9875981f, 0.9898316f, 0.9843066f};
constinit const BandCompensation TAV_GMX_PVT_A_VIRTUAL_BASS_QMF0_COMPENSATION_LL = {
    0.9941919f, 0.9942757f, 0.9940548f, 0.9918378f, 0.9841455f, 0.9655285f, 0.9294938f, 0.8706743f,
    0.7873803f, 0.6830851f, 0.56581f,   0.4456748f, 0.33215f,   0.2326799f, 0.1530077f, 0.0985533f};
// Nearly mirrors band 0's table: entry i matches entry 16 - i there, as with 0.6830851 at 7 and 9.
constinit const BandCompensation TAV_GMX_PVT_A_VIRTUAL_BASS_QMF1_COMPENSATION_LL = {
    0.07785239f, 0.09855323f, 0.1530076f, 0.2326798f, 0.33215f,   0.4456748f, 0.5658099f, 0.6830851f,
    0.7873803f,  0.8706742f,  0.9294938f, 0.9655284f, 0.9841455f, 0.9918378f, 0.9940548f, 0.9942756f};

// The slopes set in near 320 Hz.
constinit const std::array<std::array<SlopeRow, kSlopes>, 3> TAV_GMX_PVT_AAA_TAV_GMX_SLOPE_GAIN_TAB_INFO = {
    slope_rows<32000, 21>(), slope_rows<44100, 15>(), slope_rows<48000, 14>()};

// The phases have magnitude one, so they turn a signal without changing its level. They share a
// type and go in by position, so a swap would still compile. Band 1's phase is opposite to band
// 0's.
constinit const Coefs tav::kVirtualBassStandard =
    make_coefs(TAV_GMX_PVT_A_VIRTUAL_BASS_QMF0_COMPENSATION, TAV_GMX_PVT_A_VIRTUAL_BASS_QMF1_COMPENSATION,
               {-kRootHalf, -kRootHalf}, {-kRootHalf, kRootHalf}, {kRootHalf, -kRootHalf});

// Band 0's phase is again the conjugate of the pre-phase, but band 1's is a plain half turn.
constinit const Coefs tav::kVirtualBassLowLatency =
    make_coefs(TAV_GMX_PVT_A_VIRTUAL_BASS_QMF0_COMPENSATION_LL, TAV_GMX_PVT_A_VIRTUAL_BASS_QMF1_COMPENSATION_LL,
               {-kRootHalf, kRootHalf}, {-kRootHalf, -kRootHalf}, {-1.0f, 0.0f});

void TAV_GMX_PVT_virtual_bass_coefs_get_pre_phase_adjust(int32_t low_latency, float* re, float* im) {
    get_phase(&Coefs::pre_phase, low_latency, re, im);
}

void TAV_GMX_PVT_virtual_bass_coefs_get_post_qmf0_phase_adjust(int32_t low_latency, float* re, float* im) {
    get_phase(&Coefs::band0_phase, low_latency, re, im);
}

void TAV_GMX_PVT_virtual_bass_coefs_get_post_qmf1_phase_adjust(int32_t low_latency, float* re, float* im) {
    get_phase(&Coefs::band1_phase, low_latency, re, im);
}
