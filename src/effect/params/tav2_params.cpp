#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "effect/chain/tav2_process.h"
#include "effect/log.h"
#include "effect/params/parameter_table.h"

using tav::paramId;

namespace {

// What stays at 0 while features are not allowed.
constexpr std::array kFeatureSwitches = {
    paramId("ceon"), paramId("ngon"), paramId("deon"), paramId("zvme"), paramId("zvle"),
    paramId("ieon"), paramId("rvse"), paramId("aron"), paramId("geon"), paramId("beon"),
    paramId("vbm"),  paramId("aoon"), paramId("poon"), paramId("bexe"),
};
constexpr std::array<int32_t, 1> kOff = {0};

constexpr std::string_view kVersionPrefix = "TAV2v";

// The number of bands, then their centres, gains and excitations.
constexpr int32_t kVisualizerValues = 1 + 3 * TAV_GMX_MAX_BANDS;

}  // namespace

int32_t Tav2Process::setParam(TavParamId id, const int32_t* values, int32_t count) {
    TAV_LOG(kTrace, "%s(%s)", __func__, tavParamNameValue(id, values, count).c_str());
    if (!values || count < 1) {
        TAV_ERROR("%s: Invalid input argument!", __func__);
        return -EINVAL;
    }
    const Parameters::Entry* parameter = Parameters::find(id);
    if (!parameter) {
        TAV_LOG(kDetail, "parameter %s is not supported by TAV2", tavParamName(id).c_str());
        return -ENOENT;
    }
    const tav::ParamValues array(values, count);
    if (!(tav::CountCheck(id, array, logTag()).*parameter->rule)()) return -EINVAL;
    if (!mCore) return -ENOSYS;

    const std::lock_guard lock(mParamMutex);
    const bool isBarred = !mFeaturesAllowed && std::ranges::count(kFeatureSwitches, id) > 0;
    parameter->apply(*this, isBarred ? kOff : array);
    if (!mFeaturesAllowed && id == paramId("dom")) forcePlainStereo();

    if (id == tav::kExtraLongParam) {
        dumpExtraLongParam(id, values, count);
    } else {
        TAV_LOG(kCommand, "%s(%s)", __func__, tav::paramNameAllValues(id, array).c_str());
    }
    mParamCache.set(id, values, count);
    return 0;
}

void Tav2Process::switchFeaturesOff() {
    for (const TavParamId id : kFeatureSwitches) Parameters::find(id)->apply(*this, kOff);
}

int32_t Tav2Process::getParam(TavParamId id, int32_t* values, int32_t* count) {
    if (!values || !count) {
        TAV_ERROR("%s: Invalid input argument!", __func__);
        return -EINVAL;
    }

    int32_t status = -EINVAL;
    if (id == paramId("ver") || id == paramId("vnbs")) {
        status = id == paramId("ver") ? readVersion(values, *count) : readVisualizer(values, *count);
        if (status == -EINVAL) {
            TAV_ERROR("Invalid values length %i for parameter %s!", *count, tavParamName(id).c_str());
        }
    } else {
        TAV_ERROR("parameter %s is NOT retrievable!", tavParamName(id).c_str());
    }
    TAV_LOG(kCommand, "%s(%s)", __func__, tavParamNameValue(id, values, *count).c_str());
    return status;
}

// The array serves as a buffer for text.
int32_t Tav2Process::readVersion(int32_t* values, int32_t count) const {
    const char* version = tav_gmx_get_version();
    const size_t bytes = kVersionPrefix.size() + std::strlen(version) + 1;
    if (count < 0 || uint64_t{sizeof(int32_t)} * count < bytes) return -EINVAL;
    auto* text = reinterpret_cast<char*>(values);
    std::strcpy(std::ranges::copy(kVersionPrefix, text).out, version);
    TAV_LOG(kTrace, "%s(%s)=%s", "getParam", "ver", text);
    return 0;
}

int32_t Tav2Process::readVisualizer(int32_t* values, int32_t count) const {
    if (count != kVisualizerValues) return -EINVAL;
    if (!mCore) return -ENOSYS;
    uint32_t bands = 0;
    int32_t* centres = values + 1;
    tav_gmx_vis_bands_get(mCore, &bands, centres, centres + TAV_GMX_MAX_BANDS, centres + 2 * TAV_GMX_MAX_BANDS);
    values[0] = static_cast<int32_t>(bands);
    return 0;
}
