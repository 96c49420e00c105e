// The dialogue enhancer's settings and state. The content analysis reads its amount too, and the upmix its enable.
#pragma once

#include <cstdint>

#include "base/arena.h"
#include "base/setting.h"
#include "core/tav_gmx.h"

struct tav_gmx_pvt_de_state;

namespace tav {

struct Dialogue {
    Setting<int32_t> enable;  // as given: on when non-zero
    Setting<int32_t> amount;  // 0..kFullAmount
    Setting<float> ducking;   // 0..1
    tav_gmx_pvt_de_state* state = nullptr;
};

void open_dialogue(tav_gmx_instance& core, Arena& arena);
void commit_dialogue(Dialogue& dialogue);
void clear_dialogue(Dialogue& dialogue);

}  // namespace tav
