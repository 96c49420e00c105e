/*
 * Turns 16 slots of complex filterbank bins into one normalised mono magnitude frame. Each slot is
 * mixed to mono and its power added to a running mean; the last slot takes the square root, scales
 * the result and raises the ready flag in the buffer. Two-channel input can also have its separate
 * magnitudes and cross products stored slot by slot for binaural analysis. The slot counter ties
 * these steps together and has to advance once for every slot, silent ones included.
 */
#include "mi/spectrum.h"

#include <algorithm>

#include "base/arena.h"
#include "dsp/complex_math.h"
#include "dsp/fft/fft.h"
#include "mi/state.h"
#include "mi/vector_math.h"
#include "signal/layout.h"

using namespace tav;
using namespace tav::mi;

struct tav_gmx_pvt_spec_calc_state {
    uint32_t bins;
    // Index of the next slot within the frame, 0..15.
    uint32_t slot;
    bool is_pcm;
    bool is_centre_only;
    bool is_binaural;
    BinArray mean_power;
    const vmr_fft_pair* pcm_fft;
};

namespace {

using State = tav_gmx_pvt_spec_calc_state;

constexpr uint32_t kHalfRatePcmBins = 341;
constexpr int32_t kPcmFftLength = 1024;

// One channel enters the mix 12 dB down, and the mean of two 6 dB down; the frame's exponent undoes both.
constexpr int32_t kMixShift = 2;
constexpr float kMixGain = power_of_two(-kMixShift);
constexpr float kCentreGain = 0.3535f;
// Quieter frames are raised no further.
constexpr int32_t kMaxNormalisingShift = 14;
// Room for the sum of 128 magnitudes.
constexpr int32_t kEnergyShift = 7;

// The caller's rows may end with the last bin, so a last group that is not full is padded.
template <typename Visit>
void for_each_group(const clvec_buffer& input, Visit visit) {
    const uint32_t bins = std::min(input.bins, kBins);
    uint32_t bin = 0;
    for (; bin + kLanes <= bins; bin += kLanes) {
        visit(bin, [&](uint32_t channel) { return Complex4::load(input.data[channel][0] + bin); });
    }
    // Without this return a bin count that is a multiple of kLanes would visit one more group past
    // the end.
    if (bin == bins) return;
    visit(bin, [&](uint32_t channel) {
        std::array<vmr_complex, kLanes> padded{};
        // A partial group has at most kLanes - 1 bins, so the last lane is always zero.
        for (uint32_t i = 0; i < kLanes - 1; ++i) {
            if (bin + i < bins) padded[i] = input.data[channel][0][bin + i];
        }
        return Complex4::load(padded.data());
    });
}

template <typename Mix>
void add_power(BinArray& mean_power, const clvec_buffer& input, Mix mix) {
    // Each slot adds a sixteenth of its power, so the sum is the mean once the frame is complete.
    for_each_group(input, [&](uint32_t bin, auto channel) {
        (F4::load(&mean_power[bin]) + power(mix(channel)) * (1.0f / kFrameSlots)).store(&mean_power[bin]);
    });
}

void add_mono_power(State& state, const clvec_buffer& input) {
    // A slot without channels adds nothing, yet still counts towards the frame and so lowers its
    // mean.
    if (input.channels == 0) return;
    if (input.channels == 1) {
        add_power(state.mean_power, input, [](auto in) { return in(kLeft)*kMixGain; });
    } else if (input.channels == 2) {
        add_power(state.mean_power, input, [](auto in) { return (in(kLeft) + in(kRight)) * kMixGain; });
    } else if (state.is_centre_only) {
        add_power(state.mean_power, input, [](auto in) { return in(kCentre)*kMixGain; });
    } else {
        add_power(state.mean_power, input,
                  [](auto in) { return (in(kLeft) + in(kRight)) * (kMixGain / 2) + in(kCentre)*kCentreGain; });
    }
}

void keep_channels(ChannelData& data, uint32_t slot, const clvec_buffer& input) {
    // Visits at least two channels of the input, so the caller admits only two-channel slots. The
    // cross product keeps the phase between left and right, which the two magnitudes lose.
    for_each_group(input, [&](uint32_t bin, auto channel) {
        const Complex4 left = channel(kLeft);
        const Complex4 right = channel(kRight);
        sqrt(power(left)).store(&data.left[slot][bin]);
        sqrt(power(right)).store(&data.right[slot][bin]);
        times_conj(left, right).store(&data.cross[slot][bin]);
    });
}

void publish(const State& state, uint32_t channels, tav_gmx_pvt_mi_frame& frame) {
    BinArray& magnitudes = frame.magnitudes;
    for (uint32_t bin = 0; bin < kRowBins; bin += kLanes) {
        sqrt(F4::load(&state.mean_power[bin])).store(&magnitudes[bin]);
    }
    // Must be set before the energy is summed, as spectrum() takes its length from it.
    frame.bins = std::min(state.bins, kBins);

    // Set where two side channels were mixed at half the weight of a single channel; it makes up
    // for the other 6 dB.
    const int32_t pair_shift = channels == 2 || (channels > 2 && !state.is_centre_only) ? 1 : 0;
    // The limit covers both shifts together, so the exponent stays at 12 or below.
    const int32_t shift = std::min(headroom(magnitudes), kMaxNormalisingShift - pair_shift);
    // The sum is taken before the magnitudes are scaled, so the shift is applied to it here;
    // scaling them first would count it twice.
    frame.energy = sum(frame.spectrum()) * power_of_two(shift - kEnergyShift);
    frame.energy_shift = kEnergyShift;
    frame.reference_exponent = kEnergyShift;
    // A mono magnitude of 0.5 enters as 0.125. With a shift of 2 it is stored as 0.5 with an
    // exponent of 0, and so stands for 0.5 times 2^7 = 64.
    frame.exponent = pair_shift + shift - kMixShift;
    scale(magnitudes, power_of_two(shift));
}

}  // namespace

uint32_t TAV_GMX_PVT_spec_calc_query_memory() { return bytes_for<State>(); }
uint32_t TAV_GMX_PVT_spec_calc_query_scratch() { return 0; }

State* TAV_GMX_PVT_spec_calc_init(void* memory, const vmr_milib_init_config* config) {
    auto* state = make_in<State>(memory);
    state->is_pcm = config->input_type == kPcmInput;
    state->is_centre_only = config->channel_mode == kCentreOnly;
    state->bins = state->is_pcm && config->pcm_option == kHalfRatePcm ? kHalfRatePcmBins : config->bins;
    if (state->is_pcm) state->pcm_fft = VMR_r4_cplx_fwd_pair(kPcmFftLength);
    return state;
}

void TAV_GMX_PVT_spec_calc_reset(State* state) {
    // Going back to slot 0 is enough to drop a half-finished frame, because the next slot clears
    // the mean power.
    if (state != nullptr) state->slot = 0;
}

void TAV_GMX_PVT_spec_calc_set_binaural_enable(State* state, int32_t on) {
    if (state != nullptr) state->is_binaural = on != 0;
}

void TAV_GMX_PVT_spec_calc_close(State* state) { wipe(state); }

void TAV_GMX_PVT_spec_calc_process(State* state, const clvec_buffer* input, tav_gmx_pvt_mi_buffer* buffer, void*) {
    if (state->is_pcm) return;
    if (state->slot == 0) state->mean_power = {};
    add_mono_power(*state, *input);
    ChannelData* channel_data = buffer->frame.channel_data;
    // The channel data exists only if it was reserved at initialisation, so switching binaural
    // analysis on later does not create it.
    if (state->is_binaural && input->channels == 2 && channel_data != nullptr) {
        keep_channels(*channel_data, state->slot, *input);
    }

    state->slot = (state->slot + 1) % kFrameSlots;
    // Written on every slot, so a flag from the previous frame does not survive the next slot.
    buffer->is_frame_ready = state->slot == 0;
    // The exponent follows the channel count of the last slot, so the count has to stay the same
    // throughout a frame.
    if (buffer->is_frame_ready) publish(*state, input->channels, buffer->frame);
}
