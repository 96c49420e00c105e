"""Makes the items, plays them through the library at each rate and keeps the clips, in the cache's features/ folder."""

import dataclasses
import functools

import numpy as np

import content_items
import corpus
import native
import sound
import stereo_items
from sources import Sources

# An item takes all its recordings from one group, and each group in turn is held out to measure the models.
# Clips of one recording overlap and recordings of one package resemble each other, so no finer split would be honest.
GROUPS = (
    (
        "tuxpaint-stamps-default",
        "asterisk-core-sounds-en-g722",
        "0ad-data",
        "warmux-data",
        "torcs-data",
        "naev-data",
        "openttd-opensfx",
        "trigger-rally-data",
        "frozen-bubble-data",
        "freedink-data",
        "teeworlds-data",
        "bzflag-data",
        "chromium-bsu-data",
        "extremetuxracer-data",
        "powermanga-data",
        "tecnoballz-data",
        "pingus-data",
        "sound-theme-freedesktop",
    ),
    (
        "fillets-ng-data-cs",
        "klettres-data",
        "asterisk-core-sounds-fr-g722",
        "megaglest-data",
        "flare-game",
        "warzone2100-music",
        "minetest-data",
        "hyperrogue-music",
        "supertuxkart-data",
        "endless-sky-data",
        "openarena-data",
        "supertux-data",
        "warzone2100-data",
    ),
    (
        "ktuberling-data",
        "asterisk-core-sounds-it-g722",
        "asterisk-core-sounds-ru-g722",
        "freedroidrpg-data",
        "redeclipse-data",
        "colobot-common-sounds",
        "scorched3d-data",
        "fretsonfire-songs-muldjord",
        "lincity-ng-data",
        "widelands-data",
        "wesnoth-1.16-data",
        "gcompris-qt-data",
    ),
)
PACKAGES = sorted(package for group in GROUPS for package in group)

# The share of items that keep their recordings' own speed and sound.
PLAIN_SHARE = 0.2

# Neighbouring clips are nearly the same, so few of an item's are kept.
CLIPS_PER_ITEM = 28

# `packages` has a bit for each package in PACKAGES that the item drew from.
ITEM = np.dtype(
    [
        ("recipe", "U32"),
        ("group", "i1"),
        ("is_plain", "?"),
        ("bandwidth_hz", "f4"),
        ("package", "U32"),
        ("name", "U48"),
        ("packages", "u8"),
    ]
)


@dataclasses.dataclass(frozen=True)
class Collection:
    name: str
    size: int
    is_binaural: bool
    clip_frames: int

    @property
    def maker(self):
        return stereo_items if self.is_binaural else content_items

    @property
    def columns(self):
        return slice(native.FIRST_CUE, None) if self.is_binaural else slice(native.FIRST_CUE)


CONTENT = Collection("content", 12000, is_binaural=False, clip_frames=32)
STEREO = Collection("stereo", 2400, is_binaural=True, clip_frames=48)


@dataclasses.dataclass
class Clips:
    values: np.ndarray  # [clip, feature]
    heard: np.ndarray  # the share of each clip in which the front of its scene sounds
    items: np.ndarray  # ITEM, one for every CLIPS_PER_ITEM clips

    def of_items(self, values):
        return np.repeat(values, CLIPS_PER_ITEM)

    def drawing_on(self, package):
        """The clips of the items that drew on the package."""
        return self.of_items(self.items["packages"] & np.uint64(1 << PACKAGES.index(package)) != 0)

    def made_by(self, recipes):
        return self.of_items(np.isin(self.items["recipe"], [recipe.__name__ for recipe in recipes]))

    @property
    def groups(self):
        return self.of_items(self.items["group"])


def at_rate(samples, rate):
    return samples if rate == corpus.RATE else sound.resampled(samples, samples.shape[-1] * rate // corpus.RATE)


def _analysed(collection, item, rate, rng):
    clips = native.analyse(
        at_rate(item.samples, rate), rate, rng.random() < 0.5, not collection.is_binaural, collection.is_binaural
    )
    first_full = collection.clip_frames * sound.STEP // native.SAMPLES_PER_CLIP
    kept = np.linspace(first_full, len(clips) - 1, CLIPS_PER_ITEM).astype(int)
    # The filterbank delays the sound by about a step.
    ends = ((kept + 1) * native.SAMPLES_PER_CLIP // sound.STEP - 1) * corpus.RATE // rate
    heard = [item.is_heard[max(0, end - collection.clip_frames * corpus.RATE // rate) : end].mean() for end in ends]
    return clips["values"][kept, collection.columns], heard


def _make(cache, seed, collection, index):
    rng = np.random.default_rng([seed, collection.is_binaural, index])
    recipes, group, is_plain = collection.maker.RECIPES, index % len(GROUPS), rng.random() < PLAIN_SHARE
    recipe = sound.pick(rng, list(recipes), list(recipes.values()))
    sources = Sources(rng, cache, GROUPS[group], is_plain)
    item = collection.maker.make(recipe, sources)
    origin = (sources.used[0].package, sources.used[0].name[-48:]) if sources.used else ("", "")
    packages = sum({1 << PACKAGES.index(recording.package) for recording in sources.used})
    entry = (recipe.__name__, group, is_plain, item.bandwidth_hz, *origin, packages)
    return entry, [_analysed(collection, item, rate, rng) for rate in native.RATES]


def _path(cache, collection, part):
    return cache / "features" / f"{collection.name}-{part}.npy"


def extract(cache, seed, collection, pool):
    (cache / "features").mkdir(exist_ok=True)
    shape = (len(native.RATES), collection.size * CLIPS_PER_ITEM)
    width = len(range(*collection.columns.indices(native.CLIP["values"].shape[0])))
    values = np.lib.format.open_memmap(_path(cache, collection, "values"), "w+", np.float32, (*shape, width))
    heard, items = np.zeros(shape, np.float32), np.zeros(collection.size, ITEM)
    made = pool.imap(functools.partial(_make, cache, seed, collection), range(collection.size), 8)
    for index, (items[index], by_rate) in enumerate(made):
        rows = slice(index * CLIPS_PER_ITEM, (index + 1) * CLIPS_PER_ITEM)
        values[:, rows], heard[:, rows] = zip(*by_rate)
    if not all(np.isfinite(at_one_rate).all() for at_one_rate in values):
        raise ValueError(f"some features of the {collection.name} items are not finite")
    values.flush()
    np.save(_path(cache, collection, "heard"), heard)
    np.save(_path(cache, collection, "items"), items)


def load(cache, collection, rate):
    """The values are mapped, and shared between processes until one writes to them."""
    values, heard, items = (np.load(_path(cache, collection, part), "c") for part in ("values", "heard", "items"))
    return Clips(
        np.asarray(values[native.RATES.index(rate)]), np.asarray(heard[native.RATES.index(rate)]), np.asarray(items)
    )
