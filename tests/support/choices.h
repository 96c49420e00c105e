// Turns a string of bytes into decisions and values. The bytes come from a fuzzer or from a seed; every string makes
// sense, and behind its end all bytes read as 0. Braces fix the order in which several choices are drawn; the
// arguments of a call do not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace tav::test {

class Choices {
public:
    using Values = std::vector<int32_t>;

    explicit Choices(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    bool is_spent() const { return bytes_.empty(); }

    uint32_t byte();
    // `count` is at most 256.
    uint32_t below(size_t count) { return byte() % count; }
    // False for a byte of 0.
    bool one_in(uint32_t count) { return below(count) == count - 1; }

    template <typename Table>
    auto among(const Table& table) {
        return std::data(table)[below(std::size(table))];
    }
    template <typename T>
    T among(std::initializer_list<T> list) {
        return list.begin()[below(list.size())];
    }

    // Mostly of a size that parameters have, now and then at the edge of an integer type.
    int32_t value();
    // All alike, rising, scattered or chosen one by one. No spare capacity, so that a read past the end shows.
    Values values(size_t count);
    // Mostly rising within the audible range.
    Values frequencies(size_t count);

    // Fills interleaved frames with silence, noise, tones or clicks from far below to far above full scale, at times
    // strewn with NaN, infinity and the largest floats.
    void audio(std::span<float> samples, size_t channels);

private:
    std::span<const uint8_t> bytes_;
};

// Ends the program unless every sample is finite and no larger than `ceiling`.
void require_within(std::span<const float> samples, float ceiling);

}  // namespace tav::test
