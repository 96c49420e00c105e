// A processing parameter is an id of up to four characters and an array of 32-bit values. These name them in logs.
#pragma once

#include <utils/String8.h>

#include <cstdint>
#include <span>
#include <string_view>

// The first character is in the lowest byte.
using TavParamId = int32_t;

android::String8 tavParamName(TavParamId id);
// "vol = -96", or with the first and last of several values "dom = #39[1 ... 16384]".
android::String8 tavParamNameValue(TavParamId id, const int32_t* values, int32_t count);

namespace tav {

using ParamValues = std::span<const int32_t>;

constexpr TavParamId paramId(std::string_view name) {
    TavParamId id = 0;
    for (size_t index = 0; index < name.size(); ++index) id |= name[index] << (8 * index);
    return id;
}

// The one parameter whose values do not fit a line of the log.
inline constexpr TavParamId kExtraLongParam = paramId("ceqt");

android::String8 joinValues(ParamValues values, const char* separator);
// "vbmf = #2[100, 200]"
android::String8 paramNameAllValues(TavParamId id, ParamValues values);

}  // namespace tav
