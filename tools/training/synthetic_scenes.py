"""Made-up effects and backgrounds, of which the corpus has little. An effect is one event; a background is a loop."""

import numpy as np

import sound
from corpus import RATE
from sound import FRAMES, HZ, WINDOW_HZ, gain, log_uniform, pick


def _coloured(rng, frames, tilt_db):
    response = sound.colour(rng, WINDOW_HZ, rng.uniform(0, 6), tilt_db)
    return sound.at_level(sound.shaped(sound.white(rng, frames), lambda _: response))


def _phase(hz):
    return np.float32(2 * np.pi * (np.cumsum(hz, dtype=float) / RATE % 1))


def _resonance(centres_hz, width_octaves):
    return 1 / (
        1 + (np.log2(np.maximum(WINDOW_HZ, 20) / np.float32(centres_hz)[:, None]) / np.float32(width_octaves)) ** 2
    )


def _crackle(rng, frames, per_second):
    """Clicks of very different sizes at random times."""
    clicks = np.zeros(frames, np.float32)
    count = int(per_second * frames / RATE) + 1
    clicks[rng.integers(0, frames, count)] = rng.standard_normal(count) * rng.lognormal(0, 0.7, count)
    return clicks


def _blast(rng):
    """A shot or an explosion: a burst that grows duller as it fades."""
    decay_s = log_uniform(rng, 0.02, 0.7)
    time = sound.times(int(5 * decay_s * RATE))
    rough = _coloured(rng, len(time), rng.uniform(-6, -1)) * gain(
        rng.uniform(0, 5) * sound.wander(rng, len(time), 100 * decay_s)
    )
    first_hz, last_hz = log_uniform(rng, 2000, 14000), log_uniform(rng, 200, 3000)
    burst = sound.shaped(
        rough, lambda count: sound.low_pass(WINDOW_HZ, np.geomspace(first_hz, last_hz, count)[:, None], 1)
    )
    thump = rng.uniform(0, 1.5) * np.sin(_phase(rng.uniform(40, 120) * (1 + np.exp(-30 * time)))) * np.exp(-15 * time)
    return (sound.at_level(burst) + thump) * np.exp(-time / decay_s)


def _impact(rng):
    """Wood, metal or glass."""
    decay_s = log_uniform(rng, 0.008, 0.2)
    time = sound.times(int(5 * decay_s * RATE) + sound.STEP)
    modes_hz = log_uniform(rng, 80, 2000) * log_uniform(rng, 1, 10, rng.integers(4, 16))
    ring = sum(
        rng.random() * np.sin(np.float32(2 * np.pi * hz) * time) * np.exp(-time / (decay_s * rng.uniform(0.2, 1)))
        for hz in modes_hz
    )
    return ring + rng.uniform(0.3, 2) * _coloured(rng, len(time), -2) * np.exp(-time / log_uniform(rng, 0.004, 0.04))


def _sweep(rng):
    """A laser, a jump, a ricochet."""
    time = sound.times(int(log_uniform(rng, 0.08, 0.8) * RATE))
    hz = log_uniform(rng, 300, 3000) * 2 ** (pick(rng, (-1, -1, 1)) * rng.uniform(0.7, 2.5) * time / time[-1])
    tone = np.sin(_phase(hz) + rng.uniform(0, 4) * np.sin(_phase(hz * log_uniform(rng, 0.02, 2))))
    return (sound.overdriven(tone, rng.uniform(0.3, 5)) + rng.uniform(0, 0.4) * sound.white(rng, len(time))) * (
        1 - time / time[-1]
    )


def _whoosh(rng):
    frames = int(log_uniform(rng, 0.15, 1.5) * RATE)
    path_hz, width = log_uniform(rng, 200, 5000, 3), rng.uniform(0.2, 1.2)
    air = sound.shaped(sound.white(rng, frames), lambda count: _resonance(sound.stretched(path_hz, count), width))
    return air * sound.stretched([0, rng.random(), 1, rng.random(), 0], frames) ** 2


def _crunch(rng):
    """A step on gravel, debris, rustling."""
    frames = int(log_uniform(rng, 0.08, 0.9) * RATE)
    response = sound.colour(rng, WINDOW_HZ, 6, rng.uniform(-5, 0))
    grains = sound.shaped(_crackle(rng, frames, log_uniform(rng, 40, 3000)), lambda _: response)
    return grains * sound.stretched([rng.random(), 1, rng.random(), 0.3 * rng.random(), 0], frames)


def _engine(rng):
    """Uneven firing at a changing speed."""
    seconds = rng.uniform(2, 6)
    frames = int(seconds * RATE)
    firing_hz = log_uniform(rng, 12, 130) * 2 ** (rng.uniform(0.1, 0.6) * sound.wander(rng, frames, seconds))
    pulses = np.exp(-_phase(firing_hz) * np.float32(rng.uniform(0.5, 4)))
    pulses *= 1 + rng.uniform(0, 0.6) * np.sin(_phase(firing_hz / 4)) + rng.uniform(0.1, 0.8) * sound.white(rng, frames)
    response = sound.colour(rng, WINDOW_HZ, 6) * sound.high_pass(WINDOW_HZ, 60, 3)
    return sound.shaped(pulses - pulses.mean(), lambda _: response) * gain(3 * sound.wander(rng, frames, seconds))


def effect(rng):
    return np.float32(pick(rng, (_blast, _impact, _sweep, _whoosh, _crunch, _engine), (5, 3, 2, 2, 3, 0.7))(rng))


def hiss(rng):
    """White, pink, brown and all between."""
    if rng.random() < 0.4:
        response = sound.colour(rng, HZ, 0, pick(rng, (0, -3, -3, -6)))
    else:
        response = sound.colour(rng, HZ, rng.uniform(0, 7), rng.uniform(-8, 1.5))
    return sound.at_level(sound.filtered(sound.white(rng, pick(rng, (1, 2)), FRAMES), response))


def _hum(rng):
    """Mains, fans and machines: tones that never change, over some hiss."""
    time = sound.times(FRAMES)
    base_hz = pick(rng, (50, 60, 100, 120, log_uniform(rng, 25, 300)))
    numbers = np.arange(1, rng.integers(2, 20))
    amplitudes = numbers ** -rng.uniform(0.3, 2) * gain(rng.normal(0, 6, len(numbers)))
    tones = sum(
        np.float32(size) * np.sin(np.float32(2 * np.pi * base_hz * number) * time + rng.uniform(0, 7))
        for size, number in zip(amplitudes, numbers)
    )
    return sound.at_level(tones, rng.uniform(-12, 12 if base_hz not in (50, 60) else 35)) + hiss(rng)


def _wind(rng):
    """Also surf and distant traffic: noise that swells slowly."""
    gusts = rng.standard_normal(rng.integers(3, 12))
    centre_hz, swing, width, depth_db = (
        log_uniform(rng, 100, 1500),
        rng.uniform(0, 0.5),
        rng.uniform(0.2, 2),
        rng.uniform(1, 4),
    )

    def gains(count):
        strength = sound.stretched(gusts, count)
        return _resonance(centre_hz * 2 ** (swing * strength), width) * gain(depth_db * strength)[:, None]

    return sound.shaped(sound.mono(hiss(rng)), gains)


def _rain(rng):
    response = sound.colour(rng, HZ, 4, rng.uniform(-3, 1))
    drops = sound.filtered(_crackle(rng, FRAMES, log_uniform(rng, 100, 5000)), response)
    return sound.at_level(drops, rng.uniform(-6, 8)) + hiss(rng)


def background(rng):
    return sound.at_level(pick(rng, (hiss, _hum, _wind, _rain), (4, 2.5, 2, 1.5))(rng))
