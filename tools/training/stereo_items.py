"""The items for the binaural model: the same kinds of source, either rendered for headphones or made stereo in the
ordinary ways. Heads, directions and rooms vary, so that the model learns the cues and not one renderer."""

import functools

import numpy as np
import scipy.fft

import content_items
import measured_head
import native
import sound
import synthetic_music
import synthetic_scenes
from corpus import RATE
from sound import FRAMES, HZ, gain, log_uniform, pick

# Long enough for the early reflections.
EARLY_FRAMES = 4096
EARLY_HZ = scipy.fft.rfftfreq(EARLY_FRAMES, 1 / RATE)

# A source nearer than this to the median plane reaches both ears alike, and sounds no different from mono.
SMALLEST_AZIMUTH_DEGREES = 15

_head = functools.cache(measured_head.MeasuredHead)


def _delay(hz, seconds):
    return np.exp(np.complex64(-2j * np.pi) * np.float32(hz * seconds))


class Listener:
    """The measured head at another size, or a rigid sphere, in a room or in the open."""

    def __init__(self, rng, has_room):
        self.rng = rng
        self.size = rng.uniform(0.85, 1.15)
        self.is_sphere = rng.random() < 0.15
        self.reflections = rng.integers(0, 10) if has_room else 0
        self.reflection_db = rng.uniform(-22, -9)
        self.tail_db = rng.uniform(-22, -3) if has_room else -120
        self.decay_s = log_uniform(rng, 0.1, 0.9)

    def _sphere(self, direction):
        radius_s = self.size * measured_head.HEAD_RADIUS_M / measured_head.SPEED_OF_SOUND
        incidence = np.arccos(np.clip([[direction[1]], [-direction[1]]], -1, 1))
        shadow = 1.05 + 0.95 * np.cos(1.2 * incidence)
        path = np.where(incidence < np.pi / 2, -np.cos(incidence), incidence - np.pi / 2)
        turns = 1j * np.pi * EARLY_HZ * radius_s
        return (1 + shadow * turns) / (1 + turns) * _delay(EARLY_HZ, radius_s * (path + 4))

    def _ears(self, azimuth, elevation):
        direction = measured_head.direction(azimuth, elevation)
        return (
            self._sphere(direction)
            if self.is_sphere
            else _head().responses(_head().nearest(direction), EARLY_HZ * self.size)
        )

    def _tail(self):
        """Sound from all around reaches both ears alike at low frequencies only."""
        coherence = np.sinc(HZ * np.float32(self.size / 700)) * sound.low_pass(HZ, 1200, 2)
        common, opposed = scipy.fft.rfft(sound.reverb_tail(self.rng, self.decay_s), FRAMES)
        common, opposed = common * np.sqrt((1 + coherence) / 2), opposed * np.sqrt((1 - coherence).clip(0) / 2)
        return gain(self.tail_db) * np.stack([common + opposed, common - opposed])

    def hears(self, signal, azimuth, elevation=0):
        rng, early = self.rng, self._ears(azimuth, elevation)
        for _ in range(self.reflections):
            echo = self._ears(rng.uniform(-180, 180), rng.uniform(-40, 60)) * _delay(EARLY_HZ, rng.uniform(0.002, 0.04))
            early = early + gain(self.reflection_db + rng.normal(0, 3)) * echo
        return sound.filtered(signal, scipy.fft.rfft(np.float32(scipy.fft.irfft(early)), FRAMES) + self._tail())


def _single_source(sources):
    draws = (
        sources.talk,
        sources.music,
        sources.effects,
        lambda: synthetic_scenes.background(sources.rng),
        lambda: synthetic_music.solo(sources.rng, synthetic_music.Score(sources.rng)),
    )
    return sound.at_level(sound.mono(pick(sources.rng, draws, (3, 4, 2, 0.7, 0.5))()))


def _ensemble(sources):
    count = pick(sources.rng, (1, 1, 2, 2, 3))
    return [_single_source(sources) * gain(-sources.rng.uniform(0, 8)) for _ in range(count)]


def random_azimuth(rng):
    return pick(rng, (-1, 1)) * rng.uniform(SMALLEST_AZIMUTH_DEGREES, 180 - SMALLEST_AZIMUTH_DEGREES)


def rendered_sources(sources):
    rng = sources.rng
    listener = Listener(rng, has_room=rng.random() < 0.55)
    return sum(listener.hears(source, random_azimuth(rng), rng.uniform(-20, 35)) for source in _ensemble(sources))


def rendered_loudspeakers(sources):
    """A stereo programme from a virtual pair, or spread over five virtual loudspeakers."""
    rng = sources.rng
    left, right = sound.stereo(pick(rng, (mixed_stereo, mixed_stereo, panned))(sources))
    is_wide = sound.rms(left - right) > 0.4 * sound.rms(left + right)
    listener, azimuth = Listener(rng, has_room=not is_wide or rng.random() < 0.6), rng.uniform(25, 60)
    ears = listener.hears(left, azimuth) + listener.hears(right, -azimuth)
    if rng.random() < 0.5:
        for side in (-1, 1):
            surround = np.roll(left - right, rng.integers(RATE // 200, RATE // 40)) * gain(rng.uniform(-9, 0))
            ears += listener.hears(surround, side * rng.uniform(90, 135))
    return ears


def own_renderer(sources):
    """The library's own headphone renderer, which tests the model and never trains it."""
    return native.render_for_headphones(sound.at_level(pick(sources.rng, (mixed_stereo, panned))(sources), -30), RATE)


def mixed_stereo(sources):
    music = sound.stereo(sources.music())
    if sources.rng.random() < 0.2:
        music = music + sound.at_level(sources.talk(), sources.rng.uniform(-5, 10))
    return music


def widened(sources):
    left, right = sound.stereo(sources.music())
    side = (left - right) * gain(sources.rng.uniform(-12, 6))
    return np.stack([left + right + side, left + right - side])


def centred(sources):
    """Mono, or all but: two channels of one recording differ in gain, colour and hiss."""
    rng, source = sources.rng, _single_source(sources)
    if rng.random() < 0.5:
        return sound.stereo(source)
    mismatch = np.stack([sound.colour(rng, HZ, rng.uniform(0, 1)) for _ in range(2)])
    return sound.filtered(source, mismatch) + sound.at_level(sound.white(rng, 2, FRAMES), rng.uniform(-60, -25))


def panned(sources):
    return sum(sound.panned(source, np.clip(sources.rng.uniform(-1.15, 1.15), -1, 1)) for source in _ensemble(sources))


def delayed(sources):
    rng, mix = sources.rng, 0
    for source in _ensemble(sources):
        late = np.roll(source, int(log_uniform(rng, 0.0001, 0.03) * RATE)) * gain(
            pick(rng, (0, 1)) * rng.uniform(-8, 2)
        )
        mix = mix + rng.permutation([source, late])
    return mix


def reverberant(sources):
    rng = sources.rng
    dry = pick(rng, (panned, panned, centred, delayed), (2, 2, 3, 1))(sources)
    tail = sound.reverb_tail(rng, log_uniform(rng, 0.15, 2.5))
    tail += np.float32(pick(rng, (0, 1)) * rng.uniform(0, 0.6)) * tail[::-1]
    wet = sound.filtered(sound.mono(dry) if rng.random() < 0.6 else dry, scipy.fft.rfft(tail, FRAMES))
    return dry + wet * gain(rng.uniform(-20, 6))


def diffuse(sources):
    """A background that is unrelated in the two channels, behind sources or alone."""
    bed = sources.ambience() if sources.rng.random() < 0.5 else synthetic_scenes.background(sources.rng)
    bed = np.stack([sound.mono(bed), np.roll(sound.mono(bed), FRAMES // 3)])
    return bed if sources.rng.random() < 0.4 else panned(sources) + bed * gain(sources.rng.uniform(-25, -5))


# With each recipe's share of the items.
RECIPES = {
    rendered_sources: 26,
    rendered_loudspeakers: 16,
    own_renderer: 3,
    mixed_stereo: 18,
    widened: 5,
    centred: 4,
    panned: 9,
    delayed: 7,
    reverberant: 11,
    diffuse: 3,
}


def make(recipe, sources):
    rng, mix = sources.rng, recipe(sources)
    bandwidth_hz = content_items.FULL_BANDWIDTH_HZ
    if not sources.is_plain:
        bandwidth_hz = min(log_uniform(rng, 6000, 100000), bandwidth_hz)
        mix = sound.filtered(mix, sound.colour(rng, HZ, rng.uniform(0, 4)) * sound.low_pass(HZ, bandwidth_hz, 8))
    mix = sound.at_level(mix, rng.uniform(-52, -8))
    return content_items.Item(mix, content_items.is_heard(mix), bandwidth_hz)
