// The complex equalizer gives each output channel a fixed complex gain per hybrid bin, to correct a loudspeaker's
// response in level and phase. The host supplies Q15 pairs and a power-of-two headroom per channel. The device chain
// applies it before it measures the band levels, and takes the equalizer's band gains off the levels by which the
// regulator judges the programme.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "base/setting.h"
#include "signal/band_vector.h"
#include "signal/block.h"

namespace tav {

struct ComplexEqualizerChannel {
    struct Tuning {
        int32_t headroom = 0;  // the gains are scaled by 2^headroom
        bool has_coefs = false;
        std::array<int32_t, 2 * kBins> q15_coefs{};  // real and imaginary parts in turn; zero without coefficients

        bool operator==(const Tuning&) const = default;
    };

    Tuning requested;

    bool is_active = false;
    int32_t headroom = 0;
    std::array<vmr_complex, kRowBins> gains{};
    BandArray band_gains{};  // the mean power gain, headroom included, in the log unit
};

}  // namespace tav

struct tav_gmx_pvt_complex_equalizer_params {
    tav::Setting<bool> enable;
    std::span<tav::ComplexEqualizerChannel> channels;
    bool dirty = false;
};

extern "C" {
uint32_t tav_gmx_pvt_complex_equalizer_param_query_memory(uint32_t channels);
// Every channel starts without coefficients, and so passes unchanged.
tav_gmx_pvt_complex_equalizer_params* tav_gmx_pvt_complex_equalizer_param_init(uint32_t channels, void* memory);
void tav_gmx_pvt_complex_equalizer_update_control(tav_gmx_pvt_complex_equalizer_params* params, uint32_t channels,
                                                  uint32_t band_count, const uint32_t* band_ends);
}

namespace tav {

// One headroom and one block of 154 values, or null, per channel. True when the request changed.
bool request_complex_equalizer_tuning(tav_gmx_pvt_complex_equalizer_params& params, const int32_t* headrooms,
                                      const int32_t* const* q15_blocks);

// The tuning in force for a channel; null when the channel passes unchanged.
const ComplexEqualizerChannel* active_equalizer(const tav_gmx_pvt_complex_equalizer_params& params, uint32_t channel);

void apply_complex_equalizer(const tav_gmx_pvt_complex_equalizer_params& params, const tav_gmx_pvt_cqmf_block& block);

}  // namespace tav
