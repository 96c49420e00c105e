/*
 * Tests the player from its option parser and demo scene, which are called directly, up to the
 * finished program. For the program, the fixture writes WAV files into a folder of its own, runs a
 * command line there and reads back the exit code, the log and the output. A single loud sample at
 * the very end of the input shows where sound comes out, how late and how strong.
 */
#include <gtest/gtest.h>
#include <standin/log_sink.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/demo_scene.h"
#include "host/loaded_effect.h"
#include "host/render.h"
#include "support/meters.h"
#include "support/signals.h"

namespace tav::test {
namespace {

namespace fs = std::filesystem;

TEST(TavplayOptions, RefuseWhatTheyDoNotUnderstand) {
    using Arguments = std::vector<const char*>;
    // Options may stand between the file names, and a negative number after --gain is its value,
    // not another option.
    const host::Options options = host::parse_options(Arguments{"a", "--gain", "-6.5", "b", "--device", "speaker"});
    EXPECT_EQ(options.files, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(options.gain_db, -6.5);
    EXPECT_EQ(options.device, AUDIO_DEVICE_OUT_SPEAKER);
    // A single file is too few, and "nan" is refused although it can be read as a number. "3dB"
    // starts well, but the rest must not be ignored.
    for (const Arguments& bad : {Arguments{"a"},
                                 {"--gain"},
                                 {"--gain", "nan"},
                                 {"--gain", "3dB"},
                                 {"--gain", "31"},
                                 {"--device", "tv"},
                                 {"--layout", "9.1"},
                                 {"--loud"}}) {
        EXPECT_THROW(host::parse_options(bad), std::runtime_error) << bad[0];
    }
}

TEST(DemoSceneLong, GoesRoundTheListenersHead) {
    standin::setLogSink([](int, const char*, const char*) {});
    host::DemoScene scene;
    Signal ears[2];
    host::render(scene, {}, [&](Samples samples) {
        // The samples alternate between left and right. Since the index starts again with each
        // block, every block has to begin with a left sample.
        for (size_t index = 0; index < samples.size(); ++index) ears[index % 2].push_back(samples[index]);
    });
    constexpr size_t kVisitFrames = 43200;
    constexpr int kSides[] = {-1, 0, 1, 1, 1, -1, -1};
    for (size_t visit = 0; visit < std::size(kSides); ++visit) {
        // Measures 40000 of the 43200 frames of a visit and leaves out the last 3200, before the
        // next visit begins.
        const auto level = [&](int ear) { return rms_db(Samples(ears[ear]).subspan(visit * kVisitFrames, 40000)); };
        const double rightwards = level(1) - level(0);
        // Turns the difference into a side: 2 dB gives 1 - 0 = 1, -2 dB gives 0 - 1 = -1, and
        // anything within 1.5 dB counts as the middle.
        EXPECT_EQ((rightwards > 1.5) - (rightwards < -1.5), kSides[visit]) << visit << ": " << rightwards;
    }
}

// Runs the program, which only the release build has.
class TavplayLong : public testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(program)) GTEST_SKIP();
        fs::create_directory(folder);
    }
    // Also runs after a skip, when there is no folder. That is no error for remove_all.
    void TearDown() override { fs::remove_all(folder); }

    std::string read(const std::string& name) const {
        // A file that cannot be opened reads as an empty string.
        return (std::stringstream() << std::ifstream(folder / name).rdbuf()).str();
    }

    // With an extensible header when there is a mask of loudspeakers.
    void write_wav(const std::string& name, uint32_t rate, uint32_t channels, const Signal& samples,
                   uint32_t mask = 0) const {
        constexpr uint32_t kFloatTag = 3, kExtensibleTag = 0xfffe;
        // Two 16-bit fields share a word, the first in the low half: six channels of float give 3
        // | 6 << 16 = 0x60003. The words are written as they lie in memory, which takes a
        // little-endian machine.
        std::vector<uint32_t> format = {(mask ? kExtensibleTag : kFloatTag) | channels << 16, rate, 4 * channels * rate,
                                        4 * channels | 32 << 16};
        // The 22 counts the bytes after it: 2 for the valid bits, 4 for the mask and 16 for the
        // last four words. The format grows from 16 to 40 bytes.
        if (mask) format.insert(format.end(), {22 | 32 << 16, mask, kFloatTag, 0x00100000, 0xaa000080, 0x719b3800});

        std::ofstream file(folder / name);
        const auto start_chunk = [&](const char* id, uint32_t bytes) {
            (file << id).write(reinterpret_cast<const char*>(&bytes), sizeof bytes);
        };
        const auto format_bytes = static_cast<uint32_t>(4 * format.size());
        const auto bytes = static_cast<uint32_t>(4 * samples.size());
        // The 20 bytes are the word WAVE and the 8-byte heads of the two chunks inside.
        start_chunk("RIFF", 20 + format_bytes + bytes);
        start_chunk("WAVEfmt ", format_bytes);
        file.write(reinterpret_cast<const char*>(format.data()), format_bytes);
        start_chunk("data", bytes);
        file.write(reinterpret_cast<const char*>(samples.data()), bytes);
    }

    Signal read_wav(const std::string& name) const {
        const std::string file = read(name);
        // Searches backwards from byte 400, so that sound that happens to spell the word further
        // on is not taken for the chunk. The 8 skips the id and the size.
        const size_t first = file.rfind("data", 400) + 8;
        Signal samples((file.size() - first) / 4);
        std::memcpy(samples.data(), file.data() + first, 4 * samples.size());
        return samples;
    }

    int run(const std::string& arguments) {
        // Running inside the folder keeps the file names in the messages short. The log lands
        // there too and counts as one of its files.
        const std::string line =
            "cd '" + folder.string() + "' && '" + program.string() + "' " + arguments + " >log 2>&1";
        const int status = std::system(line.c_str());
        log = read("log");
        // A program killed by a signal gives -1, which matches no expected exit code.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    const fs::path program = host::program_directory() / "tavplay";
    const fs::path folder = fs::temp_directory_path() / ("tavplay" + std::to_string(getpid()));
    std::string log;
};

TEST_F(TavplayLong, KeepsTheEndOfTheInputAndAppliesTheGain) {
    Signal input(6 * 1000);
    // The last frame of the input, so the sample is lost if the program stops before its delay has
    // run out.
    input[6 * 999 + 4] = 0.5f;
    write_wav("in.wav", 44100, 6, input);
    ASSERT_EQ(run("in.wav out.wav --layout 5.1 --gain -12"), 0) << log;
    // A sample of 0.5 is at -6 dB, and the gain takes it to -18. The length is 12025 frames at
    // 44100 Hz, or 0.27 s.
    EXPECT_TRUE(log.starts_with("out.wav: 0.27 s, peak -18.") && log.ends_with(" times real time\n")) << log;
    const Signal output = read_wav("out.wav");
    EXPECT_EQ(output.size(), 6 * (1000 + 11025u));
    // The peak comes 768 frames late and still in channel 4.
    EXPECT_EQ(std::ranges::max_element(output) - output.begin(), 6 * (999 + 512 + 256) + 4);
}

TEST_F(TavplayLong, EachChannelOfAFileComesOutOfItsOwnLoudspeaker) {
    // The sounding channel is counted in the input and the heard one in the output. Channels
    // follow the bits of the mask, so the side left of 0x63f, bit 9, is number 6 after the six
    // lowest bits.
    const struct {
        const char* what;
        uint32_t channels, mask, sounding;
        const char* options;
        uint32_t output_mask, heard;
    } cases[] = {
        {"7.1 back left", 8, 0, 4, "--layout 7.1.4", 0x2d63f, 4},
        {"7.1 side right", 8, 0x63f, 7, "--layout 7.1", 0x63f, 7},
        {"5.1 surround, which is at the side", 6, 0, 4, "--layout 7.1", 0x63f, 6},
        {"5.1 declared with sides", 6, 0x60f, 5, "--layout 5.1", 0x3f, 5},
        {"5.1.2 as declared", 8, 0x503f, 6, "--layout 7.1.2", 0x563f, 8},
        {"5.1.2 as requested", 8, 0x63f, 7, "--layout 7.1.2 --input-layout 5.1.2", 0x563f, 9},
    };
    for (const auto& c : cases) {
        Signal input(c.channels * 1000);
        input[c.channels * 999 + c.sounding] = 0.5f;
        write_wav("in.wav", 48000, c.channels, input, c.mask);
        ASSERT_EQ(run(std::string("in.wav out.wav ") + c.options), 0) << log;

        // The mask lies 20 bytes into the format, after 12 bytes of RIFF head and 8 of chunk head.
        constexpr size_t kMaskOffset = 40;
        uint32_t mask = 0;
        std::memcpy(&mask, read("out.wav").data() + kMaskOffset, sizeof mask);
        ASSERT_EQ(mask, c.output_mask) << c.what;
        const Signal output = read_wav("out.wav");
        // The remainder drops the frame and keeps the channel, so the delay does not matter. The
        // mask is asserted first because its bits give the number of channels.
        EXPECT_EQ((std::ranges::max_element(output) - output.begin()) % std::popcount(mask), c.heard) << c.what;
    }
}

TEST_F(TavplayLong, FailsWithOneLineAndLeavesTheFilesAlone) {
    write_wav("in.wav", 48000, 2, Signal(200));
    write_wav("slow.wav", 22050, 2, Signal(200));
    write_wav("mono.wav", 48000, 1, Signal(200));
    write_wav("wide.wav", 48000, 8, Signal(200), 0xff);
    // Serves both as an input that is no WAV file and as an existing output that a failed run must
    // not touch.
    std::ofstream(folder / "old.wav") << "old";
    // Another name for the input, so comparing the two paths as text would not reveal that they
    // are one file.
    fs::create_symlink("in.wav", folder / "link.wav");
    const std::string original = read("in.wav");
    const std::pair<const char*, const char*> cases[] = {
        {"missing.wav out.wav", "cannot read missing.wav"},
        {"old.wav out.wav", "cannot read old.wav"},
        {"slow.wav old.wav", "22050 Hz"},
        {"mono.wav out.wav", "has 1 channel;"},
        {"wide.wav out.wav", "none of the layouts"},
        {"in.wav out.wav --input-layout 7.1", "not 7.1"},
        {"in.wav missing/out.wav", "cannot write missing/out.wav"},
        {"in.wav .", "not a regular file"},
        {"in.wav link.wav", "overwrite the input"},
    };
    for (const auto& [arguments, message] : cases) {
        EXPECT_EQ(run(arguments), 1) << arguments;
        EXPECT_NE(log.find(message), std::string::npos) << log;
        EXPECT_EQ(std::ranges::count(log, '\n'), 1) << log;
    }
    EXPECT_EQ(read("in.wav"), original);
    EXPECT_EQ(read("old.wav"), "old");
    // The four WAV files written above, old.wav, the link and the log make seven. An out.wav left
    // by a failed run would be the eighth.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 7);
}

}  // namespace
}  // namespace tav::test
