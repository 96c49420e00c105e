// Every processing parameter that can be set: its id, its count rule and its action.
#pragma once

#include <string_view>

#include "effect/chain/tav2_process.h"
#include "effect/params/count_rules.h"
#include "effect/params/param_id.h"

struct Tav2Process::Parameters {
    using Values = tav::ParamValues;

    struct Entry {
        std::string_view name;
        tav::CountRule rule;
        // Needs an open core.
        void (*apply)(Tav2Process& self, Values values);
    };

    // Null for an unknown id.
    static const Entry* find(TavParamId id);

private:
    template <void (*kAction)(tav_gmx_instance*, Values)>
    static void onCore(Tav2Process& self, Values values) {
        kAction(self.mCore, values);
    }

    // A parameter whose first value is the argument of a core setter.
    template <auto kSetter>
    static constexpr Entry scalar(std::string_view name);

    static void setOutputConfiguration(Tav2Process& self, Values values);
    static void setHeadphoneVirtualizerMode(Tav2Process& self, Values values);
    static void setVirtualizerSteering(Tav2Process& self, Values values);
    static void setDownmix(Tav2Process& self, Values values);
    static void setCustomDrc(Tav2Process& self, Values values);
    static void setVcbf(Tav2Process& self, Values values);
};
