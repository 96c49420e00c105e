#include <standin/local_service.h>

#include <type_traits>
#include <utility>

namespace tav::standin {
namespace {

std::mutex gPublishedMutex;
sp<IKsv> gPublished;

sp<IKsv> publishedService() {
    const std::lock_guard lock(gPublishedMutex);
    return gPublished;
}

}  // namespace

void publishService(const sp<IKsv>& service) {
    const std::lock_guard lock(gPublishedMutex);
    gPublished = service;
}

LocalService::State LocalService::state() const {
    const std::lock_guard lock(mMutex);
    return mState;
}

void LocalService::edit(const std::function<void(State&)>& change) {
    const std::lock_guard lock(mMutex);
    change(mState);
}

void LocalService::setValue(const char (&key)[5], int64_t value) {
    edit([&](State& state) { state.values[key[0] << 24 | key[1] << 16 | key[2] << 8 | key[3]] = value; });
}

void LocalService::notifyClients() {
    for (const Client& client : state().clients) client.callbacks->onTavParamUpdate({});
}

void LocalService::die() {
    const sp<IKsv> self = this;
    if (publishedService() == self) publishService(nullptr);
    std::vector<DeathRecipient> recipients;
    edit([&](State& state) {
        mDead = true;
        state.clients.clear();
        recipients.swap(state.deathRecipients);
    });
    for (const DeathRecipient& recipient : recipients) recipient->serviceDied(0, this);
}

template <typename Result, typename Operation>
Return<Result> LocalService::serve(Operation operation) {
    const std::lock_guard lock(mMutex);
    if (mDead) return android::hardware::Status::fromStatusT(android::DEAD_OBJECT);
    if constexpr (std::is_void_v<Result>) {
        operation();
        return {};
    } else {
        return static_cast<Result>(operation());
    }
}

Return<bool> LocalService::linkToDeath(const DeathRecipient& recipient, uint64_t /*cookie*/) {
    return serve<bool>([&] {
        mState.deathRecipients.push_back(recipient);
        return true;
    });
}

Return<bool> LocalService::unlinkToDeath(const DeathRecipient& recipient) {
    return serve<bool>([&] { return std::erase(mState.deathRecipients, recipient) > 0; });
}

Return<void> LocalService::registerCallbacks(const sp<IKsvCallbacks>& callbacks, int32_t clientKey) {
    return serve<void>([&] { mState.clients.push_back({callbacks, clientKey}); });
}

Return<void> LocalService::unregisterCallbacks(const sp<IKsvCallbacks>& callbacks, int32_t clientKey) {
    const auto matches = [&](const Client& client) { return client.callbacks == callbacks && client.key == clientKey; };
    return serve<void>([&] { std::erase_if(mState.clients, matches); });
}

Return<void> LocalService::queryStoredParams(bool changesOnly, int32_t revision, StoredParamsCallback result) {
    using Sets = hidl_vec<KeyValue_AudioDevice_TavParamCache>;
    return serve<void>([&] {
        const bool isKnown = changesOnly && revision == mState.revision;
        result(true, {mState.revision}, isKnown ? Sets() : Sets(mState.storedParams));
    });
}

Return<int32_t> LocalService::setParameterBlob(const hidl_vec<uint8_t>& blob) {
    return serve<int32_t>([&] {
        mState.blob.assign(blob.begin(), blob.end());
        return 0;
    });
}

Return<void> LocalService::getParameterBlob(const hidl_vec<uint8_t>& request, BlobCallback result) {
    return serve<void>([&] {
        mState.lastBlobRequest.assign(request.begin(), request.end());
        result(mState.blob.empty() ? -ENOENT : 0, mState.blob);
    });
}

Return<void> LocalService::queryProfileName(int32_t index, NameCallback result) {
    return serve<void>([&] { result(mState.profileNames[index]); });
}

Return<int32_t> LocalService::queryTuningListLength(int32_t category) {
    return serve<int32_t>([&] { return mState.tuningLists[category].size(); });
}

Return<void> LocalService::queryTuningList(int32_t category, BytesCallback result) {
    return serve<void>([&] { result(mState.tuningLists[category]); });
}

Return<void> LocalService::querySelectedTuning(int32_t category, BytesCallback result) {
    return serve<void>([&] { result(mState.selectedTunings[category]); });
}

Return<void> LocalService::storeSelectedTuning(int32_t category, const hidl_vec<uint8_t>& tuning) {
    return serve<void>([&] { mState.selectedTunings[category].assign(tuning.begin(), tuning.end()); });
}

Return<void> LocalService::setDeviceCategory(int32_t category) {
    return serve<void>([&] { mState.deviceCategory = category; });
}

Return<void> LocalService::setChannelCount(int32_t channels) {
    return serve<void>([&] { mState.channelCount = channels; });
}

Return<int64_t> LocalService::getValue(int32_t key) {
    return serve<int64_t>([&] { return mState.values.contains(key) ? mState.values[key] : 0; });
}

Return<void> LocalService::getValues(const hidl_vec<int32_t>& keys, ValuesCallback result) {
    return serve<void>([&] {
        ++mState.valueQueries;
        mAnswer.clear();
        for (const int32_t key : keys) {
            if (mState.values.contains(key)) mAnswer.push_back(mState.values[key]);
        }
        hidl_vec<int64_t> answer;
        answer.setToExternal(mAnswer.data(), mAnswer.size());
        result(answer);
    });
}

}  // namespace tav::standin

namespace vendor::velmar::hardware::ksv::V2_0 {

sp<IKsv> IKsv::tryGetService(const std::string& instance, bool /*getStub*/) {
    return instance == "default" ? tav::standin::publishedService() : nullptr;
}

}  // namespace vendor::velmar::hardware::ksv::V2_0
