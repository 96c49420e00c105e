/*
 * Holds the curve values as compile-time tables and derives from them the pointers, lengths and
 * inverse slopes that are looked up by class. An inverse slope turns a step in loudness into a
 * step in excitation without a division at run time. The order in which the curves are listed in
 * the set is the class index of all three lookup tables.
 */
#include "dynamics/leveller/loudness_curves.h"

#include "base/const_math.h"

using namespace tav;

namespace {

// Size minus 2 is the number of segments between distinct entries. The repeated last entry is left
// out, as its difference of 0 would mean a division by zero; for the same reason the other
// neighbours must differ. The first segment of the first curve gives 0.05 / (-0.6701927 +
// 0.8515626), about 0.276.
template <const auto& Curve>
constexpr auto kInverseSlopes = const_math::tabulate<float, Curve.size() - 2>([](size_t i) {
    // The difference is taken in double, so that only the quotient is rounded to float.
    return double{kExcitationPerEntry} / (double{Curve[i + 1]} - double{Curve[i]});
});

}  // namespace

constexpr std::array<float, 27> TAV_GMX_PVT_A_LDN_SL_VALUES_BAND00 = {
    -0.8515626f, -0.6701927f, -0.501206f, -0.3446023f, -0.2003818f, -0.06854435f, 0.05090998f, 0.1579812f, 0.2508042f,
    0.3209498f,  0.379853f,   0.4239605f, 0.4629148f,  0.4988342f,  0.5334867f,   0.5671775f,  0.6001379f, 0.6328556f,
    0.6655231f,  0.6980892f,  0.7262228f, 0.7511574f,  0.7748761f,  0.7979894f,   0.8209552f,  0.8439144f, 0.8439144f};

constexpr std::array<float, 28> TAV_GMX_PVT_A_LDN_SL_VALUES_BAND01 = {
    -0.8219612f, -0.642556f, -0.4755338f, -0.3208948f, -0.1786389f, -0.04876607f, 0.06872365f,
    0.1738303f,  0.2622989f, 0.3298785f,  0.3831166f,  0.4225873f,  0.457052f,    0.4889835f,
    0.519284f,   0.5486344f, 0.5773989f,  0.6057962f,  0.6340857f,  0.6621804f,   0.6901476f,
    0.7169837f,  0.7408469f, 0.7640354f,  0.7869431f,  0.8095906f,  0.8322303f,   0.8322303f};

// The curves flatten towards the top. Here the first segment rises by about 0.185 and the last one
// by 0.022, so an equal step in loudness stands for some eight times as much excitation there.
constexpr std::array<float, 29> TAV_GMX_PVT_A_LDN_SL_VALUES_BAND02 = {
    -0.903152f, -0.7184065f, -0.5460441f, -0.3860648f, -0.2384687f, -0.1032556f, 0.0195744f, 0.1300213f,
    0.228085f,  0.304902f,   0.3651929f,  0.4064587f,  0.4413163f,  0.4722515f,  0.5011845f, 0.5290221f,
    0.5560089f, 0.5825129f,  0.608754f,   0.6347562f,  0.6606416f,  0.6864378f,  0.712022f,  0.73522f,
    0.7581406f, 0.780845f,   0.8033401f,  0.8258266f,  0.8258266f};

constexpr std::array<float, 29> TAV_GMX_PVT_A_LDN_SL_VALUES_BAND03 = {
    -0.8360897f, -0.6557442f, -0.4877818f, -0.3322025f, -0.1890063f, -0.05819321f, 0.06023679f, 0.1662837f,
    0.2581556f,  0.331674f,   0.3831283f,  0.4204021f,  0.452231f,   0.4812491f,   0.5085189f,  0.5347898f,
    0.5602949f,  0.5853627f,  0.6101672f,  0.6348463f,  0.6593741f,  0.6836945f,   0.7077124f,  0.7306601f,
    0.7533507f,  0.7758778f,  0.7982967f,  0.8206891f,  0.8206891f};

// From this curve on there are 29 distinct entries, three more than in the first.
constexpr std::array<float, 30> TAV_GMX_PVT_A_LDN_SL_VALUES_BAND04 = {
    -0.9838746f, -0.7939638f, -0.6164361f, -0.4512914f, -0.2985299f, -0.1581515f, -0.03015614f, 0.08545608f,
    0.1886852f,  0.2771735f,  0.3480649f,  0.3939644f,  0.4290216f,  0.4592178f,  0.4869435f,   0.5131308f,
    0.5383551f,  0.5629213f,  0.5871121f,  0.6110404f,  0.6347654f,  0.6584094f,  0.6817774f,   0.7044515f,
    0.72703f,    0.7495388f,  0.7719458f,  0.7943051f,  0.816638f,   0.816638f};

constexpr std::array<float, 30> TAV_GMX_PVT_A_LDN_SL_VALUES_BAND05 = {
    -0.9553099f, -0.7672111f, -0.5914955f, -0.4281631f, -0.2772136f, -0.1386473f, -0.01246414f, 0.101336f,
    0.2027529f,  0.2900377f,  0.3579246f,  0.4009351f,  0.4346809f,  0.4640058f,  0.4909815f,   0.5164241f,
    0.5409288f,  0.5648916f,  0.5884323f,  0.611689f,   0.6347533f,  0.6575297f,  0.6801111f,   0.7024452f,
    0.7248076f,  0.7471794f,  0.76951f,    0.7918198f,  0.8141146f,  0.8141146f};

constexpr std::array<float, 30> TAV_GMX_PVT_A_LDN_SL_VALUES_BAND06 = {
    -0.9481083f, -0.7604691f, -0.585213f, -0.4223401f, -0.2718502f, -0.1337434f, -0.008019771f, 0.1053208f,
    0.2062782f,  0.2951308f,  0.3625427f, 0.4045954f,  0.43776f,    0.4666442f,  0.4931447f,    0.5182048f,
    0.5423496f,  0.5658944f,  0.589038f,  0.6119096f,  0.6345951f,  0.6572143f,  0.6797441f,    0.7020627f,
    0.7243931f,  0.7467278f,  0.7690389f, 0.7913348f,  0.8136199f,  0.8136199f};

constexpr std::array<float, 30> TAV_GMX_PVT_A_LDN_SL_VALUES_BAND07 = {
    -0.9469863f, -0.7594188f, -0.5842345f, -0.4214332f, -0.271015f, -0.1329799f, -0.007327963f, 0.1059409f,
    0.2068267f,  0.2953293f,  0.3626044f,  0.4047762f,  0.437914f,  0.4667757f,  0.493261f,     0.5183094f,
    0.5424445f,  0.5659811f,  0.5891173f,  0.6119819f,  0.6346607f, 0.6572115f,  0.6796739f,    0.7020749f,
    0.7244332f,  0.7467619f,  0.76907f,    0.7913635f,  0.8136471f, 0.8136471f};

namespace {

// One list of curves expands into all three arrays, so they cannot fall out of step. The pointers
// refer to constants of static storage duration and stay valid throughout.
template <const auto&... Curves>
struct CurveSet {
    static constexpr std::array kValues = {Curves.data()...};
    // This comes to 26 for the first class and 29 for the last.
    static constexpr std::array kLengths = {static_cast<int32_t>(Curves.size() - 1)...};
    static constexpr std::array kSlopes = {kInverseSlopes<Curves>.data()...};
};

using Classes =
    CurveSet<TAV_GMX_PVT_A_LDN_SL_VALUES_BAND00, TAV_GMX_PVT_A_LDN_SL_VALUES_BAND01, TAV_GMX_PVT_A_LDN_SL_VALUES_BAND02,
             TAV_GMX_PVT_A_LDN_SL_VALUES_BAND03, TAV_GMX_PVT_A_LDN_SL_VALUES_BAND04, TAV_GMX_PVT_A_LDN_SL_VALUES_BAND05,
             TAV_GMX_PVT_A_LDN_SL_VALUES_BAND06, TAV_GMX_PVT_A_LDN_SL_VALUES_BAND07>;

}  // namespace

constexpr std::array<const float*, kLoudnessClasses> TAV_GMX_PVT_AP_LDN_SL_TABLE_PTRS = Classes::kValues;
constexpr std::array<int32_t, kLoudnessClasses> TAV_GMX_PVT_A_LDN_NUM_SL_TABLE_VALS = Classes::kLengths;
// A class has one slope fewer than its length, 25 for a length of 26, because the last entry
// starts no segment. An index must stay below that.
constexpr std::array<const float*, kLoudnessClasses> TAV_GMX_PVT_AP_LDN_SL_INV_DIFFS = Classes::kSlopes;
