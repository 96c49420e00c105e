"""The frequency grid of the chain, as src/signal/bands.h has it."""

import numpy as np

BINS = 77
SLOT_SAMPLES = 64
# The suffixes under which tables of the three base rates go in the C++ sources.
RATE_NAMES = {48000: "48k", 44100: "44k", 32000: "32k"}

# In 1/1024 of the base rate. The lowest filterbank band is split in eight, the next two in four.
CENTRES = np.array([1, 1, 3, 3, 5, 6, 7, 9, 10, 11, 14, 14, 18, 18, 22, 26] + list(range(28, 512, 8)))
WIDTHS = np.where(np.arange(BINS) >= 16, 8, np.where(CENTRES % 2, 2, 4))

# One past the last bin of each processing band.
BAND_ENDS = {
    48000: [2, 4, 5, 7, 10, 12, 14, 15, 17, 18, 20, 22, 24, 27, 30, 34, 40, 46, 54, 77],
    44100: [2, 4, 5, 7, 10, 12, 14, 15, 17, 18, 20, 22, 25, 28, 31, 36, 42, 48, 58, 77],
    32000: [2, 4, 7, 10, 12, 15, 17, 18, 19, 21, 23, 26, 29, 33, 39, 45, 53, 62, 77],
}


def centres_hz(rate):
    return CENTRES * rate / 1024


def widths_hz(rate):
    return WIDTHS * rate / 1024
