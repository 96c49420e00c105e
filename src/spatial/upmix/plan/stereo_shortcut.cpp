/*
 * Turns one upmix node into a table of complex gains and applies that table to the whole block in
 * place. take_stereo_shortcut points each output at its rows and its gain row, runs the node once
 * on probe bins to fill the gains, and hands the outputs to apply_matrix, which mixes both inputs
 * into them band by band. The caller must have configured the node, as the probe run needs its
 * results.
 */
#include "spatial/upmix/plan/stereo_shortcut.h"

#include <span>

namespace tav {
namespace {

// Two bins per band: the first sounds in input a alone, the second in input b alone.
using ProbeRow = std::array<vmr_complex, 2 * kMaxBands>;
// Each probe band is two bins wide: band 0 ends at bin 2 and band 3 at bin 8, which matches the 2
// * band indexing of the gains.
constexpr auto kProbeBandEnds = const_math::tabulate<uint32_t, kMaxBands>([](size_t band) { return 2 * (band + 1); });

struct Output {
    ProbeRow gains;
    std::array<vmr_complex*, kSlots> rows;
    bool is_complex;  // only outputs that are turned by a quarter have imaginary gains
};

template <typename Bins, typename Values>
void write_output(Bins at, const Output& output, uint32_t band, const Values& a, const Values& b) {
    const vmr_complex from_a = output.gains[2 * band];
    const vmr_complex from_b = output.gains[2 * band + 1];
    if (output.is_complex) {
#pragma GCC unroll kSlots
        for (uint32_t slot = 0; slot < kSlots; ++slot) {
            // A gain re + j im turns a sample x into x * re + j (x * im), so the imaginary shares
            // are summed first and turned by a single times_j.
            const auto steered = times_j(a[slot] * from_a.im + b[slot] * from_b.im);
            at.write(output.rows[slot], steered + (a[slot] * from_a.re + b[slot] * from_b.re));
        }
    } else {
#pragma GCC unroll kSlots
        for (uint32_t slot = 0; slot < kSlots; ++slot)
            at.write(output.rows[slot], a[slot] * from_a.re + b[slot] * from_b.re);
    }
}

// Reads a bin of both inputs before it writes that bin anywhere, so the inputs may be among the outputs.
void apply_matrix(std::span<const Output> outputs, const Output& in_a, const Output& in_b, const uint32_t* band_ends) {
    for (uint32_t band = 0; band < kMaxBands; ++band) {
        for_bins(band_start(band_ends, band), band_ends[band], [&](auto at) {
            // The null pointer is not read, as decltype does not evaluate its operand.
            std::array<decltype(at.read(nullptr)), kSlots> a, b;
#pragma GCC unroll kSlots
            for (uint32_t slot = 0; slot < kSlots; ++slot) {
                a[slot] = at.read(in_a.rows[slot]);
                b[slot] = at.read(in_b.rows[slot]);
            }
            for (const Output& output : outputs) write_output(at, output, band, a, b);
        });
    }
}

}  // namespace

void take_stereo_shortcut(const clvec_buffer& block, const tav_gmx_pvt_ngcs_upmix_plan& plan,
                          tav_gmx_pvt_ngcs_upmixer& node, const tav_gmx_pvt_ngcs_configure_results& results,
                          const uint32_t* band_ends, bool centre_spreading, void* node_scratch) {
    const tav_gmx_pvt_ngcs_stage& stage = plan.stages[0];
    const tav_gmx_pvt_ngcs_node_config& config = *stage.node;

    std::array<Output, kMaxNodeChannels> outputs;
    std::array<vmr_complex*, kMaxNodeChannels> responses{};
    for (uint32_t position = 0; position < config.channels; ++position) {
        Output& output = outputs[position];
        for (uint32_t slot = 0; slot < kSlots; ++slot)
            output.rows[slot] = block.data[stage.channel_map[position]][slot];
        output.is_complex = config.phase_flags[position] != 0;
        responses[position] = output.gains.data();
    }

    ProbeRow probe_a, probe_b;
    for (uint32_t band = 0; band < kMaxBands; ++band) {
        // The four lanes are two complex bins as re, im pairs. Input a is (gain, 0) and input b is
        // (0, gain), so the even bin of a response is the gain from a and the odd bin the gain
        // from b.
        TwoBins{2 * band}.write(probe_a.data(), F4(plan.gain, 0, 0, 0));
        TwoBins{2 * band}.write(probe_b.data(), F4(0, 0, plan.gain, 0));
    }
    TAV_GMX_PVT_ngcs_upmixer_process(&node, kProbeBandEnds.data(), &config, &results, false, centre_spreading,
                                     probe_a.data(), probe_b.data(), responses.data(), node_scratch);

    // The inputs' channels are node outputs too, so their rows are found under their node
    // positions.
    apply_matrix(std::span(outputs).first(config.channels), outputs[stage.input_a], outputs[stage.input_b], band_ends);
}

}  // namespace tav
