#!/usr/bin/python3
"""Designs the headphone height virtualizer's tables from the measured head: the direct gains of the centre and of six
pairs of channels, and the gains and the taps of the room's four delay lines."""

import numpy as np
from scipy.interpolate import PchipInterpolator

import cpp_tables
import hybrid_bins
import measured_head
from measured_head import MeasuredHead

ROW_BINS = 80
TUNING_RATE = 48000
TUNING_HZ = hybrid_bins.centres_hz(TUNING_RATE)

# Azimuth and elevation of the left channel; then the fixed tuning point in bin 0: the gain to the near ear, that to the
# far ear, and the far ear's phase in degrees.
PAIRS = {
    "front": (30, 0, 0.7943, 0.7012, -7.3),
    "side": (90, 0, 0.8676, 0.7311, -11.0),
    "surround": (135, 0, 0.8397, 0.7127, -7.0),
    "top": (90, 45, 0.8887, 0.7738, -7.3),
    "top front": (45, 45, 0.8689, 0.7711, -5.6),
    "top rear": (135, 45, 0.8532, 0.7585, -5.1),
}
# Fixed tuning points of the centre, by bin.
CENTRE_GAINS = {0: 0.7441, 16: 0.8073, 40: 1.0052, 76: 0.0477}
# What the tuning points of the lowest bins add to the head has faded out here.
FADE_END_HZ = 1000

DELAY_SLOTS = {48000: [10, 14, 13, 17], 44100: [9, 13, 12, 16], 32000: [7, 9, 9, 11]}
# Hz and seconds. The room of 32 kHz stays livelier at its top.
LOW_T60 = {TUNING_HZ[0]: 0.4307, 1000: 0.310, 8000: 0.250, TUNING_HZ[40]: 0.216}
TOP_T60 = {16000: 0.130, TUNING_HZ[70]: 0.100}
TOP_T60_AT_32K = {hybrid_bins.centres_hz(32000)[-1]: 0.1749}
# Fixed tuning points of the decay per slot, by bin.
DECAYS = {
    48000: {0: 0.97884, 1: 0.97884, 40: 0.95825, 70: 0.91201, 76: 0.91201},
    44100: {0: 0.97699, 76: 0.90461},
    32000: {0: 0.96843, 76: 0.92406},
}
LOW_PHASES_DEGREES = [-101.2, -174.3, 109.1, -102.4]
LOW_PHASE_BINS = 7
PHASE_SEED = 1

# The lines stand for the sound from all around and for its gradients to the front, to the left and upward. Their fixed
# tuning points for the left ear: bins 0 to 3, and the peaks of the three gradients.
LOW_TAPS = np.array([[0.1492, 0.15, 0.1349, 0.1376], [0.0002, 0.0002, -0.0005, 0.0003],
                     [0.0191, 0.0089, 0.039, 0.0246], [0.0113, 0.0095, -0.0158, -0.0122]])
GRADIENT_PEAKS = [0.104, 0.149, 0.111]
LATERAL = 2
# The taps' power in the lowest bins, and kRoomPower of the virtualizer. Higher up it is greater, as the lines hold less.
TAP_POWER = 0.023412403


def curve(points, hz):
    """Through the points without overshoot, and level beyond them."""
    x, y = zip(*sorted(points.items()))
    return PchipInterpolator(x, y)(np.clip(hz, x[0], x[-1]))


def fade(hz, start_hz):
    return curve({start_hz: 1, FADE_END_HZ: 0}, hz)


def log_ears(head, rate, azimuth, elevation):
    """The complex logarithms of the near and the far ear's gain. The far ear carries all of the interaural phase."""
    rings = np.unique(measured_head.RING_SPACING_DEGREES * np.array([elevation // 10, -(-elevation // 10)]))
    near = head.nearest(measured_head.direction(azimuth, rings))
    levels = np.log(head.magnitudes(rate))
    return np.mean([levels[near], levels[head.mirror[near]] - 1j * head.interaural_phases(rate)[near]], axis=1)


def head_rows(head, rate):
    hz = hybrid_bins.centres_hz(rate)
    measured = log_ears(head, TUNING_RATE, 0, 0)[0].real
    offsets = {TUNING_HZ[k]: np.log(gain) - measured[k] for k, gain in CENTRE_GAINS.items()}
    # All channels share the centre's correction, so that they keep one timbre. It falls only beyond the measured range.
    shared = curve(offsets | {measured_head.HIGHEST_HZ: offsets[TUNING_HZ[40]]}, hz)

    rows = [np.exp(log_ears(head, rate, 0, 0)[0].real + shared)]
    for azimuth, elevation, near_gain, far_gain, far_degrees in PAIRS.values():
        wanted = np.log([near_gain, far_gain]) + [0, 1j * np.radians(far_degrees)]
        rest = wanted - log_ears(head, TUNING_RATE, azimuth, elevation)[:, 0] - offsets[TUNING_HZ[0]]
        correction = shared + np.outer(rest, fade(hz, TUNING_HZ[0]))
        near, far = np.exp(log_ears(head, rate, azimuth, elevation) + correction)
        rows += [(near + far) / 2, (near - far) / 2]
    return np.array(rows)


def decays(rate):
    t60 = curve(LOW_T60 | (TOP_T60_AT_32K if rate == 32000 else TOP_T60), hybrid_bins.centres_hz(rate))
    return 10 ** (-3 * hybrid_bins.SLOT_SAMPLES / rate / t60)


def line_gains(rate):
    """Two bins with one centre carry the same sound, and must agree in phase to add up again."""
    centres, place = np.unique(hybrid_bins.CENTRES, return_inverse=True)
    phases = np.random.RandomState(PHASE_SEED).uniform(-np.pi, np.pi, (len(LOW_PHASES_DEGREES), len(centres)))[:, place]
    phases[:, :LOW_PHASE_BINS] = np.radians(LOW_PHASES_DEGREES)[:, None]
    return decays(rate) ** np.array(DELAY_SLOTS[rate])[:, None] * np.exp(1j * phases)


def measured_taps(head, rate):
    """The left ear's. The right ear hears the lateral line inverted, so its share sets the coherence of the two."""
    left = head.magnitudes(rate)
    in_common = left * left[head.mirror] * np.cos(head.interaural_phases(rate))
    coherence = np.clip(np.average(in_common, axis=0, weights=head.areas), 0, 1)
    centred = head.directions - np.average(head.directions, axis=0, weights=head.areas)
    front, _, up = (centred.T * head.areas) @ left
    front, lateral, up = (
        row * peak / np.abs(row).max() for row, peak in zip((front, np.sqrt(1 - coherence), up), GRADIENT_PEAKS)
    )
    # The first line fills up the power, and keeps the ears from ever being out of phase.
    symmetric = np.maximum(TAP_POWER - lateral**2, lateral**2)
    return np.array([np.sqrt(np.maximum(symmetric - front**2 - up**2, 0)), front, lateral, up])


def tap_rows(head, rate):
    low = LOW_TAPS.shape[1]
    offsets = LOW_TAPS - measured_taps(head, TUNING_RATE)[:, :low]
    correction = np.outer(offsets[:, -2:].mean(axis=1), fade(TUNING_HZ, TUNING_HZ[low - 1]))
    correction[:, :low] = offsets
    taps = measured_taps(head, rate) + correction
    return np.vstack([taps, -taps[LATERAL]])


def check(rate, rows, taps):
    hz = hybrid_bins.centres_hz(rate)
    near, far = rows[1::2] + rows[2::2], rows[1::2] - rows[2::2]
    presence = (hz >= 2000) & (hz <= 6000)
    shadow_db = 10 * np.log10(np.sum(np.abs(near[:, presence]) ** 2, 1) / np.sum(np.abs(far[:, presence]) ** 2, 1))
    print(f"{rate} Hz: level differences from 2 to 6 kHz {np.round(shadow_db, 1)} dB, "
          f"tap peaks {np.round(np.abs(taps[:4]).max(axis=1), 3)}")
    errors = [decays(rate)[k] - decay for k, decay in DECAYS[rate].items()]
    if rate == TUNING_RATE:
        points = np.array(list(PAIRS.values()))
        errors += [rows[0, k] - gain for k, gain in CENTRE_GAINS.items()]
        errors += [*(near[:, 0] - points[:, 2]), *(far[:, 0] - points[:, 3] * np.exp(1j * np.radians(points[:, 4])))]
        errors += [*(taps[:4, :4] - LOW_TAPS).flat]
    print(f"    largest distance from the tuning points {np.abs(errors).max():.6f}")
    assert np.abs(errors).max() < 1e-4


def real_literal(x):
    return f"{round(x, 6) + 0:.6f}f"


def complex_literal(z):
    return f"{{{real_literal(z.real)},{real_literal(z.imag)}}}"


def table(name, rows):
    rows = np.pad(rows, ((0, 0), (0, ROW_BINS - hybrid_bins.BINS)))
    if np.iscomplexobj(rows):
        return cpp_tables.array("vmr_complex", name, rows, complex_literal)
    return cpp_tables.array("float", name, rows, real_literal)


def main():
    head = MeasuredHead()
    tables = []
    for rate, name in hybrid_bins.RATE_NAMES.items():
        rows, taps = head_rows(head, rate), tap_rows(head, rate)
        check(rate, rows, taps)
        delays = f"inline constexpr uint32_t kDelays{name}[] = {{{', '.join(map(str, DELAY_SLOTS[rate]))}}};"
        tables += [table(f"kHead{name}", rows), delays, table(f"kLineGains{name}", line_gains(rate)),
                   table(f"kTapGains{name}", taps)]
    cpp_tables.write("spatial/height/tables/gains.h",
                     f"Head: the centre, then a sum and a difference row each for {', '.join(PAIRS)}.\n"
                     "Taps: the left ear's four, then the right ear's of the lateral line.",
                     '#pragma once\n\n#include <cstdint>\n\n#include "dsp/complex.h"', "tav::height", tables)


if __name__ == "__main__":
    main()
