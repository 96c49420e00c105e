// Loads libtavgame.so from beside the running program and drives one effect through AELI, as the framework does.
#pragma once

#include <hardware/audio_effect.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace tav::host {

inline constexpr effect_uuid_t kGameEffectUuid = {
    0x17950a46, 0xcef5, 0x49f3, 0x8926, {0x4b, 0xad, 0xbf, 0x73, 0x5d, 0x49}};

std::filesystem::path program_directory();

// Stays loaded from the first call on. Throws std::runtime_error when it cannot be loaded.
const audio_effect_library_t& effect_library();

// With every field valid.
effect_config_s make_config(uint32_t rate, audio_format_t format, uint32_t input_mask, uint32_t output_mask,
                            size_t frames);

class LoadedEffect {
public:
    LoadedEffect();
    LoadedEffect(const LoadedEffect&) = delete;
    LoadedEffect& operator=(const LoadedEffect&) = delete;
    ~LoadedEffect();

    effect_handle_t handle() const { return handle_; }

    // Gives the command's status if that is an error, and else the result in its reply, if it has one.
    int32_t command(uint32_t code, void* data = nullptr, uint32_t size = 0);
    int32_t configure(effect_config_s config) { return command(EFFECT_CMD_SET_CONFIG, &config, sizeof config); }
    int32_t process(void* input, void* output, size_t frames);

private:
    effect_handle_t handle_ = nullptr;
};

}  // namespace tav::host
