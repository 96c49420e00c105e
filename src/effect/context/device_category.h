// The system service keeps one tuning for each category of output device. A category is named by one of its devices.
#pragma once

#include <system/audio.h>

#include <cstdint>

namespace tav {

// Of several devices at once, the first in this order decides.
constexpr audio_devices_t categoryOf(audio_devices_t device) {
    constexpr struct {
        uint32_t members;
        audio_devices_t category;
    } kCategories[] = {
        {0x01bd0400, AUDIO_DEVICE_OUT_HDMI},
        {0x02008000, AUDIO_DEVICE_OUT_REMOTE_SUBMIX},
        {0x200003f0, AUDIO_DEVICE_OUT_BLUETOOTH_A2DP},
        {0x04006000, AUDIO_DEVICE_OUT_USB_DEVICE},
        {0x1802180c, AUDIO_DEVICE_OUT_WIRED_HEADPHONE},
        {0x00400003, AUDIO_DEVICE_OUT_SPEAKER},
    };
    for (const auto& [members, category] : kCategories) {
        if (device & members) return category;
    }
    return AUDIO_DEVICE_OUT_HDMI;
}

// Audio that leaves for another device's own processing is bypassed.
constexpr bool isProcessedCategory(audio_devices_t category) {
    return category != AUDIO_DEVICE_OUT_HDMI && category != AUDIO_DEVICE_OUT_REMOTE_SUBMIX;
}

}  // namespace tav
