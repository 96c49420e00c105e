#include <tavparamstorage/EffectParamParser.h>
#include <tavparamstorage/TavParamCache.h>
#include <tavparamstorage/TavParamStore.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

void TavParamCache::set(int32_t id, const int32_t* values, int32_t count) {
    mValues[id].assign(values, values + std::max(count, 0));
}

int32_t TavParamCache::get(int32_t id, int32_t* values, int32_t* count) const {
    const auto entry = mValues.find(id);
    if (entry == mValues.end()) return -ENOENT;
    const int32_t room = std::exchange(*count, static_cast<int32_t>(entry->second.size()));
    if (room < *count) return -EINVAL;
    std::ranges::copy(entry->second, values);
    return 0;
}

TavParamCache* TavParamStore::getDeviceParamCache(android::KeyedVector<audio_devices_t, TavParamCache*>& caches,
                                                  audio_devices_t device) {
    if (caches.indexOfKey(device) < 0) caches.add(device, new TavParamCache);
    return caches.valueAt(caches.indexOfKey(device));
}

bool TavParamStore::isContentProcDisableParam(int32_t id) {
    constexpr std::array<std::string_view, 12> kSwitches = {"deon", "ieon", "mave", "mdee", "mdle", "miee",
                                                            "msce", "mvbe", "ngon", "rvse", "zvle", "zvme"};
    const std::string_view name(reinterpret_cast<const char*>(&id), sizeof id);
    return std::ranges::find(kSwitches, name) != kSwitches.end();
}

EffectParamParser::EffectParamParser(const void* data, uint32_t size) {
    if (!data || size % sizeof(int32_t) != 0 || size < kHeaderWords * sizeof(int32_t)) return;
    mWords.resize(size / sizeof(int32_t));
    std::memcpy(mWords.data(), data, size);
    mValid = isWellFormed();
}

bool EffectParamParser::isWellFormed() const {
    size_t position = kHeaderWords;
    for (auto remaining = static_cast<uint32_t>(mWords[1]); remaining > 0; --remaining) {
        if (mWords.size() - position < kHeaderWords) return false;
        const auto values = static_cast<uint32_t>(mWords[position + 1]);
        position += kHeaderWords;
        if (mWords.size() - position < values) return false;
        position += values;
    }
    return position == mWords.size();
}

void EffectParamParser::begin() { mNext = kHeaderWords; }

bool EffectParamParser::next() {
    if (!mValid || mNext == mWords.size()) return false;
    mCurrent = mNext;
    mNext += kHeaderWords + count();
    return true;
}

audio_devices_t EffectParamParser::device() const {
    return mValid ? static_cast<audio_devices_t>(mWords[0]) : AUDIO_DEVICE_NONE;
}
