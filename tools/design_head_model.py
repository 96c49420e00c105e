#!/usr/bin/python3
"""Fits the headphone renderer's head model to the measured head, and reports how well it fits.

The renderer computes an ear's gain in a bin as a weighted sum of 36 polynomials of the direction, times a level weight
and an interaural delay that come from a geometric model of the ears. So each bin is one linear regression, on what
the geometric model leaves unexplained.
"""

import numpy as np

import cpp_tables
import hybrid_bins
import measured_head
from measured_head import MeasuredHead

FRACTION_BITS = 12

# The geometric model of the built-in tuning (src/spatial/renderer/builtin_tuning.cpp).
EAR_OFFSET_M = PATH_SCALE_M = 2526 / 32768
LEFT_PATH = np.array([0, 0, -8880, 0, 0, 2874, 0, 0, 1318, 0, 13188, 0, 0, -1772, -3178, 0, 0, 1096, 0, 0, -6218, -3088,
                      0, 0, -8540, 0, -13306, 0, 0, 154, 4178, 0, 0, 2662, -894, 0]) / 32768

# Listeners follow the interaural phase up to about here. Its correction then fades, and is gone in the last bin that
# the renderer delays.
PHASE_LIMIT_HZ = 1500
COMPLEX_BINS = 19

# Nothing was measured below -40 degrees. Weak copies of the nearest measurements keep the polynomials tame there.
CAP_POINTS_BY_ELEVATION = {-50: 45, -60: 36, -70: 24, -80: 12, -90: 1}
CAP_WEIGHT = 0.1

# 1 would minimise the error in dB, 0 the linear one. With 0 the coefficients outgrow their format.
RELATIVE_ERROR_EMPHASIS = 0.75

MAGNITUDE_LIMITS_DB = [(0, 1500, 0.6), (1500, 5000, 1.8), (5000, 10000, 3.0), (10000, 16000, 3.5)]
PHASE_LIMIT_DEGREES = 8


def polynomials(directions):
    x, y, z = directions.T
    return np.stack([
        x**0, x, y, z,
        x * x - 1 / 3, x * y, x * z, y * y - 1 / 3, y * z,
        x * (x * x - 0.6), y * (x * x - 0.2), z * (x * x - 0.2), x * (y * y - 0.2), x * y * z, y * (y * y - 0.6),
        z * (y * y - 0.2),
        x**4 - 0.2, x**3 * y, x**3 * z, x * x * y * y - 1 / 15, x * x * y * z, x * y**3, x * y * y * z, y**4 - 0.2,
        y**3 * z,
        x * (x**4 - 3 / 7), y * (x**4 - 3 / 35), z * (x**4 - 3 / 35), x * (x * x * y * y - 3 / 35), x**3 * y * z,
        y * (x * x * y * y - 3 / 35), z * (x * x * y * y - 1 / 35), x * (y**4 - 3 / 35), x * y**3 * z,
        y * (y**4 - 3 / 7), z * (y**4 - 3 / 35),
    ], axis=1)


def left_path_m(directions, detour_scale):
    to_source = directions * measured_head.SOURCE_DISTANCE_M - [0, EAR_OFFSET_M, 0]
    straight = np.linalg.norm(to_source, axis=1)
    return straight + detour_scale * np.maximum(0, polynomials(to_source / straight[:, None]) @ LEFT_PATH)


def geometric_model(directions, rate):
    """The left ear's gain, 1 straight ahead, and its lead in radians; both [direction, bin]."""
    mirrored = directions * [1, -1, 1]
    left, right = left_path_m(directions, PATH_SCALE_M), left_path_m(mirrored, PATH_SCALE_M)
    gain = np.sqrt(2) * right / np.hypot(left, right)
    lead_m = left_path_m(mirrored, 2 * PATH_SCALE_M) - left_path_m(directions, 2 * PATH_SCALE_M)
    return gain[:, None], 2 * np.pi * np.outer(lead_m / measured_head.SPEED_OF_SOUND, hybrid_bins.centres_hz(rate))


def lower_cap():
    elevations = np.repeat(list(CAP_POINTS_BY_ELEVATION), list(CAP_POINTS_BY_ELEVATION.values()))
    azimuths = np.concatenate([np.arange(points) * 360 / points for points in CAP_POINTS_BY_ELEVATION.values()])
    return measured_head.direction(azimuths, elevations), measured_head.ring_areas(elevations)


def fit(head, rate):
    """The left ear's coefficients, [bin, polynomial], rounded to their format."""
    hz = hybrid_bins.centres_hz(rate)
    gain, lead = geometric_model(head.directions, rate)
    phase_share = np.interp(hz, [PHASE_LIMIT_HZ, hz[COMPLEX_BINS]], [0.5, 0])
    targets = head.magnitudes(rate) / gain * np.exp(1j * phase_share * (head.interaural_phases(rate) - lead))

    cap_directions, cap_areas = lower_cap()
    targets = np.concatenate([targets, targets[head.nearest(cap_directions)]])
    terms = polynomials(np.concatenate([head.directions, cap_directions]))
    root_areas = np.sqrt(np.concatenate([head.areas, CAP_WEIGHT * cap_areas]))

    def fit_bin(target):
        weights = root_areas / np.abs(target) ** RELATIVE_ERROR_EMPHASIS
        return np.linalg.lstsq(terms * weights[:, None], target * weights, rcond=None)[0]

    return np.round(np.array([fit_bin(target) for target in targets.T]) * 2**FRACTION_BITS) / 2**FRACTION_BITS


def report(head, rate, coefficients):
    hz = hybrid_bins.centres_hz(rate)
    gain, lead = geometric_model(head.directions, rate)
    left = gain * (polynomials(head.directions) @ coefficients.T)
    error_db = 20 * np.log10(np.abs(left) / head.magnitudes(rate))
    error_degrees = np.angle(left * np.conj(left[head.mirror]) * np.exp(1j * (lead - head.interaural_phases(rate))), True)

    def check(errors, low, high, limit, unit):
        rms = np.sqrt(np.average(np.mean(errors[:, (low <= hz) & (hz < high)] ** 2, axis=1), weights=head.areas))
        print(f"{rate} Hz, {low:5} to {high:5} Hz: rms error {rms:.2f} {unit} (limit {limit})")
        assert rms <= limit

    for low, high, limit in MAGNITUDE_LIMITS_DB:
        check(error_db, low, high, limit, "dB")
    check(error_degrees, 0, PHASE_LIMIT_HZ, PHASE_LIMIT_DEGREES, "degrees")


def main():
    head = MeasuredHead()
    tables = []
    for rate, name in hybrid_bins.RATE_NAMES.items():
        coefficients = fit(head, rate)
        report(head, rate, coefficients)
        tables.append(cpp_tables.int16_array(f"kHeadReal{name}", coefficients.real, FRACTION_BITS))
        tables.append(cpp_tables.int16_array(f"kHeadImaginary{name}", coefficients.imag[:COMPLEX_BINS], FRACTION_BITS))
    cpp_tables.write_header("spatial/renderer/tables/head_model.h",
                            "The left ear's basis in Q12, [bin][pan term]. The higher bins have no imaginary part.",
                            "tav::renderer", tables)


if __name__ == "__main__":
    main()
