// How many values a parameter must bring. Many say in their first one or two values how many follow; a rule trusts
// neither that these are there nor that they are sensible, and logs why it refuses.
#pragma once

#include <cstdint>

#include "effect/params/param_id.h"

namespace tav {

class CountCheck {
public:
    // `values` is not empty.
    CountCheck(TavParamId id, ParamValues values, const char* logTag) : mId(id), mValues(values), mLogTag(logTag) {}

    bool any() const { return true; }

    template <int32_t kLeast, int32_t kMost = kLeast>
    bool values() const {
        return (count() >= kLeast && count() <= kMost) || refuse();
    }

    // [B][B frequencies] and further arrays of B values, `kArrays` in all.
    template <int32_t kArrays>
    bool bands() const {
        return isBandSet(kArrays);
    }

    // [B][C][B frequencies][C arrays of B gains]
    bool bandsPerChannel() const;
    // [C][at least C amounts]
    bool amountPerChannel() const;
    // [C][155][C blocks of 155]
    bool equalizerBlocks() const;
    // [C][6][C sets of 6]
    bool sibilanceSets() const;
    bool downmixCoefficients() const;

private:
    const char* logTag() const { return mLogTag; }
    int32_t count() const { return static_cast<int32_t>(mValues.size()); }
    // 0 when it is missing.
    int32_t header(size_t index) const { return index < mValues.size() ? mValues[index] : 0; }

    bool refuse() const;
    bool isBandSet(int64_t arrays) const;
    bool isBlockList(int64_t blockValues) const;

    TavParamId mId;
    ParamValues mValues;
    const char* mLogTag;
};

using CountRule = bool (CountCheck::*)() const;

// A type and 154 coefficients.
inline constexpr int32_t kEqualizerBlockValues = 155;

}  // namespace tav
