// Stand-in: walks a packed block of processing parameters.
//
// A block is a sequence of 32-bit words in the machine's byte order, at any alignment:
//
//     device (0 for none), number of parameters, and for each parameter: id, number of values, the values
//
// It is well formed when it ends exactly with its last parameter.
#pragma once

#include <system/audio.h>

#include <cstddef>
#include <cstdint>
#include <vector>

class EffectParamParser {
public:
    EffectParamParser(const void* data, uint32_t size);

    bool validate() const { return mValid; }

    // Goes to before the first parameter.
    void begin();
    // Goes to the next parameter; false after the last, and at once for a block that is not well formed.
    bool next();

    audio_devices_t device() const;

    // The parameter that next() has gone to.
    int32_t id() const { return mWords[mCurrent]; }
    int32_t count() const { return mWords[mCurrent + 1]; }
    const int32_t* values() const { return mWords.data() + mCurrent + kHeaderWords; }

private:
    // Of the block and of a parameter alike.
    static constexpr size_t kHeaderWords = 2;

    bool isWellFormed() const;

    std::vector<int32_t> mWords;
    bool mValid = false;
    size_t mCurrent = 0;
    size_t mNext = kHeaderWords;
};
