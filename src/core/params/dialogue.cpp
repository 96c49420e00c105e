/*
 * Carries the dialogue enhancer's settings from the setters, which file them, to the commit, which
 * makes all three active together and clears the state on switching off.
 */
#include "core/params/dialogue.h"

#include "core/params/request.h"
#include "dynamics/dialogue/enhancer.h"

using namespace tav;

void tav::open_dialogue(tav_gmx_instance& core, Arena& arena) {
    if (void* memory = arena.take_bytes(TAV_GMX_PVT_de_query_memory())) {
        core.dialogue.state = TAV_GMX_PVT_de_init(core.coefs->base_rate, memory);
    }
}

void tav::commit_dialogue(Dialogue& dialogue) {
    // Has to come before the commit, after which the requested and the active switch are the same.
    if (is_switching_off(dialogue.enable)) clear_dialogue(dialogue);
    commit(dialogue.enable, dialogue.amount, dialogue.ducking);
}

void tav::clear_dialogue(Dialogue& dialogue) { TAV_GMX_PVT_de_clear(dialogue.state); }

int32_t tav_gmx_de_enable_set(tav_gmx_instance* core, int32_t enable) {
    return request(*core, core->dialogue.enable, enable);
}

int32_t tav_gmx_de_amount_set(tav_gmx_instance* core, int32_t amount) {
    return request(*core, core->dialogue.amount, std::clamp(amount, 0, kFullAmount));
}

int32_t tav_gmx_de_ducking_set(tav_gmx_instance* core, int32_t ducking) {
    // Clamped before the conversion, so the share stays within 0..1.
    return request(*core, core->dialogue.ducking, share_from_amount(std::clamp(ducking, 0, kFullAmount)));
}
