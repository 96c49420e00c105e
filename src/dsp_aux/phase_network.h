// Makes one channel lag by 90 degrees at all frequencies (a Hilbert transform), at a delay of 1280 samples. At 48 kHz
// the phase holds to 2.3 degrees from 100 Hz to 23 kHz; DC and the Nyquist frequency are removed.
//
// A recursive chain runs forward over each block, and an all-pass chain backward over the block and the 1280 samples
// before it, so that their phase errors cancel. The cost of that second pass is why blocks are long. The processing
// chain does not use it.
#pragma once

#include <array>
#include <cstdint>

namespace tav {

// The last two values of a signal, in the order in which a pass visits them. Every section is a filter in z^2.
struct TwoTaps {
    float older;
    float newer;

    // Adds x and gives the value of two steps ago.
    float push(float x) {
        const float oldest = older;
        older = newer;
        newer = x;
        return oldest;
    }
};

}  // namespace tav

// Callers give it memory that is aligned to 4 bytes, also where pointers are wider.
#pragma pack(push, 4)
struct Phase90Hilbert {
    // The input of each chain, then the output of each of its sections. The backward ones last for one call.
    std::array<tav::TwoTaps, 4> backward;
    std::array<tav::TwoTaps, 5> forward;
    int16_t size;
    float continuation;  // what the last call found for the first sample of the next
    float ramp;          // 1 / size
    float* history;      // the last 1280 samples of the forward chain
    float* work;         // holds nothing between calls, so objects that run in turn may share it
};
#pragma pack(pop)

extern "C" {

// Every function returns 0, or 2 for a block size other than 512, 1024 or 2048. Buffers are aligned to 4 bytes.
int32_t getRequiredBufferSize_Phase90Hilbert(uint32_t size, uint32_t* object_bytes, uint32_t* work_bytes,
                                             uint32_t* history_bytes);
int32_t init_Phase90Hilbert(Phase90Hilbert** handle, uint32_t size, void* object_memory, float* work, float* history);
int32_t reset_Phase90Hilbert(Phase90Hilbert* network);

// In place on one block.
int32_t process_Phase90Hilbert(Phase90Hilbert* network, float* data);
}
