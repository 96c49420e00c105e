// The regulator's time constants and band weights for each base rate. Weights are per block.
#pragma once

#include <cstdint>

#include "signal/band_vector.h"
#include "signal/log_smoothing.h"

namespace tav {

struct OnePole {
    float pole;
    float gain;  // 1 - pole

    float step(float previous, float input) const { return pole * previous + gain * input; }
};

struct HeadroomCoefs {
    float fast_fall;  // share of the limiter's gain reduction that is taken per block
    float slow_fall;
    OnePole recovery;
};

struct ExcitationCoefs {
    KneeSmoothing fast;  // quadratic knee
    KneeSmoothing slow;  // cubic knee
};

struct BroadbandCoefs {
    OnePole falling;
    OnePole rising;
};

struct MaskingCoefs {
    OnePole attack;
    OnePole release;
    float attack_boost;  // added to the attack's gain after a bright onset
    int32_t hold_blocks;
    KneeSmoothing tracker;   // quadratic knee
    BandArray band_weights;  // the ear's sensitivity
};

struct SibilanceCoefs {
    OnePole fast;
    OnePole slow;
    OnePole decay;
};

}  // namespace tav

struct tav_gmx_pvt_arle_coefs {
    uint32_t base_rate;
    uint32_t band_count;
    tav::HeadroomCoefs headroom;
    tav::ExcitationCoefs excitation;
    tav::BroadbandCoefs broadband;
    tav::MaskingCoefs masking;
    tav::SibilanceCoefs sibilance;
    tav::OnePole gain_smoothing;
};

namespace tav {

extern const tav_gmx_pvt_arle_coefs kRegulatorCoefs32k;
extern const tav_gmx_pvt_arle_coefs kRegulatorCoefs44k;
extern const tav_gmx_pvt_arle_coefs kRegulatorCoefs48k;

constexpr const tav_gmx_pvt_arle_coefs* regulator_coefs(uint32_t base_rate) {
    return &for_base_rate(base_rate, kRegulatorCoefs32k, kRegulatorCoefs44k, kRegulatorCoefs48k);
}

}  // namespace tav
