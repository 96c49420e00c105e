#!/usr/bin/python3
"""The content analysis' clip vector at 48 kHz in plain double precision, for a test to hold the library to.

Training would hide a wrong feature, so this shares nothing with the C++: it has no rings and no scratch, and works on
whole series of frames. It writes tests/mi/tables/reference_clip_vector.inc.
"""
from pathlib import Path

import numpy as np

FRAMES, SLOTS, BINS = 270, 16, 77
CLIP, LONG_HISTORY, CUE_CLIP = 32, 256, 48
EDGES = [0, 5, 10, 15, 18, 20, 23, 28, 34]
SUB_BANDS = [slice(low, high) for low, high in zip(EDGES, EDGES[1:])]
CUE_REGIONS = [slice(0, 10), slice(10, 18), slice(18, 30), slice(30, 77)]
LOW_BIN_HZ = np.array([1, 1, 3, 3, 5, 6, 7, 9, 10, 11, 14, 14, 18, 18, 22, 26, 28, 36]) * 48000 / 1024
LONG_WINDOW = (0.75 - 0.25 * np.cos(np.pi * np.arange(CLIP) / 31)) / 24
MEL_FILTERS = [
    (0, [0.51442486, 0.51442486, 0.5470998, 0.5470998, 0]),
    (2, [0.4529002, 0.4529002, 0.7079541, 0.31946665, 0]),
    (4, [0.2920459, 0.68053335, 0.94911134, 0.25653422, 0]),
    (6, [0.050888672, 0.7434658, 0.9316652, 0.6195742, 0]),
    (8, [0.068334825, 0.38042578, 0.7508019, 0.7508019, 0]),
    (10, [0.24919806, 0.24919806, 0.72309506, 0.72309506, 0]),
    (12, [0.27690494, 0.27690494, 0.8133393, 0]),
    (14, [0.18666072, 0.9972242, 0.6186229]),
    (15, [0.0027757743, 0.38137713, 0.26251805]),
    (16, [0, 0.73748195, 0.10466623]),
    (17, [0, 0.89533377, 0.094426095]),
    (18, [0, 0.9055739, 0.19837958]),
    (19, [0, 0.8016204, 0.3933146, 0]),
    (20, [0, 0.6066854, 0.6624435, 0]),
    (22, [0.33755645, 0.9932381, 0.3761021, 0]),
    (23, [0.0067619146, 0.6238979, 0.8035073, 0.26945877, 0]),
    (25, [0.19649267, 0.7305412, 0.7690956, 0.2984119, 0]),
    (27, [0.23090439, 0.7015881, 0.85408676, 0.43332648, 0.03375286]),
    (29, [0.14591327, 0.5666735, 0.96624714, 0.6533354, 0.29032218, 0]),
]


def test_signal():
    """Stereo bins [frame, slot, bin] with a beat, a moving spectrum and a moving image. The test makes the same."""
    state = (0x9E3779B97F4A7C15 + 1) % 2**64

    def uniform():
        nonlocal state
        state = (state * 6364136223846793005 + 1442695040888963407) % 2**64
        return (state >> 40) / 2**23 - 1

    left, right = np.zeros((2, FRAMES, SLOTS, BINS), np.complex64)
    for frame in range(FRAMES):
        level = (1.0 if frame % 11 < 5 else 0.2) * (1 + 0.5 * uniform())
        for k in range(BINS):
            gain = level * (1.1 + uniform()) / (4 + k)
            transfer = complex(0.4 + uniform(), 0.5 * uniform())
            diffuse = uniform()
            for slot in range(SLOTS):
                source = gain * complex(uniform(), uniform())
                left[frame, slot, k] = source
                right[frame, slot, k] = source * transfer + gain * diffuse * complex(uniform(), uniform())
    return left.astype(complex), right.astype(complex)


def log2(x):
    """The library's cubic; its error is part of what the models see."""
    m, exponent = np.frexp(x)
    return exponent - 8 * (0.39259154 - 0.7545026 * m + 0.51502264 * m**2 - 0.15321201 * m**3)


def ln(x):
    return log2(x) * np.log(2)


def turns(y, x):
    t = min(abs(x), abs(y)) / max(abs(x), abs(y))
    angle = t * (1 - t**2 * (0.33333334 - t**2 * (0.1904762 - t**2 * (0.09917355 - 0.027237354 * t**2)))) / (2 * np.pi)
    angle = angle if abs(x) >= abs(y) else 0.25 - angle
    return np.copysign(angle if x > 0 else 0.5 - angle, y)


def statistics(series):
    """Weighted mean, weighted deviation and recent deviation over the last clip, per column."""
    clip = np.asarray(series)[-CLIP:]
    mean = LONG_WINDOW @ clip
    return np.array([mean, np.sqrt(LONG_WINDOW @ (clip - mean) ** 2), clip[-8:].std(axis=0)])


def is_peak(x, i):
    return x[i] >= max(x[i - 2], x[i - 1]) and x[i] > max(x[i + 1], x[i + 2])


def rhythm(first, second, n):
    first, second = first[-n:], second[-n:]
    rises = [np.maximum(0.5413411 * (np.append(c[1:], 0) - np.append(0, c[:-1])), 0) for c in (first, second)]
    onset = sum(rises) / (first.mean() + second.mean()) / (32 if n < 49 else 64)

    onsets = [onset[i] for i in range(2, n - 2) if is_peak(onset, i) and onset[i] > onset.mean()]
    scale = 128 if n < 49 else 512
    strength = (ln(np.mean(onsets) * (0.5 if n < 49 else 0.25) + 1 / scale) + np.log(scale)) / 32

    r = np.array([onset[: n - lag] @ onset[lag:] / (n - lag) for lag in range(25)])
    r /= 16 * r[0]
    peaks, valleys, previous = [], [], 2
    for i in range(2, 23):
        if is_peak(r, i) and r[i] > 0.00625:
            valleys += [r[j] for j in range(previous, i) if is_peak(-r, j)]
            if len(valleys) <= len(peaks):
                valleys.append(r[previous : max(i, previous + 1)].min())
            peaks.append(r[i])
            previous = i
    periodicity = np.mean(sorted(peaks)[-2:])
    floor = np.mean(sorted(valleys)[:2])
    return [strength, len(onsets) / n, periodicity, periodicity * 2**-13 / floor if floor >= 2**-13 else periodicity]


def contrast(values, floor):
    low, high = values.min(), values.max()
    peaks = values[values >= 0.8 * high + 0.2 * low].mean()
    valleys = values[values <= 0.8 * low + 0.2 * high].mean()
    return -ln((valleys + floor) / (peaks + floor)) / 32


def rap(series):
    smoothed = (series[1:] + series[:-1]) / 2
    y = smoothed[-LONG_HISTORY:]
    threshold = 0.6 * y.mean()
    quiet = np.flatnonzero(y < threshold)
    runs = np.array((sorted((gap for gap in np.diff(quiet) if gap > 1), reverse=True) + [0] * 8)[:8]) / 256

    segments = y.reshape(8, 32)
    padded = np.concatenate([smoothed[-LONG_HISTORY - 2 :], [y[-1], y[-1]]])
    rates, last_peak = [], -6
    for index, segment in enumerate(segments):
        count, has_valley = 0, False
        for i in range(32 * index, 32 * index + 32):
            if is_peak(padded, i + 2) and y[i] > min(segment.mean(), threshold):
                if i - last_peak > 3:
                    count, last_peak = count + 1, i
            elif is_peak(-padded, i + 2) and y[i] > threshold / 6:
                has_valley = True
        rates.append(count / 8 if has_valley else 0)

    levels = segments.mean(axis=1)
    summarised = [runs, [contrast(segment, 1e-7) for segment in segments], rates, levels / levels.max()]
    return [len(quiet) / 256, y[quiet].mean() / threshold] + [f(x) for x in summarised for f in (np.mean, np.std)]


def sub_band_energy(clip, magnitudes):
    total = magnitudes.sum(axis=1) / 128
    bass = magnitudes[:, 1:5].sum(axis=1) / 128
    bands = np.array([magnitudes[:, band].sum(axis=1) for band in SUB_BANDS]).T / 128
    mean_total = total[-CLIP:].mean()

    def loudness(x):
        return (ln((128 * x + 1) / 2**17) + np.log(2**17)) / 32

    frame_values = np.column_stack(
        [loudness(total), total / (32 * mean_total), bass / total, loudness(bass), bands / total[:, None]]
        + [bands / (16 * mean_total)]
    )
    clip[0:20], clip[20:40], clip[193:213] = statistics(frame_values)
    clip[40:47], clip[47:54], clip[186:193] = statistics(np.diff(frame_values[:, 12:]))

    spectra = np.abs(np.fft.rfft(bands[-CLIP:], axis=0))
    clip[58:186] = (spectra[1:] / spectra[0]).T.ravel()

    clip[54:58], clip[213:217], clip[456:460] = (rhythm(bass, bands[:, 6], n) for n in (CLIP, 96, LONG_HISTORY))
    low, mid = bands[:, 1:3].sum(axis=1), bands[:, 3:7].sum(axis=1)
    clip[460:484] = rap(low) + rhythm(low, mid, LONG_HISTORY) + rap(mid)


def residual(clip, magnitudes):
    def remove_peak(spectrum):
        peak = spectrum.argmax()
        spectrum[max(peak - 5, 0) : peak + 5] = 0
        return spectrum.sum()

    rows = np.array([[remove_peak(spectrum), remove_peak(spectrum)] for spectrum in magnitudes[-CLIP:].copy()])
    rows /= 32 * magnitudes[-CLIP:].sum(axis=1).mean()
    clip[265:268], clip[268:271], clip[275:278] = statistics(np.column_stack([rows, rows[:, 0] - rows[:, 1]]))
    ordered = np.sort(rows, axis=0)
    clip[271:273] = ordered[-2:].mean(axis=0)
    clip[273:275] = 2**-15 * clip[271:273] / ordered[:-2].mean(axis=0)


def spectral_shape(clip, magnitudes):
    steps = [np.abs(np.diff(magnitudes[:, band])).sum(axis=1) / (band.stop - band.start) for band in SUB_BANDS]
    clip[217:241] = statistics((np.array(steps) / np.linalg.norm(magnitudes, axis=1)).T).ravel()
    clip[241:265] = statistics([[contrast(frame[band], 1e-5) for band in SUB_BANDS] for frame in magnitudes]).ravel()
    clip[326:329] = statistics(np.abs(np.diff(magnitudes, axis=0)).sum(axis=1) / (magnitudes[1:] + magnitudes[:-1]).sum(axis=1))


def cepstra(clip, magnitudes):
    mel = np.array([magnitudes[:, start : start + len(weights)] @ weights for start, weights in MEL_FILTERS]).T
    basis = np.sqrt(8 / 19) * np.cos(np.pi * np.outer(2 * np.arange(19) + 1, np.arange(1, 9)) / 38)
    c = np.clip(ln(mel + 1e-5) / 64 @ basis, -1, 1)
    clip[278:286], clip[286:294], clip[308:316] = statistics(c)
    clip[294:301], clip[301:308], clip[316:323] = statistics(np.diff(c))
    delta = np.diff(c, axis=0)
    clip[372:420] = statistics(np.column_stack([delta[1:], np.diff(delta, axis=0)])).ravel()
    clip[323:326] = statistics(np.abs(delta).sum(axis=1) / (4 * np.sqrt((c[1:] ** 2 + c[:-1] ** 2).sum(axis=1))))


def frame_cues(left, right, power):
    """The signal is loud enough for every absolute floor and gate to be without effect."""
    a, b = np.abs(left), np.abs(right)
    left_energy, right_energy = (a**2).sum(axis=0), (b**2).sum(axis=0)
    decades = np.maximum(np.ceil(np.log10(left_energy / right_energy)), 0)
    level = decades + 0.30103 * log2(left_energy / right_energy / 10**decades)
    lagged = [(a[max(-lag, 0) : SLOTS - max(lag, 0)] * b[max(lag, 0) : SLOTS + min(lag, 0)]).sum(axis=0) for lag in range(-2, 3)]
    coherence = np.max(lagged, axis=0) / np.sqrt(left_energy * right_energy)
    phase = np.array([turns(cross.imag, cross.real) for cross in (left * right.conj()).sum(axis=0)])

    def histogram(cells, region):
        weights = np.clip((power[region] / power[region].sum() - 1e-5) / 9e-5, 0, 1)
        return np.bincount(np.minimum(np.abs(cells[region]), 10).astype(int), weights, 11) / max(weights.sum(), 1)

    low, high = CUE_REGIONS[:2], CUE_REGIONS[2:]
    histograms = [histogram(x, region) for x, regions in ((40 * phase, low), (5 * level, high), (10 * coherence, low)) for region in regions]
    times = np.bincount(np.clip(phase[:18] / LOW_BIN_HZ * 18750, -15, 15).astype(int) + 15, minlength=31)
    weights = np.clip((power / power.sum() - 1e-6) / 9.9e-5, 0, 1)
    means = [np.average(coherence[bins], weights=weights[bins]) for bins in (slice(0, 5), slice(5, 10), slice(10, 15), slice(0, 18))]
    return np.concatenate(histograms + [times, np.array(means[:3]) / means[3]])


def clip_vector(left, right):
    # The features' unit: 64 times the rms of the two channels' sum over a frame.
    magnitudes = 64 * np.sqrt((np.abs(left + right) ** 2).mean(axis=1))
    clip = np.zeros(684)
    for feature in (sub_band_energy, residual, spectral_shape, cepstra):
        feature(clip, magnitudes)
    cues = np.array([frame_cues(left[i], right[i], magnitudes[i] ** 2) for i in range(-CUE_CLIP, 0)])
    clip[484:584], clip[584:684] = cues.mean(axis=0), cues.std(axis=0)
    return clip


if __name__ == "__main__":
    rows = clip_vector(*test_signal()).reshape(-1, 6)
    lines = ["// Generated by tools/clip_vector_reference.py."] + [" ".join(f"{x:.7e}," for x in row) for row in rows]
    (Path(__file__).resolve().parents[1] / "tests/mi/tables/reference_clip_vector.inc").write_text("\n".join(lines) + "\n")
