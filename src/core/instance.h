// The instance: a struct for each feature, at the start of the caller's block, with the module states behind it.
//
// A feature has a header and a file in params/. They hold its struct, its public setters and, as it needs them, an
// open_ function (lifecycle.cpp), a commit_ function (params/control_update.cpp) and a clear_ function (lifecycle.cpp).
// Its work on the audio is a stage in chain/.
//
// Setters write only requested values, under `lock`. Everything else belongs to the thread that prepares and processes.
#pragma once

#include "core/coefs.h"
#include "core/input_analysis.h"
#include "core/mutex.h"
#include "core/params/band_modulation.h"
#include "core/params/bass_path.h"
#include "core/params/content_analysis.h"
#include "core/params/device.h"
#include "core/params/dialogue.h"
#include "core/params/height_filter.h"
#include "core/params/leveler.h"
#include "core/params/output_routing.h"
#include "core/params/process_optimizer.h"
#include "core/params/protection.h"
#include "core/params/rendering.h"
#include "core/params/surround_boost.h"
#include "core/params/surround_decoder.h"
#include "core/prepare.h"
#include "core/tav_gmx.h"
#include "core/variant.h"
#include "dynamics/bass/bass_extraction.h"
#include "signal/steering.h"
#include "signal/system_gains.h"
#include "spatial/virtualizer_params.h"

struct tav_gmx_pvt_end_chain_state;
struct tav_gmx_pvt_virt_chain_state;
struct tav_gmx_pvt_visualizer_state;

struct tav_gmx_instance {
    tav_gmx_init_info info{};  // with `max_channels` and `variant` brought into range
    const tav_gmx_pvt_coefs* coefs = nullptr;
    pthread_mutex_t lock{};
    bool dirty = true;  // some requested value waits for the control update

    // The input
    tav::PreparedBuffer buffer;
    tav::InputAnalysis analysis;

    // Content analysis
    tav::ContentAnalysis content;
    tav_gmx_pvt_mi_steering steering;

    // Upmixing
    tav::SurroundDecoder surround_decoder;

    // Loudness
    tav_gmx_pvt_sysgains gains;
    tav::Leveler leveler;
    tav::SurroundBoost surround_boost;
    tav::BandModulation band_modulation;
    tav::Dialogue dialogue;

    // Virtualizers
    tav_gmx_pvt_virtualizer_params virtualizer;
    tav::Rendering rendering;

    // The output layout
    tav::HeightFilter height_filter;
    tav::ProcessOptimizer process_optimizer;
    tav::OutputRouting output;

    // The device
    tav::BassPath bass_path;
    uint32_t bass_delay_blocks = 0;  // its delay in slots, in blocks rounded up: the same at every rate
    tav_gmx_pvt_bass_extraction_params bass_extraction;
    tav::DeviceTuning device;
    tav_gmx_pvt_virt_chain_state* virt_chain = nullptr;  // in the full variant; it has an end chain of its own

    // Back to samples
    tav::Protection protection;
    tav_gmx_pvt_end_chain_state* end_chain = nullptr;  // in the other variants
    tav_gmx_pvt_visualizer_state* visualizer = nullptr;

    uint32_t max_channels() const { return static_cast<uint32_t>(info.max_channels); }
    bool has_device_processing() const { return tav_gmx_pvt_device_processing_supported(info.variant) != 0; }
    bool has_virtualizers() const { return tav_gmx_pvt_virtualization_supported(info.variant) != 0; }
    bool has_content_analysis() const { return info.mi_process_disable == 0 || info.mi_option != 0; }
};

namespace tav {

// Fills `info` and `coefs`, which is all that sizes depend on. False when no coefficient set matches.
bool describe_instance(tav_gmx_instance& core, const tav_gmx_init_info& info);

}  // namespace tav
