// A few recordings from small packages of the corpus, and what the library makes of them. The training writes this
// down, and a test compares: a difference means that the models no longer get the features that they learnt from.
#pragma once

#include <array>
#include <cstdint>

#include "training/analyser.h"

namespace tav::training {

enum class Content { kSpeech, kMusic, kEffects, kNoise };

struct Probe {
    Content content;
    const char* folder;
    const char* pattern;  // the files that match are joined
    double start_s;
};

inline constexpr std::array<Probe, 4> kProbes = {{
    {Content::kSpeech, "/usr/share/games/fillets-ng/sound/airplane/cs", "let-[mv]-*.ogg", 0},
    {Content::kMusic, "/usr/share/games/fretsonfire/data/songs/muldjord/armygeddon", "song.ogg", 30},
    {Content::kEffects, "/usr/share/games/minetest/games/minetest_game/mods/default/sounds", "default_d[iu]g*.ogg", 0},
    {Content::kNoise, "/usr/share/games/minetest/games/minetest_game/mods/env_sounds/sounds", "*water*.ogg", 0},
}};

// Means over the end of a probe, when the steering has settled.
struct Reading {
    decltype(Clip::stump_sums) stump_sums;
    decltype(Clip::metadata) metadata;
};

extern "C" {
// False when the recordings are not installed.
bool read_probe(uint32_t probe, int32_t rate, Reading* reading);
}

}  // namespace tav::training
