/*
 * Drives one core with calls and buffers drawn from a Choices source and checks each output.
 * step() makes some setter calls, may clear the core and ends in play(), which draws the input and
 * the optional records, prepares, and then processes into a buffer with as many channels as
 * prepare returned. The helper classes own the arrays behind the C structs for the length of one
 * play(). The layout and the number of silent buffers still due carry over from call to call.
 */
#include "support/random_core.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "signal/bands.h"
#include "signal/layout.h"

namespace tav::test {
namespace {

// A record of 32-bit fields, or none.
template <typename Record>
class Option {
public:
    Option(Choices& choose, uint32_t rarity) {
        if (!choose.one_in(rarity)) return;
        const Choices::Values values = choose.values(sizeof(Record) / sizeof(int32_t));
        std::memcpy(&record.emplace(), values.data(), sizeof(Record));
    }

    // The pointer leads into this object, so the option must outlive the calls that use it.
    operator const Record*() const { return record ? &*record : nullptr; }

    std::optional<Record> record;
};

// Scattered values hardly ever make a valid curve.
void make_plausible(tav_gmx_drc_profile& profile, Choices& choose) {
    const auto up_to = [&](uint32_t most) { return static_cast<int32_t>(choose.below(most + 1)); };
    // The level lies in -31..-7.
    profile.reference_level = -7 - up_to(24);
    profile.boost_point_count = up_to(2);
    profile.cut_point_count = up_to(2);
    profile.null_band_bottom = -up_to(10);
    profile.null_band_top = up_to(10);
    // Boost points lie at or below the null band with gains of 0..15, cut points at or above it
    // with gains of -31..0. Braces evaluate left to right, which fixes the order of the draws.
    for (tav_gmx_drc_point& point : profile.boost_points) point = {profile.null_band_bottom - up_to(31), up_to(15)};
    for (tav_gmx_drc_point& point : profile.cut_points) point = {profile.null_band_top + up_to(31), -up_to(31)};
}

// Each channel starts one sample after the last and strides over all channels. The pointers lead
// into `samples`, which must not be resized. With 0 channels both vectors stay empty.
class Interleaved {
public:
    // An unwritten sample is NaN.
    Interleaved(size_t channels, size_t frames) : samples(channels * frames, NAN) {
        for (size_t channel = 0; channel < channels; ++channel) starts_.push_back(&samples[channel]);
    }

    tav_gmx_pcm_buffer pcm() const {
        const auto channels = static_cast<int32_t>(starts_.size());
        return {channels, channels, TAV_GMX_SAMPLE_FLOAT, starts_.data()};
    }

    std::vector<float> samples;

private:
    std::vector<void*> starts_;
};

// Takes samples for input that is split into bands already.
class Bands {
public:
    // Needs at least channels * slots * bins samples. The imaginary parts are the same samples
    // read backwards, so no second draw is needed.
    Bands(const std::vector<float>& samples, uint32_t channels, uint32_t slots, uint32_t bins)
        : values_(channels * slots * bins) {
        for (size_t i = 0; i < values_.size(); ++i) values_[i] = {samples[i], samples[values_.size() - 1 - i]};
        for (size_t row = 0; row < channels * slots; ++row) rows_.push_back(values_.data() + row * bins);
        // rows_ must be complete before its addresses are taken, since growth would move it. A
        // copy of this object would still view the original's arrays.
        for (size_t channel = 0; channel < channels; ++channel) channels_.push_back(&rows_[channel * slots]);
        view = {channels, slots, bins, channels_.data(), channels, slots, bins};
    }

    clvec_buffer view;

private:
    std::vector<vmr_complex> values_;
    std::vector<vmr_complex*> rows_;
    std::vector<vmr_complex* const*> channels_;
};

}  // namespace

tav_gmx_init_info choose_init_info(Choices& choose) {
    return {.sample_rate = choose.among({48000, 44100, 32000, 48000, 96000, 88200, 192000, 176400}),
            .low_latency = !choose.one_in(3),
            .reserved = {},
            .mi_process_disable = choose.one_in(3),
            .mi_option = choose.one_in(2),
            .virtual_bass_process_enable = choose.among({0, 1, 2, 3}),
            .max_channels = choose.among({12, 12, 2, 8, 6, 3, -1, 99}),
            .variant = choose.among({0, 0, 0, 0, 1, 1, 2, 3})};
}

// Members initialize in the order of their declaration, so the persistent memory exists before
// core_ is built in it. A rate of 44100 gives blocks of 256, 96000 gives 512 and 192000 gives
// 1024.
RandomCore::RandomCore(const tav_gmx_init_info& info)
    : rate_(info.sample_rate),
      block_length_(rate_ <= 48000   ? 256
                    : rate_ <= 96000 ? 512
                                     : 1024),
      persistent_(tav_gmx_query_memory(&info)),
      scratch_(tav_gmx_query_scratch(&info)),
      core_(tav_gmx_init(&info, persistent_.get())) {}

void RandomCore::step(Choices& choose) {
    for (uint32_t count = choose.among({0, 1, 2, 4, 8, 24}); count > 0; --count) call_any_setter(core_, choose);
    if (choose.one_in(32)) {
        tav_gmx_clear(core_);
        // This may be 0, so that sound can also follow a clear directly.
        silent_buffers_left_ = choose.below(5);
    }
    play(choose);
}

void RandomCore::play(Choices& choose, void (*observe)(const HandedBuffer&)) {
    constexpr uint32_t kMostBands = 64;
    if (choose.one_in(4)) format_ = choose.among({kStereo, kMono, k5_1, k7_1, k5_1_2, k7_1_2, k5_1_4, k7_1_4});
    const uint32_t channels = channel_count(format_);
    const int32_t blocks = choose.among({1, 2, 3, 8});
    Interleaved input(channels, blocks * block_length_);
    // Audio is drawn even for a silent buffer, so the later draws do not shift.
    choose.audio(input.samples, channels);
    const bool is_silent = silent_buffers_left_ > 0;
    if (is_silent) {
        --silent_buffers_left_;
        std::ranges::fill(input.samples, 0.0f);
    }

    const Option<tav_gmx_mi_metadata> metadata(choose, 4);
    const Option<tav_gmx_downmix_coefs> downmix(choose, 8);
    const Option<tav_gmx_render_matrix> matrix(choose, 8);
    Option<tav_gmx_drc_profile> profile(choose, 6);
    if (profile.record && !choose.one_in(3)) make_plausible(*profile.record, choose);

    std::optional<Bands> bands;
    if (choose.one_in(16)) bands.emplace(input.samples, channels, blocks * kSlots, choose.below(kMostBands + 1));
    const tav_gmx_pcm_buffer pcm = input.pcm();
    // The options convert to pointers here, null where no record was drawn.
    const int32_t outputs = bands
                                ? tav_gmx_prepare_cqmf(core_, &bands->view, format_, metadata, downmix, profile, matrix)
                                : tav_gmx_prepare(core_, blocks, &pcm, format_, metadata, downmix, profile, matrix);
    if (observe) {
        observe({format_, blocks, input.samples, bands ? &bands->view : nullptr, metadata, downmix, profile, matrix,
                 outputs});
    }

    Interleaved output(outputs, blocks * block_length_);
    const tav_gmx_pcm_buffer destination = output.pcm();
    tav_gmx_process(core_, &destination, scratch_.get());
    // For silent input the limit is exactly 0.
    require_within(output.samples, is_silent ? 0.0f : 1.0f);
    // Buffers for which prepare returned no channels do not count as played.
    if (outputs != 0) blocks_played_ += blocks;
}

}  // namespace tav::test
