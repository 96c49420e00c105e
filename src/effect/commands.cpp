/*
 * Turns the framework's effect commands into calls on the context. handlerOf finds the handler for
 * a code; the handler takes its arguments from the command buffer, claims room in the reply where
 * it needs some, and only then acts, so a malformed command leaves the context untouched. In most
 * handlers the return value tells whether the command could be carried out at all, while the
 * context's own result travels in the reply. Both buffers keep a position that moves as they are
 * read or claimed.
 */
#include <cerrno>
#include <cstddef>
#include <optional>
#include <vector>

#include "effect/context/effect_context.h"
#include "effect/log.h"
#include "effect/unaligned.h"
#include "effect/vmr_effect.h"

using tav::claim;
using tav::readNext;
using tav::storeUnaligned;

namespace {

constexpr const char* logTag() { return "VmrVmrEffect"; }

// The start of a parameter command or reply; the value follows.
struct ParamHead {
    // Copied to and from the buffers as a whole, so the fields must lie exactly as the bytes do.
    effect_param_t sizes;
    int32_t id;
};

int32_t refuse(const char* handler) {
    TAV_ERROR("%s() Invalid command data", handler);
    return -EINVAL;
}

// Runs `action` only when the reply has room for its result.
template <typename Action>
int32_t replyWith(const char* handler, ParserBuffer& reply, Action action) {
    uint8_t* result = claim(reply, sizeof(int32_t));
    if (!result) return refuse(handler);
    // An error from the action goes into the reply, and the handler still returns 0. Callers must
    // look at both.
    storeUnaligned<int32_t>(result, action());
    return 0;
}

// Accepts only parameters whose identifier is one 32-bit value. Their value then follows directly,
// with no padding to step over.
std::optional<ParamHead> readParamHead(ParserBuffer& command) {
    const auto head = readNext<ParamHead>(command);
    return head && head->sizes.psize == sizeof head->id ? head : std::nullopt;
}

}  // namespace

// Gives null for a code that is not in the table. EFFECT_CMD_INIT is such a code: its handler
// takes an additional ioId, so it does not fit the table and has to be called in its own way.
VmrEffect::Handler* VmrEffect::handlerOf(uint32_t cmdCode) {
    static constexpr struct {
        uint32_t code;
        Handler* handler;
    } kCommands[] = {
        {EFFECT_CMD_SET_CONFIG, handle_EFFECT_CMD_SET_CONFIG},
        {EFFECT_CMD_RESET, handle_EFFECT_CMD_RESET},
        {EFFECT_CMD_ENABLE, handle_EFFECT_CMD_ENABLE},
        {EFFECT_CMD_DISABLE, handle_EFFECT_CMD_DISABLE},
        {EFFECT_CMD_SET_PARAM, handle_EFFECT_CMD_SET_PARAM},
        {EFFECT_CMD_GET_PARAM, handle_EFFECT_CMD_GET_PARAM},
        {EFFECT_CMD_SET_DEVICE, handle_EFFECT_CMD_SET_DEVICE},
        {EFFECT_CMD_SET_VOLUME, handle_EFFECT_CMD_SET_VOLUME},
        {EFFECT_CMD_SET_AUDIO_MODE, handle_EFFECT_CMD_SET_AUDIO_MODE},
        {EFFECT_CMD_GET_CONFIG, handle_EFFECT_CMD_GET_CONFIG},
        {EFFECT_CMD_OFFLOAD, handle_EFFECT_CMD_OFFLOAD},
    };
    for (const auto& command : kCommands) {
        if (command.code == cmdCode) return command.handler;
    }
    return nullptr;
}

int32_t VmrEffect::handle_EFFECT_CMD_INIT(EffectContext& context, ParserBuffer& /*command*/, ParserBuffer& reply,
                                          int32_t ioId) {
    TAV_LOG_CALL(kCommand);
    return replyWith(__func__, reply, [&] {
        const int32_t result = context.init();
        // Hands the io handle to the context with offloading off. This happens even after a failed
        // init, and its result is dropped: the reply carries only that of init.
        context.offload(false, ioId);
        return result;
    });
}

// The configuration is copied out of the command first, so the context gets a pointer to a local
// object that lasts only for this call.
int32_t VmrEffect::handle_EFFECT_CMD_SET_CONFIG(EffectContext& context, ParserBuffer& command, ParserBuffer& reply) {
    TAV_LOG_CALL(kCommand);
    const auto config = readNext<effect_config_s>(command);
    if (!config) return refuse(__func__);
    return replyWith(__func__, reply, [&] { return context.setConfig(&*config); });
}

// Writes no result, so it works without any room in the reply.
int32_t VmrEffect::handle_EFFECT_CMD_RESET(EffectContext& context, ParserBuffer& /*command*/, ParserBuffer& /*reply*/) {
    TAV_LOG_CALL(kCommand);
    context.reset();
    return 0;
}

int32_t VmrEffect::handle_EFFECT_CMD_ENABLE(EffectContext& context, ParserBuffer& /*command*/, ParserBuffer& reply) {
    TAV_LOG_CALL(kCommand);
    return replyWith(__func__, reply, [&] { return context.enable(); });
}

int32_t VmrEffect::handle_EFFECT_CMD_DISABLE(EffectContext& context, ParserBuffer& /*command*/, ParserBuffer& reply) {
    TAV_LOG_CALL(kCommand);
    return replyWith(__func__, reply, [&] { return context.disable(); });
}

int32_t VmrEffect::handle_EFFECT_CMD_SET_PARAM(EffectContext& context, ParserBuffer& command, ParserBuffer& reply) {
    TAV_LOG_CALL(kCommand);
    const auto head = readParamHead(command);
    if (!head) return refuse(__func__);
    // vsize is the sender's claim, so it is checked against what the command still holds. With 12
    // announced and 8 bytes left, the command is refused before the context sees it. The value is
    // not copied: the pointer leads into the command buffer.
    uint8_t* value = claim(command, head->sizes.vsize);
    if (!value) return refuse(__func__);
    return replyWith(__func__, reply, [&] { return context.setParam(head->id, head->sizes.vsize, value); });
}

// The room for the head is claimed first, which moves the reply's position to where the value
// belongs. The context writes the value there directly, and the head is stored last, because its
// status and size are known only then.
int32_t VmrEffect::handle_EFFECT_CMD_GET_PARAM(EffectContext& context, ParserBuffer& command, ParserBuffer& reply) {
    TAV_LOG_CALL(kTrace);
    auto head = readParamHead(command);
    uint8_t* replyHead = claim(reply, sizeof(ParamHead));
    if (!head || !replyHead) return refuse(__func__);

    effect_param_t& answer = head->sizes;
    // On the way in this is the room left, in bytes, and replaces the size that the sender gave;
    // getParam gets its address to put in the size of the answer. A reply of 48 bytes with a head
    // of 16 offers 32.
    answer.vsize = reply.size - reply.position;
    answer.status = context.getParam(head->id, &answer.vsize, reply.data + reply.position);
    storeUnaligned(replyHead, *head);
    // Moves past the value, so the position ends up behind the whole answer. A size beyond the
    // buffer is only logged. A failed getParam shows in the status of the head, not in the return
    // value.
    if (!reply.skip(answer.vsize)) {
        TAV_ERROR("%s() Invalid num of byte: %d to skip", __func__, static_cast<int32_t>(answer.vsize));
    }
    return 0;
}

// The context's answer is not passed on; only a command too short to hold a device gives an error.
int32_t VmrEffect::handle_EFFECT_CMD_SET_DEVICE(EffectContext& context, ParserBuffer& command,
                                                ParserBuffer& /*reply*/) {
    const auto device = readNext<audio_devices_t>(command);
    if (!device) return refuse(__func__);
    TAV_LOG(kCommand, "%s(device=0x%08x)", __func__, *device);
    context.setDevice(*device);
    return 0;
}

int32_t VmrEffect::handle_EFFECT_CMD_SET_VOLUME(EffectContext& context, ParserBuffer& command,
                                                ParserBuffer& /*reply*/) {
    std::vector<uint32_t> volumes;
    while (const auto volume = readNext<uint32_t>(command)) volumes.push_back(*volume);
    // The number of channels is not sent: it follows from the length of the command, so 8 bytes
    // give two volumes. Without a single one there is nothing to set.
    if (volumes.empty()) return refuse(__func__);
    if (volumes.size() >= 2) {
        TAV_LOG(kDetail, "%s(vl=%d, vr=%d)", __func__, static_cast<int32_t>(volumes[0]),
                static_cast<int32_t>(volumes[1]));
    }
    context.setVolume(static_cast<int32_t>(volumes.size()), volumes.data());
    return 0;
}

int32_t VmrEffect::handle_EFFECT_CMD_SET_AUDIO_MODE(EffectContext& context, ParserBuffer& command,
                                                    ParserBuffer& /*reply*/) {
    const auto mode = readNext<audio_mode_t>(command);
    if (!mode) return refuse(__func__);
    TAV_LOG(kDetail, "%s(mode=0x%08x)", __func__, static_cast<uint32_t>(*mode));
    context.setAudioMode(*mode);
    return 0;
}

int32_t VmrEffect::handle_EFFECT_CMD_GET_CONFIG(EffectContext& context, ParserBuffer& /*command*/,
                                                ParserBuffer& reply) {
    TAV_LOG_CALL(kDetail);
    uint8_t* place = claim(reply, sizeof(effect_config_s));
    if (!place) return refuse(__func__);
    effect_config_s config{};
    const int32_t status = context.getConfig(&config);
    // Unlike the other queries, this returns the context's status directly. After a failure the
    // claimed bytes stay unwritten, although the reply's position has already moved.
    if (status == 0) storeUnaligned(place, config);
    return status;
}

int32_t VmrEffect::handle_EFFECT_CMD_OFFLOAD(EffectContext& context, ParserBuffer& command, ParserBuffer& reply) {
    const uint8_t* request = claim(command, sizeof(effect_offload_param_t));
    if (!request) return refuse(__func__);
    // Read as a byte, because the sender's flag need not be 0 or 1.
    const uint8_t flag = request[offsetof(effect_offload_param_t, isOffload)];
    // offsetof steps over the padding between the one-byte flag and the handle.
    const auto ioHandle = tav::loadUnaligned<int32_t>(request + offsetof(effect_offload_param_t, ioHandle));
    TAV_LOG(kCommand, "%s(offload=%d, ioHandle=%d)", __func__, flag, ioHandle);
    // Any flag other than 0 switches offloading on, so 2 counts the same as 1.
    return replyWith(__func__, reply, [&] { return context.offload(flag != 0, ioHandle); });
}
