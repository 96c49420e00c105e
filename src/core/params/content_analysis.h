// The content analysis and the switches that make modules follow it.
#pragma once

#include "base/arena.h"
#include "core/tav_gmx.h"
#include "mi/steering/params.h"

struct tav_gmx_pvt_mi_tav_state;

namespace tav {

struct ContentAnalysis {
    tav_gmx_pvt_mi_steering_params switches;
    tav_gmx_pvt_mi_tav_state* state = nullptr;  // null in an instance without analysis
};

void open_content_analysis(tav_gmx_instance& core, Arena& arena);
void commit_content_analysis(tav_gmx_instance& core);
void clear_content_analysis(ContentAnalysis& content);
void close_content_analysis(ContentAnalysis& content);

}  // namespace tav
