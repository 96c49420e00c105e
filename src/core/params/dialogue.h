// The settings of the dialogue enhancer. The content analysis reads its amount too.
#pragma once

#include <cstdint>

#include "base/setting.h"

namespace tav {

struct Dialogue {
    Setting<int32_t> amount;  // 0..kFullAmount
};

void commit_dialogue(Dialogue& dialogue);

}  // namespace tav
