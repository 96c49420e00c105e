// Stand-in: parameter sets by output device.
#pragma once

#include <system/audio.h>
#include <tavparamstorage/TavParamCache.h>
#include <utils/KeyedVector.h>

#include <cstdint>

class TavParamStore {
public:
    // Adds an empty cache when the device has none. Whoever owns `caches` deletes them.
    static TavParamCache* getDeviceParamCache(android::KeyedVector<audio_devices_t, TavParamCache*>& caches,
                                              audio_devices_t device);

    // True for the switches of the features that reshape content; false for those that suit the sound to a device.
    static bool isContentProcDisableParam(int32_t id);
};
