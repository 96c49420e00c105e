"""Made-up music, for what the corpus of game scores lacks: solo instruments, bands, beats, singing."""

import dataclasses
import functools

import numpy as np
import scipy.ndimage

import sound
from corpus import RATE
from sound import FRAMES, SECONDS, gain, log_uniform, pick

SCALES = [
    (0, 2, 4, 5, 7, 9, 11),
    (0, 2, 3, 5, 7, 8, 10),
    (0, 3, 5, 7, 10),
    (0, 2, 3, 5, 7, 9, 10),
    (0, 1, 4, 5, 7, 8, 11),
]
HIGHEST_PARTIAL_HZ = 12000
PARTIALS = 24
LONGEST_NOTE_S = 2.0
TABLE_LENGTH = 4096


def hz_of(pitch):
    return 440 * 2 ** ((pitch - 69) / 12)


@dataclasses.dataclass
class Note:
    start_s: float
    length_s: float
    pitch: int


class Score:
    """A key, a tempo and a chord for each bar, from which the parts are drawn."""

    def __init__(self, rng):
        self.rng = rng
        self.beat_s = 60 / rng.uniform(60, 170)
        self.bar_s = self.beat_s * pick(rng, (3, 4, 4, 4))
        self.scale = pick(rng, SCALES)
        self.key = rng.uniform(-6, 6)
        self.roots = rng.integers(0, len(self.scale), int(SECONDS / self.bar_s) + 2)

    def _pitch(self, centre, degree):
        octave, step = divmod(int(degree), len(self.scale))
        return centre + self.key + 12 * octave + self.scale[step]

    def _rhythm(self, beats):
        start_s, looseness_s = 0.0, self.rng.uniform(0, 0.012)
        while start_s < SECONDS:
            length_s = self.beat_s * pick(self.rng, beats)
            yield abs(start_s + self.rng.normal(0, looseness_s)), length_s, self.roots[int(start_s / self.bar_s)]
            start_s += length_s

    def melody(self, centre, beats=None):
        beats = beats or pick(
            self.rng, ((0.5, 0.5, 1, 1, 2), (0.25, 0.5, 0.5, 1), (1, 1, 2, 3), (0.25, 0.25, 0.5), (0.5,))
        )
        degree, notes, rests = 0, [], self.rng.uniform(0, 0.15)
        for start_s, length_s, _ in self._rhythm(beats):
            degree = np.clip(degree + pick(self.rng, (-3, -2, -1, -1, -1, 0, 1, 1, 1, 2, 3)), -5, 6)
            if not notes or length_s > 0.6 or self.rng.random() > rests:
                notes.append(Note(start_s, length_s, self._pitch(centre, degree)))
        return notes

    def chords(self):
        beats = pick(self.rng, ((4,), (2,), (1,), (0.5, 1), (0.5, 1.5, 2)))
        strum_s, centre = pick(self.rng, (0, 0, 0.012)), pick(self.rng, (48, 48, 60))
        degrees = pick(self.rng, ((0, 2, 4), (0, 4, 7), (0, 2, 4, 6), (0, 4, 7, 9)))
        return [
            Note(start_s + index * strum_s, length_s, self._pitch(centre, root + degree))
            for start_s, length_s, root in self._rhythm(beats)
            for index, degree in enumerate(degrees)
        ]

    def arpeggio(self):
        pattern, centre = self.rng.permutation([0, 2, 4, 7]), pick(self.rng, (48, 60))
        ring = pick(self.rng, (1, 2, 4))
        return [
            Note(start_s, ring * length_s, self._pitch(centre, root + pattern[index % 4]))
            for index, (start_s, length_s, root) in enumerate(self._rhythm(pick(self.rng, ((0.25,), (0.5,), (1 / 3,)))))
        ]

    def power_chords(self):
        beats = pick(self.rng, ((0.5,), (0.25, 0.25, 0.5), (0.5, 0.5, 1, 2), (2, 4)))
        return [
            Note(start_s, length_s, self._pitch(40, root) + interval)
            for start_s, length_s, root in self._rhythm(beats)
            for interval in (0, 7, 12)
        ]

    def bass(self):
        beats = pick(self.rng, ((0.5,), (1,), (2,), (0.5, 1, 1.5), (0.25, 0.75, 1)))
        return [
            Note(start_s, length_s, self._pitch(33, root + pick(self.rng, (0, 0, 0, 4, 2))))
            for start_s, length_s, root in self._rhythm(beats)
        ]


def _timbre(rng):
    """The amplitudes of a note's partials as a function of their frequencies."""
    numbers = np.arange(1, PARTIALS + 1)
    source = numbers ** -rng.uniform(0.5, 2.2) * gain(rng.normal(0, rng.uniform(0, 5), PARTIALS))
    if rng.random() < 0.25:
        source[1::2] *= rng.uniform(0, 0.3)
    body = sound.colour(rng, sound.WINDOW_HZ, rng.uniform(0, 7))
    return lambda hz: np.float32(source * np.interp(hz, sound.WINDOW_HZ, body) * (hz < HIGHEST_PARTIAL_HZ))


def _oscillator(amplitudes, hz):
    table = np.fft.irfft(np.append(0, amplitudes * np.exp(1j * np.arange(len(amplitudes)) ** 2)), TABLE_LENGTH)
    phase = np.cumsum(hz, dtype=float) * (TABLE_LENGTH / RATE)
    return np.float32(table * TABLE_LENGTH / 2)[phase.astype(np.int64) % TABLE_LENGTH]


def _struck(rng):
    """Piano, guitar, harp, mallets, bells: partials that die away, the high ones first."""
    timbre, numbers = _timbre(rng), np.arange(1, PARTIALS + 1)
    ratios = numbers * np.sqrt(1 + log_uniform(rng, 1e-5, 1e-3) * numbers**2)
    if rng.random() < 0.2:
        ratios = numbers ** rng.uniform(1.3, 2)
    decay, damping, knock = log_uniform(rng, 0.7, 8), rng.uniform(0.2, 1), gain(rng.uniform(-30, -6))
    time = sound.times(int(LONGEST_NOTE_S * RATE))

    def note(hz):
        amplitudes = timbre(hz * ratios)
        tone = knock * amplitudes.max() * sound.white(rng, len(time)) * np.exp(-np.minimum(150 * time, 30))
        for amplitude, ratio in zip(amplitudes, ratios):
            rate = np.float32(decay * ratio**damping * (hz / 260) ** 0.4)
            if amplitude > 0.005 * amplitudes.max():
                heard = time[: int(7 / rate * RATE)]
                tone[: len(heard)] += (
                    amplitude * np.exp(-rate * heard) * np.sin(np.float32(2 * np.pi * hz * ratio) * heard)
                )
        return tone

    return note, 0.002, log_uniform(rng, 0.03, 0.6)


def _sustained(rng):
    """Bowed, blown and electronic tones, alone or in a section."""
    timbre, players = _timbre(rng), pick(rng, (1, 1, 1, 2, 3))
    depth, vibrato_hz = pick(rng, (0, 1, 1)) * rng.uniform(0.002, 0.02), rng.uniform(4.5, 7)
    breath, unsteadiness = gain(rng.uniform(-55, -25)), pick(rng, (0, 1, 1)) * rng.uniform(0, 2.5)
    time = sound.times(int(LONGEST_NOTE_S * RATE))

    def note(hz):
        amplitudes = timbre(hz * np.arange(1, PARTIALS + 1))
        tone = breath * amplitudes.max() * sound.white(rng, len(time))
        for _ in range(players):
            vibrato = (
                depth
                * np.minimum(4 * time, 1)
                * np.sin(np.float32(2 * np.pi * vibrato_hz * rng.uniform(0.9, 1.1)) * time)
            )
            tone += _oscillator(amplitudes, hz * (1 + rng.normal(0, 0.003) + vibrato))
        return tone * gain(unsteadiness * sound.wander(rng, len(time), 8))

    return note, log_uniform(rng, 0.003, 0.15), log_uniform(rng, 0.01, 0.25)


def _played(rng, notes, family=None):
    tone_of, attack_s, release_s = (family or pick(rng, (_struck, _sustained)))(rng)
    tone_of = functools.cache(tone_of)
    held, dynamics_db = pick(rng, (1, 1, 0.9, 0.6)), rng.uniform(0, 4)
    part = np.zeros(FRAMES, np.float32)
    for note in notes:
        length_s = min(note.length_s * held + release_s, LONGEST_NOTE_S)
        time = sound.times(int(length_s * RATE))
        envelope = np.minimum(time / attack_s, 1) * np.minimum((length_s - time) / release_s, 1) ** 2
        tone = tone_of(hz_of(note.pitch))[: len(time)]
        sound.add_at(part, tone * envelope * gain(rng.normal(0, dynamics_db)), int(note.start_s * RATE))
    return sound.at_level(part)


def _drum(rng, tone_hz, noise_hz, noise_db, decay_s):
    time = sound.times(int(4 * decay_s * RATE))
    pitch = tone_hz * (1 + rng.uniform(0.2, 2) * np.exp(-time / 0.02))
    band = sound.high_pass(sound.WINDOW_HZ, noise_hz, 2) * sound.colour(rng, sound.WINDOW_HZ, 3, -2)
    noise = sound.at_level(sound.shaped(sound.white(rng, len(time)), lambda _: band), noise_db)
    return (np.sin(np.float32(2 * np.pi / RATE) * np.cumsum(pitch)) + noise) * np.exp(-time / decay_s)


def drums(rng, score, cymbals=False):
    # Each drum with its level and its chance to play on each sixteenth of half a bar.
    kit = [
        (_drum(rng, rng.uniform(40, 70), 200, -25, log_uniform(rng, 0.04, 0.3)), 0, (1, 0, 0.2, 0.2, 0.4, 0, 0.3, 0.1)),
        (_drum(rng, rng.uniform(150, 260), 500, 0, log_uniform(rng, 0.03, 0.12)), -6, (0, 0, 0, 0.1, 1, 0, 0.1, 0.1)),
        (_drum(rng, 0, 6000, 0, log_uniform(rng, 0.01, 0.15)), -17, (0.9, 0.3) * 4),
        (_drum(rng, rng.uniform(90, 400), 800, -15, log_uniform(rng, 0.03, 0.15)), -9, (0.12,) * 8),
    ]
    if cymbals:
        kit.append((_drum(rng, 0, rng.uniform(1500, 4000), 0, log_uniform(rng, 0.2, 0.7)), -17, (1, 0, 0.5, 0) * 2))
    part, step_s, swing = np.zeros(FRAMES, np.float32), score.beat_s / 4, pick(rng, (0, 0, 0.3))
    for hit, level_db, chances in kit:
        pattern, level_db = rng.random(16) < chances * 2, level_db + rng.normal(0, 3)
        for step in range(int(SECONDS / step_s)):
            if pattern[step % 16]:
                sound.add_at(
                    part, hit * gain(level_db + rng.normal(0, 1.5)), int((step + swing * (step % 2)) * step_s * RATE)
                )
    return sound.at_level(part)


def _mixed(rng, parts):
    return sound.at_level(sum(sound.panned(part * gain(rng.normal(0, 3)), rng.uniform(-0.6, 0.6)) for part in parts))


def solo(rng, score):
    if rng.random() < 0.45:
        return _mixed(rng, [_played(rng, score.melody(pick(rng, (48, 60, 60, 72, 72, 84))))])
    accompaniment = pick(rng, (score.chords, score.arpeggio))()
    tune = score.melody(72) if rng.random() < 0.7 else []
    return _mixed(rng, [_played(rng, accompaniment + tune, pick(rng, (_struck, _struck, _sustained)))])


def _amplified(rng, part):
    cabinet = sound.low_pass(sound.HZ, rng.uniform(3000, 6000), 3) * sound.colour(rng, sound.HZ, 3, 1)
    return sound.at_level(sound.filtered(sound.overdriven(part, log_uniform(rng, 2, 40)), cabinet))


def rock(rng, score, riff=None):
    """A wall of sound: distorted guitars, or `riff` in their place, with loud cymbals, mastered hard."""
    notes = score.power_chords()
    guitars = [_played(rng, notes, _struck) for _ in range(2)] if riff is None else sound.stereo(riff)
    left, right = (_amplified(rng, guitar) for guitar in guitars)
    parts = [_played(rng, score.bass()), 1.4 * drums(rng, score, cymbals=True)]
    mix = np.stack([left, right]) * gain(rng.uniform(-6, 1)) + _mixed(rng, parts)
    return sound.at_level(sound.overdriven(mix, rng.uniform(0.2, 0.8)))


def band(rng, score):
    parts = [_played(rng, pick(rng, (score.chords, score.chords, score.arpeggio))()), _played(rng, score.bass())]
    if rng.random() < 0.6:
        parts.append(_played(rng, score.melody(pick(rng, (60, 72)))))
    if rng.random() < 0.75:
        parts.append(drums(rng, score))
    return _mixed(rng, parts)


def beat(rng, score):
    parts = [2 * drums(rng, score), _played(rng, score.bass())]
    if rng.random() < 0.6:
        parts.append(0.6 * _played(rng, pick(rng, (score.chords, score.arpeggio))()))
    return _mixed(rng, parts)


def singing(rng, score, speech):
    """A melody in the vowels and consonants of `speech`, which lingers on the vowels."""
    notes = score.melody(pick(rng, (50, 55, 60, 64, 67)), pick(rng, ((0.5, 0.5, 1, 1, 2), (1, 1, 2, 3), (0.5, 1, 1.5))))
    control_hz = 200
    time = np.arange(int(SECONDS * control_hz)) / control_hz
    starts = np.array([note.start_s for note in notes])
    current = np.maximum(np.searchsorted(starts, time, "right") - 1, 0)
    pitch = scipy.ndimage.uniform_filter1d(np.array([note.pitch for note in notes])[current], rng.integers(4, 20))
    pitch += (
        rng.uniform(0, 0.8)
        * np.clip(3 * (time - starts[current]), 0, 1)
        * np.sin(2 * np.pi * rng.uniform(4.8, 6.5) * time)
    )
    pitch += rng.uniform(0.05, 0.25) * sound.wander(rng, len(time), 60)
    harmonics = np.ones(int(HIGHEST_PARTIAL_HZ / hz_of(pitch.max())))
    voice = sound.at_level(_oscillator(harmonics, sound.stretched(hz_of(pitch), FRAMES)))
    voice += gain(rng.uniform(-30, -14)) * sound.white(rng, FRAMES)

    envelopes = np.sqrt(scipy.ndimage.uniform_filter(np.abs(sound.short_spectra(speech)) ** 2, (3, 7)).clip(0))
    loudness = envelopes[:, sound.WINDOW_HZ < 3000].sum(axis=1) + sound.TINY
    loudness /= np.percentile(loudness, 90)
    dwell = np.cumsum(0.3 + rng.uniform(2, 6) * np.minimum(loudness, 1))
    envelopes /= np.maximum(loudness, 0.2)[:, None] ** rng.uniform(0.4, 0.9)
    return sound.at_level(
        sound.shaped(voice, lambda count: envelopes[np.searchsorted(dwell, np.arange(count) % dwell[-1])])
    )
