// All that the audio framework sees: the library's one effect, its handles and the commands on them. The framework
// reaches these functions through the exported record AELI, and may process and command one handle at the same time.
//
// A command's status says whether it was understood; what came of it travels in the reply.
#pragma once

#include <hardware/audio_effect.h>
#include <tavparamstorage/ParserBuffer.h>

#include <cstdint>

class EffectContext;

class VmrEffect {
public:
    static const effect_descriptor_s kDescriptor;
    static const effect_interface_s kInterface;

    static int32_t create(const audio_uuid_s* uuid, int32_t sessionId, int32_t ioId, effect_handle_t* pHandle);
    static int32_t release(effect_handle_t handle);
    static int32_t getDescriptor(const audio_uuid_s* uuid, effect_descriptor_s* pDescriptor);

    static int32_t effectProcess(effect_handle_t handle, audio_buffer_s* inBuffer, audio_buffer_s* outBuffer);
    static int32_t effectCommand(effect_handle_t handle, uint32_t cmdCode, uint32_t cmdSize, void* pCmdData,
                                 uint32_t* replySize, void* pReplyData);
    static int32_t effectGetDescriptor(effect_handle_t handle, effect_descriptor_s* pDescriptor);

private:
    using Handler = int32_t(EffectContext& context, ParserBuffer& command, ParserBuffer& reply);

    // Null for an unknown code, and for EFFECT_CMD_INIT, whose handler takes one more argument.
    static Handler* handlerOf(uint32_t cmdCode);

    static int32_t handle_EFFECT_CMD_INIT(EffectContext& context, ParserBuffer& command, ParserBuffer& reply,
                                          int32_t ioId);
    static Handler handle_EFFECT_CMD_SET_CONFIG;
    static Handler handle_EFFECT_CMD_RESET;
    static Handler handle_EFFECT_CMD_ENABLE;
    static Handler handle_EFFECT_CMD_DISABLE;
    static Handler handle_EFFECT_CMD_SET_PARAM;
    static Handler handle_EFFECT_CMD_GET_PARAM;
    static Handler handle_EFFECT_CMD_SET_DEVICE;
    static Handler handle_EFFECT_CMD_SET_VOLUME;
    static Handler handle_EFFECT_CMD_SET_AUDIO_MODE;
    static Handler handle_EFFECT_CMD_GET_CONFIG;
    static Handler handle_EFFECT_CMD_OFFLOAD;
};
