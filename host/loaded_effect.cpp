/*
 * Loads the effect library from the program's own directory and drives one instance of the game
 * effect for each LoadedEffect. The first call of effect_library opens the library, which then
 * stays open; the constructor obtains a handle from it, and commands and audio go through the
 * function table behind that handle until the destructor releases it.
 */
#include "host/loaded_effect.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace tav::host {
namespace {

const audio_effect_library_t& load_library() {
    void* library = dlopen((program_directory() / "libtavgame.so").c_str(), RTLD_NOW);
    const auto* entry = library ? static_cast<const audio_effect_library_t*>(dlsym(library, "AELI")) : nullptr;
    if (!entry) throw std::runtime_error(std::string("cannot load the effect: ") + dlerror());
    return *entry;
}

buffer_config_s make_half(uint32_t rate, audio_format_t format, uint32_t mask, size_t frames, uint8_t access) {
    // The buffer pointer stays null because process passes the actual buffers with each call.
    return {.buffer = {frames, nullptr},
            .samplingRate = rate,
            .channels = mask,
            .bufferProvider = {},
            .format = static_cast<uint8_t>(format),
            .accessMode = access,
            .mask = EFFECT_CONFIG_ALL};
}

}  // namespace

std::filesystem::path program_directory() { return std::filesystem::canonical("/proc/self/exe").parent_path(); }

const audio_effect_library_t& effect_library() {
    // If loading throws, the static stays uninitialised and the next call tries again.
    static const audio_effect_library_t& library = load_library();
    return library;
}

effect_config_s make_config(uint32_t rate, audio_format_t format, uint32_t input_mask, uint32_t output_mask,
                            size_t frames) {
    return {make_half(rate, format, input_mask, frames, EFFECT_BUFFER_ACCESS_READ),
            make_half(rate, format, output_mask, frames, EFFECT_BUFFER_ACCESS_WRITE)};
}

LoadedEffect::LoadedEffect() {
    // A throw here means that the destructor does not run, so no handle is released.
    if (effect_library().create_effect(&kGameEffectUuid, /*sessionId=*/0, /*ioId=*/0, &handle_) != 0) {
        throw std::runtime_error("the library does not offer the game effect");
    }
}

LoadedEffect::~LoadedEffect() { effect_library().release_effect(handle_); }

int32_t LoadedEffect::command(uint32_t code, void* data, uint32_t size) {
    int32_t result = 0;
    uint32_t reply_size = sizeof result;
    const int32_t status = (*handle_)->command(handle_, code, size, data, &reply_size, &result);
    // A failure of the call itself comes before the effect's own reply, which counts as 0 if
    // nothing was written to it.
    return status != 0 ? status : result;
}

int32_t LoadedEffect::process(void* input, void* output, size_t frames) {
    audio_buffer_s input_buffer = {frames, input};
    audio_buffer_s output_buffer = {frames, output};
    return (*handle_)->process(handle_, &input_buffer, &output_buffer);
}

}  // namespace tav::host
