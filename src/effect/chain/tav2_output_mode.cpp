/*
 * Works out the core's output mode from the two masks, the `dom` values and the headphone
 * virtualizer's mode, and sends it along with a mix matrix where the mode takes one. Matrices
 * parsed from `dom` are kept by mode and come before the defaults. The last mode sent is
 * remembered in mSettings, so an unchanged one is not sent twice.
 */
#include <utility>

#include "effect/chain/stereo_matrices.h"
#include "effect/chain/tav2_process.h"
#include "effect/log.h"

namespace {

// Values of domKind, and of domLayout for loudspeakers.
constexpr int32_t kLoudspeakers = 0;
constexpr int32_t kHeadphones = 1;
constexpr int32_t kOneLoudspeaker = 0;
constexpr int32_t kLoudspeakerPair = 1;

// A matrix in `dom` opens with its mode and its length.
constexpr size_t kMatrixHeaderValues = 2;

// The core gets a bare pointer without a length, so a matrix must have at least as many entries as
// the default one: 2 for mono, 12 for virtual 5.1. The std::cmp functions compare by value across
// signedness, so a length of -1 is refused instead of turning into a huge one.
bool isWholeMatrix(tav_gmx_output_mode mode, int32_t length, size_t available) {
    return std::cmp_greater_equal(length, tav::defaultStereoMatrix(mode).size()) &&
           std::cmp_less_equal(length, available);
}

}  // namespace

// `dom` counts only for a stereo output; any other mask has its mode fixed by its layout.
tav_gmx_output_mode Tav2Process::chooseOutputMode() const {
    if (mOutputMask != AUDIO_CHANNEL_OUT_STEREO) return tav::findStreamLayout(mOutputMask)->outputMode;

    const bool isStereoInput = mInputMask == AUDIO_CHANNEL_OUT_STEREO;
    if (mDom.domEnable && mDom.domKind == kLoudspeakers && mDom.domLayout == kLoudspeakerPair) {
        return isStereoInput ? TAV_GMX_OUTPUT_VIRTUAL_5_1 : TAV_GMX_OUTPUT_VIRTUAL_5_1_2;
    }
    if (mDom.domEnable && mDom.domKind == kHeadphones) {
        const bool isFlat =
            isStereoInput && mHeadphoneVirtualizerMode.value_or(TAV_GMX_VIRTUALIZER_BASIC) == TAV_GMX_VIRTUALIZER_BASIC;
        return isFlat ? TAV_GMX_OUTPUT_HEADPHONE : TAV_GMX_OUTPUT_HEADPHONE_HEIGHT;
    }
    // domEnable is not asked here: a domKind and domLayout of 0 give mono even while it is 0,
    // provided low latency is not disabled.
    const bool isMono = !mLowLatencyDisabled && mDom.domKind == kLoudspeakers && mDom.domLayout == kOneLoudspeaker;
    return isMono ? TAV_GMX_OUTPUT_MONO : TAV_GMX_OUTPUT_STEREO;
}

void Tav2Process::updateOutputMode() {
    const tav_gmx_output_mode mode = chooseOutputMode();
    const tav_gmx_mix_matrix* matrix = nullptr;
    // An empty default marks a mode that takes no matrix. It is sent with null, even if `dom`
    // brought one for it.
    if (const auto fallback = tav::defaultStereoMatrix(mode); !fallback.empty()) {
        matrix = getMixMatrix(mode);
        if (!matrix) {
            TAV_WARNING("%s: no mix matrix for output mode %d, use the default one", __func__, mode);
            matrix = fallback.data();
        }
    }

    // Deliberately, a new matrix alone is not sent: it waits for the next change of mode.
    if (!mCore || mode == mSettings.outputMode) return;
    mSettings.outputMode = mode;
    tav_gmx_output_mode_set(mCore, mode, audio_channel_count_from_out_mask(mOutputMask), matrix);
    TAV_LOG(kCommand, "TAV output mode set to %d with output channel mask 0x%X and %s mix matrix.", mode, mOutputMask,
            matrix ? "custom" : "null");
}

// mSettings.outputMode is left alone, so it still holds the mode that updateOutputMode chose.
void Tav2Process::forcePlainStereo() {
    if (mOutputMask == AUDIO_CHANNEL_OUT_STEREO) tav_gmx_output_mode_set(mCore, TAV_GMX_OUTPUT_STEREO, 0, nullptr);
}

const tav_gmx_mix_matrix* Tav2Process::getMixMatrix(tav_gmx_output_mode mode) const {
    // The pointer reaches into mMixMatrices and is good until parseMixMatrix next clears it.
    const ssize_t index = mMixMatrices.indexOfKey(mode);
    return index >= 0 ? mMixMatrices.valueAt(index).data() : nullptr;
}

void Tav2Process::parseMixMatrix(int32_t count, const int32_t* values) {
    mMixMatrices.clear();
    if (count < 1) {
        TAV_LOG(kCommand, "There's no mix matrix");
        return;
    }

    tav::ParamValues rest(values, count);
    do {
        // A bad entry ends the parsing, but the matrices read before it stay. The old ones are
        // gone in either case.
        if (rest.size() <= kMatrixHeaderValues || !isWholeMatrix(rest[0], rest[1], rest.size() - kMatrixHeaderValues)) {
            TAV_ERROR("Mix matrix is not correct");
            return;
        }
        const tav_gmx_output_mode mode = rest[0];
        const tav::ParamValues matrix = rest.subspan(kMatrixHeaderValues, rest[1]);
        TAV_LOG(kCommand, "Got TAV mix matrix (length=%d) for processing mode %d", rest[1], mode);
        mMixMatrices.add(mode, {matrix.begin(), matrix.end()});
        // For a mono matrix of 2 entries this steps over 2 + 2 values. One or two values left at
        // the end are too few for another matrix and are ignored.
        rest = rest.subspan(kMatrixHeaderValues + matrix.size());
    } while (rest.size() > kMatrixHeaderValues);
}
