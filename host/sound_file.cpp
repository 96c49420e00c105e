/*
 * Reading settles on a layout once, from the request, the file's declaration or the number of
 * channels, and derives a table that read() uses to reorder every frame. Writing goes to a
 * temporary file beside the target, which finish() closes and then renames. The destructor removes
 * whatever still has the temporary name, so leaving early by an exception needs no other cleanup
 * once the writer is constructed.
 */
#include "host/sound_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace tav::host {
namespace {

namespace fs = std::filesystem;

// The format counts its bytes in 32 bits, the header's included.
constexpr uint64_t kMaxWavBytes = 0xffff0000;

int bytes_of(const ChannelMap& map) { return static_cast<int>(std::span(map).size_bytes()); }

// Empty for stereo, and unless the file or its format names a loudspeaker for every channel.
ChannelMap declared_map(SNDFILE* file, const SF_INFO& info) {
    if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG) return ogg_map(info.channels);
    // Entries that libsndfile does not fill in stay invalid, and one such entry is enough to make
    // the result empty.
    ChannelMap map(info.channels, SF_CHANNEL_MAP_INVALID);
    if (info.channels > 2) sf_command(file, SFC_GET_CHANNEL_MAP_INFO, map.data(), bytes_of(map));
    const auto is_named = [](int place) { return place > SF_CHANNEL_MAP_INVALID && place < SF_CHANNEL_MAP_MAX; };
    return std::ranges::all_of(map, is_named) ? map : ChannelMap();
}

}  // namespace

// The members path_ and info_ are declared before file_ and so are ready when sf_open() reads the
// one and fills the other.
FileSource::FileSource(std::string path, const std::optional<Layout>& requested)
    : path_(std::move(path)), file_(sf_open(path_.c_str(), SFM_READ, &info_), sf_close) {
    if (!file_) throw std::runtime_error("cannot read " + path_ + ": " + sf_strerror(nullptr));

    const Layout usual = usual_layout(info_.channels);
    const ChannelMap map = declared_map(file_.get(), info_);
    const std::optional<Layout> declared = layout_of(map);
    if (!requested && !declared && !map.empty()) {
        throw std::runtime_error("the input is for loudspeakers that make none of the layouts; see --input-layout");
    }
    layout_ = requested.value_or(declared.value_or(usual));
    // A request may give the channels other places but not change their number: eight channels can
    // pass as 7.1 or 5.1.2, not as 5.1.
    if (layout_.channels() != usual.channels()) {
        throw std::runtime_error("the input has " + std::to_string(info_.channels) + " channels, which is not " +
                                 std::string(layout_.name));
    }
    // The file's own map counts only if it describes the chosen layout. Otherwise the channels are
    // taken to be in WAV order.
    order_ = effect_order(declared && declared->mask == layout_.mask ? map : wav_map(layout_));
}

size_t FileSource::read(std::span<float> samples) {
    const size_t channels = order_.size();
    in_file_order_.resize(samples.size());
    const size_t frames = sf_readf_float(file_.get(), in_file_order_.data(), samples.size() / channels);
    // A short count means the end or a failure, and only the error state tells them apart.
    if (sf_error(file_.get())) throw std::runtime_error("cannot read " + path_ + ": " + sf_strerror(file_.get()));
    for (size_t first = 0; first < frames * channels; first += channels) {
        for (size_t channel = 0; channel < channels; ++channel) {
            // If order_[2] is 3, the effect's third channel comes from the fourth sample of the
            // file's frame.
            samples[first + channel] = in_file_order_[first + order_[channel]];
        }
    }
    return frames;
}

WavWriter::WavWriter(const fs::path& path, uint32_t rate, const Layout& layout) : path_(path) {
    std::error_code error;
    // Resolves symbolic links, so that the later rename replaces the file behind a link and not
    // the link.
    target_ = fs::weakly_canonical(path, error);
    if (error) fail(error.message());
    // Renaming would replace a device or a pipe, not write to it.
    if (fs::exists(target_) && !fs::is_regular_file(target_)) fail("not a regular file");
    // Renaming asks for rights on the directory only, and would replace a write-protected file.
    if (fs::exists(target_) && access(target_.c_str(), W_OK) != 0) fail(std::strerror(errno));

    // The same directory means the same file system, which rename needs. The process number keeps
    // parallel runs apart.
    temporary_ = target_.string() + ".part" + std::to_string(getpid());
    const int descriptor = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (descriptor < 0) fail(std::strerror(errno));

    SF_INFO info{};
    info.samplerate = static_cast<int>(rate);
    info.channels = static_cast<int>(layout.channels());
    // Only the extensible header can name the loudspeakers, but more programs read the plain one.
    info.format = (info.channels > 2 ? SF_FORMAT_WAVEX : SF_FORMAT_WAV) | SF_FORMAT_FLOAT;
    file_.reset(sf_open_fd(descriptor, SFM_WRITE, &info, /*close_desc=*/SF_TRUE));
    if (!file_) {
        // The destructor does not run for a constructor that throws, so the file is removed here.
        fs::remove(temporary_, error);
        fail(sf_strerror(nullptr));
    }
    ChannelMap map = wav_map(layout);
    sf_command(file_.get(), SFC_SET_CHANNEL_MAP_INFO, map.data(), bytes_of(map));
}

WavWriter::~WavWriter() {
    std::error_code ignored;
    // After a successful finish() nothing has this name any more, and the call does nothing.
    fs::remove(temporary_, ignored);
}

void WavWriter::write(std::span<const float> samples) {
    bytes_ += samples.size_bytes();
    // The limit leaves 65535 bytes of the 32-bit range for the header.
    if (bytes_ > kMaxWavBytes) fail("a WAV file holds at most 4 GB");
    const auto count = static_cast<sf_count_t>(samples.size());
    if (sf_write_float(file_.get(), samples.data(), count) != count) fail(sf_strerror(file_.get()));
}

void WavWriter::finish() {
    // Closing completes the header and can fail, so it comes before the rename. Releasing the
    // pointer first prevents a second close.
    if (const int status = sf_close(file_.release()); status != 0) fail(sf_error_number(status));
    std::error_code error;
    fs::rename(temporary_, target_, error);
    if (error) fail(error.message());
}

void WavWriter::fail(const std::string& reason) const {
    throw std::runtime_error("cannot write " + path_.string() + ": " + reason);
}

}  // namespace tav::host
