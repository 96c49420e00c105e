/*
 * Splits each frame's magnitude into its strongest peak, its second strongest peak and what
 * remains, then describes a clip of such frames. Frame processing works on a copy of the spectrum,
 * cuts out two peaks in turn and pushes one row of three values into the history. Clip processing
 * takes the rows back, summarises each column, and measures for the two residual columns how far
 * the loudest frames stand above the others. The scaling is spread over both stages, so a gain in
 * one has to be changed together with its counterpart in the other.
 */
#include "mi/features/residual.h"

#include <algorithm>
#include <array>

#include "mi/clip_vector.h"
#include "mi/features/history.h"
#include "mi/state.h"

using namespace tav;
using namespace tav::mi;

namespace {

// Besides naming the columns, the values of the two residuals serve as offsets into the top values
// and ratios of the output, so these two must stay 0 and 1.
enum Column : uint32_t { kFirstResidual, kSecondResidual, kSecondPeak, kColumns };

}  // namespace

struct tav_gmx_pvt_resi_state {
    History<kColumns> history;
};

namespace {

using State = tav_gmx_pvt_resi_state;

struct ClipWork {
    Clip<kColumns> clip;
    std::array<float, kMaxClipFrames> series;
};

// Positions in the output.
constexpr uint32_t kMeans = 0;
constexpr uint32_t kDeviations = 3;
constexpr uint32_t kTops = 6;
constexpr uint32_t kRatios = 8;
constexpr uint32_t kRecentDeviations = 10;

// A peak takes this many bins below it along, and one fewer above.
constexpr uint32_t kPeakReach = 5;
constexpr uint32_t kSalientFrames = 2;

constexpr float kPeakGain = 1.0f / 16;
constexpr float kResidualClipGain = 1.0f / 16;
constexpr float kPeakClipGain = 1.0f / 128;

// Returns the peak's sum.
float remove_strongest_peak(std::span<float> spectrum) {
    // For a peak at bin 20 this clears bins 15 to 24. For one at bin 2 the unsigned subtraction is
    // held at 0, and bins 0 to 6 go. Clearing them lets a second call find the next peak.
    const uint32_t peak = TAV_GMX_PVT_mi_vec_max_index(spectrum.data(), static_cast<int32_t>(spectrum.size()));
    const uint32_t first = peak - std::min(peak, kPeakReach);
    const auto bins = spectrum.subspan(first, std::min<size_t>(peak + kPeakReach, spectrum.size()) - first);
    const float total = sum(bins);
    std::ranges::fill(bins, 0.0f);
    return total;
}

// Room for the sum of a series of this length.
float sum_headroom(uint32_t count) { return count > 32 ? 64.0f : 32.0f; }

}  // namespace

uint32_t TAV_GMX_PVT_resi_query_memory() { return bytes_for<State>(); }
// Each processing step starts its own arena at the beginning of the scratch, so the larger of the
// two needs is enough.
uint32_t TAV_GMX_PVT_resi_query_scratch() { return std::max(bytes_for<BinArray>(), bytes_for<ClipWork>()); }
uint32_t TAV_GMX_PVT_resi_query_clip_mem() { return kResidualSlot.bytes(); }

State* TAV_GMX_PVT_resi_init(void* memory, const tav_gmx_pvt_mi_feature_config* config) {
    return make_feature<State>(memory, *config);
}

void TAV_GMX_PVT_resi_reset(State* state, uint32_t start_frame) {
    if (state != nullptr) state->history.reset(start_frame);
}

void TAV_GMX_PVT_resi_close(State* state) { wipe(state); }

void TAV_GMX_PVT_resi_frame_process(State* state, const tav_gmx_pvt_mi_frame* frame, void* scratch) {
    BinArray& rest = *Arena(scratch).take<BinArray>();
    rest = frame->magnitudes;
    // The order matters: the second call sees the spectrum that the first one left.
    const float first_peak = remove_strongest_peak({rest.data(), frame->bins});
    const float second_peak = remove_strongest_peak({rest.data(), frame->bins});

    const float to_energy = power_of_two(-frame->energy_shift);
    const float to_reference = power_of_two(frame->reference_exponent - frame->exponent);
    // The peak is a sum of magnitudes and the energy is scaled down by `energy_shift`, so the peak
    // is brought to the same scale first. The clamp stops rounding from giving a negative rest.
    const float residual = std::max(0.0f, frame->energy - first_peak * to_energy);
    state->history.push({residual * to_reference, (residual - second_peak * to_energy) * to_reference,
                         second_peak * kPeakGain * to_reference});
}

void TAV_GMX_PVT_resi_clip_process(State* state, float mean_energy, float* out, void* scratch) {
    auto& [clip, series] = *Arena(scratch).take<ClipWork>();
    // The clip is taken before the energy is tested, so a silent clip goes through the history
    // too. The test below also catches a NaN.
    state->history.take_clip(clip);
    if (!(mean_energy > 0.0f)) {
        std::fill_n(out, kResidualSlot.size, 0.0f);
        return;
    }

    const float gain = 0.5f / mean_energy;
    const StatisticsOut statistics = {out + kMeans, out + kDeviations, out + kRecentDeviations};
    clip.summarise(statistics);
    statistics.scale(kFirstResidual, 2, gain * kResidualClipGain);
    statistics.scale(kSecondPeak, 1, gain * kPeakClipGain);

    const float series_gain = 1.0f / sum_headroom(clip.frames);
    for (const Column column : {kFirstResidual, kSecondResidual}) {
        // The series is divided by the headroom and the saliency function multiplies it back: for
        // 48 frames by 1/64, then by 64/16. That leaves 1/16, the gain of the means.
        clip.gather(series.data(), [=](const auto& row) { return row[column] * series_gain; });
        TAV_GMX_PVT_resi_calc_saliency_contrast(series.data(), clip.frames, kSalientFrames, out + kTops + column,
                                                out + kRatios + column, series.data(), gain);
    }
}

// Sorts ascending, so the m largest values end up last. The ratio does not depend on `scale`,
// except where the others are negligible: there it takes the top value instead of dividing by
// almost nothing, so `*top` has to be written first.
void TAV_GMX_PVT_resi_calc_saliency_contrast(const float* values, uint32_t n, uint32_t m, float* top, float* ratio,
                                             float* work, float scale) {
    constexpr float kNegligible = 0x1p-16f;
    constexpr float kRatioGain = 0x1p-15f;
    TAV_GMX_PVT_mi_vec_bubble_sort(values, work, n);
    const float salient = mean({work + n - m, m});
    const float others = mean({work, n - m});
    *top = salient * scale * (sum_headroom(n) * kResidualClipGain);
    *ratio = others * scale < kNegligible ? *top : salient / others * kRatioGain;
}
