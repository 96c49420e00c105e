// What the wrapper's tests share: a captured log, a published service and control over the heap.
#pragma once

#include <gtest/gtest.h>
#include <standin/local_service.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/loaded_effect.h"
#include "support/signals.h"

namespace tav::test {

using Lines = std::vector<std::string>;
using Words = std::vector<int32_t>;

constexpr audio_channel_mask_t kStereo = AUDIO_CHANNEL_OUT_STEREO;
constexpr audio_channel_mask_t k51 = AUDIO_CHANNEL_OUT_5POINT1;
constexpr audio_channel_mask_t k71 = AUDIO_CHANNEL_OUT_7POINT1;
constexpr audio_format_t kFloat = AUDIO_FORMAT_PCM_FLOAT;

inline effect_config_s float_config(uint32_t rate = 48000, uint32_t input = kStereo, uint32_t output = kStereo) {
    return host::make_config(rate, kFloat, input, output, 240);
}

// Calls of operator new on this thread so far.
size_t allocations();
// Lets the nth next allocation of a core's block fail.
void fail_core_allocation(int nth);
// The persistent block of the core that was opened last.
std::span<std::byte> last_core_memory();

class WrapperTest : public testing::Test {
protected:
    WrapperTest();
    ~WrapperTest() override;

    static void set_log_level(int level);
    // The lines since the last call, as "E Tag: text".
    static Lines take_log();
    // Of those, the texts that contain `part`.
    static Lines take_texts(const std::string& part);
    // The ids of the parameters that the core adapter has accepted since the log was last taken.
    static std::string take_set_ids();

    static void start(host::LoadedEffect& effect, const effect_config_s& config = float_config());

    // Published, and reporting headphones at full volume.
    const android::sp<standin::LocalService> service = new standin::LocalService;
};

}  // namespace tav::test
