// Stand-in: the binary interface between the audio framework and an effect library. Field order is part of it.
#pragma once

#include <system/audio.h>

#include <cstddef>
#include <cstdint>

using effect_uuid_t = audio_uuid_s;

inline constexpr uint32_t AUDIO_EFFECT_LIBRARY_TAG = 0x41454C54;
inline constexpr uint32_t EFFECT_LIBRARY_API_VERSION = 0x00030000;
inline constexpr uint32_t EFFECT_CONTROL_API_VERSION = 0x00020000;

// Being zero, this cannot be tested as a bit, unlike the flags below.
inline constexpr uint32_t EFFECT_FLAG_TYPE_INSERT = 0;
inline constexpr uint32_t EFFECT_FLAG_INSERT_FIRST = 0x8;
// The flags ending in IND ask the framework to report changes of volume, device and audio mode,
// which arrive as the matching EFFECT_CMD_SET_ commands.
inline constexpr uint32_t EFFECT_FLAG_VOLUME_IND = 0x80;
inline constexpr uint32_t EFFECT_FLAG_DEVICE_IND = 0x200;
inline constexpr uint32_t EFFECT_FLAG_AUDIO_MODE_IND = 0x40000;

struct effect_descriptor_s {
    effect_uuid_t type;
    effect_uuid_t uuid;
    uint32_t apiVersion;
    uint32_t flags;
    uint16_t cpuLoad;
    uint16_t memoryUsage;
    char name[64];
    char implementor[64];
};

// Interleaved samples.
struct audio_buffer_s {
    // Counts frames, not samples or bytes: 480 frames of stereo float take 3840 bytes at `raw`.
    size_t frameCount;
    void* raw;
};

struct buffer_provider_s {
    int32_t (*getBuffer)(void* cookie, audio_buffer_s* buffer);
    int32_t (*releaseBuffer)(void* cookie, audio_buffer_s* buffer);
    // Handed back to both callbacks as their first argument.
    void* cookie;
};

// Accumulating adds to what the output buffer already holds, where writing replaces it.
enum : uint8_t { EFFECT_BUFFER_ACCESS_WRITE, EFFECT_BUFFER_ACCESS_READ, EFFECT_BUFFER_ACCESS_ACCUMULATE };

enum : uint16_t {
    EFFECT_CONFIG_BUFFER = 0x1,
    EFFECT_CONFIG_SMP_RATE = 0x2,
    EFFECT_CONFIG_CHANNELS = 0x4,
    EFFECT_CONFIG_FORMAT = 0x8,
    EFFECT_CONFIG_ACC_MODE = 0x10,
    EFFECT_CONFIG_PROVIDER = 0x20,
    EFFECT_CONFIG_ALL = 0x3f,
};

// With 4-byte pointers this takes 32 bytes: 8 for the buffer, 8 for rate and channels, 12 for the
// provider and 4 for the rest.
struct buffer_config_s {
    audio_buffer_s buffer;
    uint32_t samplingRate;
    uint32_t channels;  // an audio_channel_mask_t
    buffer_provider_s bufferProvider;
    // One byte wide, so a format with a value above 255 does not fit.
    uint8_t format;  // an audio_format_t
    uint8_t accessMode;
    uint16_t mask;  // the EFFECT_CONFIG_ bits of the fields that are valid
};

struct effect_config_s {
    buffer_config_s inputCfg;
    buffer_config_s outputCfg;
};

// Followed by `psize` bytes that name the parameter and `vsize` bytes of its value.
struct effect_param_t {
    // With a 4-byte parameter and a 4-byte value the whole message takes 20 bytes.
    int32_t status;
    uint32_t psize;
    uint32_t vsize;
};

struct effect_offload_param_t {
    bool isOffload;
    int32_t ioHandle;
};

// The numbers have gaps and are part of the interface, so each is written out.
enum : uint32_t {
    EFFECT_CMD_INIT = 0,
    EFFECT_CMD_SET_CONFIG = 1,
    EFFECT_CMD_RESET = 2,
    EFFECT_CMD_ENABLE = 3,
    EFFECT_CMD_DISABLE = 4,
    EFFECT_CMD_SET_PARAM = 5,
    EFFECT_CMD_GET_PARAM = 8,
    EFFECT_CMD_SET_DEVICE = 9,
    EFFECT_CMD_SET_VOLUME = 10,
    EFFECT_CMD_SET_AUDIO_MODE = 11,
    EFFECT_CMD_GET_CONFIG = 14,
    EFFECT_CMD_OFFLOAD = 20,
};

struct effect_interface_s;
using effect_handle_t = effect_interface_s**;

// A handle points to a pointer to this table. An effect can thus keep that pointer as its first
// member and get its own object back from `self`. Callers write (*handle)->process(handle, ...).
struct effect_interface_s {
    int32_t (*process)(effect_handle_t self, audio_buffer_s* input, audio_buffer_s* output);
    // On entry `replySize` holds the room at `reply`, on return the bytes used. The returned
    // status is separate from a result in the reply.
    int32_t (*command)(effect_handle_t self, uint32_t code, uint32_t size, void* data, uint32_t* replySize,
                       void* reply);
    int32_t (*get_descriptor)(effect_handle_t self, effect_descriptor_s* descriptor);
    int32_t (*process_reverse)(effect_handle_t self, audio_buffer_s* input, audio_buffer_s* output);
};

// A library exports one of these under the name AELI.
struct audio_effect_library_t {
    uint32_t tag;
    uint32_t version;
    const char* name;
    const char* implementor;
    // The handle comes back through the last parameter and is given up through release_effect.
    int32_t (*create_effect)(const effect_uuid_t* uuid, int32_t sessionId, int32_t ioId, effect_handle_t* handle);
    int32_t (*release_effect)(effect_handle_t handle);
    int32_t (*get_descriptor)(const effect_uuid_t* uuid, effect_descriptor_s* descriptor);
};

// The configuration contains pointers, so its size is checked for 32-bit builds only. The
// structures below have none, and their sizes hold for both.
static_assert(sizeof(void*) != 4 || sizeof(effect_config_s) == 64);
static_assert(sizeof(effect_descriptor_s) == 172);
static_assert(sizeof(effect_param_t) == 12);
static_assert(sizeof(effect_offload_param_t) == 8);
