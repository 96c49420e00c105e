// Headphone tunings. Each starts as a well-formed blob of some shape and has words overwritten; then its length and its
// check word are mended, so that it reaches the parser and, if that takes it, the renderer.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "base/const_math.h"
#include "notes.h"
#include "spatial/renderer/tuning_blob.h"
#include "support/random_core.h"
#include "support/tuning_blob_writer.h"

namespace tav::test {
namespace {

using namespace renderer;

constexpr size_t kMostBlocks = 32;
constexpr size_t kLongestHeader = 14;
// The head model's single values, which lie at its end.
constexpr size_t kHeadModelTail = 100;

// Well formed, and never larger than the built-in records, whose arrays it borrows.
Blob first_blob(uint32_t base_rate, Choices& choose) {
    RoomTuning room = *builtin_tuning(base_rate).room;
    PcaTuning head = *builtin_tuning(base_rate).pca;
    // Every per-bin array holds a row's bins, which a room may give though it runs no more than 77. The count is drawn
    // first, as when the stored inputs were found.
    if (choose.one_in(3)) room.num_bands = choose.below(kRowBins + 1);
    for (uint32_t* count : {&room.num_ap_groups, &room.num_early_taps, &head.num_pcs, &head.phase_bins}) {
        if (choose.one_in(3)) *count = choose.below(*count + 1);
    }
    if (choose.one_in(8)) room.basis_exponent = choose.among({127, 100, 60, 30, -126});
    if (choose.one_in(4)) {
        // With the shortest lines an unstable room blows up within the few blocks of one input.
        static constexpr std::array<uint32_t, kLines> kShortest = {1, 1, 1, 1};
        static constexpr auto kFullFeedback =
            const_math::tabulate<float, kLineMatrixSize>([](size_t) { return 0.99f; });
        room.line_delays = kShortest.data();
        if (choose.one_in(2)) room.fb_matrix = kFullFeedback.data();
    }
    std::vector<SpeakerEntry> speakers(choose.among({0, 0, 1, 3}));
    for (SpeakerEntry& entry : speakers) {
        entry = {choose.among({0, 1, 2, 3}), static_cast<int32_t>(choose.below(20)), 0.5f, -0.25f, 0.125f};
    }
    if (!speakers.empty()) head.num_pcs /= 2;
    const bool has_room = !choose.one_in(16);
    const bool has_head = has_room && !choose.one_in(8);
    note("drawn room=%d bins=%u allpass_groups=%u early_taps=%u head=%d components=%u phase_bins=%u speakers=%zu",
         has_room, room.num_bands, room.num_ap_groups, room.num_early_taps, has_head, head.num_pcs, head.phase_bins,
         speakers.size());
    return write_tuning_blob(has_room ? &room : nullptr, has_head ? &head : nullptr, speakers);
}

// Most words are filter coefficients, so the few that steer anything are aimed at: they lie near the two ends, or have
// small values.
size_t choose_position(const Blob& blob, Choices& choose) {
    const size_t coarse = choose.byte();
    const size_t fine = choose.byte();
    const size_t anywhere = (256 * coarse + fine) * blob.size() >> 16;
    switch (choose.below(8)) {
        case 0:
            return fine % (2 * kLongestHeader) % blob.size();
        case 1:
        case 2:
        case 3:
            return blob.size() - 1 - fine % std::min(kHeadModelTail, blob.size());
        case 4:
            return std::find_if(&blob[anywhere], &blob.back(), [](int32_t word) { return 0 < word && word < 32; }) -
                   blob.data();
        default:
            return anywhere;
    }
}

void damage(Blob& blob, Choices& choose) {
    const size_t first = choose_position(blob, choose);
    const size_t length = std::min<size_t>(choose.among({1, 1, 1, 1, 1, 4, 16, 700}), blob.size() - first);
    const int32_t word = choose.one_in(4) ? choose.among({0, 127, -126, INT16_MAX, INT16_MIN}) : choose.value();
    std::fill_n(&blob[first], length, choose.one_in(32) ? word : std::clamp(word, INT16_MIN, INT16_MAX));
}

// No length is passed with a blob, so its owner must make it as long as its header says.
Blob mended(Blob blob) {
    blob.resize(std::max(blob.size(), kLongestHeader));
    blob.resize(std::max(blob_length(blob.data()), kLongestHeader));
    seal(blob);
    return {blob.begin(), blob.end()};
}

// The reader alone takes blobs beyond the core's budgets too, into exactly the memory that it asks for.
void read_alone(const Blob& blob) {
    uint32_t count = 0;
    uint32_t bytes = 0;
    if (TAV_GMX_PVT_corvane_serial_tuning_query_memory(blob.data(), &count, &count, &count, &count, &bytes) != 0) {
        return;
    }
    tav_gmx_pvt_corvane_tuning tuning{};
    TAV_GMX_PVT_corvane_serial_tuning_init(blob.data(), &tuning.room, &tuning.pca, &tuning.speaker,
                                           Memory(bytes).get());
}

// The record's sum, or "none" when it was not given.
template <typename Record>
std::string sum_of(const Record* record) {
    if (!record) return "none";
    char text[9];
    std::snprintf(text, sizeof text, "%08x", checksum(std::as_bytes(std::span(record, 1))));
    return text;
}

void note_buffer(const HandedBuffer& buffer) {
    // Nothing is summed or formatted unless the notes are asked for.
    if (!notes()) return;
    note("buffer format=%d blocks=%d samples=%zu sum=%08x bins=%s metadata=%s downmix=%s drc=%s matrix=%s outputs=%d",
         buffer.format, buffer.blocks, buffer.samples.size(), checksum(buffer.samples),
         buffer.bands ? std::to_string(buffer.bands->bins).c_str() : "none", sum_of(buffer.metadata).c_str(),
         sum_of(buffer.downmix).c_str(), sum_of(buffer.profile).c_str(), sum_of(buffer.matrix).c_str(),
         buffer.output_channels);
}

void drive(Choices& choose) {
    tav_gmx_init_info info{};
    info.sample_rate = choose.among({48000, 44100, 32000, 96000});
    info.low_latency = info.mi_process_disable = 1;
    info.variant = choose.among({TAV_GMX_VARIANT_NO_DEVICE_PROCESSING, TAV_GMX_VARIANT_FULL});
    RandomCore core(info);
    const auto mode = choose.among({TAV_GMX_OUTPUT_HEADPHONE_HEIGHT, TAV_GMX_OUTPUT_HEADPHONE});
    note("core rate=%d variant=%d output=%d", info.sample_rate, info.variant, mode);
    tav_gmx_output_mode_set(core, mode, 0, nullptr);

    while (!choose.is_spent() && core.blocks_played() < kMostBlocks) {
        Blob blob = first_blob(std::min(info.sample_rate, 48000), choose);
        for (uint32_t count = choose.below(8); count > 0; --count) damage(blob, choose);
        blob = mended(blob);
        read_alone(blob);
        const bool is_withheld = choose.one_in(16);
        note("blob words=%zu sum=%08x %s", blob.size(), checksum(blob), is_withheld ? "withheld" : "set");
        tav_gmx_advanced_headphone_virtualizer_tuning_set(core, is_withheld ? nullptr : blob.data());
        if (choose.one_in(4)) {
            const Choices::Values config = choose.values(TAV_GMX_RENDERING_CONFIG_VALUES);
            note("rendering config sum=%08x", checksum(config));
            tav_gmx_advanced_headphone_virtualizer_rendering_config_set(core, config.data());
        }
        for (uint32_t buffers = 1 + choose.below(3); buffers > 0; --buffers) core.play(choose, note_buffer);
    }
}

}  // namespace
}  // namespace tav::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tav::test::Choices choose({data, size});
    tav::test::drive(choose);
    return 0;
}
