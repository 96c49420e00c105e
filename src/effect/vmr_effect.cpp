#include "effect/vmr_effect.h"

#include <utils/String8.h>

#include <cerrno>
#include <cstring>

#include "effect/context/game_context.h"
#include "effect/log.h"

namespace {

constexpr const char* logTag() { return "VmrVmrEffect"; }

// The interface comes first: the framework takes the record's address for a pointer to it.
struct EffectHandle {
    const effect_interface_s* interface;
    EffectContext* context;  // owned
    int32_t ioId;
};

EffectHandle* recordOf(effect_handle_t handle) { return reinterpret_cast<EffectHandle*>(handle); }

bool isOurs(const audio_uuid_s& uuid) { return std::memcmp(&uuid, &VmrEffect::kDescriptor.uuid, sizeof uuid) == 0; }

android::String8 textOf(const audio_uuid_s& uuid) {
    android::String8 text;
    text.appendFormat("%08X-%04X-%04X-%04X-", uuid.timeLow, uuid.timeMid, uuid.timeHiAndVersion, uuid.clockSeq);
    for (const uint8_t byte : uuid.node) text.appendFormat("%02X", byte);
    return text;
}

bool isMissing(const audio_buffer_s* buffer) { return !buffer || (buffer->frameCount > 0 && !buffer->raw); }

}  // namespace

extern "C" {
audio_effect_library_t AELI = {
    .tag = AUDIO_EFFECT_LIBRARY_TAG,
    .version = EFFECT_LIBRARY_API_VERSION,
    .name = "Effect Game TAV Library",
    .implementor = "Velmar Laboratories",
    .create_effect = VmrEffect::create,
    .release_effect = VmrEffect::release,
    .get_descriptor = VmrEffect::getDescriptor,
};
}

const effect_descriptor_s VmrEffect::kDescriptor = {
    .type = {0xd5b4cc93, 0x093e, 0x4f91, 0xad41, {0xf8, 0x6f, 0x85, 0x4e, 0xb3, 0xd8}},
    .uuid = {0x17950a46, 0xcef5, 0x49f3, 0x8926, {0x4b, 0xad, 0xbf, 0x73, 0x5d, 0x49}},
    .apiVersion = EFFECT_CONTROL_API_VERSION,
    .flags = EFFECT_FLAG_TYPE_INSERT | EFFECT_FLAG_INSERT_FIRST | EFFECT_FLAG_VOLUME_IND | EFFECT_FLAG_DEVICE_IND |
             EFFECT_FLAG_AUDIO_MODE_IND,
    .cpuLoad = 0,
    .memoryUsage = 0,
    .name = "TAV_game",
    .implementor = "Velmar Laboratories",
};

const effect_interface_s VmrEffect::kInterface = {effectProcess, effectCommand, effectGetDescriptor, nullptr};

int32_t VmrEffect::create(const audio_uuid_s* uuid, int32_t sessionId, int32_t ioId, effect_handle_t* pHandle) {
    if (!pHandle) {
        TAV_ERROR("%s() Called with NULL pointer", __func__);
        return -EINVAL;
    }
    if (!uuid || !isOurs(*uuid)) {
        TAV_ERROR("%s() invalid UUID specified", __func__);
        return -ENOENT;
    }
    TAV_LOG(kLifecycle, "%s(uuid=%s, sessionId=%i, ioId=%i, pHandle=%p)", __func__, textOf(*uuid).c_str(), sessionId,
            ioId, pHandle);
    TAV_LOG(kLifecycle, "%s() create GameEffectContext", __func__);
    *pHandle = reinterpret_cast<effect_handle_t>(new EffectHandle{&kInterface, new GameEffectContext, ioId});
    TAV_LOG(kLifecycle, "%s() Created effect %s", __func__, kDescriptor.name);
    return 0;
}

int32_t VmrEffect::release(effect_handle_t handle) {
    TAV_LOG(kLifecycle, "%s(handle=%p)", __func__, handle);
    if (handle) delete recordOf(handle)->context;
    delete recordOf(handle);
    return 0;
}

int32_t VmrEffect::getDescriptor(const audio_uuid_s* uuid, effect_descriptor_s* pDescriptor) {
    if (!uuid || !pDescriptor) {
        TAV_ERROR("%s() called with NULL pointers", __func__);
        return -EINVAL;
    }
    TAV_LOG(kLifecycle, "%s(uuid=%s, pDescriptor=%p)", __func__, textOf(*uuid).c_str(), pDescriptor);
    if (!isOurs(*uuid)) {
        TAV_ERROR("%s() UUID not found", __func__);
        return -ENOENT;
    }
    *pDescriptor = kDescriptor;
    TAV_LOG(kLifecycle, "%s() Returning descriptor for %s", __func__, kDescriptor.name);
    return 0;
}

int32_t VmrEffect::effectGetDescriptor(effect_handle_t handle, effect_descriptor_s* pDescriptor) {
    TAV_LOG(kCommand, "%s(handle=%p)", __func__, handle);
    if (!handle || !pDescriptor) {
        TAV_ERROR("%s() called with invalid parameters", __func__);
        return -EINVAL;
    }
    *pDescriptor = kDescriptor;
    return 0;
}

int32_t VmrEffect::effectProcess(effect_handle_t handle, audio_buffer_s* inBuffer, audio_buffer_s* outBuffer) {
    TAV_LOG(kTrace, "%s(handle=%p, inBuffer=%p, outBuffer=%p)", __func__, handle, inBuffer, outBuffer);
    if (!handle || isMissing(inBuffer) || isMissing(outBuffer)) {
        TAV_ERROR("%s() called with NULL parameters", __func__);
        return -EINVAL;
    }
    return recordOf(handle)->context->process(inBuffer, outBuffer);
}

int32_t VmrEffect::effectCommand(effect_handle_t handle, uint32_t cmdCode, uint32_t cmdSize, void* pCmdData,
                                 uint32_t* replySize, void* pReplyData) {
    const uint32_t replyRoom = replySize ? *replySize : 0;
    TAV_LOG(kTrace, "%s(handle=%p, cmdCode=%u, cmdSize=%u, pCmdData=%p, replySize=%u, pReplyData=%p)", __func__, handle,
            cmdCode, cmdSize, pCmdData, replyRoom, pReplyData);
    if (!handle) {
        TAV_ERROR("%s() called with NULL handle", __func__);
        return -EINVAL;
    }

    const EffectHandle& effect = *recordOf(handle);
    ParserBuffer command(pCmdData, cmdSize);
    ParserBuffer reply(pReplyData, replyRoom);
    int32_t status = -EINVAL;
    if (cmdCode == EFFECT_CMD_INIT) {
        status = handle_EFFECT_CMD_INIT(*effect.context, command, reply, effect.ioId);
    } else if (Handler* handler = handlerOf(cmdCode)) {
        status = handler(*effect.context, command, reply);
    } else {
        TAV_ERROR("%s() Unknown command code: %d", __func__, static_cast<int32_t>(cmdCode));
    }
    if (status == 0 && replySize) *replySize = reply.position;
    return status;
}
