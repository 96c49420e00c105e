/*
 * Ties the parts of a node together in two stages. Configuring, once per block, updates the
 * statistics and derives from them the ambience gains and the separation, all stored in the
 * caller's results memory. Processing, once per slot, applies those results: it separates the
 * inputs, shapes the steered part, then adds the ambience. The statistics and the decorrelator are
 * the state that outlives a block.
 */
#include "spatial/upmix/plan/node.h"

#include "base/arena.h"
#include "spatial/upmix/plan/direct_shaping.h"

using namespace tav;

namespace {

using Results = tav_gmx_pvt_ngcs_configure_results;

// Fills every band when nothing is separated, so that processing follows the same path in both
// cases.
constexpr BandSeparation kAllAmbience = {{0, 1}, {}, {}, 1, 1, 0};

Results* lay_out_results(Arena& arena, uint32_t node_channels) {
    auto* results = arena.take<Results>();
    auto* gains = arena.take<float>(node_channels * kMaxBands * kMaxMixingComponents);
    // While sizes are being counted there is no memory behind the results to write to. The gains
    // are sized for the largest component count, though fewer may be used.
    if (!arena.is_counting()) results->mixing_gains = gains;
    return results;
}

std::array<vmr_complex*, kMaxMixingComponents> lay_out_components(Arena& arena) {
    std::array<vmr_complex*, kMaxMixingComponents> rows;
    // All five rows are taken, since the decorrelator writes three behind the two ambience rows.
    // Their contents last for one slot.
    for (vmr_complex*& row : rows) row = arena.take<vmr_complex>(kBins, kRowAlignment);
    return rows;
}

struct CrossFade {
    BandArray steady;
    BandArray onset;
};

// Keeps the power of the blend constant for two tables of the given correlation.
CrossFade cross_fade(const BandArray& onsets, float correlation, const float* attenuation) {
    CrossFade fade;
    for (uint32_t band = 0; band < kMaxBands; band += kLanes) {
        const F4 onset = F4::load(&onsets[band]);
        const F4 steady = sqrt(1.0f - onset * onset);
        // Equals 1 / sqrt(1 + 2 * correlation * onset * steady), the inverse of the blend's
        // amplitude. With onset 0.6 and correlation 1, steady is 0.8 and the scale 0.714, so the
        // weights 0.571 and 0.429 add up to 1; with correlation 0 the scale is 1.
        F4 scale = 0.5f / sqrt(correlation * onset * steady * 0.5f + 0.25f);
        if (attenuation) {
            const auto of = [&](uint32_t i) {
                // Rounds down: onset 0.6 gives 9.6 and so entry 9. Onsets must stay within 0 to 1,
                // where 1 reaches the last entry; beyond that the root above fails too.
                return attenuation[static_cast<int32_t>(kAmbienceAttenuationSteps * onsets[band + i])];
            };
            scale *= F4(of(0), of(1), of(2), of(3));
        }
        (steady * scale).store(&fade.steady[band]);
        (onset * scale).store(&fade.onset[band]);
    }
    return fade;
}

void blend_tables(float* gains, const AmbienceGains& tables, const CrossFade& fade, uint32_t positions) {
    const uint32_t components = tables.components;
    for (uint32_t position = 0; position < positions; ++position) {
        for (uint32_t component = 0; component < components; ++component) {
            const float steady = tables.steady[position * components + component];
            const float onset = tables.onset[position * components + component];
            // The tables are [position][component], but the gains put the band between the two, so
            // one component's bands lie `components` floats apart. With three components, position
            // 0, component 2 and bands 4 to 7 go to 14, 17, 20 and 23. The mixer in the diffuse
            // stage indexes with the same count.
            float* column = gains + position * kMaxBands * components + component;
            for (size_t band = 0; band < kMaxBands; band += kLanes) {
                const F4 blend = F4::load(&fade.steady[band]) * steady + F4::load(&fade.onset[band]) * onset;
                store_strided(column + band * components, components, blend);
            }
        }
    }
}

}  // namespace

uint32_t TAV_GMX_PVT_ngcs_upmixer_query_memory() { return bytes_for<tav_gmx_pvt_ngcs_upmixer>(); }

// `node_channels` must be the channel count of the config passed later, as the gains are sized by
// it.
uint32_t TAV_GMX_PVT_ngcs_upmixer_query_configure_results_memory(uint32_t node_channels) {
    return bytes_for(lay_out_results, node_channels);
}

uint32_t TAV_GMX_PVT_ngcs_upmixer_query_process_scratch() { return bytes_for(lay_out_components); }

tav_gmx_pvt_ngcs_upmixer* TAV_GMX_PVT_ngcs_upmixer_init(void* memory) {
    return make_in<tav_gmx_pvt_ngcs_upmixer>(memory);
}

void TAV_GMX_PVT_ngcs_upmixer_reset(tav_gmx_pvt_ngcs_upmixer* node) {
    TAV_GMX_PVT_ngcs_stats_reset(&node->stats);
    TAV_GMX_PVT_ngcs_diffuse_reset(&node->decorrelator);
}

Results* TAV_GMX_PVT_ngcs_upmixer_configure(tav_gmx_pvt_ngcs_upmixer* node, const tav_gmx_pvt_ngcs_coefs* coefs,
                                            const uint32_t* band_ends, const tav_gmx_pvt_ngcs_node_config* config,
                                            int32_t to_loudspeakers, int32_t separates, int32_t is_steered,
                                            ChannelRows a, ChannelRows b, uint32_t /*slots*/, void* results_memory) {
    tav_gmx_pvt_ngcs_stats& stats = node->stats;
    // Comes first, because the onsets, powers and cross terms used below are all read from the
    // node's statistics.
    TAV_GMX_PVT_ngcs_stats_run(&stats, a, b, band_ends, coefs->smoothing.data(), coefs->slow_decay);

    Arena arena(results_memory);
    Results* results = lay_out_results(arena, config->channels);
    const AmbienceGains tables = to_loudspeakers ? config->for_loudspeakers() : config->for_virtualizer();
    // Without steering the null table leaves the ambience at full level.
    const CrossFade fade =
        cross_fade(stats.onset, tables.correlation, is_steered ? coefs->attenuation.data() : nullptr);
    blend_tables(results->mixing_gains, tables, fade, config->channels);
    results->component_count = tables.components;

    results->separates = separates != 0;
    if (separates) {
        std::array<uint32_t, kMaxBands> angles;
        // The angles are needed only to work out the separation and are not kept.
        TAV_GMX_PVT_ngcs_steering_run(stats.difference.data(), stats.cross.data(), angles.data());
        TAV_GMX_PVT_ngcs_separate_run(&results->separation, &config->steering, stats.power.data(),
                                      stats.difference.data(), stats.cross.data(), angles.data());
    } else {
        results->separation.bands.fill(kAllAmbience);
    }
    return results;
}

void TAV_GMX_PVT_ngcs_upmixer_process(tav_gmx_pvt_ngcs_upmixer* node, const uint32_t* band_ends,
                                      const tav_gmx_pvt_ngcs_node_config* config, const Results* results,
                                      int32_t to_loudspeakers, int32_t centre_spreading, const vmr_complex* a,
                                      const vmr_complex* b, vmr_complex* const* outputs, void* scratch) {
    Arena arena(scratch);
    const auto components = lay_out_components(arena);
    // Supplies the ambience rows that the last step reads; the decorrelated rows behind them are
    // filled there.
    TAV_GMX_PVT_ngcs_separate_apply_gains(outputs, components.data(), a, b, &results->separation, config->channels,
                                          kMaxBands, band_ends);
    if (config->centre_spread) {
        TAV_GMX_PVT_ngcs_centre_spread_run(config->centre_spread, outputs, band_ends, to_loudspeakers,
                                           centre_spreading);
    }
    // Must precede the diffuse stage, which adds to the same rows, or the ambience would be turned
    // as well. Bins above the last band are left as they are.
    turn_outputs(outputs, config->channels, config->phase_flags, band_ends[kMaxBands - 1]);
    TAV_GMX_PVT_ngcs_diffuse_run(&node->decorrelator, outputs, components.data(), results->mixing_gains,
                                 results->component_count, config->channels, band_ends);
}
