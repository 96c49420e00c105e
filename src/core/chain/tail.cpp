// The end of the chain, which applies the boost that the front end left pending.
#include <algorithm>

#include "core/chain/stages.h"
#include "core/end_chain.h"

void tav::run_tail(ChainContext& chain) {
    const Protection& protection = chain.core.protection;
    const HearingProtectionSettings hearing = protection.hearing.active();
    const tav_gmx_pvt_log_gain boost = std::min(chain.block.pending_gain, kMaxSystemGain);
    TAV_GMX_PVT_tav_gmx_end_chain_process(chain.core.end_chain, &chain.coefs, &chain.block, &chain.samples,
                                          chain.shift_gain + boost, chain.legacy, false, 0,
                                          protection.limiter_peak.active, &hearing, chain.scratch);
}
