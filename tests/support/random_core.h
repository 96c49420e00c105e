// A core under a caller who does anything that the public header allows, in any order. The fuzzers and the soak test
// drive it. It ends the program when the output is not finite, passes full scale, or answers silence after a clear
// with sound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/tav_gmx.h"
#include "support/choices.h"
#include "support/memory.h"

namespace tav::test {

tav_gmx_init_info choose_init_info(Choices& choose);

// One setter or getter, the tuning blob's aside.
void call_any_setter(tav_gmx_instance* core, Choices& choose);

// What play() hands the core for one buffer, for a caller who keeps a record of it. A record not given is null, and
// `bands` is null unless the input was split into bands already, from `samples`.
struct HandedBuffer {
    tav_gmx_process_format format;
    int32_t blocks;
    std::span<const float> samples;
    const clvec_buffer* bands;
    const tav_gmx_mi_metadata* metadata;
    const tav_gmx_downmix_coefs* downmix;
    const tav_gmx_drc_profile* profile;
    const tav_gmx_render_matrix* matrix;
    int32_t output_channels;
};

class RandomCore {
public:
    explicit RandomCore(const tav_gmx_init_info& info);
    ~RandomCore() { tav_gmx_shutdown(core_); }

    RandomCore(const RandomCore&) = delete;
    RandomCore& operator=(const RandomCore&) = delete;

    operator tav_gmx_instance*() const { return core_; }

    // A few setters, at times a clear, and a buffer.
    void step(Choices& choose);
    // One buffer with any of prepare's options, at times in a new layout. `observe`, if given, learns what was prepared
    // before it is processed, so that it knows even of a buffer that ends the program.
    void play(Choices& choose, void (*observe)(const HandedBuffer&) = nullptr);

    // The layout of the last buffer.
    tav_gmx_process_format format() const { return format_; }
    size_t blocks_played() const { return blocks_played_; }
    double seconds_played() const { return static_cast<double>(blocks_played_ * block_length_) / rate_; }

private:
    int32_t rate_;
    size_t block_length_;
    Memory persistent_;
    Memory scratch_;
    tav_gmx_instance* core_;
    tav_gmx_process_format format_ = TAV_GMX_FORMAT_STEREO;
    size_t blocks_played_ = 0;
    uint32_t silent_buffers_left_ = 0;
};

}  // namespace tav::test
