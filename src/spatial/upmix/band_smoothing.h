// How fast both upmixers follow the statistics of their input pair: the weight of a new block in each band, for time
// constants that fall in steps of 4 ms from 99 ms in the lowest band to 23 ms in the highest.
#pragma once

#include "signal/band_vector.h"

namespace tav {

inline constexpr BandArray kUpmixSmoothing32k = {0.07763101f, 0.08076109f, 0.08415401f, 0.08785821f, 0.09188802f,
                                                 0.09630493f, 0.10116746f, 0.10656702f, 0.11255187f, 0.11924792f,
                                                 0.12678975f, 0.13538101f, 0.14518054f, 0.1565055f,  0.16974081f,
                                                 0.18547405f, 0.20433167f, 0.227432f,   0.25649148f, 0.29381508f};

inline constexpr BandArray kUpmixSmoothing44k = {0.056951523f, 0.05927479f, 0.061795592f, 0.06455059f, 0.06755126f,
                                                 0.07084437f,  0.07447483f, 0.078512564f, 0.0829958f,  0.08802165f,
                                                 0.09369488f,  0.10017396f, 0.10758583f,  0.11618057f, 0.12626538f,
                                                 0.13831107f,  0.15283336f, 0.17075238f,  0.19350432f, 0.2230883f};

inline constexpr BandArray kUpmixSmoothing48k = {0.052447833f, 0.054592744f, 0.056920514f, 0.059465125f, 0.062237337f,
                                                 0.06528056f,  0.06863655f,  0.07237028f,  0.07651754f,  0.0811687f,
                                                 0.08642147f,  0.09242364f,  0.09929425f,  0.10726717f,  0.11663038f,
                                                 0.1278257f,   0.1413397f,   0.15804061f,  0.17928828f,  0.20698945f};

}  // namespace tav
