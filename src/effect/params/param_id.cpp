#include "effect/params/param_id.h"

#include <cstring>

using android::String8;

String8 tavParamName(TavParamId id) {
    const auto* characters = reinterpret_cast<const char*>(&id);
    return {characters, strnlen(characters, sizeof id)};
}

String8 tavParamNameValue(TavParamId id, const int32_t* values, int32_t count) {
    String8 text = tavParamName(id);
    if (!values || count < 1) {
        text.append(" = {no values}");
    } else if (count == 1) {
        text.appendFormat(" = %d", values[0]);
    } else {
        text.appendFormat(" = #%d[%d ... %d]", count, values[0], values[count - 1]);
    }
    return text;
}

namespace tav {

String8 joinValues(ParamValues values, const char* separator) {
    String8 text;
    for (size_t index = 0; index < values.size(); ++index) {
        text.appendFormat("%s%d", index > 0 ? separator : "", values[index]);
    }
    return text;
}

String8 paramNameAllValues(TavParamId id, ParamValues values) {
    String8 text = tavParamName(id);
    text.appendFormat(" = #%zu[%s]", values.size(), joinValues(values, ", ").c_str());
    return text;
}

}  // namespace tav
