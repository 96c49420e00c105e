/*
 * Dumps the cached parameters for diagnosis. A property chooses the targets by bits, so 3 means
 * both and 0 neither. The file gets one line of name and values per parameter; in the log, the one
 * extra long parameter is split over several lines.
 */
#include "effect/chain/vmr_process.h"

#include <cutils/properties.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "effect/log.h"

using android::String8;

namespace {

constexpr const char* logTag() { return "VmrVmrBufferAdapter"; }

// The bits of vendor.velmar.tav.param.tee.
constexpr int32_t kTeeToFile = 1;
constexpr int32_t kTeeToLog = 2;

// Flushing after each line makes a write error show up here, where the parameter it belongs to is
// still known.
bool writeLine(std::FILE* file, TavParamId id, tav::ParamValues values) {
    String8 line = tavParamName(id);
    line.appendFormat("=%s\n", tav::joinValues(values, ",").c_str());
    return std::fwrite(line.c_str(), 1, line.size(), file) == line.size() && std::fflush(file) == 0;
}

}  // namespace

int32_t IVmrProcess::dumpParams(const char* path) {
    TAV_LOG_CALL(kDetail);
    const int32_t tee = property_get_int32("vendor.velmar.tav.param.tee", 0);
    // Returning before fopen matters: opening with "wb" would empty a file from an earlier dump.
    if (mParamCache.isEmpty()) return 0;

    if (tee & kTeeToLog) {
        const char* prefix = std::strstr(path, "aprocessor_params.txt") ? "QfxDecoder_AProcessor" : "Effect";
        for (const auto& [id, values] : mParamCache) {
            if (id == tav::kExtraLongParam) {
                dumpExtraLongParam(id, values.data(), static_cast<int32_t>(values.size()));
            } else {
                TAV_LOG(kCommand, "%s %s(%s)", prefix, __func__, tav::paramNameAllValues(id, values).c_str());
            }
        }
    }

    if (tee & kTeeToFile) {
        std::FILE* file = std::fopen(path, "wb");
        if (!file) {
            TAV_ERROR("%s() Error opening file %s. Have you done 'adb remount'?", __func__, path);
            return -EINVAL;
        }
        // A line that fails is only warned about, and the rest are still tried. Of the file
        // errors, just a failed open changes the result.
        for (const auto& [id, values] : mParamCache) {
            if (writeLine(file, id, values)) continue;
            TAV_WARNING("%s() Error on dumping TAV parameter %s?", __func__, tavParamName(id).c_str());
        }
        std::fclose(file);
    }
    return 0;
}

void IVmrProcess::dumpExtraLongParam(TavParamId id, const int32_t* values, int32_t count) {
    constexpr size_t kValuesPerLine = 80;
    if (!tav::isLogged(tav::LogLevel::kCommand)) return;

    tav::ParamValues rest(values, count);
    // Each call also moves `rest` forward, so the calls must stay in this order, one per printed
    // line.
    const auto nextLine = [&] {
        const tav::ParamValues line = rest.first(std::min(rest.size(), kValuesPerLine));
        rest = rest.subspan(line.size());
        return tav::joinValues(line, ", ");
    };
    TAV_LOG(kCommand, "Effect dumpParams(%s = #%d[%s,", tavParamName(id).c_str(), count, nextLine().c_str());
    // The first line is already out and the last is printed after the loop. For 200 values 120
    // remain, which makes one full line here and a last one of 40. For 160 the last line is empty.
    for (size_t lines = rest.size() / kValuesPerLine; lines > 0; --lines) {
        TAV_LOG(kCommand, "  ceqt continue:     %s,", nextLine().c_str());
    }
    TAV_LOG(kCommand, "  ceqt continue:     %s,])", nextLine().c_str());
}
