/*
 * Builds the rate-dependent sets at compile time by pairing two things: a rate family with the
 * gains and curves of one base rate, and a filterbank with its prototype, twiddles and rate
 * multiple. make_set() joins a pair and fetches the band layout, regulator, upmix and height
 * tables by base rate. A set holds pointers into constant tables and copies none of them, so the
 * sets for 48, 96 and 192 kHz point at the same curves. The lookup at the end scans the finished
 * table and hands out a pointer into it, which stays valid for the whole run.
 */
#include "core/coefs.h"

#include "base/const_math.h"
#include "dsp/filterbank/modulated.h"
#include "dynamics/band_modulation.h"
#include "dynamics/bass/data_bass/tables.h"
#include "dynamics/bass/virtual_bass/tables.h"
#include "dynamics/leveller/tuning.h"
#include "signal/gain.h"
#include "spatial/upmix/plan/coefficients.h"

using namespace tav;

namespace {

using BinTable = std::array<float, kBins>;

// A peak of 6 dB near 7 kHz, the band that makes a sound seem to come from above; `strength` scales it in dB.
constexpr BinTable height_filter_curve(int32_t base_rate, double strength) {
    // The bell is 1 at the centre and falls to 0 far away, so the gain moves geometrically from
    // kFloor to kPeak. At strength 1 the centre gets 1.98, about 5.9 dB; at 0.5 it gets the square
    // root, about 1.41 or 3 dB. One width away, 0.35 octaves, the bell is exp(-0.5) = 0.61 and the
    // full curve gives about 1.51, or 3.6 dB.
    constexpr double kFloor = 0.99711;
    constexpr double kPeak = 1.98;
    constexpr double kCentreHz = 6937.5;
    constexpr double kWidthOctaves = 0.35;
    return const_math::tabulate<float, kBins>([=](size_t bin) {
        const double distance = const_math::log2(bin_centre(bin) * base_rate / kCentreHz) / kWidthOctaves;
        const double bell = const_math::exp(-distance * distance / 2);
        return const_math::pow(kFloor * const_math::pow(kPeak / kFloor, bell), strength);
    });
}

// The families below are written with designated initializers, which must follow the order of
// these members.
struct RateFamily {
    int32_t base_rate;
    // +10 dB, the level at which an LFE is meant to be heard, and a low-pass at 200 Hz.
    std::array<float, kSplitBins> lfe_bin_gains;
    const tav_gmx_pvt_volume_and_ieq_tuning* leveler_coefs;
    const tav_gmx_pvt_rs_coefs* rs_coefs;
    // The speaker virtualizer's equalization weights, which end at 2 kHz.
    BinTable sv_bin_table;
    // The families leave out both curves, so these initializers compute them from the family's own
    // base_rate. That works because base_rate is declared ahead of them and is set first.
    BinTable mild_height_curve = height_filter_curve(base_rate, 0.5);
    BinTable strong_height_curve = height_filter_curve(base_rate, 1);
};

// The equalization weights list just the low bins; the rest of the array is filled with zeros,
// which here means no weight above the last listed bin.
constexpr RateFamily k32k = {
    .base_rate = 32000,
    .lfe_bin_gains = {3.162277f, 3.162277f, 3.158519f, 3.158519f, 2.965634f, 2.492558f, 1.805728f, 0.786042f, 0.519985f,
                      0.35898f, 0.137345f, 0.137345f, 0.050354f, 0.050354f, 0.022582f, 0.011581f},
    .leveler_coefs = &kLevelerTuning32k,
    .rs_coefs = &kBandModulation32k,
    .sv_bin_table = {-0.25f,        -0.25f,         -0.25f,         -0.25f,       -0.25f,       -0.25f,
                     -0.24904296f,  -0.23678711f,   -0.22737825f,   -0.21731412f, -0.1850663f,  -0.1850663f,
                     -0.14475662f,  -0.14475662f,   -0.11067512f,   -0.08300503f, -0.07143034f, -0.036577627f,
                     -0.015981644f, -0.0049826726f, -0.00048428774f}};

constexpr RateFamily k44k = {
    .base_rate = 44100,
    .lfe_bin_gains = {3.16227f, 3.16227f, 3.115952f, 3.115952f, 1.895423f, 1.074051f, 0.605002f, 0.222697f, 0.146469f,
                      0.100182f, 0.038267f, 0.038267f, 0.014025f, 0.014025f, 0.006291f, 0.003215f},
    .leveler_coefs = &kLevelerTuning44k,
    .rs_coefs = &kBandModulation44k,
    .sv_bin_table = {-0.25f, -0.25f, -0.25f, -0.25f, -0.24939197f, -0.24253146f, -0.23105618f, -0.20229368f,
                     -0.18746124f, -0.17292674f, -0.13312817f, -0.13312817f, -0.09077839f, -0.09077839f, -0.059580564f,
                     -0.037116252f, -0.028606504f, -0.0074830875f, -0.00033821166f}};

constexpr RateFamily k48k = {
    .base_rate = 48000,
    .lfe_bin_gains = {3.162263f, 3.162263f, 3.069991f, 3.069991f, 1.488819f, 0.786042f, 0.433026f, 0.159338f, 0.104518f,
                      0.071353f, 0.02732f, 0.02732f, 0.009971f, 0.009971f, 0.004478f, 0.002291f},
    .leveler_coefs = &kLevelerTuning48k,
    .rs_coefs = &kBandModulation48k,
    .sv_bin_table = {-0.25f, -0.25f, -0.25f, -0.25f, -0.24714302f, -0.23678711f, -0.22259215f, -0.19055241f,
                     -0.17459199f, -0.15926267f, -0.11876896f, -0.11876896f, -0.07705124f, -0.07705124f, -0.047696985f,
                     -0.02745264f, -0.020044856f, -0.003331773f}};

struct Filterbank {
    // Multiplies both the base rate and the block length, so a block lasts equally long at 48, 96
    // and 192 kHz.
    uint32_t rate_multiple;
    bool legacy;
    const float* prototype;
    const float* twiddles;
};

constexpr Filterbank kLegacy64 = {1, true, TAV_GMX_PVT_MFB_RCP10KM_P64QRZ301_LEGACY.data(),
                                  TAV_GMX_PVT_MFB_TWID64O.data()};
constexpr Filterbank kLowDelay64 = {1, false, TAV_GMX_PVT_MFB_RCP10KM_P4_319SC.data(), TAV_GMX_PVT_MFB_TWID64E.data()};
constexpr Filterbank kLowDelay128 = {2, false, TAV_GMX_PVT_MFB_RCP10KM_P4_319SC_128M.data(),
                                     TAV_GMX_PVT_MFB_TWID128E.data()};
constexpr Filterbank kLowDelay256 = {4, false, TAV_GMX_PVT_MFB_RCP10KM_P4_319SC_256M.data(),
                                     TAV_GMX_PVT_MFB_TWID256E.data()};

// Keeps addresses inside `family`, so that argument must be a constant with static storage; a
// temporary would leave the set with dangling pointers and could not initialize the constinit
// table.
constexpr tav_gmx_pvt_coefs make_set(const RateFamily& family, const Filterbank& bank) {
    const tav_gmx_pvt_band_layout& layout = band_layout(family.base_rate);
    tav_gmx_pvt_coefs set{};
    // For example, 48000 with a multiple of 4 gives the 192 kHz set, while base_rate stays 48000
    // and keeps selecting the 48 kHz tables.
    set.sample_rate = family.base_rate * static_cast<int32_t>(bank.rate_multiple);
    set.base_rate = family.base_rate;
    set.block_length = kBlockSamples * bank.rate_multiple;

    set.legacy = bank.legacy;
    set.mfb_prototype = bank.prototype;
    set.mfb_twiddles = bank.twiddles;
    // These filters, like the virtual bass coefficients below, go with the kind of filterbank and
    // not with the rate.
    set.nyquist_filters =
        bank.legacy ? &TAV_GMX_PVT_NYQUIST_FILTERS_844_STANDARD : &TAV_GMX_PVT_NYQUIST_FILTERS_844_LOW_LATENCY;

    set.band_count = layout.band_count;
    set.bin_frequencies = layout.bin_frequencies.data();
    set.band_centres = layout.band_centres.data();
    set.band_ends = layout.band_ends.data();
    set.band_level_factor = kLogAmplitudeDoubling;
    set.regulator_coefs = regulator_coefs(family.base_rate);

    set.upmix_coefs = &upmix_coefs(family.base_rate);

    set.lfe_bin_gains = family.lfe_bin_gains.data();
    set.height_filter_curve_a = family.mild_height_curve.data();
    set.height_filter_curve_b = family.strong_height_curve.data();

    set.leveler_coefs = family.leveler_coefs;
    set.rs_coefs = family.rs_coefs;

    set.height_configs = &for_base_rate(family.base_rate, height::kCoefs32k, height::kCoefs44k, height::kCoefs48k);
    set.sv_bin_table = family.sv_bin_table.data();

    set.virtual_bass_coefs = bank.legacy ? &kVirtualBassStandard : &kVirtualBassLowLatency;
    set.data_bass_coefs = &kDataBassCoefBlock;
    return set;
}

}  // namespace

// The extent is repeated in the declaration in the header, so a new set has to change both. 32 kHz
// is paired with the 64-band banks alone, and the wider banks have no legacy form.
constinit const std::array<tav_gmx_pvt_coefs, 10> tav_gmx_pvt_coefs_table = {
    make_set(k32k, kLegacy64),    make_set(k32k, kLowDelay64),  make_set(k44k, kLegacy64),
    make_set(k44k, kLowDelay64),  make_set(k48k, kLegacy64),    make_set(k48k, kLowDelay64),
    make_set(k44k, kLowDelay128), make_set(k48k, kLowDelay128), make_set(k44k, kLowDelay256),
    make_set(k48k, kLowDelay256)};

// A set with a high band matches on the rate alone, as it exists for one filterbank: 96000 gives
// the same set for a `low_latency` of 0 or 1. At 48000, 0 picks the legacy set and 1 the low-delay
// one.
const tav_gmx_pvt_coefs* TAV_GMX_PVT_tav_gmx_coefs_find(int32_t sample_rate, int32_t low_latency) {
    for (const tav_gmx_pvt_coefs& set : tav_gmx_pvt_coefs_table) {
        if (set.sample_rate == sample_rate && (set.has_high_band() || low_latency == (set.legacy ? 0 : 1))) return &set;
    }
    return nullptr;
}
