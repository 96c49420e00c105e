#include "effect/context/game_context.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

#include "effect/chain/stereo_matrices.h"
#include "effect/log.h"

namespace {

constexpr const char* logTag() { return "VmrGameEffectContext"; }

constexpr int32_t kClientKey = 7;
constexpr uint32_t kBuffersPerPoll = 100;

// Until the first complete answer the default plays at full volume, so a connected service is asked at the first
// buffer of a new core or a new connection and again after gaps of 1, 2, 4 and 8 buffers, then every 8 buffers until
// the regular poll's 100 have passed. An answer that is completed within them is followed within 8 buffers; one that
// never is costs 15 calls in them, the regular poll's included when it begins them, and after them only the regular
// poll's.
constexpr uint32_t kLongestGapAskingAgain = 8;

// `buffer` counts from 0 at the one that begins the asking again, which asks at once. Then 1, 3, 7, 15, 23 and so on
// to 95 ask.
bool isDueAgain(uint32_t buffer) {
    if (buffer >= kBuffersPerPoll) return false;
    const uint32_t count = buffer + 1;
    return count < kLongestGapAskingAgain ? std::has_single_bit(count) : count % kLongestGapAskingAgain == 0;
}

// `svrc` for the built-in loudspeakers: the core's distances, with every channel in render group 1.
constexpr std::array<int32_t, TAV_GMX_RENDERING_CONFIG_VALUES> kSpeakerRendering = {103, 32568, 11164, 5090,
                                                                                    0,   1,     1,     1};

bool isHeadphone(audio_devices_t device) {
    return device == AUDIO_DEVICE_OUT_WIRED_HEADPHONE || device == AUDIO_DEVICE_OUT_BLUETOOTH_A2DP ||
           device == AUDIO_DEVICE_OUT_USB_DEVICE;
}

// The values of `dom`: virtualization on, for headphones or for a pair of loudspeakers with their matrices.
std::vector<int32_t> outputConfiguration(audio_devices_t device) {
    if (isHeadphone(device)) return {1, 1, 2};
    std::vector<int32_t> values = {1, 0, 1};
    for (const int32_t mode : {TAV_GMX_OUTPUT_MONO, TAV_GMX_OUTPUT_VIRTUAL_5_1, TAV_GMX_OUTPUT_VIRTUAL_5_1_2}) {
        const auto matrix = tav::defaultStereoMatrix(mode);
        values.push_back(mode);
        values.push_back(static_cast<int32_t>(matrix.size()));
        values.insert(values.end(), matrix.begin(), matrix.end());
    }
    return values;
}

}  // namespace

// Runs on the audio thread, so the keys are lent to the call and not copied to the heap.
std::optional<GameEffectContext::Playback> GameEffectContext::queryPlayback(IKsv& service) {
    std::array keys = {tav::serviceKey("ADEV"), tav::serviceKey("AGSG")};
    hidl_vec<int32_t> request;
    request.setToExternal(keys.data(), keys.size());
    std::optional<Playback> playback;
    tav::ignoreFailure(service.getValues(request, [&playback](const hidl_vec<int64_t>& values) {
        if (values.size() != 2) return;
        playback = {static_cast<audio_devices_t>(values[0]), static_cast<tav_gmx_db16>(values[1])};
    }));
    return playback;
}

class GameEffectContext::VmrGameEffCallbacks : public IKsvCallbacks {
public:
    Return<void> onTavParamUpdate(const hidl_vec<uint8_t>& /*data*/) override { return android::hardware::Void(); }
};

GameEffectContext::GameEffectContext(std::unique_ptr<IEffectVmr> effect) : EffectContext(std::move(effect)) {
    TAV_LOG_CALL(kLifecycle);
    init();
}

GameEffectContext::~GameEffectContext() {
    detachFromService();
    TAV_LOG_CALL(kLifecycle);
}

int32_t GameEffectContext::init() {
    TAV_LOG_CALL(kTrace);
    const int32_t status = EffectContext::init();
    reconnectVelmarService();
    return status;
}

void GameEffectContext::reconnectVelmarService() {
    if (!isConnected() && !connectVelmarService()) TAV_ERROR("Failed to connect velmar service");
}

bool GameEffectContext::connectVelmarService() {
    if (isConnected() || !EffectContext::connectVelmarService(new VmrGameEffCallbacks, kClientKey)) return false;
    mConnections.fetch_add(1, std::memory_order_relaxed);
    return true;
}

// Poll before the next buffer, or the new core would play it at full volume.
void GameEffectContext::onCoreReplaced() {
    mProcessCalls = 0;
    mBuffersAskingAgain = 0;
    mLastDevice = AUDIO_DEVICE_NONE;
    mLastSystemGain = 0;
}

int32_t GameEffectContext::process(audio_buffer_s* input, audio_buffer_s* output) {
    TAV_LOG_CALL(kTrace);
    const auto gate = tryBeginProcess();
    if (!gate) return -ENOSYS;
    if (!isConfigured()) {
        TAV_ERROR("%s() called when effect is not configured.", __func__);
        return -ENOSYS;
    }
    const bool isRegularPoll = mProcessCalls++ % kBuffersPerPoll == 0;
    // Counts every buffer, so it comes first.
    const bool isAskingAgain = asksAgain();
    if (isRegularPoll || isAskingAgain) configTavParams(isRegularPoll);
    return mEffect->process(input, output);
}

bool GameEffectContext::asksAgain() {
    const uint32_t connections = mConnections.load(std::memory_order_relaxed);
    if (std::exchange(mConnectionsSeen, connections) != connections) mBuffersAskingAgain = 0;
    const uint32_t buffers = mBuffersAskingAgain;
    mBuffersAskingAgain = std::min(buffers + 1, kBuffersPerPoll);
    return !mAnswer && isDueAgain(buffers) && isConnected();
}

void GameEffectContext::configTavParams(bool reportsFailure) {
    constexpr Playback kWithoutAnswer = {AUDIO_DEVICE_OUT_WIRED_HEADPHONE, 0};
    if (const sp<IKsv> ksv = service(); ksv == nullptr) {
        if (reportsFailure) TAV_ERROR("%s(): No service connection yet", __func__);
    } else if (const std::optional<Playback> answer = queryPlayback(*ksv); !answer) {
        if (reportsFailure) TAV_ERROR("%s: Couldn't get all parameters from Velmar service", __func__);
    } else {
        mAnswer = answer;
    }

    // A new core is told the last answer again.
    const auto [device, systemGain] = mAnswer.value_or(kWithoutAnswer);
    TAV_LOG(kDetail, "%s(): device = 0x%X, systemGain = %d", __func__, device, systemGain);
    if (std::exchange(mLastDevice, device) != device) pushDevice(device);
    if (std::exchange(mLastSystemGain, systemGain) != systemGain) {
        setOneValue(AUDIO_DEVICE_NONE, tav::paramId("vol"), systemGain);
    }
}

void GameEffectContext::pushDevice(audio_devices_t device) {
    const auto push = [this](TavParamId id, tav::ParamValues values) {
        mEffect->setParam(AUDIO_DEVICE_NONE, id, values.data(), static_cast<int32_t>(values.size()));
    };
    if (device == AUDIO_DEVICE_OUT_SPEAKER) push(tav::paramId("svrc"), kSpeakerRendering);
    push(tav::paramId("dom"), outputConfiguration(device));
}
