#!/usr/bin/python3
"""Designs the prototype low-passes of the modulated filterbanks and the windows of the QMF banks.

Each is optimised at 64 bands for the least weighted stop-band energy that still lets an analysis and a synthesis
reconstruct their input, and is then resampled for the other band counts. Run it without arguments to rewrite the
tables; it prints the figures of every design. The classifier is trained on the output of these filters, so a change
here calls for training it again.

It needs the packages of scripts/tool-packages.txt, which scripts/install-packages installs.
"""

import os
from dataclasses import dataclass

os.environ["OPENBLAS_NUM_THREADS"] = "1"  # the same sums on every run

import numpy as np
from scipy import sparse
from scipy.interpolate import CubicSpline
from scipy.linalg import cho_factor, cho_solve, toeplitz

import cpp_tables

DESIGN_BANDS = 64

# (lower edge in units of pi / bands, weight). Leakage past the neighbouring band becomes audible alias as soon as
# band gains differ, so the weights rise with the distance.
STOP_BAND_WEIGHTS = [(1, 1), (1.5, 1e2), (2, 1e3), (4, 1e4)]
PIN_WEIGHT = 1e8
MAX_STEPS = 1000

# The data bass interpolates by 8 with these taps. The low-delay prototype is their mirror image, so that the
# harmonics which it makes line up with the analysis that takes them back.
BASS_INTERPOLATOR = np.array([
    -0.000795, -0.004365, -0.00962, -0.015586, -0.020671, -0.023143, -0.021317, -0.013574, 0.00221, 0.030781,
    0.07164, 0.126595, 0.19599, 0.278665, 0.372006, 0.472217, 0.5746, 0.673617, 0.763865, 0.839899,
    0.896834, 0.930736, 0.938983, 0.920549, 0.876126, 0.807722, 0.719398, 0.616046, 0.503358, 0.387301,
    0.273658, 0.167641, 0.073558, -0.005436, -0.067411, -0.111739, -0.139019, -0.150909, -0.149873, -0.138879,
    -0.121076, -0.099464, -0.076672, -0.054804, -0.035375, -0.019309, -0.007002, 0.0016, 0.006903, 0.009556,
    0.01032, 0.009952, 0.009093, 0.008192, 0.007482, 0.007007, 0.006686, 0.006387, 0.005999, 0.005463,
    0.004765, 0.003917, 0.002939, 0.001862, 0.000725, -0.000307, -0.001169, -0.001761, -0.002015, -0.001934,
    -0.001602, -0.001153, -0.000724, -0.000491, -0.000412, -0.000405, -0.000362, -0.000234, -0.000055, 0.000094,
])


@dataclass
class Condition:
    """sum(h[left] * h[right]) should equal `target`."""
    left: np.ndarray
    right: np.ndarray
    target: float


@dataclass
class Pin:
    """sum(factor * h[tap] for tap, factor in terms) should equal `target`."""
    terms: dict
    target: float


def symmetric_conditions(bands, slots):
    """The taps of each position are orthonormal to their own shifts by an even number of slots."""
    return [Condition(bands * np.arange(slots - shift) + n, bands * np.arange(shift, slots) + n, float(shift == 0))
            for n in range(bands // 2 + 1) for shift in range(0, slots, 2)]


def low_delay_conditions(bands, slots=10, peak_lag=14):
    """The taps of each position, convolved with those of its mirror position, leave one pulse among the even lags."""
    conditions = []
    for n in range(bands // 2):
        for lag in range(0, 2 * slots, 2):
            t = np.arange(max(0, lag - slots + 1), min(slots - 1, lag) + 1)
            conditions.append(Condition(bands * t + n, bands * (lag - t) + bands - 1 - n, float(lag == peak_lag)))
    return conditions


def misses(h, conditions):
    return np.array([h[c.left] @ h[c.right] - c.target for c in conditions])


def stop_band_form(length):
    """Q, such that h Q h is the weighted energy of the stop band."""
    lags = np.arange(length)
    edges = [edge / DESIGN_BANDS for edge, _ in STOP_BAND_WEIGHTS] + [1]
    column = sum(weight * (high * np.sinc(high * lags) - low * np.sinc(low * lags))
                 for (_, weight), low, high in zip(STOP_BAND_WEIGHTS, edges, edges[1:]))
    return toeplitz(column)


def optimise(seed, basis, conditions, condition_weights, pins, seed_weight=0):
    """Levenberg-Marquardt over the prototypes `seed + basis @ x`."""
    length = len(seed)
    stop_band = stop_band_form(length)
    pin_rows = np.zeros((len(pins), length))
    for row, pin in zip(pin_rows, pins):
        row[list(pin.terms)] = list(pin.terms.values())
    weights = np.concatenate([condition_weights, [PIN_WEIGHT] * len(pins)])

    def residuals(h):
        return np.concatenate([misses(h, conditions), pin_rows @ h - [pin.target for pin in pins]])

    def jacobian(h):
        rows = np.zeros((len(conditions), length))
        for row, c in zip(rows, conditions):
            row[c.left] += h[c.right]
            row[c.right] += h[c.left]
        return sparse.csr_matrix(np.vstack([rows, pin_rows])) @ basis

    def cost(h):
        return h @ stop_band @ h + weights @ residuals(h) ** 2 + seed_weight * np.sum((h - seed) ** 2)

    fixed_curvature = basis.T @ (stop_band + seed_weight * np.eye(length)) @ basis
    h = seed
    damping = 1e3
    for _ in range(MAX_STEPS):
        slopes = jacobian(h)
        gradient = basis.T @ (stop_band @ h + seed_weight * (h - seed)) + slopes.T @ (weights * residuals(h))
        curvature = fixed_curvature + (slopes.T @ sparse.diags(weights) @ slopes).toarray()
        while True:
            trial = h - basis @ cho_solve(cho_factor(curvature + damping * np.eye(len(gradient))), gradient)
            if cost(trial) <= cost(h):
                break
            damping *= 4
        has_settled = cost(h) - cost(trial) < 1e-10 * cost(h)
        h, damping = trial, damping / 3
        if has_settled:
            break
    return h


def design_symmetric(slots, pins, condition_weight):
    """h[0] = 0 and h[k] = h[length - k]."""
    length = slots * DESIGN_BANDS
    taps = np.arange(length)
    seed = np.sinc(0.6 * (taps - length / 2) / DESIGN_BANDS) * np.kaiser(length + 1, 8)[:length]
    seed[0] = 0
    seed *= np.sqrt(DESIGN_BANDS / (seed @ seed))
    basis = sparse.csr_matrix(np.minimum(taps, length - taps)[:, None] == np.arange(1, length // 2 + 1), dtype=float)
    conditions = symmetric_conditions(DESIGN_BANDS, slots)
    weights = [condition_weight] * len(conditions) + [PIN_WEIGHT]
    return optimise(seed, basis, conditions + [Condition(taps, taps, DESIGN_BANDS)], weights, pins)


def design_low_delay():
    taps = np.arange(10 * DESIGN_BANDS)
    seed = CubicSpline((np.arange(80) + 15 / 16) / 8, BASS_INTERPOLATOR[::-1])((taps + 0.5) / DESIGN_BANDS)
    conditions = low_delay_conditions(DESIGN_BANDS)
    weights = [2e4] * len(conditions) + [PIN_WEIGHT]
    # The tilt around the peak decides on which tap it falls at the other band counts.
    pins = [Pin({465: 1}, 0.9394121), Pin({464: 1, 466: -1}, 3.2e-4), Pin({0: 1}, 9.3863e-5), Pin({639: 1}, -7.949e-4)]
    energy = Condition(taps, taps, 1.11746 * DESIGN_BANDS)
    # The optimum is a long flat valley; a slight pull keeps the result within 1e-3 of the bass interpolator.
    return optimise(seed, sparse.identity(len(taps), format="csr"), conditions + [energy], weights, pins, seed_weight=10)


def resample_symmetric(h, bands):
    slots = len(h) // DESIGN_BANDS
    spline = CubicSpline(np.arange(len(h) + 1) / DESIGN_BANDS, np.append(h, 0))
    return spline(np.arange(slots * bands) / bands)


def resample_low_delay(h, bands):
    return CubicSpline((np.arange(len(h)) + 0.5) / DESIGN_BANDS, h)((np.arange(10 * bands) + 0.5) / bands)


def report(name, h, bands, conditions):
    points = 1 << 17
    response = np.abs(np.fft.rfft(h, 2 * points))
    rejection = [-20 * np.log10(response[int(edge * points / bands):].max() / response[0])
                 for edge, _ in STOP_BAND_WEIGHTS]
    print(f"{name:20} peak {h.max():.7f} at {h.argmax():4}, energy {h @ h / bands:.6f} per band, worst condition "
          f"{np.abs(misses(h, conditions)).max():.1e}, stop band " + " ".join(f"{db:5.1f}" for db in rejection) + " dB")


def symmetric_table(name, h, bands):
    h = resample_symmetric(h, bands)
    report(name, h, bands, symmetric_conditions(bands, len(h) // bands))
    return name, h


def low_delay_table(name, h, bands):
    h = resample_low_delay(h, bands)
    report(name, h, bands, low_delay_conditions(bands))
    return name, h


def write_header(path, namespace, tables):
    definitions = []
    for name, h in tables:
        values = [f"{value: .8e}f," for value in h.astype(np.float32)]
        lines = ["    " + " ".join(values[i:i + 6]) for i in range(0, len(values), 6)]
        definitions.append("\n".join([f"inline constexpr std::array<float, {len(h)}> {name} = {{", *lines, "};"]))
    cpp_tables.write(path, "", "#pragma once\n\n#include <array>", namespace, definitions)


def main():
    symmetric = design_symmetric(10, [Pin({320: 1}, 0.8608481), Pin({1: 1}, 1.99e-4)], 3e4)
    low_delay = design_low_delay()
    write_header("dsp/filterbank/tables/prototypes.h", "tav::prototypes",
                 [symmetric_table("kSymmetric64", symmetric, 64)] +
                 [low_delay_table(f"kLowDelay{bands}", low_delay, bands) for bands in (8, 64, 128, 256)])

    order_5 = design_symmetric(10, [Pin({320: 1}, 0.8537385), Pin({1: 1}, -5.525e-4)], 1.5e5)
    order_4 = design_symmetric(8, [Pin({256: 1}, 0.86724)], 3e4)
    write_header("dsp_aux/qmf/tables/windows.h", "tav::prototypes",
                 [symmetric_table(f"kSymmetric{bands}", symmetric, bands) for bands in (8, 16, 32, 48)] +
                 [symmetric_table(f"kOrderFive{bands}", order_5, bands) for bands in (32, 64)] +
                 [symmetric_table(f"kOrderFour{bands}", order_4, bands) for bands in (32, 64)])


if __name__ == "__main__":
    main()
