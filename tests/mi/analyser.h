// The content analysis on exactly the memory that it asks for, fed with hybrid bins.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "mi/clip_reader.h"
#include "mi/library.h"
#include "support/hybrid_block.h"
#include "support/memory.h"

namespace tav::test {

inline constexpr uint32_t kBlocksPerFrame = mi::kFrameSlots / kSlots;

inline vmr_milib_init_config mi_defaults(int32_t mode = mi::kSteeringMode, int32_t binaural = 1, int32_t rate = 48000) {
    vmr_milib_init_config config{};
    TAV_GMX_PVT_vmr_milib_get_default_init(mode, rate, binaural, &config);
    return config;
}

class Analyser {
public:
    // Fills a block of the given frame, which arrives zeroed.
    using Source = std::function<void(HybridBlock& block, uint32_t frame)>;

    explicit Analyser(const vmr_milib_init_config& config = mi_defaults())
        : memory_(sizes_of(config).persistent), scratch_(sizes_of(config).scratch) {
        EXPECT_EQ(TAV_GMX_PVT_vmr_milib_open(&config, memory_.get(), &library), mi::kOk);
    }

    int32_t process(const clvec_buffer* block) {
        return TAV_GMX_PVT_vmr_milib_process(library, nullptr, block, &confidences, scratch_.get());
    }

    void run(uint32_t channels, uint32_t frames, const Source& source) {
        HybridBlock block(channels);
        mi::ClipReader reader(*library);
        for (uint32_t i = 0; i < frames * kBlocksPerFrame; ++i) {
            block.reset(channels);
            source(block, i / kBlocksPerFrame);
            EXPECT_EQ(process(&block.view), mi::kOk);
            if (const auto values = reader.new_clip(); !values.empty()) {
                clip.assign(values.begin(), values.end());
                clip_blocks.push_back(i + 1);
            }
            if (const auto values = reader.new_cues(); !values.empty()) cues.assign(values.begin(), values.end());
        }
    }

    vmr_milib_handle* library = nullptr;
    tav_gmx_pvt_mi_confidences confidences{};
    // The last ones, as the models saw them.
    std::vector<float> clip;
    std::vector<float> cues;
    // After how many blocks of a run each clip came.
    std::vector<uint32_t> clip_blocks;

private:
    struct Sizes {
        uint32_t persistent = 0;
        uint32_t scratch = 0;
    };

    static Sizes sizes_of(const vmr_milib_init_config& config) {
        Sizes sizes;
        EXPECT_EQ(TAV_GMX_PVT_vmr_milib_query_memory(&config, &sizes.persistent, &sizes.scratch), mi::kOk);
        return sizes;
    }

    Memory memory_;
    Memory scratch_;
};

// Independent noise in every channel, with a burst every seventh frame.
inline Analyser::Source pulsing_noise(float amplitude = 0.02f, uint32_t seed = 1) {
    return [=, random = Random(seed)](HybridBlock& block, uint32_t frame) mutable {
        for (uint32_t channel = 0; channel < block.view.channels; ++channel) {
            block.fill_with_noise(channel, random, amplitude * (frame % 7 == 0 ? 8.0f : 1.0f));
        }
    };
}

}  // namespace tav::test
