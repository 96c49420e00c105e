#include "host/sound_file.h"

#include <fcntl.h>
#include <unistd.h>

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

}  // namespace

FileSource::FileSource(std::string path)
    : path_(std::move(path)), file_(sf_open(path_.c_str(), SFM_READ, &info_), sf_close) {
    if (!file_) throw std::runtime_error("cannot read " + path_ + ": " + sf_strerror(nullptr));
}

size_t FileSource::read(std::span<float> samples) {
    const sf_count_t frames = sf_readf_float(file_.get(), samples.data(), samples.size() / channels());
    if (sf_error(file_.get())) throw std::runtime_error("cannot read " + path_ + ": " + sf_strerror(file_.get()));
    return frames;
}

WavWriter::WavWriter(const fs::path& path, uint32_t rate, size_t channels) : path_(path) {
    std::error_code error;
    target_ = fs::weakly_canonical(path, error);
    if (error) fail(error.message());
    // Renaming would replace a device or a pipe, not write to it.
    if (fs::exists(target_) && !fs::is_regular_file(target_)) fail("not a regular file");
    if (fs::exists(target_) && access(target_.c_str(), W_OK) != 0) fail(std::strerror(errno));

    temporary_ = target_.string() + ".part" + std::to_string(getpid());
    const int descriptor = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (descriptor < 0) fail(std::strerror(errno));

    SF_INFO info{};
    info.samplerate = static_cast<int>(rate);
    info.channels = static_cast<int>(channels);
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    file_.reset(sf_open_fd(descriptor, SFM_WRITE, &info, /*close_desc=*/SF_TRUE));
    if (!file_) {
        fs::remove(temporary_, error);
        fail(sf_strerror(nullptr));
    }
}

WavWriter::~WavWriter() {
    std::error_code ignored;
    fs::remove(temporary_, ignored);
}

void WavWriter::write(std::span<const float> samples) {
    bytes_ += samples.size_bytes();
    if (bytes_ > kMaxWavBytes) fail("a WAV file holds at most 4 GB");
    const auto count = static_cast<sf_count_t>(samples.size());
    if (sf_write_float(file_.get(), samples.data(), count) != count) fail(sf_strerror(file_.get()));
}

void WavWriter::finish() {
    if (const int status = sf_close(file_.release()); status != 0) fail(sf_error_number(status));
    std::error_code error;
    fs::rename(temporary_, target_, error);
    if (error) fail(error.message());
}

void WavWriter::fail(const std::string& reason) const {
    throw std::runtime_error("cannot write " + path_.string() + ": " + reason);
}

}  // namespace tav::host
