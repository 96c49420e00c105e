#include "effect/params/count_rules.h"

#include "core/tav_gmx.h"
#include "effect/log.h"

// Products of header values are formed in 64 bits, where they cannot overflow.
namespace tav {

bool CountCheck::refuse() const {
    TAV_ERROR("Invalid values length %i for parameter %s!", count(), tavParamName(mId).c_str());
    return false;
}

bool CountCheck::isBandSet(int64_t arrays) const {
    if (count() == arrays * header(0) + 1) return true;
    TAV_ERROR("Invalid values length %i for parameter %s with nBands %u!", count(), tavParamName(mId).c_str(),
              static_cast<uint32_t>(header(0)));
    return false;
}

bool CountCheck::isBlockList(int64_t blockValues) const {
    return header(1) == blockValues && count() == header(0) * blockValues + 2;
}

bool CountCheck::bandsPerChannel() const {
    const int32_t bandCount = header(0);
    const int32_t channels = header(1);
    if (bandCount >= 0 && channels >= 0 && count() == bandCount * (int64_t{channels} + 1) + 2) return true;
    TAV_ERROR("Invalid values length %i for parameter %s with nBands %d and channels %d!", count(),
              tavParamName(mId).c_str(), bandCount, channels);
    return false;
}

bool CountCheck::amountPerChannel() const {
    if (header(0) >= 0 && count() > header(0)) return true;
    TAV_ERROR("Invalid values length %i for parameter %s with nChs %d!", count(), tavParamName(mId).c_str(), header(0));
    return false;
}

bool CountCheck::equalizerBlocks() const {
    if (isBlockList(kEqualizerBlockValues)) return true;
    TAV_ERROR("Invalid values length %i for parameter %s with channels %d and nParams(gains plus headroom) %d!",
              count(), tavParamName(mId).c_str(), header(0), header(1));
    return false;
}

bool CountCheck::sibilanceSets() const {
    if (isBlockList(TAV_GMX_SIBILANCE_AMOUNTS)) return true;
    TAV_ERROR("Invalid values length %i for parameter %s with channels %d and ap_amounts %d!", count(),
              tavParamName(mId).c_str(), header(0), header(1));
    return false;
}

bool CountCheck::downmixCoefficients() const {
    if (mValues.size_bytes() == sizeof(tav_gmx_downmix_coefs)) return true;
    TAV_ERROR("Invalid values length %i for parameter %i!", count(), mId);
    return false;
}

}  // namespace tav
