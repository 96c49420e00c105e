/*
 * Builds the matrix upmixer's constant tables at compile time and hands them out as one set of
 * four pointers per output layout, plus a smoothing table and a delay table for each sample rate.
 * Only the 5.1.2 and 7.1.4 gains are written out; the two ten-output layouts are spliced from
 * them, so an edit to a written table reaches the spliced ones too. The sets point into these
 * static arrays and own nothing. At run time the one function here works out how many outputs
 * precede the heights, and it recognises 7.1.2 by the address of its passive table.
 */
#include "spatial/upmix/matrix/coefficients.h"

#include <algorithm>

#include "spatial/upmix/band_smoothing.h"

using namespace tav;

namespace {

template <size_t Count>
using Floats = std::array<float, Count>;

// Eight outputs give the height count of 5.1.2, which is 2; every other count gives that of 7.1.4,
// which is 4. Ten outputs therefore count as 5.1.4, and 7.1.2 needs the special case in
// ear_level_count.
constexpr uint32_t usual_height_count(size_t outputs) {
    return height_count(outputs == channel_count(k5_1_2) ? k5_1_2 : k7_1_4);
}

// The lower bands share one balance between the current block and the two before it; the treble leans to the current.
constexpr uint32_t kTrebleBands = 7;

// The delayed weight serves both older blocks, so direct² + 2 * delayed² has to be 1.
struct DirectAndDelayed {
    float direct;
    float delayed;
};

// Puts the seven treble entries in the top bands and one fixed pair in all bands below; entry 0 of
// `treble` belongs to band kMaxBands - 7.
constexpr TapAttenuations tap_attenuations(const std::array<DirectAndDelayed, kTrebleBands>& treble) {
    // 0.8158503² + 2 * 0.40889376² is about 0.6656 + 0.3344 = 1.
    constexpr DirectAndDelayed kLowerBands = {0.8158503f, 0.40889376f};
    constexpr uint32_t kFirstTrebleBand = kMaxBands - kTrebleBands;
    TapAttenuations table{};
    for (uint32_t band = 0; band < kMaxBands; ++band) {
        // `treble` is indexed only from kFirstTrebleBand on; below that the unsigned difference
        // would wrap round.
        const auto [direct, delayed] = band < kFirstTrebleBand ? kLowerBands : treble[band - kFirstTrebleBand];
        table[band] = {direct, delayed, delayed};
    }
    return table;
}

// A ten-output table is the ear-level outputs of one table followed by the heights of the other. Each of its `Rows`
// rows has `Width` values per output.
template <size_t Rows, size_t Width, size_t EarSize, size_t HeightSize>
constexpr auto splice(const Floats<EarSize>& ear_source, const Floats<HeightSize>& height_source) {
    // Both sizes must be multiples of Rows, and each row a multiple of Width, since these
    // divisions drop a remainder silently.
    constexpr size_t kEarRow = EarSize / Rows;
    constexpr size_t kHeightRow = HeightSize / Rows;
    // For the 5.1.4 passive gains the ear row holds 32 values, 8 outputs of 4, and loses its 2
    // heights: 32 - 2 * 4 = 24. The height row holds 48 values, 12 outputs, and gives its 4
    // heights: 4 * 4 = 16. That makes 40 values for ten outputs.
    constexpr size_t kEarValues = kEarRow - usual_height_count(kEarRow / Width) * Width;
    constexpr size_t kHeightValues = usual_height_count(kHeightRow / Width) * Width;
    Floats<Rows*(kEarValues + kHeightValues)> table{};
    auto next = table.begin();
    for (size_t row = 0; row < Rows; ++row) {
        // `next` runs on from one copy to the next, so the rows follow each other without gaps.
        next = std::copy_n(ear_source.begin() + row * kEarRow, kEarValues, next);
        // Heights are the last outputs of a row, so the copy starts kHeightValues before the row's
        // end.
        next = std::copy_n(height_source.begin() + (row + 1) * kHeightRow - kHeightValues, kHeightValues, next);
    }
    return table;
}

}  // namespace

// clang-format off
extern "C" constexpr Floats<8 * 4> TAV_GMX_PVT_A_LTRT3D_PASSIVE_GAIN_512 = {
    0.5312891f, -0.2063007f, 0.14819653f, -0.07112353f,
    0.14819653f, 0.07112353f, 0.5312891f, 0.2063007f,
    0.3570544f, 0.059379224f, 0.3570544f, -0.059379224f,
    0, 0, 0, 0,
    -0.03470053f, -0.5559253f, -0.124342516f, 0.25805962f,
    -0.124342516f, -0.25805962f, -0.03470053f, 0.5559253f,
    0.4017995f, -0.28119084f, 0.2832591f, 0.20034623f,
    0.2832591f, -0.20034623f, 0.4017995f, 0.28119084f,
};

// Middle and lower ring rows feed only ear-level outputs, and upper ring rows feed only heights.
// No row mixes the two groups, which is why splice can join the halves of different layouts. The
// fourth column, the LFE, stays 0.
extern "C" constexpr Floats<kRingSpeakers * 8> TAV_GMX_PVT_A_LTRT3D_KM3124_512_CONV = {
    0.0209198f, 0.0209198f, 0.6452211f, 0, 0.0056686755f, 0.0056686755f, 0, 0,
    0.48091832f, -0.028114703f, 0.08492993f, 0, -0.033581506f, -0.021724207f, 0, 0,
    0.56770825f, 0.0038245025f, -0.025518594f, 0, 0.042196747f, 0.007011448f, 0, 0,
    0.0932229f, -0.021216914f, -0.006555953f, 0, 0.5127647f, -0.038695097f, 0, 0,
    -0.043204587f, 0.0077673993f, -0.0042403615f, 0, 0.54184717f, 0.066337034f, 0, 0,
    0.0077673993f, -0.043204587f, -0.0042403615f, 0, 0.066337034f, 0.54184717f, 0, 0,
    -0.021216914f, 0.0932229f, -0.006555953f, 0, -0.038695097f, 0.5127647f, 0, 0,
    0.0038245025f, 0.56770825f, -0.025518594f, 0, 0.007011448f, 0.042196747f, 0, 0,
    -0.028114703f, 0.48091832f, 0.08492993f, 0, -0.021724207f, -0.033581506f, 0, 0,
    0, 0, 0, 0, 0, 0, 0.32819787f, 0.32819787f,
    0, 0, 0, 0, 0, 0, 0.5605743f, -0.08843241f,
    0, 0, 0, 0, 0, 0, 0.4935626f, 0.0924544f,
    0, 0, 0, 0, 0, 0, 0.0924544f, 0.4935626f,
    0, 0, 0, 0, 0, 0, -0.08843241f, 0.5605743f,
    0.036048017f, 0.036048017f, 0.54743683f, 0, -0.022764392f, -0.022764392f, 0, 0,
    0.6153918f, -0.034238603f, 0.007988996f, 0, 0.01362042f, -0.022764392f, 0, 0,
    -0.0024748985f, -0.013555254f, -0.02049039f, 0, 0.5940169f, 0.01362042f, 0, 0,
    -0.013555254f, -0.0024748985f, -0.02049039f, 0, 0.01362042f, 0.5940169f, 0, 0,
    -0.034238603f, 0.6153918f, 0.007988996f, 0, -0.022764392f, 0.01362042f, 0, 0,
};

// Left and right outputs are mirror images: the second of a pair has the first one's gains with
// the inputs swapped and the imaginary signs flipped. Changing one row means changing its partner,
// or the image leans to one side.
extern "C" constexpr Floats<12 * 4> TAV_GMX_PVT_A_LTRT3D_PASSIVE_GAIN_714 = {
    0.45797855f, -0.07319419f, 0.14324208f, -0.07523846f,
    0.14324208f, 0.07523846f, 0.45797855f, 0.07319419f,
    0.3570544f, 0.059379224f, 0.3570544f, -0.059379224f,
    0, 0, 0, 0,
    0.14044358f, -0.31888467f, -0.005778158f, 0.023498511f,
    -0.005778158f, -0.023498511f, 0.14044358f, 0.31888467f,
    -0.072274595f, -0.4097995f, -0.11999966f, 0.23935042f,
    -0.11999966f, -0.23935042f, -0.072274595f, 0.4097995f,
    0.24729598f, -0.08584834f, 0.14907196f, 0.06825097f,
    0.14907196f, -0.06825097f, 0.24729598f, 0.08584834f,
    0.16297704f, -0.20057774f, 0.11497943f, 0.118451856f,
    0.11497943f, -0.118451856f, 0.16297704f, 0.20057774f,
};

// The rings are mirrored as well: middle rows k and 9 - k, and outer rows k and 5 - k within their
// ring, hold the same values with each left and right column swapped. Row 0 of a ring is the front
// and is its own mirror.
extern "C" constexpr Floats<kRingSpeakers * 12> TAV_GMX_PVT_A_LTRT3D_KM3124_714_CONV = {
    -0.05096078f, -0.05096078f, 0.6452211f, 0, 0.041678093f, 0.041678093f, -0.024596862f, -0.024596862f, 0, 0, 0, 0,
    0.57660764f, 0.02719547f, 0.08492993f, 0, -0.09081879f, -0.051144857f, 0.014875268f, 0.015817327f, 0, 0, 0, 0,
    0.29035965f, -0.0436355f, -0.025518594f, 0, 0.39890298f, 0.040551085f, -0.055745635f, -0.027452014f, 0, 0, 0, 0,
    -0.07984448f, 0.031753395f, -0.006555953f, 0, 0.49764088f, -0.05202519f, 0.18247676f, 0.0040165926f, 0, 0, 0, 0,
    0.032304045f, -0.04132832f, -0.0042403615f, 0, -0.08257811f, 0.04024504f, 0.6275981f, 0.005461595f, 0, 0, 0, 0,
    -0.04132832f, 0.032304045f, -0.0042403615f, 0, 0.04024504f, -0.08257811f, 0.005461595f, 0.6275981f, 0, 0, 0, 0,
    0.031753395f, -0.07984448f, -0.006555953f, 0, -0.05202519f, 0.49764088f, 0.0040165926f, 0.18247676f, 0, 0, 0, 0,
    -0.0436355f, 0.29035965f, -0.025518594f, 0, 0.040551085f, 0.39890298f, -0.027452014f, -0.055745635f, 0, 0, 0, 0,
    0.02719547f, 0.57660764f, 0.08492993f, 0, -0.051144857f, -0.09081879f, 0.015817327f, 0.014875268f, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0.34677517f, 0.34677517f, -0.074104644f, -0.074104644f,
    0, 0, 0, 0, 0, 0, 0, 0, 0.5481535f, -0.14542395f, 0.12479752f, 0.017813995f,
    0, 0, 0, 0, 0, 0, 0, 0, -0.14750294f, 0.079674564f, 0.66756046f, -0.054390974f,
    0, 0, 0, 0, 0, 0, 0, 0, 0.079674564f, -0.14750294f, -0.054390974f, 0.66756046f,
    0, 0, 0, 0, 0, 0, 0, 0, -0.14542395f, 0.5481535f, 0.017813995f, 0.12479752f,
    0.09324641f, 0.09324641f, 0.54743683f, 0, -0.101597354f, -0.101597354f, 0.014391385f, 0.014391385f, 0, 0, 0, 0,
    0.51317936f, -0.06383456f, 0.007988996f, 0, 0.22084957f, 0.0622256f, -0.051156957f, -0.052444134f, 0, 0, 0, 0,
    -0.06377209f, 0.02260619f, -0.02049039f, 0, 0.22084957f, -0.101597354f, 0.4948616f, 0.068051286f, 0, 0, 0, 0,
    0.02260619f, -0.06377209f, -0.02049039f, 0, -0.101597354f, 0.22084957f, 0.068051286f, 0.4948616f, 0, 0, 0, 0,
    -0.06383456f, 0.51317936f, 0.007988996f, 0, 0.0622256f, 0.22084957f, -0.052444134f, -0.051156957f, 0, 0, 0, 0,
};
// clang-format on

extern "C" constexpr Floats<8> TAV_GMX_PVT_A_LTRT3D_DELAY1_GAIN_512 = {-0.809017f, -0.809017f, 1, 0,
                                                                       0.309017f,  0.309017f,  1, 1};
// With the cosines above, the first pair lies at +144 and -144 degrees, the surround pair at -72
// and +72, and the centre and both heights at 0. The LFE has 0 in both tables, so it gets nothing.
extern "C" constexpr Floats<8> TAV_GMX_PVT_A_LTRT3D_DELAY2_GAIN_512 = {0.58778524f,  -0.58778524f, 0, 0,
                                                                       -0.95105654f, 0.95105654f,  0, 0};
// Here the ear-level angles are multiples of a seventh of a turn: cos 102.9° = -0.2225 for the
// first pair, then cos 154.3° = -0.9010 and cos 51.4° = 0.6235.
extern "C" constexpr Floats<12> TAV_GMX_PVT_A_LTRT3D_DELAY1_GAIN_714 = {
    -0.22252093f, -0.22252093f, 1, 0, -0.90096885f, -0.90096885f, 0.6234898f, 0.6234898f, 0, 0, 0, 0};
// The heights have a cosine of 0 and a sine of -1 or 1, which puts them at 90 degrees to either
// side. A pair shares its cosine and has opposite sines.
extern "C" constexpr Floats<12> TAV_GMX_PVT_A_LTRT3D_DELAY2_GAIN_714 = {
    0.9749279f, -0.9749279f, 0, 0, -0.43388373f, 0.43388373f, -0.7818315f, 0.7818315f, -1, 1, 1, -1};

// 5.1.4 takes 6 ear-level outputs from 5.1.2 and 4 heights from 7.1.4.
extern "C" constexpr auto TAV_GMX_PVT_A_LTRT3D_PASSIVE_GAIN_514 =
    splice<1, 4>(TAV_GMX_PVT_A_LTRT3D_PASSIVE_GAIN_512, TAV_GMX_PVT_A_LTRT3D_PASSIVE_GAIN_714);
// Splicing goes row by row here: each of the 19 loudspeakers gets 6 + 4 = 10 gains.
extern "C" constexpr auto TAV_GMX_PVT_A_LTRT3D_KM3124_514_CONV =
    splice<kRingSpeakers, 1>(TAV_GMX_PVT_A_LTRT3D_KM3124_512_CONV, TAV_GMX_PVT_A_LTRT3D_KM3124_714_CONV);
extern "C" constexpr auto TAV_GMX_PVT_A_LTRT3D_DELAY1_GAIN_514 =
    splice<1, 1>(TAV_GMX_PVT_A_LTRT3D_DELAY1_GAIN_512, TAV_GMX_PVT_A_LTRT3D_DELAY1_GAIN_714);
extern "C" constexpr auto TAV_GMX_PVT_A_LTRT3D_DELAY2_GAIN_514 =
    splice<1, 1>(TAV_GMX_PVT_A_LTRT3D_DELAY2_GAIN_512, TAV_GMX_PVT_A_LTRT3D_DELAY2_GAIN_714);

// 7.1.2 swaps the roles: 8 ear-level outputs from 7.1.4 and 2 heights from 5.1.2. The table is as
// long as that of 5.1.4, so its length cannot tell the layouts apart.
extern "C" constexpr auto TAV_GMX_PVT_A_LTRT3D_PASSIVE_GAIN_712 =
    splice<1, 4>(TAV_GMX_PVT_A_LTRT3D_PASSIVE_GAIN_714, TAV_GMX_PVT_A_LTRT3D_PASSIVE_GAIN_512);
extern "C" constexpr auto TAV_GMX_PVT_A_LTRT3D_KM3124_712_CONV =
    splice<kRingSpeakers, 1>(TAV_GMX_PVT_A_LTRT3D_KM3124_714_CONV, TAV_GMX_PVT_A_LTRT3D_KM3124_512_CONV);
// The two heights come from the 5.1.2 table and so keep its angle of 0, unlike the 90 degrees they
// have in 5.1.4.
extern "C" constexpr auto TAV_GMX_PVT_A_LTRT3D_DELAY1_GAIN_712 =
    splice<1, 1>(TAV_GMX_PVT_A_LTRT3D_DELAY1_GAIN_714, TAV_GMX_PVT_A_LTRT3D_DELAY1_GAIN_512);
extern "C" constexpr auto TAV_GMX_PVT_A_LTRT3D_DELAY2_GAIN_712 =
    splice<1, 1>(TAV_GMX_PVT_A_LTRT3D_DELAY2_GAIN_714, TAV_GMX_PVT_A_LTRT3D_DELAY2_GAIN_512);

// The members are filled by position and all have the same type, so the compiler would not notice
// a swap: passive, cosine, sine, conversion.
constinit const tav_gmx_pvt_ltrt3d_upmix_coefs TAV_GMX_PVT_A_LTRT3D_UPMIX_COEFS_512 = {
    TAV_GMX_PVT_A_LTRT3D_PASSIVE_GAIN_512.data(), TAV_GMX_PVT_A_LTRT3D_DELAY1_GAIN_512.data(),
    TAV_GMX_PVT_A_LTRT3D_DELAY2_GAIN_512.data(), TAV_GMX_PVT_A_LTRT3D_KM3124_512_CONV.data()};
constinit const tav_gmx_pvt_ltrt3d_upmix_coefs TAV_GMX_PVT_A_LTRT3D_UPMIX_COEFS_514 = {
    TAV_GMX_PVT_A_LTRT3D_PASSIVE_GAIN_514.data(), TAV_GMX_PVT_A_LTRT3D_DELAY1_GAIN_514.data(),
    TAV_GMX_PVT_A_LTRT3D_DELAY2_GAIN_514.data(), TAV_GMX_PVT_A_LTRT3D_KM3124_514_CONV.data()};
constinit const tav_gmx_pvt_ltrt3d_upmix_coefs TAV_GMX_PVT_A_LTRT3D_UPMIX_COEFS_712 = {
    TAV_GMX_PVT_A_LTRT3D_PASSIVE_GAIN_712.data(), TAV_GMX_PVT_A_LTRT3D_DELAY1_GAIN_712.data(),
    TAV_GMX_PVT_A_LTRT3D_DELAY2_GAIN_712.data(), TAV_GMX_PVT_A_LTRT3D_KM3124_712_CONV.data()};
constinit const tav_gmx_pvt_ltrt3d_upmix_coefs TAV_GMX_PVT_A_LTRT3D_UPMIX_COEFS_714 = {
    TAV_GMX_PVT_A_LTRT3D_PASSIVE_GAIN_714.data(), TAV_GMX_PVT_A_LTRT3D_DELAY1_GAIN_714.data(),
    TAV_GMX_PVT_A_LTRT3D_DELAY2_GAIN_714.data(), TAV_GMX_PVT_A_LTRT3D_KM3124_714_CONV.data()};

constinit const BandArray TAV_GMX_PVT_A_LTRT3D_STATS_ALPHA_SR32KHZ_BR256 = kUpmixSmoothing32k;
constinit const BandArray TAV_GMX_PVT_A_LTRT3D_STATS_ALPHA_SR44KHZ1_BR256 = kUpmixSmoothing44k;
constinit const BandArray TAV_GMX_PVT_A_LTRT3D_STATS_ALPHA_SR48KHZ_BR256 = kUpmixSmoothing48k;

// clang-format off
constinit const TapAttenuations TAV_GMX_PVT_A_LTRT3D_DELAYATTEN_SR32KHZ = tap_attenuations({{
    {0.83110154f, 0.39323673f}, {0.86523813f, 0.35451585f}, {0.89886034f, 0.30987906f}, {0.92324144f, 0.27168477f},
    {0.9417378f, 0.2378339f}, {0.96098965f, 0.19557461f}, {0.96098965f, 0.19557461f}}});
constinit const TapAttenuations TAV_GMX_PVT_A_LTRT3D_DELAYATTEN_SR44KHZ1 = tap_attenuations({{
    {0.83552825f, 0.388518f}, {0.863603f, 0.35650378f}, {0.8950866f, 0.31529352f}, {0.92282856f, 0.2723852f},
    {0.9409666f, 0.23935525f}, {0.9591296f, 0.200088f}, {0.97944653f, 0.14262626f}}});
// The direct weight grows from band to band and the delayed one shrinks to keep the energy at 1:
// the last pair gives 0.9641 + 2 * 0.0179.
constinit const TapAttenuations TAV_GMX_PVT_A_LTRT3D_DELAYATTEN_SR48KHZ = tap_attenuations({{
    {0.83660024f, 0.38736287f}, {0.8668085f, 0.35259256f}, {0.8963505f, 0.313493f}, {0.92324144f, 0.27168477f},
    {0.94268894f, 0.23594235f}, {0.959646f, 0.19884619f}, {0.9819039f, 0.13391183f}}});
// clang-format on

uint32_t tav::ear_level_count(uint32_t outputs, const float* passive_gains) {
    // Compares addresses, not contents: a copy of the 7.1.2 table would be taken for 5.1.4, giving
    // 6 ear-level outputs instead of 8.
    const bool is_7_1_2 = passive_gains == TAV_GMX_PVT_A_LTRT3D_PASSIVE_GAIN_712.data();
    // The minimum stops the unsigned subtraction from wrapping when there are fewer outputs than
    // heights; the result is then 0.
    return outputs - std::min(outputs, is_7_1_2 ? height_count(k7_1_2) : usual_height_count(outputs));
}
