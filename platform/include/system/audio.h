// Stand-in: the platform's codes for sample formats, channel layouts, output devices and audio modes.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

enum audio_format_t : uint32_t {
    AUDIO_FORMAT_PCM_16_BIT = 1,
    AUDIO_FORMAT_PCM_8_BIT = 2,
    AUDIO_FORMAT_PCM_32_BIT = 3,
    AUDIO_FORMAT_PCM_8_24_BIT = 4,
    AUDIO_FORMAT_PCM_FLOAT = 5,
};

// One bit per loudspeaker.
enum audio_channel_mask_t : uint32_t {
    AUDIO_CHANNEL_OUT_MONO = 0x1,
    AUDIO_CHANNEL_OUT_STEREO = 0x3,
    AUDIO_CHANNEL_OUT_5POINT1 = 0x3f,
    AUDIO_CHANNEL_OUT_7POINT1 = 0x63f,
    AUDIO_CHANNEL_OUT_5POINT1POINT2 = 0xc003f,
    AUDIO_CHANNEL_OUT_7POINT1POINT2 = 0xc063f,
    AUDIO_CHANNEL_OUT_5POINT1POINT4 = 0x2d03f,
    AUDIO_CHANNEL_OUT_7POINT1POINT4 = 0x2d63f,
};

enum audio_devices_t : uint32_t {
    AUDIO_DEVICE_NONE = 0,
    AUDIO_DEVICE_OUT_EARPIECE = 0x1,
    AUDIO_DEVICE_OUT_SPEAKER = 0x2,
    AUDIO_DEVICE_OUT_WIRED_HEADPHONE = 0x8,
    AUDIO_DEVICE_OUT_BLUETOOTH_A2DP = 0x80,
    AUDIO_DEVICE_OUT_HDMI = 0x400,
    AUDIO_DEVICE_OUT_USB_DEVICE = 0x4000,
    AUDIO_DEVICE_OUT_REMOTE_SUBMIX = 0x8000,
    AUDIO_DEVICE_OUT_DEFAULT = 0x40000000,
};

enum audio_mode_t : int32_t { AUDIO_MODE_NORMAL = 0 };

struct audio_uuid_s {
    uint32_t timeLow;
    uint16_t timeMid;
    uint16_t timeHiAndVersion;
    uint16_t clockSeq;
    uint8_t node[6];
};

inline uint32_t audio_channel_count_from_out_mask(audio_channel_mask_t mask) {
    return static_cast<uint32_t>(std::popcount(static_cast<uint32_t>(mask)));
}
