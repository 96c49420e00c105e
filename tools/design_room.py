#!/usr/bin/python3
"""Designs the per-bin values of the headphone renderer's room, and reports its decay and interaural coherence.

The room is a four-line feedback delay network whose outputs are heard as a first-order sound field: line 0 all around,
lines 1 to 3 as dipoles to the front, the left and the top. The first and the last bin of each rate are fixed tuning
points; the bins between follow from a decay time and from the measured head.
"""

from dataclasses import dataclass
from fractions import Fraction

import numpy as np

import cpp_tables
import hybrid_bins
from measured_head import MeasuredHead

FRACTION_BITS = 15
LINES = 4
LATERAL = 2
FEEDBACK = 0.5 * np.array([[1, 1, 1, 1], [1, -1, 1, -1], [1, 1, -1, -1], [1, -1, -1, 1]])
T60_FIRST_BIN_S, T60_LAST_BIN_S = 0.3, 0.1

# The power of each line in a diffuse field, and the power that such a field gives each ear.
DIFFUSE_POWERS = np.array([1, 1 / 3, 1 / 3, 1 / 3])
EAR_POWER = 0.55

# The design gives way to the tuning points below the first and above the second frequency.
BLEND_LOW_HZ, BLEND_HIGH_HZ = 400, 8000

PHASE_SEED = 1
COHERENCE_LIMIT = 0.5

# The tuning reader takes a room only when, in every bin, the square of the largest line gain times its bound on the
# square of the feedback's norm, the largest row sum of |M M^T|, keeps at most this share of the energy on a pass. The
# norm of FEEDBACK is 1, so the shortest line sets the share: with these delays the first bin's T60 could rise to 2.1,
# 2.2 and 2.3 s at 32, 44.1 and 48 kHz before the reader refused the room.
MOST_LOOP_ENERGY = Fraction(15, 16)


@dataclass
class TuningPoint:
    mix: list  # per line: left, right
    filters: list
    gains: list


@dataclass
class Room:
    bins: int
    delays: list
    first: TuningPoint
    last: TuningPoint


ROOMS = {
    48000: Room(64, [25, 23, 17, 8],
                TuningPoint([[0.730194 - 0.0677185j, 0.730225 - 0.0693054j],
                             [-0.00338745 - 0.00463867j, 0.00292969 + 0.0050354j],
                             [0.117859 + 0.179779j, -0.116272 - 0.180115j],
                             [0.0457153 + 0.00259399j, 0.0445862 + 0.0032959j]],
                            [0.0899658 + 0.455353j, 0.441498 + 0.220612j, -0.248108 - 0.539032j, -0.525574 - 0.579346j],
                            [0.230316, 0.12796, 0.104004, 0.0807495]),
                TuningPoint([[0.537262 - 9.15527e-05j, 0.512726 + 0.000183105j],
                             [0.0979614 + 3.05176e-05j, 0.00653076],
                             [0.884155 + 3.05176e-05j, -0.933075 - 3.05176e-05j],
                             [0.0557556 + 0.00012207j, -0.0346069 - 9.15527e-05j]],
                            [0.0500793 + 0.0865479j, 0.0820618 + 0.0878601j, 0.189972 - 0.0869751j, 0.272491 + 0.393494j],
                            [0.210632, 0.157196, 0.0194702, 0.0394897])),
    44100: Room(68, [23, 21, 16, 7],
                TuningPoint([[0.729218 - 0.0647278j, 0.729218 - 0.0664368j],
                             [-0.00308228 - 0.00439453j, 0.00250244 + 0.00488281j],
                             [0.105896 + 0.173889j, -0.104279 - 0.174103j],
                             [0.0448608 + 0.00234985j, 0.0436096 + 0.00289917j]],
                            [0.165253 + 0.433228j, 0.474457 + 0.143677j, -0.331146 - 0.483307j, -0.622955 - 0.488159j],
                            [0.235901, 0.129913, 0.107788, 0.0813599]),
                TuningPoint([[0.536957 - 6.10352e-05j, 0.509918 + 0.00012207j],
                             [0.0958862 + 6.10352e-05j, 0.00717163 - 3.05176e-05j],
                             [0.8797 + 3.05176e-05j, -0.932648 - 3.05176e-05j],
                             [0.0517578 + 9.15527e-05j, -0.0301514 - 6.10352e-05j]],
                            [-0.0361023 + 0.092926j, -0.0635071 - 0.103973j, 0.110565 + 0.167969j, 0.00213623 + 0.495728j],
                            [0.216248, 0.158691, 0.0210571, 0.0390015])),
    32000: Room(77, [17, 15, 11, 5],
                TuningPoint([[0.735931 - 0.0561829j, 0.735931 - 0.0578918j],
                             [-0.00201416 - 0.00384521j, 0.00109863 + 0.00442505j],
                             [0.0609741 + 0.153839j, -0.0594177 - 0.153473j],
                             [0.04245 + 0.00131226j, 0.0410156 + 0.00170898j]],
                            [0.0292969 + 0.456146j, 0.415253 + 0.280609j, -0.178345 - 0.575562j, -0.452362 - 0.652954j],
                            [0.252808, 0.134521, 0.110718, 0.0848694]),
                TuningPoint([[0.531677 - 6.10352e-05j, 0.518341 + 3.05176e-05j],
                             [0.0760803 + 9.15527e-05j, 0.0101013 - 9.15527e-05j],
                             [0.898712 - 3.05176e-05j, -0.924347],
                             [0.0526123 + 6.10352e-05j, 0.0617065 - 6.10352e-05j]],
                            [-0.093689 - 0.0185547j, -0.0129089 - 0.125244j, -0.213593 - 0.0473328j, -0.1315 + 0.483643j],
                            [0.334625, 0.223663, 0.0390015, 0.0561829])),
}


def log_ramp(hz, low, high):
    return np.clip(np.log(hz / low) / np.log(high / low), 0, 1)


def blend_into_ends(design, first, last, hz):
    """Axis 0 of `design` is the bin."""
    shape = (-1,) + (1,) * (design.ndim - 1)
    low = 1 - log_ramp(hz, hz[0], BLEND_LOW_HZ).reshape(shape)
    high = log_ramp(hz, BLEND_HIGH_HZ, hz[-1]).reshape(shape)
    return design + low * (np.array(first) - design) + high * (np.array(last) - design)


def binaural_decode(head, rate):
    """[bin, line, ear]: the head's projection on the four lines, scaled to the power and coherence of a diffuse field.

    A first-order field cannot hold the interaural delay of high frequencies, so the projection drops it there. On its
    own it would then be nearly the same in both ears; the scaling restores their difference.
    """
    magnitudes, phases = head.magnitudes(rate), head.interaural_phases(rate)
    coherence = np.average(magnitudes * magnitudes[head.mirror] * np.cos(phases), axis=0, weights=head.areas)
    kept_phase = 1 - log_ramp(hybrid_bins.centres_hz(rate), 700, 1500)
    patterns = np.column_stack([np.ones(len(head.areas)), head.directions]) * np.sqrt(head.areas)[:, None]
    responses = magnitudes * np.exp(0.5j * kept_phase * phases) * np.sqrt(head.areas)[:, None]
    left = np.linalg.lstsq(patterns, responses, rcond=None)[0].T

    is_lateral = np.arange(LINES) == LATERAL
    for lines, share in ((~is_lateral, (1 + coherence) / 2), (is_lateral, (1 - coherence) / 2)):
        left[:, lines] *= np.sqrt(EAR_POWER * share / (np.abs(left[:, lines]) ** 2 @ DIFFUSE_POWERS[lines]))[:, None]
    return np.stack([left, np.where(is_lateral, -left, left)], axis=2)


def line_phases(room, outputs):
    """Random from one centre frequency to the next, which spreads the echoes between the slots.

    All lines start from the same signal, so their first echoes add coherently. The lateral line is put in quadrature
    with the rest: otherwise each bin would lean to one ear. `outputs` is [bin, line, ear].
    """
    random = np.random.default_rng(PHASE_SEED)
    centres = hybrid_bins.CENTRES[:room.bins]
    phases = random.uniform(-np.pi, np.pi, (centres[-1] + 1, LINES))[centres]
    sides = random.choice([-1, 1], centres[-1] + 1)[centres]
    common = np.sum(np.delete(outputs.sum(axis=2) * np.exp(1j * phases), LATERAL, axis=1), axis=1)
    phases[:, LATERAL] = np.angle(common / (outputs[:, LATERAL, 0] - outputs[:, LATERAL, 1])) + sides * np.pi / 2
    phases[centres == centres[0]] = np.angle(room.first.filters)
    phases[-1] = np.angle(room.last.filters)
    return phases


def design(head, rate, room):
    hz = hybrid_bins.centres_hz(rate)[:room.bins]
    position = log_ramp(hz, hz[0], hz[-1])[:, None]
    t60 = T60_FIRST_BIN_S + position * (T60_LAST_BIN_S - T60_FIRST_BIN_S)
    decay = 10 ** (-3 * np.array(room.delays) * hybrid_bins.SLOT_SAMPLES / (rate * t60))

    # The level of each line's first echo: diffuse in its proportions, falling evenly from one tuning point to the other.
    first_echo, last_echo = (np.abs(point.filters) * point.gains for point in (room.first, room.last))
    level = first_echo[0] * (last_echo[0] / first_echo[0]) ** position
    proportions = np.tile(np.sqrt(DIFFUSE_POWERS), (room.bins, 1))
    echoes = level * blend_into_ends(proportions, first_echo / first_echo[0], last_echo / last_echo[0], hz)

    mix = blend_into_ends(binaural_decode(head, rate)[:room.bins], room.first.mix, room.last.mix, hz)
    filters = decay * np.exp(1j * line_phases(room, mix * echoes[:, :, None]))
    gains = echoes / decay
    for index, point in ((0, room.first), (-1, room.last)):
        assert np.abs(filters[index] - point.filters).max() < 1e-3
        filters[index], gains[index] = point.filters, point.gains
    return mix, filters, gains


def check_loop(filters):
    """The largest share of the energy that the loop keeps on a pass, as the tuning reader bounds it from the words."""
    words = np.round(np.stack([filters.real, filters.imag]) * 2**FRACTION_BITS).astype(np.int64)
    feedback = np.round(FEEDBACK * 2**FRACTION_BITS).astype(np.int64)
    norm = int(np.max(np.sum(np.abs(feedback @ feedback.T), axis=1)))
    share = Fraction(int(np.max(np.sum(words**2, axis=0))) * norm, 2 ** (4 * FRACTION_BITS))
    assert share <= MOST_LOOP_ENERGY
    return share


def report(rate, room, mix, filters, gains):
    slots = 400
    lines = np.zeros((slots, room.bins, LINES), complex)
    lines[0] = filters
    for slot in range(1, slots):
        delayed = np.stack([lines[slot - d, :, i] * (slot >= d) for i, d in enumerate(room.delays)], axis=1)
        lines[slot] = filters * (delayed @ FEEDBACK)
    hz = hybrid_bins.centres_hz(rate)[:room.bins]
    left, right = np.einsum("sbl,ble->esb", lines * gains, mix)[:, :, (hz >= 1000) & (hz <= 4000)]
    for name, start in (("whole response", 0), ("after the first echo", 1)):
        powers = [np.sum(np.abs(ear[start:]) ** 2) for ear in (left, right)]
        coherence = np.abs(np.vdot(left[start:], right[start:])) / np.sqrt(powers[0] * powers[1])
        print(f"{rate} Hz, 1 to 4 kHz, {name}: coherence {coherence:.2f}, "
              f"left {10 * np.log10(powers[0] / powers[1]):+.1f} dB")
        assert coherence <= COHERENCE_LIMIT


def main():
    head = MeasuredHead()
    tables = []
    for rate, name in hybrid_bins.RATE_NAMES.items():
        room = ROOMS[rate]
        mix, filters, gains = design(head, rate, room)
        print(f"{rate} Hz: the loop keeps at most {float(check_loop(filters)):.3f} of its energy on a pass")
        report(rate, room, mix, filters, gains)
        for title, values in (("OutMix", mix), ("LineFilters", filters), ("LineGains", gains)):
            rows = np.ascontiguousarray(values).view(float).reshape(room.bins, -1)
            tables.append(cpp_tables.int16_array(f"k{title}{name}", rows, FRACTION_BITS))
    cpp_tables.write_header("spatial/renderer/tables/room.h",
                            "In Q15, a row per bin. Output mix: line, ear, then real and imaginary part. Line filters: "
                            "line, then part.", "tav::renderer", tables)


if __name__ == "__main__":
    main()
