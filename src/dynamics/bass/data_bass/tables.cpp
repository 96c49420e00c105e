/*
 * Builds the data bass's interpolator at compile time and gathers it with two filterbank tables in
 * one block. The real low-pass is turned tap by tap through a growing angle, which makes it
 * complex. The block only points at the finished arrays, which have static storage, so it owns
 * nothing.
 */
#include "dynamics/bass/data_bass/tables.h"

#include "base/const_math.h"
#include "dsp/complex_math.h"

using namespace tav;

namespace {

// The low-delay prototype for eight bands, in time order.
constexpr std::array<double, kInterpolatorTaps> kLowPass = {
    -0.000795, -0.004365, -0.00962,  -0.015586, -0.020671, -0.023143, -0.021317, -0.013574, 0.00221,   0.030781,
    0.07164,   0.126595,  0.19599,   0.278665,  0.372006,  0.472217,  0.5746,    0.673617,  0.763865,  0.839899,
    0.896834,  0.930736,  0.938983,  0.920549,  0.876126,  0.807722,  0.719398,  0.616046,  0.503358,  0.387301,
    0.273658,  0.167641,  0.073558,  -0.005436, -0.067411, -0.111739, -0.139019, -0.150909, -0.149873, -0.138879,
    -0.121076, -0.099464, -0.076672, -0.054804, -0.035375, -0.019309, -0.007002, 0.0016,    0.006903,  0.009556,
    0.01032,   0.009952,  0.009093,  0.008192,  0.007482,  0.007007,  0.006686,  0.006387,  0.005999,  0.005463,
    0.004765,  0.003917,  0.002939,  0.001862,  0.000725,  -0.000307, -0.001169, -0.001761, -0.002015, -0.001934,
    -0.001602, -0.001153, -0.000724, -0.000491, -0.000412, -0.000405, -0.000362, -0.000234, -0.000055, 0.000094};

// The angle grows by a quarter turn for every kWetSamplesPerSlot taps, which moves the passband
// from around zero to around that frequency. The low-pass value is the radius, so a negative one
// points the opposite way.
constexpr vmr_complex interpolator_tap(size_t n) {
    const double turns = static_cast<double>(n) / (4 * kWetSamplesPerSlot);
    return polar_turns(kLowPass[n], turns);
}

}  // namespace

constinit const std::array<vmr_complex, kInterpolatorTaps> TAV_GMX_PVT_PROTO_COEF =
    const_math::tabulate<vmr_complex, kInterpolatorTaps>(interpolator_tap);

constinit const tav_gmx_pvt_data_bass_coef_block tav::kDataBassCoefBlock = {
    .analysis_prototype = TAV_GMX_PVT_MFB_RCP10KM_P4_319SC_8.data(),
    .analysis_twiddles = TAV_GMX_PVT_MFB_TWID8O.data(),
    .interpolator = TAV_GMX_PVT_PROTO_COEF.data()};
