/*
 * Holds one ready set of constants per base rate, from which regulator_coefs picks. The filters
 * step once per block, and a block lasts 8 ms at 32 kHz but about 5.3 ms at 48 kHz, so poles and
 * per-block shares differ between the sets to keep the same speed in time. The Poles tables supply
 * the one-pole pairs, which each set hands on by half-life.
 */
#include "dynamics/regulator/regulator_coefs.h"

namespace tav {
namespace {

// One-pole filters, named after their half-lives.
struct Poles {
    // The tables below fill these members by position, so a change of order here has to be made
    // there too.
    OnePole ms200;
    OnePole ms400;
    OnePole ms500;
    OnePole ms1000;
};

// A half-life of 200 ms is 25 blocks of 8 ms, and 0.97265494 to the 25th power is 0.5. Each pair
// must add up to 1, or a steady input would settle at gain / (1 - pole) times its value.
constexpr Poles kPoles32k = {
    {0.97265494f, 0.027345052f}, {0.9862327f, 0.0137672955f}, {0.98897094f, 0.011029083f}, {0.9944702f, 0.005529831f}};
constexpr Poles kPoles44k = {
    {0.98008245f, 0.01991753f}, {0.9899911f, 0.010008854f}, {0.99198484f, 0.008015129f}, {0.9959844f, 0.0040156273f}};
// With shorter blocks the same 200 ms take 37.5 steps, so the pole lies closer to 1.
constexpr Poles kPoles48k = {
    {0.9816859f, 0.018314146f}, {0.9908006f, 0.009199386f}, {0.9926337f, 0.0073663048f}, {0.99631006f, 0.0036899603f}};

}  // namespace

// The extern declaration in the header gives this constexpr object external linkage; without it
// the object would be local to this source. The boost lifts the attack's gain from 0.01377 to
// 0.03034, which shortens its half-life from 400 to about 180 ms. Nineteen band weights are
// listed, and the rest of the array is zero.
constexpr tav_gmx_pvt_arle_coefs kRegulatorCoefs32k = {
    .base_rate = kBands32k.base_rate,
    .band_count = kBands32k.band_count,
    .headroom = {0.19893013f, 0.053942353f, kPoles32k.ms1000},
    .excitation = {.fast = {-0.00092624617f, 0.027344476f, 0.41499385f, 0.075f, -0.037650555f},
                   .slow = {-9.2624614e-05f, 0.002768748f, 0.6108996f, 0.125f, -0.08681878f}},
    .broadband = {kPoles32k.ms500, kPoles32k.ms500},
    .masking = {.attack = kPoles32k.ms400,
                .release = kPoles32k.ms400,
                .attack_boost = 0.01656956f,
                .hold_blocks = 128,
                .tracker = {-0.00023156154f, 0.006907495f, 0.5011706f, 0.062f, -0.031176006f},
                .band_weights = {0.00011979767f, 0.005697181f, 0.02574305f, 0.059039243f, 0.08722882f, 0.11593584f,
                                 0.13510145f, 0.16478209f, 0.19170097f, 0.25084764f, 0.37749398f, 0.5029507f,
                                 0.48729542f, 0.3818651f, 0.23050441f, 0.13439423f, 0.07978293f, 0.041630343f,
                                 0.013627307f}},
    .sibilance = {kPoles32k.ms200, kPoles32k.ms1000, kPoles32k.ms200},
    .gain_smoothing = kPoles32k.ms400,
};

// The hold of 176 blocks of about 5.8 ms lasts 1.02 s, as do the 128 blocks of 8 ms at 32 kHz.
constexpr tav_gmx_pvt_arle_coefs kRegulatorCoefs44k = {
    .base_rate = kBands44k.base_rate,
    .band_count = kBands44k.band_count,
    .headroom = {0.14866406f, 0.039438352f, kPoles44k.ms1000},
    .excitation = {.fast = {-0.00067210605f, 0.019917307f, 0.36541948f, 0.086f, -0.04275772f},
                   .slow = {-6.72106e-05f, 0.002009833f, 0.52859855f, 0.126f, -0.09216333f}},
    .broadband = {kPoles44k.ms500, kPoles44k.ms500},
    .masking = {.attack = kPoles44k.ms400,
                .release = kPoles44k.ms400,
                .attack_boost = 0.012097101f,
                .hold_blocks = 176,
                .tracker = {-0.00016802651f, 0.0050170086f, 0.4321289f, 0.072f, -0.0361575f},
                .band_weights = {0.0004574748f, 0.012396673f, 0.03280745f,  0.055676896f, 0.08600183f,
                                 0.11280639f,   0.12374644f,  0.14563556f,  0.17231229f,  0.2151473f,
                                 0.32441247f,   0.4904151f,   0.48798174f,  0.36243838f,  0.23725988f,
                                 0.14246081f,   0.08075761f,  0.042994216f, 0.015713936f, 0.00081881665f}},
    .sibilance = {kPoles44k.ms200, kPoles44k.ms1000, kPoles44k.ms200},
    .gain_smoothing = kPoles44k.ms400,
};

// Here 192 blocks of 5.33 ms give the same hold. A different block length would call for new
// boosts, holds and fall shares as well as new poles.
constexpr tav_gmx_pvt_arle_coefs kRegulatorCoefs48k = {
    .base_rate = kBands48k.base_rate,
    .band_count = kBands48k.band_count,
    .headroom = {0.13745797f, 0.03629288f, kPoles48k.ms1000},
    .excitation = {.fast = {-0.0006174974f, 0.018313972f, 0.35415077f, 0.088f, -0.044119302f},
                   .slow = {-6.174974e-05f, 0.0018466851f, 0.5065284f, 0.126f, -0.09357609f}},
    .broadband = {kPoles48k.ms500, kPoles48k.ms500},
    .masking = {.attack = kPoles48k.ms400,
                .release = kPoles48k.ms400,
                .attack_boost = 0.011128846f,
                .hold_blocks = 192,
                .tracker = {-0.00015437436f, 0.004610318f, 0.4167571f, 0.075f, -0.037491858f},
                .band_weights = {0.000632827f, 0.014625954f, 0.0377494f,  0.06265901f,   0.0930647f,
                                 0.117907755f, 0.13079692f,  0.1564624f,  0.18397854f,   0.23852561f,
                                 0.37749398f,  0.5164923f,   0.4758809f,  0.3579192f,    0.2242126f,
                                 0.13973087f,  0.07978293f,  0.03998619f, 0.0151150655f, 0.00031753018f}},
    .sibilance = {kPoles48k.ms200, kPoles48k.ms1000, kPoles48k.ms200},
    .gain_smoothing = kPoles48k.ms400,
};

}  // namespace tav
