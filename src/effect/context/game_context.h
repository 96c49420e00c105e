// The context of the game effect, and the only one that the library creates. It takes no parameters from the
// framework: every 100 buffers it asks the system service for the output device and the volume, and sets the chain up
// for headphones or loudspeakers accordingly. Until the service has given both it assumes headphones at full volume,
// and, while it is connected, asks again soon and then less and less often after a new core or a new connection; after
// that, a poll without an answer keeps the last one. A service that is lost, or dies while it is being connected, is
// sought again by the next init, set-config, reset or enable.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "effect/context/effect_context.h"

class GameEffectContext final : public EffectContext {
public:
    // Opens the core and tries to connect. A failure of either shows in the next init or process.
    explicit GameEffectContext(std::unique_ptr<IEffectVmr> effect = IEffectVmr::EffectVmrFactory());
    ~GameEffectContext() override;

    int32_t init() override;
    int32_t process(audio_buffer_s* input, audio_buffer_s* output) override;
    bool connectVelmarService() override;

private:
    class VmrGameEffCallbacks;

    struct Playback {
        audio_devices_t device;
        tav_gmx_db16 systemGain;
    };

    // Empty unless the service gives both.
    static std::optional<Playback> queryPlayback(IKsv& service);

    void onCoreReplaced() override;
    void reconnectVelmarService() override;
    // Whether this buffer asks again for an answer that is still incomplete. Called once for every buffer.
    bool asksAgain();
    // The failures of the regular polls are logged, and not those of the polls between them.
    void configTavParams(bool reportsFailure);
    void pushDevice(audio_devices_t device);

    uint32_t mProcessCalls = 0;
    // Buffers since the asking again began, with the core or with the connection, up to the regular poll's interval.
    uint32_t mBuffersAskingAgain = 0;
    // Counted on the command thread, so that the audio thread sees a new connection.
    std::atomic<uint32_t> mConnections = 0;
    uint32_t mConnectionsSeen = 0;
    // The last complete answer of the service. The audio thread's own.
    std::optional<Playback> mAnswer;
    // What the core has been told.
    audio_devices_t mLastDevice = AUDIO_DEVICE_NONE;
    tav_gmx_db16 mLastSystemGain = 0;
};
