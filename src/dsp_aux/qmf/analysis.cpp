/*
 * Splits a signal into bands, one slot of samples at a time. A polyphase filter weights the new
 * slot and the stored past slots with the prototype and sums them, and the modulation turns those
 * sums into real or complex band values. Configuring picks the filters for the order and lays the
 * history out in the caller's memory; opening also clears it. Each filter call advances the
 * history by one slot, so slots must arrive in order, and the real and complex forms share that
 * history on one bank. Scratch memory carries nothing from one slot to the next.
 */
#include "dsp_aux/qmf/analysis.h"

#include <algorithm>

#include "base/alias.h"
#include "dsp/filterbank/bank_memory.h"
#include "dsp_aux/qmf/modulation.h"
#include "dsp_aux/qmf/qmf_tables.h"

using namespace tav;
using namespace tav::qmf;

namespace {

constexpr int32_t kUnsupportedConfiguration = -1;

enum class Twiddle { kNo, kYes };

struct State {
    float* samples;
    float** slots;
};

// The size query and the configuration both run this layout, so the bytes reported agree with the
// bytes used.
State lay_out_state(Arena& arena, uint32_t bands, uint32_t order) {
    return {arena.take<float>(stored_slots(order) * bands, kRowAlignment), arena.take<float*>(stored_slots(order))};
}

vmr_qmf_analysis* lay_out_object(Arena& arena) { return arena.take<vmr_qmf_analysis>(1, kObjectAlignment); }

// Needs state_memory to be set, since the layout starts there. Rows are packed at the band count,
// so after a change of bands or order the old samples no longer line up with the rows. The
// pointers return to their unrotated order.
void configure(vmr_qmf_analysis& bank, const Setup& setup) {
    Arena arena(bank.state_memory);
    const State state = lay_out_state(arena, setup.bands, setup.order);
    for (uint32_t i = 0; i < stored_slots(setup.order); ++i) state.slots[i] = state.samples + i * setup.bands;

    const bool is_long = setup.order == kLongOrder;
    bank.setup = setup;
    bank.stored_slots = state.slots;
    // The filters have their order compiled in, so they have to change together with the setup.
    bank.polyphase = is_long ? analysisPolyphaseFiltering_P5 : analysisPolyphaseFiltering_P4;
    bank.polyphase_with_twiddle =
        is_long ? analysisPolyphaseFiltering_P5_pretwid : analysisPolyphaseFiltering_P4_pretwid;
}

// Sums 2 * Order windowed slots, with even and odd taps kept apart. Sample k ends up at output M -
// 1 - k: with 64 bands, the block at k = 0 goes to outputs 60 to 63 with its lanes reversed. `out`
// must therefore not overlap `samples`, which is still being read.
template <uint32_t Order, Twiddle T>
void filter(vmr_qmf_analysis& bank, vmr_complex* out, const float* samples) {
    constexpr uint32_t kStored = stored_slots(Order);
    const Setup& setup = bank.setup;
    float** slots = bank.stored_slots;

    for (uint32_t k = 0; k < setup.bands; k += kLanes) {
        const F4 newest = F4::load(samples + k);
        // Tap 0 is the oldest slot and the last tap the new one. For order 5, tap 0 reads
        // slots[8], tap 8 reads slots[0], and tap 9 takes the incoming samples.
        const auto windowed = [&](uint32_t tap) {
            const F4 past = tap == kStored ? newest : F4::load(slots[kStored - 1 - tap] + k);
            return F4::load(setup.prototype + tap * setup.bands + k) * past;
        };
        F4 even = windowed(0);
        F4 odd = windowed(1);
        for (uint32_t tap = 2; tap < 2 * Order; tap += 2) {
            even += windowed(tap);
            odd += windowed(tap + 1);
        }
        // The order 4 prototype has the slot signs - + + - - + + -. Negating the even taps gives +
        // + - - + + - -, the pattern that the order 5 table already holds.
        if constexpr (Order == kShortOrder) even = -even;
        // Tap 0 has just used these four samples of the oldest slot, so their place is free.
        // Storing before the sums would lose them.
        newest.store(slots[kStored - 1] + k);

        const uint32_t mirrored = setup.bands - kLanes - k;
        const Complex4 sums = reverse(Complex4{odd, even});
        if constexpr (T == Twiddle::kYes) {
            // (even + j odd) (sine + j cosine)
            const Complex4 twiddles = Complex4::load_planar(setup.analysis_twiddles + 2 * mirrored);
            (Complex4{sums.im, sums.re} * twiddles).store(out + mirrored);
        } else {
            // The real form later splits this into its 2 M inputs, the odd sums first and then the
            // even ones.
            sums.store(out + mirrored);
        }
    }
    // The last pointer, whose row now holds the new samples, moves to the front, and the others
    // age by one place.
    std::rotate(slots, slots + kStored - 1, slots + kStored);
}

// Oldest first.
float* stored_slot(const vmr_qmf_analysis& bank, uint32_t index) {
    return bank.stored_slots[stored_slots(bank.setup.order) - 1 - index];
}

}  // namespace

// Only for a bank configured with order 5: the number of slots comes from the template and not
// from the setup, and an order 4 bank stores two slots fewer.
void analysisPolyphaseFiltering_P5(vmr_qmf_analysis* bank, vmr_complex* out, const float* samples) {
    filter<kLongOrder, Twiddle::kNo>(*bank, out, samples);
}

void analysisPolyphaseFiltering_P4(vmr_qmf_analysis* bank, vmr_complex* out, const float* samples) {
    filter<kShortOrder, Twiddle::kNo>(*bank, out, samples);
}

void analysisPolyphaseFiltering_P5_pretwid(vmr_qmf_analysis* bank, vmr_complex* out, const float* samples) {
    filter<kLongOrder, Twiddle::kYes>(*bank, out, samples);
}

void analysisPolyphaseFiltering_P4_pretwid(vmr_qmf_analysis* bank, vmr_complex* out, const float* samples) {
    filter<kShortOrder, Twiddle::kYes>(*bank, out, samples);
}

void VMR_qmf_analysisL_query_mem(uint32_t bands, uint32_t flags, uint32_t* state_bytes, uint32_t* scratch_bytes,
                                 uint32_t* object_bytes) {
    *state_bytes = bytes_for(lay_out_state, bands, order_from_flags(flags));
    *scratch_bytes = bytes_for(lay_out_fft_buffers, bands);
    *object_bytes = bytes_for(lay_out_object);
}

void VMR_qmf_analysisS_query_mem(uint32_t bands, uint32_t flags, uint32_t* state_bytes, uint32_t* scratch_bytes,
                                 uint32_t* object_bytes) {
    VMR_qmf_analysisL_query_mem(s_family_capacity(bands), flags, state_bytes, scratch_bytes, object_bytes);
}

vmr_qmf_analysis* vmr_qmf_analysisL_open(uint32_t bands, uint32_t slots, uint32_t mode, uint32_t order,
                                         const float* prototype, void* state_memory, void* scratch_memory,
                                         void* object_memory) {
    const std::optional<Setup> setup = make_setup(bands, slots, mode, order, prototype);
    if (!setup) return nullptr;
    Arena arena(object_memory);
    vmr_qmf_analysis* bank = lay_out_object(arena);
    // Comes before configure, which reads state_memory. Clearing comes last, because it goes
    // through the slot pointers that configure sets.
    bank->state_memory = state_memory;
    bank->scratch_memory = scratch_memory;
    configure(*bank, *setup);
    VMR_qmf_analysisL_init(bank);
    return bank;
}

int32_t vmr_qmf_analysisL_reconfig(vmr_qmf_analysis* bank, uint32_t bands, uint32_t slots, uint32_t mode,
                                   uint32_t order, const float* prototype) {
    // Checked before the bank is touched, so that a refusal changes nothing.
    const std::optional<Setup> setup = make_setup(bands, slots, mode, order, prototype);
    if (!setup) return kUnsupportedConfiguration;
    configure(*bank, *setup);
    return 0;
}

void VMR_qmf_analysisL_init(vmr_qmf_analysis* bank) {
    for (uint32_t i = 0; i < stored_slots(bank->setup.order); ++i) {
        std::fill_n(bank->stored_slots[i], bank->setup.bands, 0.0f);
    }
}

// Counted in floats and used by the real form alone. Configuring replaces the whole setup, so set
// it again after a reconfig.
void VMR_qmf_analysisL_set_slot_increment(vmr_qmf_analysis* bank, uint32_t increment) {
    bank->setup.slot_increment = increment;
}

uint32_t VMR_qmf_analysisL_get_delay(const vmr_qmf_analysis* bank) { return bank->setup.analysis_delay(); }

// The bank lives in the caller's memory, so there is nothing to release.
void VMR_qmf_analysisL_close(vmr_qmf_analysis*) {}

void VMR_Lqmf_analysisL(vmr_qmf_analysis* bank, float* out, const float* in) {
    const Setup& setup = bank->setup;
    Arena scratch(bank->scratch_memory);
    const FftBuffers buffers = lay_out_fft_buffers(scratch, setup.bands);
    // The M complex values of this buffer give room for the 2 M floats that the real modulation
    // takes. Once the split below has copied buffers.in here, that buffer is free to serve as work
    // space.
    float* parts = as_floats(buffers.out);

    for (uint32_t slot = 0; slot < setup.slots; ++slot) {
        bank->polyphase(bank, buffers.in, in + slot * setup.bands);
        for (uint32_t m = 0; m < setup.bands; m += kLanes) {
            const Complex4 values = Complex4::load(buffers.in + m);
            values.re.store(parts + m);
            values.im.store(parts + setup.bands + m);
        }
        vmr_forwardModulationReal(parts, out + slot * setup.slot_increment, setup.bands, setup.half_fft,
                                  setup.dct_table, as_floats(buffers.in));
    }
}

void VMR_CLqmf_analysisL(vmr_qmf_analysis* bank, vmr_complex* const* out, const float* in) {
    const Setup& setup = bank->setup;
    Arena scratch(bank->scratch_memory);
    const FftBuffers buffers = lay_out_fft_buffers(scratch, setup.bands);

    for (uint32_t slot = 0; slot < setup.slots; ++slot) {
        // The modulation destroys buffers.in, which is filled anew for each slot.
        bank->polyphase_with_twiddle(bank, buffers.in, in + slot * setup.bands);
        vmr_forwardModulationComplex(buffers.in, out[slot], buffers.out, setup.bands, setup.mode,
                                     setup.modulation_table, setup.fft);
    }
}

uint32_t VMR_qmf_analysisL_get_max_filter_state_length(int32_t is_order_5) {
    return VMR_qmf_analysisL_get_filter_state_length(is_order_5, kMaxBands);
}

// Order 5 keeps 9 slots, so 64 bands need 576 floats; order 4 keeps 7 and needs 448.
uint32_t VMR_qmf_analysisL_get_filter_state_length(int32_t is_order_5, uint32_t bands) {
    return stored_slots(is_order_5 ? kLongOrder : kShortOrder) * bands;
}

// Reads through the pointers, so the result does not depend on how far they have rotated. It can
// be loaded into another bank with the same bands and order.
void VMR_Lunload_CLqmf_analysisL_filter_state(const vmr_qmf_analysis* bank, float* history) {
    const uint32_t bands = bank->setup.bands;
    for (uint32_t i = 0; i < stored_slots(bank->setup.order); ++i) {
        std::copy_n(stored_slot(*bank, i), bands, history + i * bands);
    }
}

void VMR_load_CLqmf_analysisL_filter_stateL(vmr_qmf_analysis* bank, const float* history) {
    const uint32_t bands = bank->setup.bands;
    for (uint32_t i = 0; i < stored_slots(bank->setup.order); ++i) {
        std::copy_n(history + i * bands, bands, stored_slot(*bank, i));
    }
}

TAV_ALIAS(vmr_qmf_analysisS_open, vmr_qmf_analysisL_open);
TAV_ALIAS(VMR_qmf_analysisS_init, VMR_qmf_analysisL_init);
TAV_ALIAS(VMR_qmf_analysisS_set_slot_increment, VMR_qmf_analysisL_set_slot_increment);
TAV_ALIAS(VMR_qmf_analysisS_get_delay, VMR_qmf_analysisL_get_delay);
TAV_ALIAS(VMR_qmf_analysisS_close, VMR_qmf_analysisL_close);
TAV_ALIAS(VMR_Lqmf_analysisS, VMR_Lqmf_analysisL);
TAV_ALIAS(VMR_CLqmf_analysisS, VMR_CLqmf_analysisL);
