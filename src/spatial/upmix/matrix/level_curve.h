// The matrix upmixer's panning laws: powers of x a little below 1, over 0..1, in four cubic pieces.
#pragma once

#include <array>
#include <cstddef>

namespace tav {

struct LevelCurve {
    struct Cubic {
        float constant;
        float linear;
        float cubic;
        float quadratic;
    };

    // From the highest piece to the lowest.
    std::array<Cubic, 4> pieces;

    constexpr float operator()(float x) const {
        struct Range {
            float start;
            float centre;
            float stretch;
            float bend;
        };
        constexpr Range kRanges[] = {
            {0.4f, 0.75f, 1, 1}, {0.2f, 0.3f, 8, 0.015625f}, {0.15f, 0.15f, 8, 0.125f}, {0, 0.1f, 8, 0.125f}};

        size_t piece = 0;
        while (piece + 1 < pieces.size() && x < kRanges[piece].start) ++piece;
        const Range& range = kRanges[piece];
        const Cubic& c = pieces[piece];
        const float u = range.stretch * (x - range.centre);
        return c.constant + c.linear * u + range.bend * u * u * (c.cubic * u + c.quadratic);
    }
};

}  // namespace tav
