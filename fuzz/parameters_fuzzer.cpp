// Parameters between buffers of hostile audio: either as arrays through the core adapter, or through the core's own
// setters on any kind of instance.
#include <string_view>

#include "effect/chain/buffer_provider.h"
#include "effect/chain/stereo_matrices.h"
#include "effect/chain/tav2_process.h"
#include "effect/params/count_rules.h"
#include "stream.h"
#include "support/random_core.h"

namespace tav::test {
namespace {

using Values = Choices::Values;

constexpr std::string_view kOneValueParameters[] = {
    "vol",  "plb",  "vmb",  "preg", "pstg", "ngon", "dsb",  "dhfm", "vssd", "svm",  "svsb", "avsb", "dfsa",
    "dsa",  "dhsa", "mdee", "mdle", "miee", "msce", "mvbe", "zvle", "zvla", "zvlc", "zvli", "zvlo", "zvme",
    "zvmc", "ieon", "iea",  "deon", "dea",  "ded",  "rvse", "rvsa", "geon", "aoon", "poon", "ceon", "beon",
    "beb",  "becf", "bew",  "bexe", "bexf", "bmde", "vbm",  "vbog", "vbsg", "vbrg", "vbbg", "aron", "arde",
    "ards", "arod", "artp", "rsse", "dplp", "hpon", "hpat", "hptw", "hpaa", "hpar", "hvm",  "mave", "vcnb"};

// The two vectors must differ, as insert may move the elements of values and leave iterators into
// it dangling.
void append(Values& values, const Values& more) { values.insert(values.end(), more.begin(), more.end()); }

// The bound is included: up_to(choose, 2) gives 0, 1 or 2.
int32_t up_to(Choices& choose, uint32_t most) { return static_cast<int32_t>(choose.below(most + 1)); }

template <size_t kCount>
Values fixed(Choices& choose) {
    return choose.values(kCount);
}

// The first value says how many follow, so a draw of 3 gives four values in all and a draw of 0
// gives one.
Values counted(Choices& choose) {
    Values values = {up_to(choose, 6)};
    append(values, choose.values(values[0]));
    return values;
}

// The header must begin with the number of bands. One frequency for each band follows it, then the
// curves, each with a value for each band: 3 bands and 2 curves add 3 + 6 values.
Values curves_after(Values header, size_t curves, Choices& choose) {
    const size_t bands = header[0];
    append(header, choose.frequencies(bands));
    append(header, choose.values(curves * bands));
    return header;
}

// The count may be one above the limit, and as many values as it announces still follow, which
// tries the limit rather than a short array.
template <size_t kCurves>
Values bands(Choices& choose) {
    return curves_after({up_to(choose, TAV_GMX_MAX_BANDS + 1)}, kCurves, choose);
}

// The second value of the header is the number of curves: {2, 3} is followed by 2 frequencies and
// 3 * 2 values.
Values bands_per_channel(Choices& choose) {
    const Values header = {up_to(choose, TAV_GMX_MAX_BANDS + 1), up_to(choose, TAV_GMX_MAX_CHANNELS + 1)};
    return curves_after(header, header[1], choose);
}

template <int32_t kLength>
Values blocks(Choices& choose) {
    Values values = {up_to(choose, TAV_GMX_MAX_CHANNELS + 1), kLength};
    append(values, choose.values(values[0] * kLength));
    return values;
}

Values output_configuration(Choices& choose) {
    Values values = {!choose.one_in(4), up_to(choose, 2), up_to(choose, 2)};
    for (int32_t matrices = up_to(choose, 3); matrices > 0; --matrices) {
        const int32_t mode = choose.among({0, 10, 11, 1, 8, 99});
        // Up to two values more than the mode's default matrix has. The length stated is still the
        // length sent, so the next matrix starts where a reader expects it.
        const auto length = static_cast<int32_t>(defaultStereoMatrix(mode).size()) + up_to(choose, 2);
        append(values, {mode, length});
        append(values, choose.values(length));
    }
    return values;
}

struct ArrayParameter {
    std::string_view name;
    Values (*make)(Choices&);
};

// An entry that stands twice has two of the 23 places to be drawn from.
constexpr ArrayParameter kArrayParameters[] = {{"dom", output_configuration},
                                               {"dom", output_configuration},
                                               {"dmc", fixed<4>},
                                               {"hvrc", fixed<8>},
                                               {"svrc", fixed<8>},
                                               {"drcm", fixed<17>},
                                               {"iebs", bands<1>},
                                               {"gebs", bands<1>},
                                               {"aobs", bands_per_channel},
                                               {"pobs", bands<TAV_GMX_MAX_CHANNELS>},
                                               {"ceqt", blocks<kEqualizerBlockValues>},
                                               {"bmdt", fixed<80>},
                                               {"vbct", fixed<7>},
                                               {"vbhb", fixed<6>},
                                               {"vbhm", fixed<4>},
                                               {"vbhg", fixed<3>},
                                               {"vbmf", fixed<2>},
                                               {"vbmx", fixed<2>},
                                               {"vbsf", fixed<2>},
                                               {"arbs", bands<3>},
                                               {"arsa", counted},
                                               {"rssa", blocks<TAV_GMX_SIBILANCE_AMOUNTS>},
                                               {"vcbf", counted}};

// Mostly well formed; otherwise of another length, or with a header that lies.
void set_parameter(Tav2Process& adapter, Choices& choose) {
    const auto [name, make] =
        choose.one_in(3) ? choose.among(kArrayParameters) : ArrayParameter{choose.among(kOneValueParameters), fixed<1>};
    Values values = make(choose);
    // Each maker gives at least one value, so size() - 1 cannot wrap, but it can reach 0; hence
    // the test for empty below. Cutting leaves the counts in the header announcing more than
    // follows, and lengthening pads with zeros.
    if (choose.one_in(8)) values.resize(choose.one_in(2) ? values.size() - 1 : choose.below(8));
    if (choose.one_in(8) && !values.empty()) {
        // The counts and lengths stand near the front. In an output configuration the mode of the
        // first matrix is at index 3 and its length at 4, the last index that can be hit here.
        const size_t index = choose.below(std::min<size_t>(values.size(), 5));
        values[index] = choose.value();
    }
    // Spare capacity could hide a read past the last value from a memory checker.
    values.shrink_to_fit();
    adapter.setParam(paramId(name), values.data(), static_cast<int32_t>(values.size()));
}

// The buffer is exactly as long as count says, and any of the sizes, 0 included, may meet any of
// the names.
void get_parameter(Tav2Process& adapter, Choices& choose) {
    int32_t count = choose.among({1 + 3 * TAV_GMX_MAX_BANDS, 0, 1, 2, 3, 4});
    Values values(count);
    adapter.getParam(paramId(choose.among({"vnbs", "ver", "vol"})), values.data(), &count);
}

// Returns the blocks offered, even if process refuses them, so that refusals too use up the limit
// in drive_adapter. A draw of 0 hands over empty buffers and adds nothing.
size_t play(Tav2Process& adapter, const Stream& stream, Choices& choose) {
    const size_t blocks = choose.among({1, 2, 3, 8, 9, 0});
    const size_t frames = blocks * blockFramesAt(stream.rate);
    std::vector<float> input = stream.input(choose, frames);
    std::vector<float> output = stream.buffer(stream.output_mask, frames);
    AudioBufferProvider from;
    AudioBufferProvider to;
    from.configure(stream.format, stream.input_mask);
    to.configure(stream.format, stream.output_mask);
    from.set({frames, input.data()});
    to.set({frames, output.data()});
    if (adapter.process(&from, &to) == 0) stream.check(output);
    return blocks;
}

// The adapter may get parameters, resets and audio before its first configure here, since that
// call is only made on some rounds. The limit is tested between rounds, so 47 blocks played may
// still become 56.
void drive_adapter(Choices& choose) {
    choose_log_level(choose);
    Tav2Process adapter{choose.one_in(2), choose.one_in(4), !choose.one_in(8), "Fuzzer"};
    adapter.init();
    Stream stream;
    for (size_t played = 0; !choose.is_spent() && played < kMostBlocks; played += play(adapter, stream, choose)) {
        if (choose.one_in(3)) {
            // The changes are made to a copy, which is adopted only if the adapter reports itself
            // configured, because play sizes and labels its buffers by stream.
            Stream next = stream;
            next.vary(choose);
            const int32_t status = adapter.configure(0, next.rate, next.format, next.input_mask, next.output_mask);
            if (IVmrProcess::isConfigured(status)) stream = next;
        }
        if (choose.one_in(16)) adapter.reset(up_to(choose, 3));
        for (uint32_t count = choose.among({0, 2, 8, 24}); count > 0; --count) set_parameter(adapter, choose);
        if (choose.one_in(4)) get_parameter(adapter, choose);
    }
}

void drive_core(Choices& choose) {
    RandomCore core(choose_init_info(choose));
    while (!choose.is_spent() && core.blocks_played() < kMostBlocks) core.step(choose);
}

}  // namespace
}  // namespace tav::test

// The first draw picks the path, and the later ones are taken in the order of the calls, so a draw
// that is added or moved changes what stored inputs mean.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tav::test::Choices choose({data, size});
    choose.one_in(3) ? tav::test::drive_adapter(choose) : tav::test::drive_core(choose);
    return 0;
}
