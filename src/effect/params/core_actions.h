// Unpacks a parameter's values into the arguments of its core setter. The values have passed their count rule, whose
// comment gives their layout.
#pragma once

#include "core/tav_gmx.h"
#include "effect/params/param_id.h"

namespace tav {

template <auto kSetter>
void setFirst(tav_gmx_instance* core, ParamValues values) {
    kSetter(core, values[0]);
}

template <auto kSetter>
void setPair(tav_gmx_instance* core, ParamValues values) {
    kSetter(core, values[0], values[1]);
}

// For a setter that knows how many values it takes.
template <auto kSetter>
void setArray(tav_gmx_instance* core, ParamValues values) {
    kSetter(core, values.data());
}

template <auto kSetter>
void setCountedArray(tav_gmx_instance* core, ParamValues values) {
    kSetter(core, values.size(), values.data());
}

template <auto kSetter>
void setBands(tav_gmx_instance* core, ParamValues values) {
    const int32_t bands = values[0];
    const int32_t* frequencies = values.data() + 1;
    kSetter(core, bands, frequencies, frequencies + bands);
}

void setAudioOptimizerBands(tav_gmx_instance* core, ParamValues values);
void setRegulatorTuning(tav_gmx_instance* core, ParamValues values);
void setStressAmounts(tav_gmx_instance* core, ParamValues values);
void setSibilanceAmounts(tav_gmx_instance* core, ParamValues values);
void setBassCompressorTuning(tav_gmx_instance* core, ParamValues values);
void setComplexEqualizerTuning(tav_gmx_instance* core, ParamValues values);

}  // namespace tav
