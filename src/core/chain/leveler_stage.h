// The leveller's place in one block. It runs early, on the front end's channel groups, or late, in the device chain.
//
// Between the two lies the delay of the bass path. When the place changes, the audio inside that delay must be levelled
// exactly once: on a move to late the leveller pauses until that audio has passed, and on a move to early the device
// chain holds the last late gains for as long.
#pragma once

#include "core/chain/decisions.h"
#include "signal/band_vector.h"
#include "signal/block.h"

namespace tav {

struct LevelerGains;

class LevelerStage {
public:
    LevelerStage(tav_gmx_instance& core, const Decisions& decisions);

    bool runs_early() const { return path_ == LevelerPath::kEarly; }
    bool runs_late() const { return path_ == LevelerPath::kLate; }
    bool has_late_gains() const { return runs_late() || holds_late_gains_; }
    // In this block's run so far.
    bool found_long_silence() const;

    // In every block, once the front end's layout is known.
    void set_up(uint32_t groups) const;

    // Moves a pending cut into the band gains.
    void run_early(tav_gmx_pvt_cqmf_block& block, const BandVectors& vectors,
                   tav_gmx_pvt_band_gain_accumulator& reported, void* scratch) const;

    // Levels the first two channels of `vectors` alike, by their sum. Returns what becomes of the pending `boost`.
    tav_gmx_pvt_log_gain run_late(tav_gmx_pvt_log_gain boost, const BandVectors& vectors,
                                  tav_gmx_pvt_band_gain_accumulator& reported, void* scratch) const;

    // Those of this block's late run, to the first two channels, or the held ones, to all.
    void add_late_gains(const BandVectors& vectors) const;

    // The dialogue enhancer's boost in this block. A late run leaves it out of the levels, or it would take it back.
    BandArray dialogue_gains{};

private:
    void lay_out_for(uint32_t channels) const;
    void run(const BandVectors& vectors, tav_gmx_pvt_band_gain_accumulator& reported, LevelerGains& gains,
             void* scratch) const;

    tav_gmx_instance& core_;
    const Decisions& decisions_;
    LevelerPath path_;
    bool holds_late_gains_ = false;
};

}  // namespace tav
