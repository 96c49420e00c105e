#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>

#include "effect/context/full_context.h"
#include "effect/log.h"
#include "effect/unaligned.h"

namespace {

int32_t statusOf(const Return<void>& call) { return call.isOk() ? 0 : -ENODEV; }

}  // namespace

void TavEffectContext::Query::answer(const void* bytes, size_t length) const {
    std::copy_n(static_cast<const uint8_t*>(bytes), std::min<size_t>(length, size), static_cast<uint8_t*>(value));
}

int32_t TavEffectContext::getParam(int32_t id, uint32_t* size, void* value) {
    static constexpr struct Getter {
        int32_t id;
        const char* name;
        int32_t (TavEffectContext::*get)(const Query&);
    } kGetters[] = {
        {EFFECT_PARAM_TUNING, "EFFECT_PARAM_TUNING", &TavEffectContext::getTuningList},
        {EFFECT_PARAM_TUNING_LEN, "EFFECT_PARAM_TUNING_LEN", &TavEffectContext::getTuningListLen},
        {EFFECT_PARAM_SELECTED_TUNING, "EFFECT_PARAM_SELECTED_TUNING", &TavEffectContext::getSelectedTuningDevice},
        {EFFECT_PARAM_GMX_VALUES, "EFFECT_PARAM_GMX_VALUES", &TavEffectContext::getTavParameter},
        {EFFECT_PARAM_PROFILE_NAME, "EFFECT_PARAM_PROFILE_NAME", &TavEffectContext::getProfileName},
        {EFFECT_PARAM_TUNING_VERSION, "EFFECT_PARAM_TUNING_VERSION", &TavEffectContext::getTuningVersion},
        {EFFECT_PARAM_IEQ_PRESET_NAME, "EFFECT_PARAM_IEQ_PRESET_NAME", &TavEffectContext::getIeqPresetName},
    };

    TAV_LOG_CALL(kTrace);
    if (!isEffectActive()) {
        TAV_LOG(kDetail, "%s() ignoring call since effect is not active.", __func__);
        return -ENOSYS;
    }
    int32_t status = 0;
    if (const Getter* getter = std::ranges::find(kGetters, queryOf(id), &Getter::id); getter != std::end(kGetters)) {
        TAV_LOG(kTrace, "%s() requested parameter %s", __func__, getter->name);
        status = (this->*getter->get)({id, *size, value});
    } else {
        status = EffectContext::getParam(id, size, value);
    }
    // The reply keeps the length of the request, however short the answer.
    if (status == 0) *size = wholeWords(*size);
    TAV_LOG(kTrace, "%s() returned %i", __func__, status);
    return status;
}

int32_t TavEffectContext::getTuningList(const Query& query) {
    TAV_LOG_CALL(kDetail);
    const sp<IKsv> ksv = connectLazily();
    if (ksv == nullptr) return -ENODEV;
    const auto copy = [&](const hidl_vec<uint8_t>& list) { query.answer(list.data(), list.size()); };
    return statusOf(ksv->queryTuningList(query.qualifier(), copy));
}

int32_t TavEffectContext::getSelectedTuningDevice(const Query& query) {
    TAV_LOG_CALL(kDetail);
    const sp<IKsv> ksv = connectLazily();
    if (ksv == nullptr) return -ENODEV;
    const auto copy = [&](const hidl_vec<uint8_t>& tuning) { query.answer(tuning.data(), tuning.size()); };
    return statusOf(ksv->querySelectedTuning(query.qualifier(), copy));
}

int32_t TavEffectContext::getTuningListLen(const Query& query) {
    TAV_LOG_CALL(kTrace);
    const sp<IKsv> ksv = connectLazily();
    if (ksv == nullptr) return -ENODEV;
    if (query.size != sizeof(int32_t)) {
        TAV_ERROR("%s : invalid length buffer", __func__);
        return -EINVAL;
    }
    const Return<int32_t> length = ksv->queryTuningListLength(query.qualifier());
    tav::storeUnaligned(query.value, length.withDefault(0));
    return length.isOk() ? 0 : -ENODEV;
}

int32_t TavEffectContext::getTuningVersion(const Query& query) {
    TAV_LOG_CALL(kTrace);
    const sp<IKsv> ksv = connectLazily();
    if (ksv == nullptr) return -ENODEV;
    if (query.size != sizeof(int32_t)) {
        TAV_ERROR("%s : invalid length buffer", __func__);
        return -EINVAL;
    }
    const Return<int64_t> answer = ksv->getValue(tav::serviceKey("VFTD"));
    if (!answer.isOk()) return -ENODEV;
    const auto version = static_cast<int32_t>(answer.withDefault(0));
    tav::storeUnaligned(query.value, version);
    TAV_LOG(kCommand, "Tuning XML formation version is %d", version);
    return 0;
}

// The service gets the value's own bytes as the request, with the upper three bytes of the id spread over the first
// three words.
int32_t TavEffectContext::getTavParameter(const Query& query) {
    const sp<IKsv> ksv = connectLazily();
    if (ksv == nullptr) return -ENODEV;
    const auto id = static_cast<uint32_t>(query.id);
    const std::array<uint32_t, 3> selector = {id & 0xff000000, id >> 16 & 0xff, id >> 8 & 0xff};
    if (query.size < sizeof selector) return -EINVAL;
    tav::storeUnaligned(query.value, selector);

    const auto* bytes = static_cast<const uint8_t*>(query.value);
    const std::vector<uint8_t> request(bytes, bytes + query.size);
    int32_t status = -ENODEV;
    tav::ignoreFailure(ksv->getParameterBlob(request, [&](int32_t result, const hidl_vec<uint8_t>& blob) {
        status = result;
        query.answer(blob.data(), blob.size());
    }));
    return status;
}

int32_t TavEffectContext::getProfileName(const Query& query) {
    TAV_LOG_CALL(kDetail);
    const sp<IKsv> ksv = connectLazily();
    if (ksv == nullptr) return -ENODEV;
    return statusOf(ksv->queryProfileName(query.qualifier(), [&](const hidl_string& name) {
        if (name.size() > query.size) TAV_ERROR("Profile name '%s' exceeds buffer length!", name.c_str());
        query.answer(name.c_str(), name.size());
    }));
}

// The name arrives packed into the 64-bit values.
int32_t TavEffectContext::getIeqPresetName(const Query& query) {
    TAV_LOG_CALL(kDetail);
    const sp<IKsv> ksv = connectLazily();
    if (ksv == nullptr) return -ENODEV;
    size_t length = 0;
    const auto copy = [&](const hidl_vec<int64_t>& words) {
        length = words.size() * sizeof(int64_t);
        query.answer(words.data(), length);
    };
    if (!ksv->getValues({tav::serviceKey("IEQN"), query.qualifier()}, copy).isOk()) return -ENODEV;
    if (length > query.size) TAV_ERROR("Preset name exceeds buffer length!");
    TAV_LOG(kCommand, "%s(), preset name:%.*s", __func__, static_cast<int>(std::min<size_t>(length, query.size)),
            static_cast<const char*>(query.value));
    return 0;
}
