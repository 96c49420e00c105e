#!/usr/bin/python3
"""Designs the adaptive speaker virtualizer's crosstalk cancellers from the measured head.

Two loudspeakers reach the ears through the symmetric matrix S = [[S1, S2], [S2, S1]]: S1 to the near ear, S2 to the far
one. Such a matrix only scales the sum and the difference of the two channels, by S1 + S2 and S1 - S2, so the canceller
X is the regularised inverse of those two numbers.
"""

import numpy as np

import cpp_tables
import hybrid_bins
import measured_head
from measured_head import MeasuredHead

HALF_ANGLES = [6, 8, 10, 12, 15, 20, 25, 30]
# The last band of each table (SV_AMB_EXT_BAND_NUM).
LAST_BANDS = {
    48000: [16, 14, 13, 12, 11, 10, 9, 8],
    44100: [16, 15, 13, 12, 12, 10, 10, 9],
    32000: [16, 14, 13, 13, 11, 10, 9, 8],
}

# Where the two paths come to differ by half a wavelength, a small move of the head turns cancellation into boost. The
# tables are the identity from there: this frequency at the narrowest angle, and lower in proportion at the others.
NARROWEST_LIMIT_HZ = 8625

# Fixed tuning points at 48 kHz and the narrowest angle, for bins 0 and 4. What they add to the measured head is added
# to every table, and fades out by FADE_END_BIN.
BIN_0_SPEAKERS = (0.7309 + 0.0076j, 0.6810 - 0.0445j)
BIN_0_CANCELLER = (0.6315 - 0.2624j, 0.1099 + 0.2817j)
BIN_4_CANCELLER = (2.6175 - 2.2607j, -1.9061 + 2.2623j)
FULL_CANCELLATION_BIN = 4
FADE_END_BIN = 14

# The lowest bins would need too much gain, and are left almost alone.
RELAXED_REGULARISATION = 0.1
REGULARISATION = 10**-2.5
LEAKAGE_LIMIT = 0.1


def sum_and_difference(pair):
    return np.array([pair[0] + pair[1], pair[0] - pair[1]])


def canceller(speakers, regularisation):
    s = sum_and_difference(speakers)
    return sum_and_difference((1 + regularisation) * np.conj(s) / (np.abs(s) ** 2 + regularisation)) / 2


def speakers_for(given_canceller, regularisation):
    """Undoes canceller(), taking the larger of the two solutions."""
    x = sum_and_difference(given_canceller)
    half = (1 + regularisation) / (2 * np.abs(x))
    return sum_and_difference((half + np.sqrt(half**2 - regularisation)) * np.conj(x) / np.abs(x)) / 2


def measured_log_speakers(head, rate, half_angle):
    """The complex logarithms of S1 and S2, [path, bin], with the interaural differences shared evenly."""
    azimuths = np.arange(0, 35, 5)
    near = head.nearest(measured_head.direction(azimuths, 0))
    magnitudes = head.magnitudes(rate)
    ratios = np.log(magnitudes[near] / magnitudes[head.mirror[near]]) + 1j * head.interaural_phases(rate)[near]
    ratio = np.array([np.interp(half_angle, azimuths, column) for column in ratios.T])
    return np.array([ratio, -ratio]) / 2


def low_bin_correction(head):
    measured = measured_log_speakers(head, 48000, HALF_ANGLES[0])
    points = np.log([BIN_0_SPEAKERS, speakers_for(BIN_4_CANCELLER, REGULARISATION)]).T
    offsets = points - measured[:, [0, FULL_CANCELLATION_BIN]]
    knots = hybrid_bins.CENTRES[[0, FULL_CANCELLATION_BIN, FADE_END_BIN]]
    return np.array([np.interp(hybrid_bins.CENTRES, knots, [*path, 0]) for path in offsets])


def regularisations(speakers):
    knots = hybrid_bins.CENTRES[[0, FULL_CANCELLATION_BIN]]
    wanted = np.exp(np.interp(hybrid_bins.CENTRES, knots, np.log([RELAXED_REGULARISATION, REGULARISATION])))
    # The leakage is about r / (2 (|s|^2 + r)) for the weaker s, and is kept a tenth below its limit.
    loss = 2 * 0.9 * LEAKAGE_LIMIT
    most = np.min(np.abs(sum_and_difference(speakers)) ** 2, axis=0) * loss / (1 - loss)
    return np.where(np.arange(hybrid_bins.BINS) >= FULL_CANCELLATION_BIN, np.minimum(wanted, most), wanted)


def design(head, correction, rate, half_angle):
    speakers = np.exp(measured_log_speakers(head, rate, half_angle) + correction)
    speakers /= np.linalg.norm(speakers, axis=0)
    limit_hz = NARROWEST_LIMIT_HZ * np.sin(np.radians(HALF_ANGLES[0])) / np.sin(np.radians(half_angle))
    speakers[:, hybrid_bins.centres_hz(rate) > limit_hz] = [[1], [0]]
    return speakers, canceller(speakers, regularisations(speakers))


def check(rate, half_angle, speakers, cancellers):
    leakage = np.abs(speakers[0] * cancellers[1] + speakers[1] * cancellers[0])[FULL_CANCELLATION_BIN:].max()
    boost_db = 20 * np.log10(np.abs(sum_and_difference(cancellers)).max(axis=1))
    print(f"{rate} Hz, {half_angle:2} degrees: leakage {leakage:.3f}, "
          f"largest boost {boost_db[0]:4.1f} dB (sum), {boost_db[1]:4.1f} dB (difference)")
    assert leakage <= LEAKAGE_LIMIT
    if (rate, half_angle) == (48000, HALF_ANGLES[0]):
        errors = [speakers[:, 0] - BIN_0_SPEAKERS, cancellers[:, 0] - BIN_0_CANCELLER, cancellers[:, 4] - BIN_4_CANCELLER]
        print(f"    largest distance from the tuning points {np.abs(errors).max():.5f}")
        assert np.abs(errors).max() < 1e-3


def main():
    head = MeasuredHead()
    correction = low_bin_correction(head)
    tables = []
    names = {"Canceller": [], "Speakers": []}
    for rate, rate_name in hybrid_bins.RATE_NAMES.items():
        for half_angle, last_band in zip(HALF_ANGLES, LAST_BANDS[rate]):
            end = hybrid_bins.BAND_ENDS[rate][last_band]
            speakers, cancellers = (pair[:, :end] for pair in design(head, correction, rate, half_angle))
            check(rate, half_angle, speakers, cancellers)
            for title, pair in (("Canceller", cancellers), ("Speakers", speakers)):
                names[title].append(f"k{title}{rate_name}At{half_angle}")
                rows = np.ascontiguousarray(pair.T).view(float)
                tables.append(cpp_tables.array("float", names[title][-1], rows, lambda x: f"{round(x, 6) + 0:.6f}f"))
    for title, exported in (("Canceller", "SV_XTC_MTX_COEFF_TAB"), ("Speakers", "SV_SPK_MTX_COEFF_TAB")):
        rows = "".join(f"    {name},\n" for name in names[title])
        tables.append(f'extern "C" const SymmetricMatrix* const {exported}[{len(names[title])}] = {{\n{rows}}};')
    cpp_tables.write("spatial/speaker/tables/crosstalk.cpp",
                     "A row per bin: the diagonal and the off-diagonal element, each as real and imaginary part.",
                     '#include "spatial/speaker/adaptive_tables.h"', "tav", tables)


if __name__ == "__main__":
    main()
