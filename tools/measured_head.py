"""The measured head behind every binaural table: the KEMAR set of Gardner and Martin (see NOTICE).

Reads the copy that Debian's libmysofa1 ships and gives it per hybrid bin, equalised so that sound arriving from all
around is flat. Only the left ear is used; the right ear is its mirror image. Directions are unit vectors
(front, left, up), and azimuths count from the front towards the left.

    head = MeasuredHead()
    side = head.nearest(direction(90, 0))
    left, right = head.magnitudes(48000)[[side, head.mirror[side]]]
"""

import ctypes
import functools

import numpy as np

import hybrid_bins

SOFA_FILE = "/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa"
SOURCE_DISTANCE_M = 1.4
SPEED_OF_SOUND = 343.3
HEAD_RADIUS_M = 0.0875

# The measuring loudspeaker gives nothing usable outside this range.
LOWEST_HZ = 200
HIGHEST_HZ = 19000

FFT_LENGTH = 4096
RING_SPACING_DEGREES = 10


class _Array(ctypes.Structure):
    _fields_ = [("values", ctypes.POINTER(ctypes.c_float)), ("count", ctypes.c_uint), ("attributes", ctypes.c_void_p)]

    def copy(self):
        return np.ctypeslib.as_array(self.values, (self.count,)).astype(float)


class _Sofa(ctypes.Structure):
    """The leading fields of the record that mysofa_load returns."""

    _fields_ = [(name, ctypes.c_uint) for name in ("i", "c", "receivers", "emitters", "taps", "measurements")] + [
        (name, _Array)
        for name in ("listener", "receiver", "source", "emitter", "listener_up", "listener_view", "responses", "rate")
    ]


def _load():
    """Source positions (azimuth, elevation, distance), the left ear's impulse responses and their rate."""
    library = ctypes.CDLL("libmysofa.so.1")
    library.mysofa_load.restype = ctypes.POINTER(_Sofa)
    error = ctypes.c_int()
    handle = library.mysofa_load(SOFA_FILE.encode(), ctypes.byref(error))
    if not handle or error.value:
        raise OSError(f"cannot read {SOFA_FILE} (error {error.value})")
    sofa = handle.contents
    responses = sofa.responses.copy().reshape(sofa.measurements, sofa.receivers, sofa.taps)
    loaded = sofa.source.copy().reshape(-1, 3), responses[:, 0], sofa.rate.copy()[0]
    library.mysofa_free(handle)
    return loaded


def direction(azimuth_degrees, elevation_degrees):
    azimuth, elevation = np.broadcast_arrays(np.radians(azimuth_degrees), np.radians(elevation_degrees))
    return np.stack([np.cos(azimuth) * np.cos(elevation), np.sin(azimuth) * np.cos(elevation), np.sin(elevation)], -1)


def ring_areas(elevations_degrees):
    """The share of the sphere that each point of a grid of rings stands for."""
    _, ring, points = np.unique(elevations_degrees, return_inverse=True, return_counts=True)
    top, bottom = (np.radians(np.clip(elevations_degrees + s * RING_SPACING_DEGREES / 2, -90, 90)) for s in (1, -1))
    return (np.sin(top) - np.sin(bottom)) / 2 / points[ring]


class MeasuredHead:
    """710 directions from 40 degrees below the horizon upward. Results are indexed [direction, bin]."""

    def __init__(self):
        positions, responses, rate = _load()
        self.directions = direction(positions[:, 0], positions[:, 1])
        self.areas = ring_areas(np.round(positions[:, 1]))
        # The right ear hears direction i as the left ear hears mirror[i].
        self.mirror = self.nearest(self.directions * [1, -1, 1])
        self._spectra = np.fft.rfft(responses, FFT_LENGTH)
        self._hz = np.fft.rfftfreq(FFT_LENGTH, 1 / rate)

    def nearest(self, directions):
        return np.argmax(directions @ self.directions.T, axis=-1)

    def responses(self, index, hz):
        """The complex responses of the left and the right ear to one direction, equalised like the magnitudes."""
        usable = np.clip(self._hz, LOWEST_HZ, HIGHEST_HZ)
        ears = self._spectra[[index, self.mirror[index]]] / np.interp(usable, self._hz, self._diffuse_field)
        return np.stack([np.interp(hz, self._hz, ear) for ear in ears])

    @functools.cached_property
    def _diffuse_field(self):
        return np.sqrt(np.average(np.abs(self._spectra) ** 2, axis=0, weights=self.areas))

    def magnitudes(self, rate):
        """The left ear's gain: rms over each bin's width, and 1 in the rms over all directions."""
        power = self._mean_over_bins(np.abs(self._spectra) ** 2, rate)
        equalised = np.sqrt(power / np.average(power, axis=0, weights=self.areas))
        return np.where(hybrid_bins.centres_hz(rate) < LOWEST_HZ, 1.0, equalised)

    def interaural_phases(self, rate):
        """By how many radians the left ear leads the right one, unwrapped around the delay of a rigid sphere."""
        lateral = np.arcsin(np.clip(self.directions[:, 1:2], -1, 1))
        sphere_delay = HEAD_RADIUS_M / SPEED_OF_SOUND * (lateral + np.sin(lateral))
        cross = self._spectra * np.conj(self._spectra[self.mirror]) * np.exp(-2j * np.pi * self._hz * sphere_delay)
        excess_delay = np.angle(self._mean_over_bins(cross, rate)) / (2 * np.pi * self._usable_centres(rate))
        return 2 * np.pi * hybrid_bins.centres_hz(rate) * (sphere_delay + excess_delay)

    @staticmethod
    def _usable_centres(rate):
        return np.clip(hybrid_bins.centres_hz(rate), LOWEST_HZ, HIGHEST_HZ)

    def _mean_over_bins(self, values, rate):
        inside = np.abs(self._hz[:, None] - self._usable_centres(rate)) <= hybrid_bins.widths_hz(rate) / 2
        return values @ (inside / inside.sum(axis=0))
