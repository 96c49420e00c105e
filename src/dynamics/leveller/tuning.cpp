#include "dynamics/leveller/tuning.h"

#include <algorithm>
#include <numbers>

#include "base/const_math.h"

namespace tav {
namespace {

// Time constants shorten up to band 15; the bands above share its values.
constexpr size_t kTimedBands = 16;
using TimedBands = std::array<float, kTimedBands>;

constexpr size_t timed_band(size_t band) { return std::min(band, kTimedBands - 1); }

constexpr double kFullProfileSeconds = kFullProfileTimeMs / 1000.0;
constexpr double kTargetDbPerSecond = 48;
constexpr uint32_t k48kHz = 48000;

// At 48 kHz.
constexpr TimedBands kEqualizerGainRelease = {0.9976711f, 0.997525f,  0.9973615f, 0.9972114f, 0.9970031f, 0.9967461f,
                                              0.9965042f, 0.9962718f, 0.9959337f, 0.9954918f, 0.9948275f, 0.9939051f,
                                              0.9929053f, 0.9914916f, 0.9894426f, 0.9874848f};
constexpr TimedBands kEqualizerAttack = {0.6765493f, 0.6923576f, 0.7083291f, 0.7216187f, 0.7381902f, 0.7561275f,
                                         0.7709224f, 0.7835506f, 0.7996339f, 0.8173894f, 0.8388836f, 0.8615474f,
                                         0.8798879f, 0.8988642f, 0.9177392f, 0.930213f};
constexpr TimedBands kGainFallLimits = {-0.001038951f, -0.001100072f, -0.001168833f, -0.001246763f,
                                        -0.001335828f, -0.001438598f, -0.001558497f, -0.001700201f,
                                        -0.00187025f,  -0.002078093f, -0.002337908f, -0.002671976f,
                                        -0.003117429f, -0.003741121f, -0.004676793f, -0.005609811f};
constexpr TimedBands kGainRiseWeights = {0.9396958f, 0.9362636f, 0.9324173f, 0.9280773f, 0.9231419f, 0.9174797f,
                                         0.9109176f, 0.9032226f, 0.8940741f, 0.8830181f, 0.8693895f, 0.8521747f,
                                         0.8297492f, 0.7993388f, 0.7557939f, 0.7147348f};
constexpr TimedBands kGainFallWeights = {0.9808576f, 0.9797429f, 0.9784905f, 0.9770729f, 0.9754553f, 0.9735922f,
                                         0.971423f,  0.9688655f, 0.9658054f, 0.9620782f, 0.9574392f, 0.9515074f,
                                         0.9436549f, 0.9327692f, 0.9166732f, 0.9008996f};

// The input weights as tuned at 48 kHz, which the other rates derive from the weights of the previous value.
constexpr TimedBands kGainRiseInputs48k = {0.06030422f, 0.06373642f, 0.06758266f, 0.07192267f, 0.0768581f, 0.08252034f,
                                           0.0890824f,  0.09677746f, 0.1059259f,  0.1169819f,  0.1306105f, 0.1478253f,
                                           0.1702508f,  0.2006613f,  0.2442061f,  0.2852652f};
constexpr TimedBands kGainFallInputs48k = {0.01914242f, 0.02025708f, 0.02150955f, 0.0229271f,  0.02454469f, 0.02640785f,
                                           0.02857704f, 0.03113453f, 0.03419466f, 0.03792182f, 0.04256075f, 0.04849259f,
                                           0.05634508f, 0.06723084f, 0.08332675f, 0.09910043f};

// The values that do not follow from those at 48 kHz.
struct Rate {
    uint32_t hz;
    BandArray ear_transmission;
    // The loudness model's pair, as tuned: near, but not exactly, the 48 kHz pair carried over.
    tav_gmx_pvt_ldn_smoothing_record fast;
    tav_gmx_pvt_ldn_smoothing_record normal;
    TimedBands gain_rise_lags;
    uint32_t pause_blocks;  // five seconds
    // As tuned, within a step of the 48 kHz values carried over.
    tav_gmx_pvt_leveler_timing leveler_timing;
    tav_gmx_pvt_agc_params agc;

    constexpr uint32_t bands() const { return band_layout(hz).band_count; }
    constexpr double blocks_per_second() const { return static_cast<double>(hz) / kBlockSamples; }
    constexpr double stretch() const { return 48000.0 / hz; }

    // A change per block and a one-pole weight, from their values at 48 kHz.
    constexpr float step(float at_48k) const { return static_cast<float>(double{at_48k} * stretch()); }
    constexpr float weight(float at_48k) const {
        return static_cast<float>(const_math::pow(double{at_48k}, stretch()));
    }

    constexpr BandArray weights(const TimedBands& at_48k) const {
        return const_math::tabulate<float, kMaxBands>([&](size_t band) { return weight(at_48k[timed_band(band)]); });
    }

    constexpr tav_gmx_pvt_ldn_smoothing_record smoothing(float fall_limit, float rise_lag, float rising,
                                                         float falling) const {
        return {step(fall_limit),
                rise_lag,
                {weight(rising), 1.0f - weight(rising)},
                {weight(falling), 1.0f - weight(falling)}};
    }
};

constexpr Rate k48k = {
    .hz = k48kHz,
    .ear_transmission = {-0.13864253f,   -0.07167583f,  -0.040000003f, -0.023071267f, -0.0098557705f,
                         -0.0019513573f, 0.0015144217f, 0.0074999994f, 0.012912088f,  0.021586537f,
                         0.036923077f,   0.04739645f,   0.04466063f,   0.03514423f,   0.019519227f,
                         0.0037217191f,  -0.015f,       -0.038076926f, -0.07057693f,  -0.19962499f},
    .fast = {-0.00823329855f, -0.0508219264f, {0.610849559f, 0.389150441f}, {0.857986212f, 0.142013773f}},
    .normal = {-0.00246999087f, -0.0882385895f, {0.862541974f, 0.137458026f}, {0.955089509f, 0.0449104719f}},
    .gain_rise_lags = {-0.1164601f, -0.1145808f, -0.1125895f, -0.110472f, -0.1082111f, -0.1057861f, -0.1031712f,
                       -0.1003342f, -0.09723395f, -0.09381644f, -0.09000934f, -0.08571235f, -0.08078078f, -0.07499459f,
                       -0.06799519f, -0.0623728f},
    .pause_blocks = 940,
    .leveler_timing = {0.690956414f, 0.157490134f, 0.9926337f, 0.963707089f, 0.977844357f, 0.894023001f},
    .agc = {0.053333335f, -0.0008286512f, -0.0035251416f, 375, 0.999538f, 0.98532164f}};

constexpr Rate k44k = {
    .hz = 44100,
    .ear_transmission = {-0.13864253f,  -0.07720038f,    -0.044687502f, -0.027018074f, -0.012492489f,
                         -0.003428947f, -0.00033671543f, 0.005104415f,  0.010723558f,  0.018140454f,
                         0.03186057f,   0.04566568f,     0.045499504f,  0.035563402f,  0.021408787f,
                         0.0043681045f, -0.014594354f,   -0.03565385f,  -0.06927885f,  -0.16797872f},
    .fast = {-0.00896141492f, -0.0483394079f, {0.584794462f, 0.415205568f}, {0.846442759f, 0.153557211f}},
    .normal = {-0.00268842326f, -0.0855154544f, {0.851336002f, 0.148663998f}, {0.95121634f, 0.0487836823f}},
    .gain_rise_lags = {-0.1136748f, -0.1117982f, -0.1098099f, -0.1076958f, -0.1054388f, -0.1030182f, -0.1004086f,
                       -0.09757778f, -0.09448487f, -0.09107636f, -0.08728047f, -0.0829979f, -0.07808543f, -0.07232581f,
                       -0.06536599f, -0.05978263f},
    .pause_blocks = 860,
    .leveler_timing = {0.668732524f, 0.133740261f, 0.991984844f, 0.960561633f, 0.975908816f, 0.885209739f},
    .agc = {0.058049887f, -0.00090193324f, -0.0038368888f, 344, 0.9994972f, 0.984034f}};

constexpr Rate k32k = {
    .hz = 32000,
    .ear_transmission = {-0.13864253f, -0.10317308f, -0.052788462f, -0.025059171f, -0.012019233f, -0.0025147928f,
                         0.0025961515f, 0.009230769f, 0.014285715f, 0.023269227f, 0.036923077f, 0.046508875f,
                         0.045452487f, 0.03730769f, 0.020443786f, 0.0024208121f, -0.015f, -0.03673077f, -0.074038476f},
    .fast = {-0.0123499501f, -0.0392292514f, {0.477420777f, 0.522579253f}, {0.794731557f, 0.205268458f}},
    .normal = {-0.00370498467f, -0.0753011107f, {0.801069856f, 0.198930115f}, {0.933396459f, 0.0666035637f}},
    .gain_rise_lags = {-0.1031727f, -0.1013085f, -0.09933412f, -0.09723578f, -0.0949968f, -0.09259701f, -0.09001158f,
                       -0.0872093f, -0.08415058f, -0.08078373f, -0.0770398f, -0.07282375f, -0.06799952f, -0.06236256f,
                       -0.05558483f, -0.05018074f},
    .pause_blocks = 625,
    .leveler_timing = {0.574349165f, 0.0625f, 0.988970935f, 0.946057618f, 0.966951311f, 0.845323682f},
    .agc = {0.08f, -0.0012429768f, -0.0052877124f, 250, 0.9993071f, 0.97806346f}};

constexpr tav_gmx_pvt_band_smoother band_smoother(uint32_t bands) {
    tav_gmx_pvt_band_smoother smoother = {.taps = {1.0f, 0.7558391f, 0.3252421f, 0.07883591f, 0.01056915f}, .norm = {}};
    for (uint32_t band = 0; band < bands; ++band) {
        double sum = double{smoother.taps[0]};
        for (uint32_t tap = 1; tap < smoother.taps.size(); ++tap) {
            sum += double{smoother.taps[tap]} * ((band + tap < bands) + (band >= tap));
        }
        smoother.norm[band] = static_cast<float>(1 / sum);
    }
    return smoother;
}

constexpr tav_gmx_pvt_volume_and_ieq_tuning make_tuning(const Rate& rate) {
    const float quarter_second_half_life = rate.weight(0.98532164f);
    const float half_second_half_life = rate.leveler_timing.release;
    const auto block_seconds = static_cast<float>(1 / rate.blocks_per_second());
    const tav_gmx_pvt_ldn_smoothing_record& normal = rate.normal;
    const auto gain_smoothing = [&](size_t band) {
        const size_t i = timed_band(band);
        tav_gmx_pvt_ldn_smoothing_record record =
            rate.smoothing(kGainFallLimits[i], rate.gain_rise_lags[i], kGainRiseWeights[i], kGainFallWeights[i]);
        if (rate.hz == k48kHz) {
            record.rising.input = kGainRiseInputs48k[i];
            record.falling.input = kGainFallInputs48k[i];
        }
        return record;
    };
    return {.downmix_offsets = rate.ear_transmission,
            .asa_reset_params = {.drop_threshold = log_gain_from_db(20.0 * rate.bands()),
                                 .adapt_coef = quarter_second_half_life,
                                 .quiet_limit = static_cast<int32_t>(rate.blocks_per_second() / 4) + 1},
            .asa_event_params = {.smoothing = normal,
                                 .skew_coef = rate.weight(0.94406086f),
                                 .hold_decay = quarter_second_half_life},
            .loudness_params = {.fast = rate.fast, .normal = normal},
            .ieq_params = {.gain_release = rate.weights(kEqualizerGainRelease),
                           .tracker_attack = rate.weights(kEqualizerAttack),
                           .tracker_release = half_second_half_life},
            .ieq_smoother = band_smoother(rate.bands()),
            .gain_calc_params = const_math::tabulate<tav_gmx_pvt_ldn_smoothing_record, kMaxBands>(gain_smoothing),
            .agc_params = rate.agc,
            .leveler_params = {.smoother = band_smoother(rate.bands()),
                               .timing = rate.leveler_timing,
                               .attack_exponent = -block_seconds,
                               .hold_blocks = rate.pause_blocks},
            .time_scale = static_cast<float>(-kFullProfileSeconds / std::numbers::ln2 * rate.blocks_per_second()),
            .target_step = log_gain_from_db(kTargetDbPerSecond / rate.blocks_per_second())};
}

}  // namespace

constexpr tav_gmx_pvt_volume_and_ieq_tuning kLevelerTuning32k = make_tuning(k32k);
constexpr tav_gmx_pvt_volume_and_ieq_tuning kLevelerTuning44k = make_tuning(k44k);
constexpr tav_gmx_pvt_volume_and_ieq_tuning kLevelerTuning48k = make_tuning(k48k);

}  // namespace tav
