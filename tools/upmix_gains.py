#!/usr/bin/python3
"""Writes the ambience gain tables of the plan-driven upmixer's nodes.

A node has a table for steady sound and one for onsets, each for loudspeakers (ambience a, ambience b, then two or three
decorrelated signals) and for a virtualizer (the two ambience columns alone). The squares of a table sum to 2, and each
pair of tables has a prescribed correlation, on which the node's cross-fade between them relies.

The five-channel node is tuned by hand. In it an onset pulls everything but the fronts down by 12 dB and lowers the
decorrelated share. The other nodes reuse its row shapes and that rule, and their correlation then decides how the
power is shared between the rows that stay and the rows that duck.
"""

import numpy as np
from scipy.optimize import brentq, minimize

import cpp_tables

DUCKING = 10 ** (-12 / 20)
TOTAL_POWER = 2

# Rows L, C, R, Ls, Rs.
SPEAKER_STEADY = np.array([
    [0.5496434, 0, -0.25271815, -0.3008889, 0.0856108],
    [0.25605005, 0.25605005, 0, 0, 0],
    [0, 0.5496434, -0.25271824, 0.3008888, 0.08561084],
    [0.54089665, -0.09766591, 0.1888811, 0.25899038, -0.25639975],
    [-0.09766606, 0.54089665, 0.18888116, -0.25899038, -0.2563997]])
SPEAKER_ONSET = np.array([
    [0.8488881, 0, -0.19048259, -0.12750472, -0.017986737],
    [0.39545247, 0.39545247, 0, 0, 0],
    [0, 0.8488881, -0.19048263, 0.1275046, -0.017986923],
    [0.20983781, -0.037888944, 0.054819718, 0.10974975, -0.09810227],
    [-0.037889, 0.20983781, 0.054819755, -0.10974973, -0.098102294]])
VIRTUAL_STEADY = np.array([
    [0.6922437, 0], [0.2039543, 0.2039543], [0, 0.6922437], [0.68122774, -0.12300451], [-0.1230047, 0.6812277]])
VIRTUAL_ONSET = np.array([
    [0.93254477, 0], [0.2747537, 0.2747537], [0, 0.93254477], [0.23051701, -0.041622844], [-0.041622903, 0.230517]])

# For each kind of row: the hand-tuned row whose shape it takes and, where it must differ from that row, the direction
# of its decorrelated gains. Three signals cannot make nine outputs independent; these keep neighbours apart.
ROW_KINDS = {
    "L": (0, None), "C": (1, None), "R": (2, None), "Ls": (3, None), "Rs": (4, None),
    "Lb": (3, [0.5, 0.5, 0.707]), "Rb": (4, [0.5, -0.5, 0.707]),
    "Lt": (0, [-0.6, 0, -0.8]), "Rt": (2, [0, 0.6, 0.8]),
}

# Name, rows, how many of the first rows stay at an onset, loudspeaker components, and the correlation of the
# loudspeaker and of the virtualizer tables. A node's input pair takes the fronts' shape wherever it stands.
NODES = [
    ("7Ch", "L C R Ls Rs Lb Rb", 3, 5, 0.8044639, 0.8226602),
    ("5Ch2Top", "L C R Ls Rs Lt Rt", 3, 5, 0.7848234, 0.83215207),
    ("7Ch2Top", "L C R Ls Rs Lb Rb Lt Rt", 3, 5, 0.77805066, 0.81049526),
    ("SurroundToBack", "L R Ls Rs", 4, 4, 1, 1),
    ("6ChNoCentre", "L R Ls Rs Lb Rb", 2, 5, 0.7785464, 0.81862605),
    ("4ChNoCentre", "L R Ls Rs", 2, 4, 0.8168012, 0.8580678),
    ("PairToTop", "L R Lt Rt", 2, 4, 0.81490356, 0.8893522),
    ("4Ch2TopNoCentre", "L R Ls Rs Lt Rt", 2, 4, 0.77916396, 0.82747203),
    ("SurroundToBackTop", "L R Ls Rs Lt Rt", 4, 4, 0.89726824, 0.8943306),
    ("6Ch2TopNoCentre", "L R Ls Rs Lb Rb Lt Rt", 2, 5, 0.7544992, 0.8077794),
]


def row_shape(tuned, kind, components, decorrelation):
    """A row at the scale where the ambience gains of a left or right row have length 1."""
    index, direction = ROW_KINDS[kind]
    row = tuned[index] / np.linalg.norm(tuned[0 if kind == "C" else index, :2])
    if components == 2 or kind == "C":
        return row[:components]
    direction = np.array(row[2:] if direction is None else direction)[:components - 2]
    length = decorrelation * np.linalg.norm(row[2:])
    return np.concatenate([row[:2], length * direction / np.linalg.norm(direction)])


def normalised(table):
    return table * np.sqrt(TOTAL_POWER / np.sum(table**2))


def correlation(steady, onset):
    return np.sum(steady * onset) / TOTAL_POWER


def tables(kinds, staying, components, share, decorrelation=(1, 1)):
    """The steady and the onset table when the rows that stay hold `share` of the steady power."""
    tuned = (VIRTUAL_STEADY, VIRTUAL_ONSET) if components == 2 else (SPEAKER_STEADY, SPEAKER_ONSET)
    steady, onset = (np.array([row_shape(table, kind, components, amount) for kind in kinds])
                     for table, amount in zip(tuned, decorrelation))
    if staying == len(kinds):
        return normalised(steady), normalised(steady)
    level = np.sqrt((1 - share) / share * np.sum(steady[:staying]**2) / np.sum(steady[staying:]**2))
    steady[staying:] *= level
    onset[staying:] *= level * DUCKING
    return normalised(steady), normalised(onset)


def design(kinds, staying, components, speaker_correlation, virtual_correlation):
    if staying == len(kinds):
        return tables(kinds, staying, components, None) + tables(kinds, staying, 2, None)

    # The correlation is least at a share of r / (1 + r); the root above it keeps the image in front.
    share = brentq(lambda p: correlation(*tables(kinds, staying, 2, p)) - virtual_correlation,
                   DUCKING / (1 + DUCKING), 0.999, xtol=1e-14)

    # Loudspeakers stay as near as their correlation allows to that share and to the hand-tuned decorrelation.
    def speaker_tables(x):
        return tables(kinds, staying, components, 1 / (1 + (1 / share - 1) * np.exp(x[0])), np.exp(x[1:]))

    def miss(x):
        return correlation(*speaker_tables(x)) - speaker_correlation

    nearest = minimize(lambda x: x**2 @ [2, 4, 1], [0, 0, 0], method="SLSQP", tol=1e-14, bounds=[(-3, 3)] * 3,
                       constraints={"type": "eq", "fun": miss})
    return speaker_tables(nearest.x) + tables(kinds, staying, 2, share)


def emit(name, four_tables, correlations):
    lines = []
    for use, (steady, onset), wanted in zip(("Speaker", "Virtual"), (four_tables[:2], four_tables[2:]), correlations):
        assert abs(correlation(steady, onset) - wanted) < 1e-5, name
        for moment, table in (("Steady", steady), ("Onset", onset)):
            assert abs(np.sum(table**2) - TOTAL_POWER) < 1e-5, name
            lines.append(f"inline constexpr float k{name}{use}{moment}[] = {{")
            lines += ["    " + " ".join(f"{literal(gain)}," for gain in row) for row in table]
            lines.append("};")
        lines.append(f"inline constexpr AmbienceGains k{name}{use}Gains = {{")
        lines.append(f"    {steady.shape[1]}, k{name}{use}Steady, k{name}{use}Onset, {literal(wanted)}}};")
    return "\n".join(lines)


def literal(value):
    return np.format_float_positional(np.float32(value + 0), trim="0") + "f"


def main():
    sections = [emit("5Ch", (SPEAKER_STEADY, SPEAKER_ONSET, VIRTUAL_STEADY, VIRTUAL_ONSET), (0.8339376, 0.8637398))]
    for name, rows, staying, components, *correlations in NODES:
        four_tables = design(rows.split(), staying, components, *correlations)
        sections.append(emit(name, four_tables, correlations))
        speakers, onsets, virtual, _ = (table**2 / TOTAL_POWER for table in four_tables)
        print(f"{name:18} staying: {virtual[:staying].sum():.3f} virtualized, {speakers[:staying].sum():.3f} on"
              f" loudspeakers; decorrelated: {speakers[:, 2:].sum():.3f} steady, {onsets[:, 2:].sum():.3f} in onsets")
    cpp_tables.write("spatial/upmix/plan/tables/node_gains.h",
                     "A line per node position, a column per mixing component.",
                     '#pragma once\n\n#include "spatial/upmix/plan/plan.h"', "tav",
                     ["// clang-format off\n" + "\n\n".join(sections) + "\n// clang-format on"])


if __name__ == "__main__":
    main()
