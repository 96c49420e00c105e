// The forward FFTs beside FFTW's. Our kernels destroy their input, so every transform is fed silence, which stays
// silence; time does not depend on the values as long as none is subnormal.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "dsp/complex_math.h"
#include "dsp/fft/fft.h"
#include "dsp/fft/real_fft.h"

namespace {

// Aligned as FFTW's vector code needs it.
class Buffer {
public:
    explicit Buffer(int32_t count) : floats_(fftwf_alloc_real(2 * count), fftwf_free), count_(count) { clear(); }

    void clear() { std::fill_n(floats(), 2 * count_, 0.0f); }
    float* floats() { return floats_.get(); }
    vmr_complex* ours() { return tav::as_complex(floats()); }
    fftwf_complex* theirs() { return reinterpret_cast<fftwf_complex*>(floats()); }

private:
    std::unique_ptr<float, decltype(&fftwf_free)> floats_;
    int32_t count_;
};

// The argument is the number of complex values.
struct Transform {
    explicit Transform(const benchmark::State& state) : n(static_cast<int32_t>(state.range(0))), in(n), out(n + 1) {}

    void time_plan(benchmark::State& state, fftwf_plan plan) {
        in.clear();  // planning writes to the buffers
        for (auto _ : state) fftwf_execute(plan);
        fftwf_destroy_plan(plan);
    }

    int32_t n;
    Buffer in;
    Buffer out;
};

constexpr unsigned kPlanning = FFTW_MEASURE | FFTW_DESTROY_INPUT;

void complex_fft(benchmark::State& state) {
    Transform t(state);
    const vmr_fft_kernel kernel = VMR_r4_cplx_fwd_unscaled(t.n);
    for (auto _ : state) kernel(t.out.ours(), t.in.ours());
}

void complex_fft_fftw(benchmark::State& state) {
    Transform t(state);
    t.time_plan(state, fftwf_plan_dft_1d(t.n, t.in.theirs(), t.out.theirs(), FFTW_FORWARD, kPlanning));
}

void real_fft(benchmark::State& state) {
    Transform t(state);
    for (auto _ : state) VMR_r4_rfft_nn(t.in.floats(), t.out.ours(), t.n);
}

void real_fft_fftw(benchmark::State& state) {
    Transform t(state);
    t.time_plan(state, fftwf_plan_dft_r2c_1d(2 * t.n, t.in.floats(), t.out.theirs(), kPlanning));
}

// 64, 128 and 256 run per slot and channel; the others stand for their kind of plan.
void complex_lengths(benchmark::internal::Benchmark* benchmark) {
    for (const int n : {16, 32, 64, 128, 256, 1024, 4096, 48, 90, 480, 960}) benchmark->Arg(n);
}

BENCHMARK(complex_fft)->Apply(complex_lengths);
BENCHMARK(complex_fft_fftw)->Apply(complex_lengths);
BENCHMARK(real_fft)->Arg(32)->Arg(512);
BENCHMARK(real_fft_fftw)->Arg(32)->Arg(512);

}  // namespace
