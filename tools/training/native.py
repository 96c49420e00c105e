"""The C++ side of the training: the library's own analysis (analyser.h) and the trainer's loops (ramps.cpp)."""

import ctypes
import functools
import os
import pathlib
import subprocess

import numpy as np

ROOT = pathlib.Path(__file__).resolve().parents[2]

# In the order of a model's records.
RATES = (48000, 44100, 32000)
SAMPLES_PER_CLIP = 2048
STUMPS = 500
FIRST_CUE = 484

STUMP = np.dtype([("feature", "u2"), ("shift", "u2"), ("slope", "f4"), ("weight", "f4"), ("threshold", "f4")])
RECORD = np.dtype([("count", "u4"), ("scale", "f4"), ("bias", "f4"), ("stumps", STUMP, STUMPS)])
CLIP = np.dtype([("values", "f4", 684), ("stump_sums", "f4", 7), ("metadata", "f4", 5)])
READING = np.dtype([("stump_sums", "f4", 7), ("metadata", "f4", 5)])
PROBES = 4

_POINTER, _SIZE, _INT = ctypes.c_void_p, ctypes.c_size_t, ctypes.c_int32


def build(jobs):
    for step in (
        "--preset release --log-level=WARNING",
        f"--build --preset release --target tavtraining -j {jobs} -- --quiet",
    ):
        subprocess.run(["cmake", *step.split()], cwd=ROOT, check=True)


@functools.cache
def _library():
    library = ctypes.CDLL(os.fspath(ROOT / "build/release/libtavtraining.so"))
    for function in (library.analyse_audio, library.render_for_headphones, library.read_probe):
        function.restype = ctypes.c_bool
    return library


def _address(array, dtype=None):
    if not array.flags.c_contiguous or array.dtype != (array.dtype if dtype is None else dtype):
        raise TypeError(f"expected a contiguous array of {dtype}")
    return _POINTER(array.ctypes.data)


def _struct(*members):
    fields = [(f"member{index}", type(member)) for index, member in enumerate(members)]
    return ctypes.byref(type("Struct", (ctypes.Structure,), {"_fields_": fields})(*members))


def _audio(samples, rate):
    return _struct(_address(samples, np.float32), _INT(len(samples)), _INT(samples.shape[1]), _INT(rate))


def _rows(matrix, dtype, indices):
    return _struct(_address(matrix, dtype), _SIZE(matrix.shape[1]), _address(indices, np.int64), _SIZE(len(indices)))


def _ramps(ramps):
    members = (
        _address(ramps.features, np.int32),
        _address(ramps.thresholds, np.float32),
        _address(ramps.slopes, np.float32),
    )
    return _struct(*members, _SIZE(len(ramps)))


def analyse(samples, rate, low_latency, content=False, binaural=False, records=None):
    """The clips of samples [channel, frame], judged by the seven `records` or else by the library's own."""
    samples = np.ascontiguousarray(samples, np.float32)
    clips = np.zeros(samples.shape[1] // SAMPLES_PER_CLIP, CLIP)
    setup = _struct(
        _INT(int(low_latency)),
        _INT(content),
        _INT(binaural),
        _POINTER() if records is None else _address(records, RECORD),
    )
    if not _library().analyse_audio(_audio(samples, rate), setup, _address(clips)):
        raise ValueError(f"the core refuses {len(samples)} channels at {rate} Hz")
    return clips


def render_for_headphones(samples, rate):
    samples = np.ascontiguousarray(samples, np.float32)
    output = np.zeros((2, samples.shape[1]), np.float32)
    if not _library().render_for_headphones(_audio(samples, rate), _address(output)):
        raise ValueError(f"the core refuses {len(samples)} channels at {rate} Hz")
    return output


def probe_stump_sums(rate):
    """With the library's own records, [probe, model]."""
    readings = np.zeros(PROBES, READING)
    for probe in range(PROBES):
        if not _library().read_probe(probe, rate, _address(readings[probe:])):
            raise OSError("the probes' recordings are not installed")
    return readings["stump_sums"]


def weighted_ramp_sums(clips, rows, ramps, weights):
    sums, weights = np.zeros(len(rows)), np.ascontiguousarray(weights, np.float32)
    _library().weighted_ramp_sums(_rows(clips, np.float32, rows), _ramps(ramps), _address(weights), _address(sums))
    return sums


def ramp_derivatives(clips, rows, ramps, residuals, curvatures):
    gradient, hessian = np.zeros(len(ramps)), np.zeros((len(ramps), len(ramps)))
    arrays = (_address(array, float) for array in (residuals, curvatures, gradient, hessian))
    _library().ramp_derivatives(_rows(clips, np.float32, rows), _ramps(ramps), *arrays)
    return gradient, hessian


def assign_bins(clips, rows, edges):
    """`edges` is indexed [edge, feature]."""
    bins = np.zeros((len(rows), clips.shape[1]), np.uint8)
    _library().assign_bins(
        _rows(clips, np.float32, rows), _address(edges, np.float32), _SIZE(len(edges)), _address(bins)
    )
    return bins


def histograms(bins, rows, bin_count, residuals, curvatures):
    """The sums of the residuals and of the curvatures, each [feature, bin]."""
    sums = np.zeros((bins.shape[1], bin_count, 2))
    arrays = (_address(array, float) for array in (residuals, curvatures, sums))
    _library().add_to_histograms(_rows(bins, np.uint8, rows), _SIZE(bin_count), *arrays)
    return sums[..., 0], sums[..., 1]
