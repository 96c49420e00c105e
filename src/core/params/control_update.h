// The one place where requested values become active: between two buffers, on the audio thread, under the lock.
#pragma once

#include "core/tav_gmx.h"

// Does nothing unless the instance is dirty.
extern "C" void update_control(tav_gmx_instance* instance);
