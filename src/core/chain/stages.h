// The stages of the chain in their order, each in a file of its own. A stage decides for itself whether it has work.
#pragma once

#include <cstdint>

#include "core/chain/context.h"

namespace tav {

// Saves the stereo input for a steered mix. The copy takes this many bytes off the front of the scratch.
void keep_dry_copy(ChainContext& chain);
uint32_t dry_copy_bytes();

// Raises the LFE by 10 dB and takes everything above the bass out of it.
void shape_lfe(ChainContext& chain);

// Writes the steering values, unless the caller has given them.
void analyse_content(ChainContext& chain);
uint32_t content_analysis_scratch(const tav_gmx_instance& core);

// Moves the bass of the input channels into the LFE. A mono or stereo block then has gaps in its layout; unless an
// upmixer has filled them, the second stage pads it to six channels.
void extract_bass(ChainContext& chain);
void pad_extracted_layout(ChainContext& chain);

// Widens the block, if the settings ask that for an input of this layout.
void upmix(ChainContext& chain, tav_gmx_process_format input);
uint32_t upmix_scratch();

// Applies the programme's band gains, and lowers the block by the headroom and by the volume, as far as that is a cut.
void run_front_end(ChainContext& chain);

// The virtualizers need 5.1 at least, which stereo lacks when the matrix upmixer is on with no upmix.
void pad_unmixed_stereo(ChainContext& chain);

// Renders the block for headphones or for loudspeakers, in the output modes that ask for it.
void run_virtualizers(ChainContext& chain);
uint32_t virtualizer_scratch();

// Folds, spreads or pads the block to the layout of the output mode.
void convert_to_output_layout(ChainContext& chain);

// The process optimizer and the height filters.
void run_internal_chain(ChainContext& chain);

// Applies the custom matrix, or else gives the LFE its 10 dB back, and finds the woofer.
void route_to_outputs(ChainContext& chain);

// Adds harmonics to the bass and delays the block, in an instance that has a bass path.
void run_bass_path(ChainContext& chain);
uint32_t bass_path_scratch(const tav_gmx_instance& core);

// From bins to limited samples, in the full variant by way of the device chain.
void run_tail(ChainContext& chain);

// Publishes the sums that the stages have gathered.
void update_visualizer(ChainContext& chain);

}  // namespace tav
