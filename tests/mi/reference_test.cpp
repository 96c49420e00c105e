// Training would hide a wrong feature, so the whole clip vector is held to tools/clip_vector_reference.py.
#include <array>
#include <cmath>
#include <complex>

#include "mi/analyser.h"

namespace tav::test {
namespace {

constexpr double kReference[] = {
#include "mi/tables/reference_clip_vector.inc"
};

// Enough to fill the longest history.
constexpr uint32_t kFrames = 270;

// The reference's `test_signal`: a beat, a moving spectrum and a moving image.
class ReferenceSignal {
public:
    void operator()(HybridBlock& block, uint32_t frame) {
        const uint32_t first_slot = blocks_++ % kBlocksPerFrame * kSlots;
        if (first_slot == 0) make_frame(frame);
        for (uint32_t channel : {kLeft, kRight}) {
            for (uint32_t slot = 0; slot < kSlots; ++slot) {
                std::copy_n(frame_[channel][first_slot + slot], kBins, &block.at(channel, slot, 0));
            }
        }
    }

private:
    static vmr_complex narrowed(std::complex<double> x) { return {float(x.real()), float(x.imag())}; }

    std::complex<double> random_complex() { return {random_.uniform(), random_.uniform()}; }

    void make_frame(uint32_t frame) {
        const double level = (frame % 11 < 5 ? 1.0 : 0.2) * (1 + 0.5 * random_.uniform());
        for (uint32_t bin = 0; bin < kBins; ++bin) {
            const double gain = level * (1.1 + random_.uniform()) / (4 + bin);
            const std::complex<double> transfer{0.4 + random_.uniform(), 0.5 * random_.uniform()};
            const double diffuse = random_.uniform();
            for (uint32_t slot = 0; slot < mi::kFrameSlots; ++slot) {
                const std::complex<double> source = gain * random_complex();
                frame_[kLeft][slot][bin] = narrowed(source);
                frame_[kRight][slot][bin] = narrowed(source * transfer + gain * diffuse * random_complex());
            }
        }
    }

    Random random_{1};
    uint32_t blocks_ = 0;
    vmr_complex frame_[2][mi::kFrameSlots][kBins]{};
};

TEST(MiReference, EveryValueOfTheClipVectorMatches) {
    Analyser analyser;
    analyser.run(2, kFrames, ReferenceSignal());

    // The classifier has scaled the values for its models, and keeps four of its own results among them.
    Signal values = scaled(analyser.clip, 2);
    std::fill_n(&values[mi::kFirstStageSlot.first], 4, 0.0f);
    for (const float cue : analyser.cues) values.push_back(64 * cue);

    ASSERT_EQ(values.size(), std::size(kReference));
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_NEAR(values[i], kReference[i], 1e-4 * std::abs(kReference[i]) + 5e-8) << "value " << i;
    }
}

}  // namespace
}  // namespace tav::test
