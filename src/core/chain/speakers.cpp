// The virtualized speaker modes: a few loudspeakers are made to sound like many.
#include <algorithm>

#include "core/chain/layout_helpers.h"
#include "core/chain/steered_mix.h"
#include "core/chain/virtualizers.h"
#include "signal/rows.h"
#include "spatial/renderer/renderer.h"
#include "spatial/speaker/adaptive.h"

namespace tav {
namespace {

using namespace renderer;

// Matches the loudness of the virtualized pair to that of the dry input: -2.5 dB.
constexpr float kSteeredTrim = 0.75010985f;
// Used where the sample rate is not a multiple of 48 kHz; the choice is made in
// run_adaptive_virtualizer.
constexpr float kHighBandGain = 0.199525f;    // -14 dB
constexpr float kDeepHighBandGain = 0.1259f;  // -18 dB

// The layout that the output mode virtualizes.
void convert_to_virtual_layout(ChainContext& chain) {
    // Works on the block in place and leaves block.format at the virtual layout, which
    // virtual_sources_of and run_pair_virtualizer then read to tell surround, rear and height
    // pairs apart. It must therefore run before either.
    tav_gmx_pvt_cqmf_block& block = chain.block;
    const tav_gmx_process_format target = TAV_GMX_PVT_tav_gmx_get_process_format(chain.core.output.mode.active);
    // This target has a routine of its own, so the fold and the padding below are skipped.
    if (target == k5_1_2) {
        TAV_GMX_PVT_tav_gmx_make_5_1_2(&block, chain.scratch);
        return;
    }
    // Too large a base or too many heights calls for a fold. A 7.1 block goes to plain 5.1 even if
    // the target has heights, because its rear pair would otherwise end up in their place;
    // complete_layout then adds the heights.
    if (base_layout(block.format) > base_layout(target) || height_count(block.format) > height_count(target)) {
        fold_to(block, block.format == k7_1 ? k5_1 : target, chain.scratch);
        // The old bits described the channels before the fold. Kept, they could mark a channel as
        // silent that has just received sound from another.
        block.silent_mask = 0;
    }
    complete_layout(block, target);
    block.format = target;
}

// The bass that has gone to the LFE needs no virtualizing.
uint32_t above_extracted_bass(const tav_gmx_instance& core, uint32_t start_bin) {
    // The later of the two bins wins: a start bin of 3 with a cutoff bin of 5 gives 5, and without
    // bass extraction it stays 3.
    return core.bass_extraction.enable.active ? std::max(start_bin, core.bass_extraction.cutoff_bin) : start_bin;
}

// The left source of a pair; the right one has the next id and the mirrored position.
struct VirtualPair {
    // The right source is not stored. virtual_sources_of derives it as bed_id + 1, with x mirrored
    // to kFarWall - x.
    int32_t bed_id;
    RoomPosition position;
};

// Cancellation cannot carry a source behind the listener, so the rear pairs stand at the side.
constexpr VirtualPair kFront = {kBedLeft, {0, 0, 0}};
constexpr VirtualPair kSide = {kBedLeftSide, {0, kMiddle, 0}};
// The same place as kSide; only the bed id tells the two apart.
constexpr VirtualPair kRear = {kBedLeftRear, {0, kMiddle, 0}};
constexpr VirtualPair kTopFront = {kBedLeftTopFront, {0, 0, kFarWall}};
constexpr VirtualPair kTopMiddle = {kBedLeftTopMiddle, {0, kMiddle, kFarWall}};
constexpr VirtualPair kTopRear = {kBedLeftTopRear, {0, kMiddle, kFarWall}};
// At 30 and 60 degrees, for layouts other than 5.x. Their ids lie beyond those of the beds.
constexpr VirtualPair kNarrowFront = {kBedRightWide + 1, {6923, 0, 0}};
// A pair takes two ids. kNarrowFront uses kBedRightWide + 1 and + 2, so this one starts at + 3,
// and a further pair would have to start at + 5.
constexpr VirtualPair kForwardSide = {kBedRightWide + 3, {0, 6923, 0}};

// The loudspeakers stand still, so none of these follows the head.
RenderObjects virtual_sources_of(const tav_gmx_pvt_cqmf_block& block) {
    using Pairs = std::array<VirtualPair, kMaxChannels / 2>;
    const VirtualPair top = first_height_bed(block.format) == kBedLeftTopFront ? kTopFront : kTopMiddle;
    // Indexed by the left channel divided by two. Entry 1 is empty because it covers the centre
    // and the LFE. In a 5.x layout channels 6 and 7 are the first height pair, in a 7.x layout the
    // rear pair, so the heights begin one entry later there.
    const Pairs pairs = base_layout(block.format) == base_layout(k5_1)
                            ? Pairs{kFront, {}, kSide, top, kTopRear, kTopRear}
                            : Pairs{kNarrowFront, {}, kForwardSide, kRear, top, kTopRear};
    RenderObjects objects{};
    // The loop also writes the empty pair into the centre and LFE objects. The two calls after it
    // replace those, so they must stay after the loop.
    for (uint32_t left = 0; left < block.clvec.channels; left += 2) {
        const auto [bed_id, position] = pairs[left / 2];
        objects[left] = bed_object(bed_id, position);
        // Only x is mirrored. For kNarrowFront the left source has x = 6923 and the right one
        // kFarWall - 6923, at equal y and z.
        objects[left + 1] = bed_object(bed_id + 1, {kFarWall - position.x, position.y, position.z});
    }
    TAV_GMX_PVT_corvane_get_bed(kBedCentre, &objects[kCentre]);
    TAV_GMX_PVT_corvane_get_bed(kBedLfe, &objects[kLfe]);
    return objects;
}

// Used both to take the buffer and, through bytes_for, to size it in speaker_rendering_scratch, so
// the two cannot drift apart.
clvec_buffer lay_out_centre(Arena& arena) { return lay_out_rows(arena, 1, kSlots, kBins); }

// Runs update, direction equalizer, renderer and asv_process in that order on the low band. The
// high band takes no part until finish_as_stereo folds it down.
void run_adaptive_virtualizer(ChainContext& chain) {
    tav_gmx_instance& core = chain.core;
    tav_gmx_pvt_virtualizer_params& settings = core.virtualizer;
    tav_gmx_pvt_asv* asv = core.rendering.asv;
    const clvec_buffer* low_band = &chain.block.clvec;
    Arena arena(chain.scratch);
    // The centre row has to survive until asv_process reads it. That is why the renderer below
    // gets arena.rest() and not the whole scratch.
    const clvec_buffer centre = lay_out_centre(arena);

    TAV_GMX_PVT_asv_update(asv, chain.coefs.base_rate, settings.front_angle.active);
    TAV_GMX_PVT_asv_direction_eq(asv, low_band, &centre);
    // Must precede render_objects, so that changed settings already apply to this block.
    hand_over_config(core.rendering, settings.speaker_config.active, settings.spk_config_changed);
    render_objects(chain, builtin_tuning(chain.coefs.base_rate), settings.speaker_config.active,
                   virtual_sources_of(chain.block), arena.rest());
    TAV_GMX_PVT_asv_process(asv, low_band, &centre,
                            above_extracted_bass(core, settings.advanced_speaker_start_bin.active),
                            chain.coefs.band_ends);

    // The dry copy was saved before the front end lowered the block, so it gets the front end's
    // gain here, turned from a log gain into a linear factor. With a virtualizer amount of 0.8 and
    // a dry level of 1, the wet factor is about 0.6 and the dry one 0.2.
    if (chain.decisions.advanced_speaker_steering) {
        const float wet = core.steering.virtualizer_amount;
        const float dry_level = fast_exp2(kExactOctavesPerLogUnit * front_end_gain(chain));
        mix_with_dry_copy(chain, kSteeredTrim * wet, (1.0f - wet) * dry_level);
    }
    // The height count is read as an argument, before the call sets the format to stereo;
    // afterwards it would be lost.
    finish_as_stereo(chain, height_count(chain.block.format),
                     is_multiple_of_48k(chain) ? kDeepHighBandGain : kHighBandGain);
}

// The lower weight is stored, so that the height filters fade with the virtualizer.
float widening_amount(ChainContext& chain) {
    // A reference into the instance, so the minimum persists beyond this call. A stored 0.9 with a
    // leveller weight of 0.5 becomes 0.5, even when matrix steering is off and the function
    // returns 1.
    float& amount = chain.core.steering.virtualizer_amount;
    if (chain.decisions.leveler_steering_mix) amount = std::min(amount, chain.block.leveler_weight);
    return chain.decisions.matrix_steering ? amount : 1.0f;
}

// The high band is left alone.
void run_pair_virtualizer(ChainContext& chain) {
    const tav_gmx_pvt_virtualizer_params& settings = chain.core.virtualizer;
    const tav_gmx_pvt_coefs& coefs = chain.coefs;
    const clvec_buffer& low_band = chain.block.clvec;
    const tav_gmx_process_format format = chain.block.format;
    const float amount = widening_amount(chain);
    const uint32_t start_bin = above_extracted_bass(chain.core, settings.start_bin);
    const auto widen = [&](SpeakerPair pair, uint32_t left, uint32_t speaker_angle) {
        // An angle of 0 turns the pair off and leaves its two channels as they are.
        if (speaker_angle == 0) return;
        tav_speaker_virtualizer_process_channel(&chain.core.rendering.pairs[pair], low_band.data[left],
                                                low_band.data[left + 1], low_band.slots, amount, coefs.bin_frequencies,
                                                coefs.band_ends, coefs.base_rate, nominal_angle(pair, format),
                                                speaker_angle, start_bin, coefs.sv_bin_table, chain.scratch);
    };

    const uint32_t heights = height_count(format);
    // Heights are the last channels of a layout. 5.1.2 has 8 channels and 2 heights, so they start
    // at 6; 7.1.4 has 12 and 4, so they start at 8 and the rear heights at 10.
    const uint32_t first_height = low_band.channels - heights;
    widen(kFrontPair, kLeft, settings.front_angle.active);
    widen(kSurroundPair, kLeftSurround, settings.surround_angle.active);
    // Without this check a 5.x block with heights would have them widened as if they were the rear
    // pair.
    if (base_layout(format) == base_layout(k7_1)) widen(kRearPair, kLeftRear, settings.rear_surround_angle.active);
    if (heights >= 2) widen(kHeightPair, first_height, settings.height_angle.active);
    if (heights == 4) widen(kRearHeightPair, first_height + 2, settings.rear_height_angle.active);
}

}  // namespace

RendererKind render_for_speakers(ChainContext& chain) {
    convert_to_virtual_layout(chain);
    // The returned kind is stored by run_virtualizers and tells the next block which virtualizer
    // to clear when the mode changes.
    if (!chain.decisions.advanced_speaker) {
        run_pair_virtualizer(chain);
        return RendererKind::kBasic;
    }
    run_adaptive_virtualizer(chain);
    return RendererKind::kAdvanced;
}

uint32_t speaker_rendering_scratch() {
    // Only one of the two virtualizers runs per block, hence the maximum. The centre row and the
    // renderer's memory are in use together, hence the sum.
    return std::max(bytes_for(lay_out_centre) + TAV_GMX_PVT_corvane_query_scratch(kMaxChannels),
                    TAV_GMX_PVT_sv_query_scratch(kBins, kMaxBands));
}

}  // namespace tav
