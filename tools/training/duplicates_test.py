"""The comparison of two recordings, on signals made for the purpose: copies whose treble no longer matches are one
recording, and sounds that are alike only in their lows stay apart."""

import unittest

import numpy as np
import scipy.signal

import duplicates

RATE = duplicates.RATE


class Sounds:
    def __init__(self, seed):
        self.random = np.random.default_rng(seed)

    def noise(self, seconds, low=None, high=None):
        samples = self.random.standard_normal(round(seconds * RATE))
        edges = [edge for edge in (low, high) if edge]
        kind = "bandpass" if low and high else "lowpass" if high else "highpass"
        return scipy.signal.sosfilt(scipy.signal.butter(4, edges, kind, fs=RATE, output="sos"), samples)

    def effect(self, seconds):
        """Most of its energy low, as most effects have, and at a changing level."""
        band = scipy.signal.butter(2, [60, 500], "bandpass", fs=RATE, output="sos")
        lows = scipy.signal.sosfilt(band, self.noise(seconds, 40, 3900))
        return lows * (1.3 + np.sin(2 * np.pi * 0.7 * np.arange(len(lows)) / RATE))

    def between(self, sound, before, after):
        """Set between two parts of another recording, at a third of its level."""
        level = 0.3 * rms(sound)
        return np.concatenate([level * self.noise(before, 200, 3000), sound, level * self.noise(after, 200, 3000)])


def rms(signal):
    return np.sqrt(np.mean(signal**2))


def at_level(signal, db, reference):
    return signal * rms(reference) / rms(signal) * 10 ** (db / 20)


def thud(seconds, hz, decay):
    times = np.arange(round(seconds * RATE)) / RATE
    return np.sin(2 * np.pi * hz * times) * np.exp(-times / decay)


def similarity(first, second, delay):
    """As the candidates would propose the pair: the first whole, with the second holding it near `delay`."""
    first, second = (signal / np.sqrt(np.sum(signal**2)) for signal in (first, second))
    return duplicates.similarity(first, second, [(0, len(first), delay - duplicates.HOP, delay + duplicates.HOP)])


def one_recording():
    """(what, first, second, delay at which the second holds the first)"""
    sounds = Sounds(1)
    origin = sounds.effect(8)
    part = origin[2 * RATE : 4 * RATE]
    overlaid = part + at_level(sounds.noise(2, 1500), -10, part)
    bright = origin + at_level(sounds.noise(8, 1500), -8, origin)
    dull = scipy.signal.sosfilt(scipy.signal.butter(4, 1000, "lowpass", fs=RATE, output="sos"), bright[RATE : 4 * RATE])
    effect = sounds.effect(2)
    twice = np.concatenate([sounds.effect(0.5), effect, sounds.effect(0.5), effect, sounds.effect(0.5)])
    rumble = sounds.noise(2.5, 25, 140)
    treble = [0.05 * sounds.noise(seconds, 300, 3500) for seconds in (20, 15)]
    return [
        ("a brighter sound mixed over a copy at -10 dB", sounds.between(overlaid, 3, 2), origin, -RATE),
        ("a copy with its treble cut", sounds.between(dull, 2, 3), bright, -RATE),
        (
            "a copy with other treble, of a sound that the other holds twice",
            sounds.between(effect + at_level(sounds.noise(2, 1500), -10, effect), 0.5, 0.5),
            twice,
            0,
        ),
        (
            "a low rumble under treble of each one's own",
            treble[0] + np.pad(rumble, (2 * RATE, round(15.5 * RATE))),
            treble[1] + np.pad(rumble, (RATE, round(11.5 * RATE))),
            -RATE,
        ),
        (
            "a low rumble at a rate three parts in a thousand off",
            treble[0] + np.pad(rumble, (2 * RATE, round(15.5 * RATE))),
            treble[1] + np.pad(scipy.signal.resample_poly(rumble, 1003, 1000), (RATE, round(11.5 * RATE)))[: 15 * RATE],
            -RATE,
        ),
    ]


def apart():
    """(what, first, second, delay), each long enough that only the candidate's delays are tried"""
    sounds = Sounds(2)
    times = np.arange(20 * RATE) / RATE

    def hum(hz, phase):
        return sum(np.sin(2 * np.pi * hz * harmonic * times + phase * harmonic) / harmonic for harmonic in (1, 2, 3))

    def treble(seconds, level):
        return level * sounds.noise(seconds, 1500, 3900)

    def quiet(seconds):
        return 1e-3 * sounds.noise(seconds, 300, 3500)

    def beats(hz, seconds, period):
        """Short thuds at one spacing, under treble of their own."""
        one = np.pad(thud(0.3, hz, 0.05), (0, round((period - 0.3) * RATE)))
        return np.tile(one, round(seconds / period)) + treble(seconds, 0.02)[: round(seconds / period) * len(one)]

    def bump(seconds, width):
        return np.exp(-0.5 * ((np.arange(round(seconds * RATE)) / RATE - seconds / 2) / width) ** 2)

    def tail(seconds):
        # Noise fading fast over an offset fading slowly, as a recording's last seconds may be.
        times = np.arange(round(seconds * RATE)) / RATE
        return 0.3 * sounds.noise(seconds, 300, 3500) * np.exp(-times / 0.3) + 0.05 * np.exp(-times / 3)

    return [
        (
            "one hum under treble of each one's own",
            hum(50, 0) + treble(20, 0.3),
            hum(50, 1)[: 15 * RATE] + treble(15, 0.3),
            3 * RATE,
        ),
        (
            "a hum of a few periods a second",
            hum(12, 0) + treble(20, 0.1),
            hum(12, 2)[: 15 * RATE] + treble(15, 0.1),
            3 * RATE,
        ),
        (
            "tails that an offset dominates",
            np.concatenate([sounds.effect(2), tail(18)]),
            np.concatenate([sounds.effect(1), tail(14)]),
            -RATE,
        ),
        (
            "two thuds that meet at the edge of a window",
            np.concatenate([quiet(0.75), thud(0.5, 60, 0.15) + treble(0.5, 0.05), quiet(19)]),
            np.concatenate([quiet(1.75), thud(0.5, 58, 0.15) + treble(0.5, 0.05), quiet(13.25)]),
            RATE,
        ),
        (
            "thuds at one spacing",
            np.concatenate([quiet(3), beats(60, 2, 0.5), quiet(15)]),
            np.concatenate([quiet(1), beats(58, 2, 0.5), quiet(12)]),
            -2 * RATE,
        ),
        (
            "two thuds further apart than a window",
            np.concatenate([quiet(3), beats(60, 2.4, 1.2), quiet(15)]),
            np.concatenate([quiet(0.75), beats(58, 2.4, 1.2), quiet(12)]),
            round(-2.25 * RATE),
        ),
        (
            "two bumps across the edge of a window, which lies in three",
            np.concatenate([quiet(4.75), bump(0.5, 0.008) + treble(0.5, 0.01), quiet(15)]),
            np.concatenate([quiet(0.75), bump(0.5, 0.01) + treble(0.5, 0.01), quiet(15)]),
            -4 * RATE,
        ),
    ]


class SimilarityTest(unittest.TestCase):
    def test_copies_whose_treble_differs_are_one(self):
        for what, first, second, delay in one_recording():
            with self.subTest(what):
                self.assertGreaterEqual(similarity(first, second, delay), duplicates.SAME)

    def test_sounds_alike_only_in_their_lows_stay_apart(self):
        for what, first, second, delay in apart():
            with self.subTest(what):
                self.assertLess(similarity(first, second, delay), duplicates.NEAR)


if __name__ == "__main__":
    unittest.main()
