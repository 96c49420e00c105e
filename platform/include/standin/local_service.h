// A system service inside the process, for hosts and tests: they fill in what it knows, publish it, let it call its
// clients back and let it die. Every operation may be called from any thread.
#pragma once

#include <vendor/velmar/hardware/ksv/2.0/IKsv.h>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tav::standin {

using namespace vendor::velmar::hardware::ksv::V2_0;

// What IKsv::tryGetService finds as the instance "default" from now on; null for none.
void publishService(const sp<IKsv>& service);

class LocalService : public IKsv {
public:
    using Bytes = std::vector<uint8_t>;
    using DeathRecipient = sp<android::hardware::hidl_death_recipient>;

    struct Client {
        sp<IKsvCallbacks> callbacks;
        int32_t key;
    };

    struct State {
        // By key. getValue gives 0 for a key that is missing here, and getValues leaves it out.
        std::map<int32_t, int64_t> values;
        // A query for changes gets the stored parameters only when it names another revision.
        std::vector<KeyValue_AudioDevice_TavParamCache> storedParams;
        int32_t revision = 1;
        std::map<int32_t, std::string> profileNames;
        // By device category.
        std::map<int32_t, Bytes> tuningLists;
        std::map<int32_t, Bytes> selectedTunings;
        // Written by setParameterBlob and read by getParameterBlob.
        Bytes blob;

        // What the clients have done.
        Bytes lastBlobRequest;
        int32_t deviceCategory = 0;
        int32_t channelCount = 0;
        int valueQueries = 0;
        std::vector<Client> clients;
        std::vector<DeathRecipient> deathRecipients;
    };

    State state() const;
    void edit(const std::function<void(State&)>& change);
    void setValue(const char (&key)[5], int64_t value);

    // Calls onTavParamUpdate of every client, on this thread.
    void notifyClients();
    // Withdraws the service if it is published, fails every later call and tells the death recipients.
    void die();

    Return<bool> linkToDeath(const DeathRecipient& recipient, uint64_t cookie) override;
    Return<bool> unlinkToDeath(const DeathRecipient& recipient) override;
    Return<void> registerCallbacks(const sp<IKsvCallbacks>& callbacks, int32_t clientKey) override;
    Return<void> unregisterCallbacks(const sp<IKsvCallbacks>& callbacks, int32_t clientKey) override;
    Return<void> queryStoredParams(bool changesOnly, int32_t revision, StoredParamsCallback result) override;
    Return<int32_t> setParameterBlob(const hidl_vec<uint8_t>& blob) override;
    Return<void> getParameterBlob(const hidl_vec<uint8_t>& request, BlobCallback result) override;
    Return<void> queryProfileName(int32_t index, NameCallback result) override;
    Return<int32_t> queryTuningListLength(int32_t category) override;
    Return<void> queryTuningList(int32_t category, BytesCallback result) override;
    Return<void> querySelectedTuning(int32_t category, BytesCallback result) override;
    Return<void> storeSelectedTuning(int32_t category, const hidl_vec<uint8_t>& tuning) override;
    Return<void> setDeviceCategory(int32_t category) override;
    Return<void> setChannelCount(int32_t channels) override;
    Return<int64_t> getValue(int32_t key) override;
    Return<void> getValues(const hidl_vec<int32_t>& keys, ValuesCallback result) override;

private:
    template <typename Result, typename Operation>
    Return<Result> serve(Operation operation);

    mutable std::mutex mMutex;
    State mState;
    bool mDead = false;
    // Kept between calls, so that polling does not allocate on the caller's audio thread.
    std::vector<int64_t> mAnswer = std::vector<int64_t>(8);
};

}  // namespace tav::standin
