/*
 * Sizes, creates and wipes the states of five features, each of which is a history and nothing
 * else. The caller asks for the byte count, passes a block of memory with the configuration to
 * init, and hands the returned pointer to close at the end. No function here pushes a row or takes
 * a clip, so the histories carry no data from frames. The five groups share no state and can be
 * used independently of each other.
 */
#include "mi/features/reserved.h"

#include "mi/clip_vector.h"
#include "mi/features/history.h"
#include "mi/state.h"

using namespace tav;
using namespace tav::mi;

namespace {

// The width of a chroma row, one column for each pitch class. It sets the size of the chroma
// history and so the memory that the chroma query reports.
constexpr uint32_t kPitchClasses = 12;

}  // namespace

struct tav_gmx_pvt_zcr_state {
    History<1> history;
};

struct tav_gmx_pvt_acorr_state {
    History<1> history;
};

struct tav_gmx_pvt_chroma_state {
    History<kPitchClasses> history;
};

struct tav_gmx_pvt_lfra_state {
    History<1> history;
};

struct tav_gmx_pvt_hfra_state {
    History<1> history;
};

uint32_t TAV_GMX_PVT_zcr_query_memory() { return bytes_for<tav_gmx_pvt_zcr_state>(); }
// Zero because init and close take no scratch and there is no processing step that would.
uint32_t TAV_GMX_PVT_zcr_query_scratch() { return 0; }
// The size comes from the slot in the clip vector, not from the state, so changing the history
// leaves it as it is.
uint32_t TAV_GMX_PVT_zcr_query_clip_mem() { return kZeroCrossingSlot.bytes(); }
// The configuration is dereferenced here, so it must not be null. The returned state is built
// through `memory`, which has to stay alive until close.
tav_gmx_pvt_zcr_state* TAV_GMX_PVT_zcr_init(void* memory, const tav_gmx_pvt_mi_feature_config* config) {
    return make_feature<tav_gmx_pvt_zcr_state>(memory, *config);
}
void TAV_GMX_PVT_zcr_close(tav_gmx_pvt_zcr_state* state) { wipe(state); }

uint32_t TAV_GMX_PVT_acorr_query_memory() { return bytes_for<tav_gmx_pvt_acorr_state>(); }
uint32_t TAV_GMX_PVT_acorr_query_scratch() { return 0; }
uint32_t TAV_GMX_PVT_acorr_query_clip_mem() { return kAutocorrelationSlot.bytes(); }
tav_gmx_pvt_acorr_state* TAV_GMX_PVT_acorr_init(void* memory, const tav_gmx_pvt_mi_feature_config* config) {
    return make_feature<tav_gmx_pvt_acorr_state>(memory, *config);
}
void TAV_GMX_PVT_acorr_close(tav_gmx_pvt_acorr_state* state) { wipe(state); }

uint32_t TAV_GMX_PVT_chroma_query_memory() { return bytes_for<tav_gmx_pvt_chroma_state>(); }
uint32_t TAV_GMX_PVT_chroma_query_scratch() { return 0; }
uint32_t TAV_GMX_PVT_chroma_query_clip_mem() { return kChromaSlot.bytes(); }
tav_gmx_pvt_chroma_state* TAV_GMX_PVT_chroma_init(void* memory, const tav_gmx_pvt_mi_feature_config* config) {
    return make_feature<tav_gmx_pvt_chroma_state>(memory, *config);
}
// Ignores a null state. Otherwise the history starts again at `start_frame`, with no need for
// another init.
void TAV_GMX_PVT_chroma_reset(tav_gmx_pvt_chroma_state* state, uint32_t start_frame) {
    if (state != nullptr) state->history.reset(start_frame);
}
void TAV_GMX_PVT_chroma_close(tav_gmx_pvt_chroma_state* state) { wipe(state); }

uint32_t TAV_GMX_PVT_lfra_query_memory() { return bytes_for<tav_gmx_pvt_lfra_state>(); }
uint32_t TAV_GMX_PVT_lfra_query_scratch() { return 0; }
uint32_t TAV_GMX_PVT_lfra_query_clip_mem() { return kLowRatioSlot.bytes(); }
tav_gmx_pvt_lfra_state* TAV_GMX_PVT_lfra_init(void* memory, const tav_gmx_pvt_mi_feature_config* config) {
    return make_feature<tav_gmx_pvt_lfra_state>(memory, *config);
}
void TAV_GMX_PVT_lfra_close(tav_gmx_pvt_lfra_state* state) { wipe(state); }

uint32_t TAV_GMX_PVT_hfra_query_memory() { return bytes_for<tav_gmx_pvt_hfra_state>(); }
uint32_t TAV_GMX_PVT_hfra_query_scratch() { return 0; }
uint32_t TAV_GMX_PVT_hfra_query_clip_mem() { return kHighRatioSlot.bytes(); }
tav_gmx_pvt_hfra_state* TAV_GMX_PVT_hfra_init(void* memory, const tav_gmx_pvt_mi_feature_config* config) {
    return make_feature<tav_gmx_pvt_hfra_state>(memory, *config);
}
void TAV_GMX_PVT_hfra_close(tav_gmx_pvt_hfra_state* state) { wipe(state); }
