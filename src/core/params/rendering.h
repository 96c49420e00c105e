// The states of the virtualizers, and the tuning of the binaural renderer that the headphone path and the adaptive
// speaker path share. Their other settings are in virtualizer.cpp. The minimal variant has none of this.
#pragma once

#include <array>
#include <cstdint>

#include "base/arena.h"
#include "base/setting.h"
#include "core/tav_gmx.h"
#include "signal/layout.h"
#include "spatial/renderer/tuning.h"
#include "spatial/speaker/pair.h"

struct tav_gmx_pvt_asv;
struct tav_gmx_pvt_corvane_state;
struct tav_gmx_pvt_hp_height;

namespace tav {

// Basic is the height virtualizer or the per-pair one; advanced is the binaural renderer.
enum class RendererKind : uint8_t { kNone, kBasic, kAdvanced };

// The pairs of loudspeakers that the per-pair virtualizer widens, each by itself.
enum SpeakerPair : uint8_t { kFrontPair, kSurroundPair, kRearPair, kHeightPair, kRearHeightPair, kSpeakerPairs };

// The degrees to which a pair is widened in a layout.
constexpr int32_t nominal_angle(SpeakerPair pair, tav_gmx_process_format format) {
    constexpr int32_t kAhead = 30;
    constexpr int32_t kAheadOfRears = 60;
    constexpr int32_t kBeside = 90;
    if (pair == kFrontPair || (pair == kHeightPair && height_count(format) == 4)) return kAhead;
    return pair == kSurroundPair && base_layout(format) == base_layout(k7_1) ? kAheadOfRears : kBeside;
}

struct Rendering {
    // For headphones; loudspeakers always use the built-in tuning.
    Setting<tav_gmx_pvt_corvane_tuning> tuning;
    bool tuning_changed = false;
    // The setter reads a blob into the spare area while the audio thread uses the other; the commit swaps them.
    void* tuning_area = nullptr;
    void* spare_tuning_area = nullptr;

    void* renderer_memory = nullptr;
    tav_gmx_pvt_corvane_state* renderer = nullptr;
    tav_gmx_pvt_asv* asv = nullptr;

    tav_gmx_pvt_hp_height* height = nullptr;
    std::array<tav_gmx_pvt_sv_pair, kSpeakerPairs> pairs;

    // What ran in the previous block.
    RendererKind hp_renderer_kind = RendererKind::kNone;
    RendererKind spk_renderer_kind = RendererKind::kNone;

    bool has_headphone_tuning() const { return tuning.active.room != nullptr && tuning.active.pca != nullptr; }
};

void open_rendering(tav_gmx_instance& core, Arena& arena);
void commit_rendering(Rendering& rendering);
void clear_rendering(Rendering& rendering);
void clear_height_virtualizer(Rendering& rendering);
void clear_pair_virtualizer(Rendering& rendering);

// As after init: the renderer also forgets its configuration and the head's rotation.
void restart_renderer(Rendering& rendering);

}  // namespace tav

// The built-in tuning for any of the core's sample rates.
extern "C" {
const corvane_hpvirt_tuning_room_coef* TAV_GMX_PVT_tav_gmx_get_default_room_tuning_coef(int32_t sample_rate);
const corvane_hpvirt_tuning_pca_coef* TAV_GMX_PVT_tav_gmx_get_default_pca_tuning_coef(int32_t sample_rate);
}
