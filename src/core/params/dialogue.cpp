#include "core/params/dialogue.h"

#include "core/params/request.h"

using namespace tav;

void tav::commit_dialogue(Dialogue& dialogue) { commit(dialogue.amount); }

int32_t tav_gmx_de_amount_set(tav_gmx_instance* core, int32_t amount) {
    return request(*core, core->dialogue.amount, std::clamp(amount, 0, kFullAmount));
}
