#include "signal/pair_mix.h"

#include "signal/bin_loop.h"
#include "signal/layout.h"

using namespace tav;

void TAV_GMX_PVT_shuffle_process_inplace(const clvec_buffer* view) {
    // Slightly below the square root of a half, on purpose.
    constexpr float kGain = 0.70700073f;
    for (uint32_t slot = 0; slot < view->slots; ++slot) {
        vmr_complex* first = view->data[kLeft][slot];
        vmr_complex* second = view->data[kRight][slot];
        for_bins(0, view->bins, [=](auto bins) {
            const auto a = bins.read(first);
            const auto b = bins.read(second);
            bins.write(first, (a + b) * kGain);
            bins.write(second, (a - b) * kGain);
        });
    }
}

void TAV_GMX_PVT_VMRcand_CLCLmixCLCLSSSSU_inplace(vmr_complex* x, vmr_complex* y, float a, float b, float c, float d,
                                                  uint32_t count) {
    for_bins(0, count, [=](auto bins) {
        const auto old_x = bins.read(x);
        const auto old_y = bins.read(y);
        bins.write(x, old_x * a + old_y * b);
        bins.write(y, old_x * c + old_y * d);
    });
}
