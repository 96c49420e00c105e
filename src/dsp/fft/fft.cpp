/*
 * Expands the list of lengths into four kernels for each length and finds them by length at run
 * time. The same list makes the kernels, both pair tables and the index from a length to its table
 * entry, so their order agrees and one index serves both directions. The exported lookups only
 * choose the table and the form.
 */
#include "dsp/fft/fft.h"

#include <array>
#include <cstddef>

#include "dsp/fft/mixed_radix.h"
#include "dsp/fft/power_of_two.h"

namespace tav::fft {
namespace {

// An empty Radices means a power of two, since every mixed-radix plan names at least one radix.
template <Direction D, Scaling S, uint32_t N, uint32_t... Radices>
void kernel(vmr_complex* out, vmr_complex* in) {
    if constexpr (sizeof...(Radices) > 0) {
        mixed_radix<D, S, N, Radices...>(out, in);
    } else if constexpr (N == 16) {
        sixteen_points<D, S>(out, in);
    } else {
        power_of_two<D, S, N>(out, in, in);
    }
}

constexpr uint8_t kNoEntry = 0xFF;

// The powers of two take entries 0 to 11, so length 2 maps to 0 and length 6 to 12. The last entry
// is 42, well clear of kNoEntry.
constexpr auto kEntryOfLength = [] {
    constexpr std::array lengths{TAV_FFT_LENGTHS(TAV_FFT_LENGTH_OF)};
    static_assert(lengths.size() == kFftLengthCount);
    std::array<uint8_t, kMaxFftLength + 1> entries{};
    entries.fill(kNoEntry);
    for (size_t entry = 0; entry < lengths.size(); ++entry) entries[lengths[entry]] = static_cast<uint8_t>(entry);
    return entries;
}();

const vmr_fft_pair* find_pair(const vmr_fft_pair* pairs, int32_t n) {
    // The cast turns a negative n into a huge value, -1 into 4294967295, so one comparison guards
    // both ends of the table. It has to come before the read. 0 passes it and is refused by
    // kNoEntry.
    if (static_cast<uint32_t>(n) > kMaxFftLength || kEntryOfLength[n] == kNoEntry) return nullptr;
    return &pairs[kEntryOfLength[n]];
}

vmr_fft_kernel find_kernel(const vmr_fft_pair* pairs, int32_t n, int form) {
    const vmr_fft_pair* pair = find_pair(pairs, n);
    return pair ? (*pair)[form] : nullptr;
}

}  // namespace
}  // namespace tav::fft

using namespace tav;
using namespace tav::fft;

#define TAV_DEFINE_KERNEL(name, direction, scaling, ...)                      \
    void name(vmr_complex* out, vmr_complex* in) {                            \
        kernel<Direction::direction, Scaling::scaling, __VA_ARGS__>(out, in); \
    }
// Powers of two come without radices, and __VA_OPT__ then drops the comma: the arguments end in 8
// for length 8, but in 12, 4, 3 for length 12.
#define TAV_DEFINE_KERNELS(n, ...)                                                           \
    TAV_DEFINE_KERNEL(VMR_r4_fft_##n, kForward, kUnscaled, n __VA_OPT__(, ) __VA_ARGS__)     \
    TAV_DEFINE_KERNEL(VMR_r4_fft_##n##_s, kForward, kScaled, n __VA_OPT__(, ) __VA_ARGS__)   \
    TAV_DEFINE_KERNEL(VMR_r4_inv_fft_##n, kInverse, kUnscaled, n __VA_OPT__(, ) __VA_ARGS__) \
    TAV_DEFINE_KERNEL(VMR_r4_inv_fft_##n##_s, kInverse, kScaled, n __VA_OPT__(, ) __VA_ARGS__)
TAV_FFT_LENGTHS(TAV_DEFINE_KERNELS)

#define TAV_FORWARD_PAIR(n, ...) {VMR_r4_fft_##n, VMR_r4_fft_##n##_s},
#define TAV_INVERSE_PAIR(n, ...) {VMR_r4_inv_fft_##n, VMR_r4_inv_fft_##n##_s},
const vmr_fft_pair vmr_r4_fwd_pairs[] = {TAV_FFT_LENGTHS(TAV_FORWARD_PAIR)};
const vmr_fft_pair vmr_r4_inv_pairs[] = {TAV_FFT_LENGTHS(TAV_INVERSE_PAIR)};

const uint32_t vmr_non_power_two_lengths[] = {TAV_FFT_MIXED_RADIX_PLANS(TAV_FFT_LENGTH_OF)};
const uint32_t vmr_num_of_non_power_two_lengths = kMixedRadixLengthCount;

const vmr_fft_pair* VMR_r4_cplx_fwd_pair(int32_t n) { return find_pair(vmr_r4_fwd_pairs, n); }
const vmr_fft_pair* VMR_r4_cplx_inv_pair(int32_t n) { return find_pair(vmr_r4_inv_pairs, n); }
vmr_fft_kernel VMR_r4_cplx_fwd_unscaled(int32_t n) { return find_kernel(vmr_r4_fwd_pairs, n, kUnscaledKernel); }
vmr_fft_kernel VMR_r4_cplx_inv_unscaled(int32_t n) { return find_kernel(vmr_r4_inv_pairs, n, kUnscaledKernel); }
vmr_fft_kernel VMR_r4_cplx_fwd_scaled(int32_t n) { return find_kernel(vmr_r4_fwd_pairs, n, kScaledKernel); }
vmr_fft_kernel VMR_r4_cplx_inv_scaled(int32_t n) { return find_kernel(vmr_r4_inv_pairs, n, kScaledKernel); }

int32_t vmr_valid_pair_ptr(const vmr_fft_pair* pair) { return pair != nullptr; }
