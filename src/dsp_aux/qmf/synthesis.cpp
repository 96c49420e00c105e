/*
 * Turns slots of band values back into samples by overlap-add. For each slot the modulation leaves
 * one complex value per band position in scratch; a polyphase filter then weights these with the
 * prototype, emits one slot of samples and carries the remainder forward in partial_sums. Those
 * sums are the only signal history between calls, so they are zeroed by the init call before a new
 * stream, and slots must arrive in time order. The real path runs the plain filters, the complex
 * paths those that also apply the twiddles, and the S names run the L code.
 */
#include "dsp_aux/qmf/synthesis.h"

#include <algorithm>

#include "base/alias.h"
#include "dsp/filterbank/bank_memory.h"
#include "dsp_aux/qmf/modulation.h"
#include "dsp_aux/qmf/qmf_tables.h"

using namespace tav;
using namespace tav::qmf;

namespace {

// The two twiddled forms differ only in the gain on the output. The stored sums are the same for
// both, so a stream may change between them without upsetting its history.
enum class Form { kPlain, kTwiddled, kTwiddledWithHeadroom };

// Both the memory query and the open call go through this function, so the size reported and the
// size used agree for equal bands and order.
float* lay_out_state(Arena& arena, uint32_t bands, uint32_t order) {
    return arena.make<float>(stored_slots(order) * bands, kRowAlignment);
}

vmr_qmf_synthesis* lay_out_object(Arena& arena) { return arena.take<vmr_qmf_synthesis>(1, kObjectAlignment); }

// Adds one slot into the running sums and outputs the sum that is now complete. The window spans 2
// P slots: lag 0 goes out at once, and the other 2 P - 1 lags wait in partial_sums, four positions
// at a time. At order 5 each group of four positions owns 9 vectors, or 36 floats. The band count
// must be a multiple of kLanes.
template <uint32_t Order, Form F>
void filter(vmr_qmf_synthesis& bank, float* samples, const vmr_complex* in) {
    constexpr uint32_t kSums = stored_slots(Order);
    // The gain touches the output alone, never the stored sums.
    constexpr float kOutputGain = F == Form::kTwiddledWithHeadroom ? 1.0f : 2.0f;
    const Setup& setup = bank.setup;
    float* sums = bank.partial_sums;

    for (uint32_t k = 0; k < setup.bands; k += kLanes, sums += kSums * kLanes) {
        Complex4 value = Complex4::load(in + k);
        // The table holds half of a unit phasor.
        if constexpr (F != Form::kPlain) value = times_conj(value, load_twiddles(setup.synthesis_twiddles, k)) * 2.0f;
        // This reaches the even lags only, since the odd ones take the imaginary part.
        if constexpr (Order == kShortOrder) value.re = -value.re;

        const auto updated_sum = [&](uint32_t lag) {
            // With 64 bands, k = 4 and lag = 3, this reads taps 196 to 199, multiplies them by the
            // imaginary parts and adds the sum at floats 12 to 15 of the group.
            const F4 share = F4::load(setup.prototype + lag * setup.bands + k) * (lag % 2 == 0 ? value.re : value.im);
            // The last lag is new in this slot and has no earlier sum. Loading one would read the
            // next group's first vector, or run past the state in the last group.
            return lag == kSums ? share : F4::load(sums + lag * kLanes) + share;
        };
        (kOutputGain * updated_sum(0)).store(samples + k);
        // Each sum moves down one place as it is updated. The lags must rise: sum lag - 1 is
        // overwritten only after it has been read, by the previous step or, for the first, by the
        // output above.
        for (uint32_t lag = 1; lag <= kSums; ++lag) updated_sum(lag).store(sums + (lag - 1) * kLanes);
    }
}

// Input comes as one pointer per slot, so slot_increment plays no part here. The output is
// contiguous, with one sample per band for each slot.
void synthesise_complex(vmr_qmf_synthesis* bank, float* out, const vmr_complex* const* in, SynthesisFilter* polyphase) {
    const Setup& setup = bank->setup;
    Arena scratch(bank->scratch_memory);
    const FftBuffers buffers = lay_out_fft_buffers(scratch, setup.bands);

    for (uint32_t slot = 0; slot < setup.slots; ++slot) {
        vmr_inverseModulationComplex(in[slot], buffers.out, buffers.in, setup.bands, setup.mode, setup.modulation_table,
                                     setup.fft);
        polyphase(bank, out + slot * setup.bands, buffers.out);
    }
}

}  // namespace

// These wrappers give each order and form a plain function of type SynthesisFilter, which the open
// call can store as a pointer.
#define TAV_DEFINE_FILTER(name, order, form)                                    \
    void name(vmr_qmf_synthesis* bank, float* samples, const vmr_complex* in) { \
        filter<order, form>(*bank, samples, in);                                \
    }

TAV_DEFINE_FILTER(synthesisPolyphaseFiltering_P5, kLongOrder, Form::kPlain)
TAV_DEFINE_FILTER(synthesisPolyphaseFiltering_P4, kShortOrder, Form::kPlain)
TAV_DEFINE_FILTER(synthesisPolyphaseFiltering_P5_posttwid, kLongOrder, Form::kTwiddled)
TAV_DEFINE_FILTER(synthesisPolyphaseFiltering_P4_posttwid, kShortOrder, Form::kTwiddled)
TAV_DEFINE_FILTER(synthesisPolyphaseFiltering_P5_Head1Bit_posttwid, kLongOrder, Form::kTwiddledWithHeadroom)
TAV_DEFINE_FILTER(synthesisPolyphaseFiltering_P4_Head1Bit_posttwid, kShortOrder, Form::kTwiddledWithHeadroom)

void VMR_qmf_synthesisL_query_mem(uint32_t bands, uint32_t flags, uint32_t* state_bytes, uint32_t* scratch_bytes,
                                  uint32_t* object_bytes) {
    *state_bytes = bytes_for(lay_out_state, bands, order_from_flags(flags));
    *scratch_bytes = bytes_for(lay_out_fft_buffers, bands);
    *object_bytes = bytes_for(lay_out_object);
}

// A query for 8 bands, for example, reports the sizes for 32. The open call still lays out just
// the bands it is given.
void VMR_qmf_synthesisS_query_mem(uint32_t bands, uint32_t flags, uint32_t* state_bytes, uint32_t* scratch_bytes,
                                  uint32_t* object_bytes) {
    VMR_qmf_synthesisL_query_mem(s_family_capacity(bands), flags, state_bytes, scratch_bytes, object_bytes);
}

// Builds the bank inside the caller's three memory blocks, which must stay valid as long as it is
// used. Their sizes come from the query, whose flags must describe the same order: at 64 bands the
// state takes 576 floats for order 5 but 448 for order 4.
vmr_qmf_synthesis* vmr_qmf_synthesisL_open(uint32_t bands, uint32_t slots, uint32_t mode, uint32_t order,
                                           const float* prototype, void* state_memory, void* scratch_memory,
                                           void* object_memory) {
    const std::optional<Setup> setup = make_setup(bands, slots, mode, order, prototype);
    // An unsupported configuration leaves the memory blocks untouched.
    if (!setup) return nullptr;
    Arena state(state_memory);
    Arena object(object_memory);
    vmr_qmf_synthesis* bank = lay_out_object(object);
    // make_setup has let only orders 4 and 5 through, so anything not long is order 4.
    const bool is_long = order == kLongOrder;
    *bank = {.setup = *setup,
             .partial_sums = lay_out_state(state, bands, order),
             .scratch_memory = scratch_memory,
             .polyphase = is_long ? synthesisPolyphaseFiltering_P5 : synthesisPolyphaseFiltering_P4,
             .polyphase_with_twiddle =
                 is_long ? synthesisPolyphaseFiltering_P5_posttwid : synthesisPolyphaseFiltering_P4_posttwid,
             .polyphase_with_headroom = is_long ? synthesisPolyphaseFiltering_P5_Head1Bit_posttwid
                                                : synthesisPolyphaseFiltering_P4_Head1Bit_posttwid};
    return bank;
}

void VMR_qmf_synthesisL_init(vmr_qmf_synthesis* bank) {
    std::fill_n(bank->partial_sums, bank->setup.state_length(), 0.0f);
}

// Counted in floats and used by the real path only; the spacing of the output does not change.
void VMR_qmf_synthesisL_set_slot_increment(vmr_qmf_synthesis* bank, uint32_t increment) {
    bank->setup.slot_increment = increment;
}

// For 64 bands at order 5 this is 320 - 32 + 1 = 289 samples.
uint32_t VMR_qmf_synthesisL_get_delay(const vmr_qmf_synthesis* bank) { return bank->setup.analysis_delay() + 1; }

// The sums are stored by groups of positions, so at equal order the shorter bank's share is whole
// groups. From 64 to 32 bands at order 5, 288 floats are copied, which are positions 0 to 31.
void VMR_qmf_synthesisL_copy_states(vmr_qmf_synthesis* destination, const vmr_qmf_synthesis* source) {
    const uint32_t length = std::min(destination->setup.state_length(), source->setup.state_length());
    std::copy_n(source->partial_sums, length, destination->partial_sums);
}

// The memory belongs to the caller, so there is nothing to release.
void VMR_qmf_synthesisL_close(vmr_qmf_synthesis*) {}

void VMR_Lqmf_synthesisL(vmr_qmf_synthesis* bank, float* out, const float* in) {
    const Setup& setup = bank->setup;
    Arena scratch(bank->scratch_memory);
    const FftBuffers buffers = lay_out_fft_buffers(scratch, setup.bands);
    // The input buffer of the FFT serves as two real arrays of one float per band, which together
    // fill its complex elements.
    float* first_half = as_floats(buffers.in);
    float* second_half = first_half + setup.bands;

    for (uint32_t slot = 0; slot < setup.slots; ++slot) {
        // The caller's input is const, so the modulation gets a copy in scratch to work on.
        std::copy_n(in + slot * setup.slot_increment, setup.bands, first_half);
        vmr_inverseModulationReal(first_half, second_half, setup.bands, setup.half_fft, setup.dct_table);
        for (uint32_t k = 0; k < setup.bands; k += kLanes) {
            // The two halves become the real and imaginary parts, the form in which the plain
            // filter takes its input.
            Complex4{F4::load(first_half + k), F4::load(second_half + k)}.store(buffers.out + k);
        }
        bank->polyphase(bank, out + slot * setup.bands, buffers.out);
    }
}

void VMR_Lqmf_synthesisCL(vmr_qmf_synthesis* bank, float* out, const vmr_complex* const* in) {
    synthesise_complex(bank, out, in, bank->polyphase_with_twiddle);
}

void VMR_Lqmf_synthesisCL_Head1Bit(vmr_qmf_synthesis* bank, float* out, const vmr_complex* const* in) {
    synthesise_complex(bank, out, in, bank->polyphase_with_headroom);
}

// A bank behaves the same whichever family opened it; only the memory query has an S version of
// its own.
TAV_ALIAS(vmr_qmf_synthesisS_open, vmr_qmf_synthesisL_open);
TAV_ALIAS(VMR_qmf_synthesisS_init, VMR_qmf_synthesisL_init);
TAV_ALIAS(VMR_qmf_synthesisS_set_slot_increment, VMR_qmf_synthesisL_set_slot_increment);
TAV_ALIAS(VMR_qmf_synthesisS_get_delay, VMR_qmf_synthesisL_get_delay);
TAV_ALIAS(VMR_qmf_synthesisS_copy_states, VMR_qmf_synthesisL_copy_states);
TAV_ALIAS(VMR_qmf_synthesisS_close, VMR_qmf_synthesisL_close);
TAV_ALIAS(VMR_Sqmf_synthesisL, VMR_Lqmf_synthesisL);
TAV_ALIAS(VMR_Sqmf_synthesisCL, VMR_Lqmf_synthesisCL);
