#include "core/params/surround_decoder.h"

#include "core/params/request.h"

using namespace tav;

void tav::commit_surround_decoder(SurroundDecoder& decoder) {
    commit(decoder.enable, decoder.centre_spreading, decoder.ltrt3d_enable, decoder.ltrt3d_mode);
}

int32_t tav_gmx_surround_decoder_enable_set(tav_gmx_instance* core, int32_t enable) {
    return request(*core, core->surround_decoder.enable, enable != 0);
}

int32_t tav_gmx_surround_decoder_center_spreading_enable_set(tav_gmx_instance* core, int32_t enable) {
    return request(*core, core->surround_decoder.centre_spreading, enable != 0);
}

int32_t tav_gmx_ltrt3d_decoder_enable_set(tav_gmx_instance* core, int32_t enable) {
    return request(*core, core->surround_decoder.ltrt3d_enable, enable != 0);
}

int32_t tav_gmx_ltrt3d_decoder_mode_set(tav_gmx_instance* core, int32_t mode) {
    const auto wanted = static_cast<Ltrt3dMode>(mode);
    if (wanted < Ltrt3dMode::kNoUpmix || wanted > Ltrt3dMode::kTo7_1_4) return 0;
    return request(*core, core->surround_decoder.ltrt3d_mode, wanted);
}
