// A 7.1 scene for a first listen. A knock with a short chime sounds twice from each loudspeaker, clockwise from the
// front left and a step higher each time; a low thump on the LFE channel ends the round.
#pragma once

#include <cstddef>
#include <vector>

#include "host/source.h"

namespace tav::host {

class DemoScene : public Source {
public:
    DemoScene();

    uint32_t rate() const override { return kRate; }
    Layout layout() const override { return layout_named("7.1"); }
    size_t read(std::span<float> samples) override;

private:
    static constexpr uint32_t kRate = 48000;
    static constexpr size_t kChannels = 8;

    std::vector<float> samples_;
    size_t position_ = 0;
};

}  // namespace tav::host
