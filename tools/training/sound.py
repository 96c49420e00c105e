"""Building blocks for the training items: levels, noise, changes of speed, colour, rooms and codecs.

Signals are float32 at 48 kHz with time on the last axis. An item is a loop of FRAMES samples, so filters and rooms are
plain products of spectra.
"""

import subprocess

import numpy as np
import scipy.fft
import scipy.ndimage

from corpus import RATE

# 10.24 s: a whole number of blocks at every rate, and a fast transform.
FRAMES = 491520
SECONDS = FRAMES / RATE
HZ = scipy.fft.rfftfreq(FRAMES, 1 / RATE).astype(np.float32)

# Levels are followed in steps of one analysis frame.
STEP = 1024
TINY = 1e-20
# Water, wind and rain vary less than this from step to step; birds and drips more.
STEADY_DB = 3

WINDOW = np.sin(np.pi * (np.arange(STEP) + 0.5) / STEP).astype(np.float32)
WINDOW_HZ = scipy.fft.rfftfreq(STEP, 1 / RATE).astype(np.float32)

# Sample rate, container and encoder options.
MEDIA_CODECS = [
    (44100, "mp3", "-c:a libmp3lame -b:a 48k -compression_level 9"),
    (22050, "mp3", "-c:a libmp3lame -b:a 24k -compression_level 9"),
    (48000, "ogg", "-c:a libopus -b:a 24k -compression_level 2"),
    (22050, "wav", "-c:a adpcm_ima_wav"),
    (22050, "wav", "-c:a pcm_u8"),
]
VOICE_CODECS = [
    (16000, "ogg", "-c:a libopus -b:a 12k -application voip -compression_level 2"),
    (8000, "ogg", "-c:a libopus -b:a 8k -application voip -compression_level 2"),
    (8000, "ogg", "-c:a libspeex"),
    (8000, "gsm", "-c:a libgsm"),
    (8000, "wav", "-c:a g726 -b:a 24k"),
    (8000, "wav", "-c:a pcm_mulaw"),
]


def gain(db):
    return np.float32(10) ** (np.asarray(db, np.float32) / 20)


def rms(signal):
    return float(np.sqrt(np.mean(np.square(signal)) + TINY))


def at_level(signal, db=0.0):
    return signal * (gain(db) / np.float32(rms(signal)))


def levels_db(signal):
    """The level of each step, over all channels."""
    signal = np.atleast_2d(signal)
    steps = signal[:, : signal.shape[1] // STEP * STEP].reshape(len(signal), -1, STEP)
    return 10 * np.log10(np.mean(np.square(steps), axis=(0, 2)) + TINY)


def is_steady(signal):
    """Slow swells count as steady. The difference of the samples keeps a rumble from hiding the events above it."""
    levels = levels_db(np.diff(signal))
    return np.std(levels - scipy.ndimage.uniform_filter1d(levels, RATE // STEP)) < STEADY_DB


def log_uniform(rng, low, high, size=None):
    return np.exp(rng.uniform(np.log(low), np.log(high), size))


def pick(rng, options, weights=None):
    if weights is None:
        return options[rng.integers(len(options))]
    return options[rng.choice(len(options), p=np.divide(weights, np.sum(weights)))]


def times(frames):
    return np.arange(frames, dtype=np.float32) / np.float32(RATE)


def white(rng, *shape):
    return rng.standard_normal(shape, np.float32)


def stretched(points, length):
    """Straight lines through evenly spaced points."""
    return np.interp(np.linspace(0, len(points) - 1, length), np.arange(len(points)), points).astype(np.float32)


def wander(rng, length, turns):
    """A random curve of about unit size that changes direction `turns` times."""
    return stretched(rng.standard_normal(int(turns) + 2), length)


def add_at(target, signal, start):
    room = max(0, min(signal.shape[-1], target.shape[-1] - start))
    target[..., start : start + room] += signal[..., :room]


def fitted(signal, frames=FRAMES):
    """Cut or repeated to the length."""
    return np.tile(signal, -(-frames // signal.shape[-1]))[..., :frames]


def stereo(signal):
    return np.broadcast_to(signal, (2, signal.shape[-1]))


def mono(signal):
    return np.atleast_2d(signal).mean(axis=0)


def panned(signal, position):
    """`position` runs from -1, left, to 1."""
    angle = (position + 1) * np.pi / 4
    return np.float32([[np.cos(angle)], [np.sin(angle)]]) * signal


def resampled(signal, frames):
    return scipy.fft.irfft(scipy.fft.rfft(signal), frames) * np.float32(frames / signal.shape[-1])


def at_speed(signal, speed):
    """Played faster or slower by about this factor, pitch and all."""
    if speed == 1:
        return signal
    length = signal.shape[-1]
    padded = scipy.fft.next_fast_len(length + STEP, real=True)
    frames = scipy.fft.next_fast_len(int(padded / speed), real=True)
    return scipy.fft.irfft(scipy.fft.rfft(signal, padded), frames)[..., : max(1, length * frames // padded)]


def at_tempo(signal, tempo):
    """One channel, faster or slower at the same pitch: each grain is taken from where it continues the last best."""
    hop, reach, thinning = STEP // 2, 288, 6
    padded = np.pad(signal, (reach, 4 * STEP))
    result = np.zeros(int(len(signal) / tempo) + STEP, np.float32)
    taken = reach - hop
    for start in range(0, len(result) - STEP, hop):
        earliest = int(start * tempo)
        continuation = padded[taken + hop : taken + hop + STEP : thinning]
        likeness = np.correlate(padded[earliest : earliest + STEP + 2 * reach : thinning], continuation)
        taken = earliest + thinning * int(likeness.argmax())
        result[start : start + STEP] += WINDOW**2 * padded[taken : taken + STEP]
    return result


def short_spectra(signal):
    """Indexed [window, bin]; the windows overlap by half."""
    windows = np.lib.stride_tricks.sliding_window_view(np.pad(signal, (STEP // 2, STEP)), STEP)[:: STEP // 2]
    return scipy.fft.rfft(windows * WINDOW)


def shaped(signal, gains_of):
    """One channel through a changing filter. gains_of(count) gives that many rows of gains at WINDOW_HZ."""
    spectra = short_spectra(signal)
    windows = scipy.fft.irfft(spectra * np.float32(gains_of(len(spectra)))) * WINDOW
    return (windows[:-1, STEP // 2 :] + windows[1:, : STEP // 2]).ravel()[: len(signal)]


def filtered(signal, response):
    return scipy.fft.irfft(scipy.fft.rfft(signal, FRAMES) * np.complex64(response))


def low_pass(hz, corner_hz, order):
    return 1 / np.sqrt(1 + np.minimum(hz / np.float32(corner_hz), 10) ** (2 * order))


def high_pass(hz, corner_hz, order):
    return low_pass(np.float32(corner_hz) / np.maximum(hz, 1), 1, order)


def colour(rng, hz, ripple_db, tilt_db=0.0):
    """A random smooth response with a slope of `tilt_db` per octave."""
    octaves = np.log2(np.maximum(hz, 20) / 1000)
    knots = np.linspace(-5.7, 4.6, rng.integers(5, 14))
    return gain(np.interp(octaves, knots, ripple_db * rng.standard_normal(len(knots)) + tilt_db * knots))


def compressed(rng, signal):
    """Through a compressor, as most produced sound has been."""
    level = scipy.ndimage.maximum_filter1d(levels_db(signal), rng.integers(2, 12))
    excess = np.maximum(level - np.percentile(level, 90) + rng.uniform(6, 24), 0)
    reduction = scipy.ndimage.uniform_filter1d(excess * rng.uniform(0.4, 0.85), 3)
    return signal * stretched(gain(-reduction), signal.shape[-1])


def overdriven(signal, drive):
    return np.tanh(at_level(signal) * np.float32(drive))


def reverb_tail(rng, decay_s, channels=2):
    """Unrelated impulse responses of unit energy whose treble dies first."""
    time = times(int(min(decay_s, 3.0) * RATE) + STEP)
    noise = white(rng, channels, len(time))
    dull = 3 * scipy.ndimage.uniform_filter1d(noise, rng.integers(6, 16))
    envelope = gain(-60 * time / decay_s) * (time > rng.uniform(0.003, 0.03))
    tail = (dull + noise * envelope ** np.float32(rng.uniform(0.2, 1.5))) * envelope
    return tail / np.sqrt(np.sum(np.square(tail), axis=1, keepdims=True))


def in_room(rng, signal, decay_s, wet_db, channels=2):
    return filtered(signal, 1 + gain(wet_db) * scipy.fft.rfft(reverb_tail(rng, decay_s, channels), FRAMES))


def coded(signal, codec):
    """Through an encoder and back, as one channel. The codecs' delays are shorter than a few steps. ffmpeg runs its
    plain code, since its SIMD kernels, chosen by CPU, round differently."""
    rate, container, options = codec
    ffmpeg = "ffmpeg -v error -threads 1 -cpuflags 0"
    raw = f"-f f32le -ac 1 -ar {RATE}"
    signal = mono(signal)
    data = (signal * np.float32(0.7 / (np.abs(signal).max() + TINY))).tobytes()
    for command in (
        f"{ffmpeg} {raw} -i - -ar {rate} {options} -f {container} -",
        f"{ffmpeg} -f {container} -i - {raw} -",
    ):
        data = subprocess.run(command.split(), input=data, capture_output=True, check=True).stdout
    return fitted(np.frombuffer(data, np.float32))
