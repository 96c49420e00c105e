#include "mi/classifier/model.h"
#include "mi/config.h"

using namespace tav::mi;

namespace {

// A file lists a model's three records, each as {stump_count, scale, bias, {{feature, shift, slope, weight,
// threshold}, ...}}.
constexpr tav_gmx_pvt_adaboost_model kRecords[kModels * kRates] = {
#include "mi/classifier/tables/0_speech.inc"
#include "mi/classifier/tables/1_music.inc"
#include "mi/classifier/tables/2_effects.inc"
#include "mi/classifier/tables/3_noise.inc"
#include "mi/classifier/tables/4_second_stage.inc"
#include "mi/classifier/tables/5_binaural.inc"
#include "mi/classifier/tables/6_refinement.inc"
};

constexpr auto first_records() {
    std::array<const tav_gmx_pvt_adaboost_model*, kModels> firsts{};
    for (uint32_t model = 0; model < kModels; ++model) firsts[model] = &kRecords[model * kRates];
    return firsts;
}

}  // namespace

constinit const std::array<const tav_gmx_pvt_adaboost_model*, kModels> TAV_GMX_PVT_p_adaboost_hcqmf_model_tab =
    first_records();
