// Sound files through libsndfile, read into the effect's order of channels and written from it, which is a WAV file's
// order too. Every failure throws std::runtime_error with a line for the user.
#pragma once

#include <sndfile.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/channel_map.h"
#include "host/source.h"

namespace tav::host {

using SoundFile = std::unique_ptr<SNDFILE, int (*)(SNDFILE*)>;

class FileSource : public Source {
public:
    // A requested layout overrules the one that the file declares.
    FileSource(std::string path, const std::optional<Layout>& requested);

    uint32_t rate() const override { return info_.samplerate; }
    Layout layout() const override { return layout_; }
    size_t read(std::span<float> samples) override;

private:
    std::string path_;
    SF_INFO info_{};
    SoundFile file_;
    Layout layout_{};
    ChannelOrder order_;
    std::vector<float> in_file_order_;
};

// Writes a float WAV file under a temporary name. Only finish() gives it its real one, so a failure leaves no partial
// file behind and an earlier file of that name intact.
class WavWriter {
public:
    WavWriter(const std::filesystem::path& path, uint32_t rate, const Layout& layout);
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;
    ~WavWriter();

    void write(std::span<const float> samples);
    void finish();

private:
    [[noreturn]] void fail(const std::string& reason) const;

    std::filesystem::path path_;
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    SoundFile file_{nullptr, sf_close};
    uint64_t bytes_ = 0;
};

}  // namespace tav::host
