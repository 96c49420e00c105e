"""Draws loops of talk, music, effects and background from a group of packages, at an rms of 1."""

import collections
import functools
import re

import numpy as np

import corpus
import sound
import synthetic_scenes
from corpus import RATE
from sound import FRAMES, STEP, gain, log_uniform, pick

# Files that the globs catch but that are not what their folder says: soundscapes and silence among the music, and words
# among the effects.
MISFILED = re.compile(
    r"wind_ambient|colobot/music/music0(0.|10|11)|ingame/construction|worker_(ack|select)|ThouArtDefeated"
    # Voices, jingles, music and speech that share a folder with effects, and a file of silence.
    r"|pingus/data/sounds/(letsgo|ohno|yipee|goodidea)|freedesktop/stereo/audio-(channel|test)"
    r"|supertuxkart/.*/(gnu_flute|gp_end|race_finish|race_finish_victory|track_intro|sara_airport_pa|WilhelmScream"
    r"|ugh|wee|intro2|nolok_speech|Battle_Theme_1|Gran_Paradiso.*|beneath_the_rabbit_hole)\.ogg"
    r"|supertux2/sounds/(welldone|excellent)|openarena/baseoa/sound/(misc/(nightmare|silence)|player/talk"
    r"|world/1shot_greg)|warzone2100/audio/sfx/misc/(help|silence)|naev/dat/snd/sounds/compression"
    r"|wav/misc/(scream|fight4life|text\.wav|play\.wav)|ambience/wakawaka"
    r"|ballcatch/resource/(youcannot|tuxok)|chronos/resource/sound/|morse_code/resource/silence|LRLaPause"
    r"|explore_world_music/|activities/instruments/|activities/melody/|memory-sound/resource/guitar_"
)

# Files that their package's copyright file names nowhere, so that their licence is not known; licences.py fails on any
# other. freedink-data's copyright file leaves its free replacements to README-REPLACEMENTS, which names the licence of
# each, so those are known.
UNCOVERED = re.compile(r"freedesktop/stereo/dialog-warning\.oga")

# Recordings that their package's notes name as taken from another package of the corpus: README-REPLACEMENTS gives
# wesnoth as the origin of these of freedink-data's. Some were sped up, filtered or given an echo, which their sound no
# longer shows to duplicates.py, so they are left out by name; their origins stay in.
COPIED = re.compile(r"dink/dink/Sound/(gold|bird1|arrow|bow1|sword2|grunt1|grunt2|punch|swing)\.wav")

# Background in folders that hold effects too: it counts as ambience and not as an effect. Engines that run steadily,
# machines at work, crowds, rain, water, fire, wind and hum.
AMBIENT = re.compile(
    r"opensfx/\d+-(wind|heavy-wind|applause)\.wav|frozen-bubble/snd/applause|trigger-rally/sounds/(wind|engine)\.wav"
    r"|torcs/data/sound/(?!crash|boom|backfire|gear|axle|out_of_road|skid|bottom|locked|clkdtmb)[^/]*\.wav"
    r"|lincity-ng/sounds/(?!Build|Raze|Click|Window|RocketTakeoff|RocketExplosion|Substation|PowerLine)[^/]*\.wav"
    r"|dink/Sound/fire\.wav|supertux2/sounds/(rain|waterfall|lava)\.wav"
    r"|supertuxkart/.*/(river_loop|waterfall_loop_2|rain|static-radio|lenautile_restaurant|spaceship|spaceship_engine"
    r"|spaceship_engine_short|engine_large|engine_small|machine_sound|airplane_jetEngine|tractor_beam|steamLocomotive"
    r"|sheep|exotic-birds|exotic-birds_2|goal_scored)\.ogg"
    r"|widelands/data/sound/(animals/|barbarians/taverns/|empire/taverns/|atlanteans/saw/benchsaw|atlanteans/cutting/"
    r"|barbarians/weaver|mill/weaving)|naev/dat/snd/sounds/(engine\.wav|afterburner\.wav|hyperspace_engine\.ogg)"
    r"|openarena/baseoa/sound/world/(?!tele|jumppad|portal|clack|suck|growl|electro|monitor)"
)

# The packages whose globs for ambience take in their effects too, and that AMBIENT sorts. Elsewhere, what the globs for
# ambience take in is ambience.
SORTED_BY_NAME = {
    "torcs-data",
    "lincity-ng-data",
    "supertuxkart-data",
    "widelands-data",
    "naev-data",
    "openarena-data",
}

# Whole sentences are what the models will hear; the other packages hold single words or letters.
SENTENCE_PACKAGES = re.compile("fillets|asterisk|freedroid")

# Draws packages more or less often than their size would. Letters of the alphabet are drawn out until they are nearly
# sung, and rock is rarer in the corpus than anywhere else.
EMPHASIS = {
    "fillets-ng-data-cs": 1.5,
    "klettres-data": 0.3,
    "tuxpaint-stamps-default": 0.6,
    "fretsonfire-songs-muldjord": 1.5,
}

# Where a file name tells who speaks; otherwise each folder is one voice.
VOICE_PATTERNS = [r"_desc(.*)\.ogg", r"/cs/.*?-([mv])-", r"/voice/(\w+/civ/civ_[a-z]+)", r"/klettres/(\w+)/", r"(.*)/"]
FEWEST_FILES_OF_A_VOICE = 3


def _is_ambience(package, name):
    globs = corpus.listed_globs()[package].get("noise", [])
    is_sorted = package not in SORTED_BY_NAME or AMBIENT.search(name)
    return bool(globs and corpus.matcher(globs)(name) and is_sorted)


def _is_listed(recording, kind):
    """Whether a recording that a glob of the kind takes in is of that kind. What is ambience is not an effect."""
    if MISFILED.search(recording.name) or UNCOVERED.search(recording.name) or COPIED.search(recording.name):
        return False
    if kind in ("sfx", "noise"):
        return _is_ambience(recording.package, recording.name) == (kind == "noise")
    return True


# The recordings that two or more packages hold, as duplicates.py found them: each group is one recording, and only its
# first is used, so that none is heard in training and judged as held out, whatever the split.
DUPLICATES_FILE = corpus.LIST_FILE.with_name("duplicates.tsv")


@functools.cache
def duplicate_groups():
    """(group, package, name) of each recording that another package holds too, the one that is used first."""
    lines = DUPLICATES_FILE.read_text().splitlines() if DUPLICATES_FILE.exists() else []
    return [tuple(line.split("\t")[:1] + line.split("\t")[2:]) for line in lines if line[:1].isdigit()]


def _copies():
    """(package, name) of the recordings that are used elsewhere."""
    used = set()
    copies = set()
    for group, package, name in duplicate_groups():
        if group in used:
            copies.add((package, name))
        used.add(group)
    return frozenset(copies)


@functools.cache
def candidate_recordings(cache, package, kind):
    """The recordings of one package that are of the kind, whether or not another package holds them too."""
    return [recording for recording in corpus.recordings(cache, package, kind) if _is_listed(recording, kind)]


@functools.cache
def listed_recordings(cache, package, kind):
    """The recordings of one package that are of the kind and that are used."""
    copies = _copies()
    return [
        recording for recording in candidate_recordings(cache, package, kind) if (package, recording.name) not in copies
    ]


def forget():
    """After a new list of duplicates."""
    for cached in (duplicate_groups, listed_recordings):
        cached.cache_clear()


def _voice_of(recording):
    return next(match[1] for pattern in VOICE_PATTERNS if (match := re.search(pattern, recording.name)))


def _trimmed(signal, floor_db):
    levels = sound.levels_db(np.pad(signal, (0, STEP)))
    heard = np.flatnonzero(levels > levels.max() + floor_db)
    return signal[max(heard[0] - 1, 0) * STEP : (heard[-1] + 1) * STEP]


def _excerpt(rng, recording, frames):
    return recording.read(rng.integers(max(1, recording.frames - frames)), frames)


def _faded(signal, frames=STEP // 4):
    ramp = np.minimum(np.arange(signal.shape[-1], dtype=np.float32) / frames, 1)
    return signal * ramp * ramp[::-1]


class Sources:
    """Unless they are plain, the sources change their recordings' pitch and pace. `used` lists what was drawn."""

    def __init__(self, rng, cache, packages, is_plain):
        self.rng = rng
        self.is_plain = is_plain
        self.used = []
        self._cache = cache
        self._packages = packages

    def _recordings(self, kind):
        """Those of one package. Big packages are drawn more often, but far less than in proportion."""
        packages = [package for package in self._packages if kind in corpus.listed_globs()[package]]
        shelves = [shelf for package in packages if (shelf := listed_recordings(self._cache, package, kind))]
        weights = [np.sqrt(sum(recording.seconds for recording in shelf)) for shelf in shelves]
        weights = np.multiply(weights, [EMPHASIS.get(shelf[0].package, 1) for shelf in shelves])
        return pick(self.rng, shelves, weights)

    def _one_of(self, recordings, weights=None):
        self.used.append(pick(self.rng, recordings, weights))
        return self.used[-1]

    def _speed(self, octaves):
        return 1 if self.is_plain else 2 ** np.clip(self.rng.normal(0, octaves), -2 * octaves, 2 * octaves)

    def _voice(self):
        voices = collections.defaultdict(list)
        for recording in self._recordings("speech"):
            voices[_voice_of(recording)].append(recording)
        voices = [files for files in voices.values() if len(files) >= FEWEST_FILES_OF_A_VOICE]
        return pick(self.rng, voices, [np.sqrt(len(files)) for files in voices])

    def talk(self, slowness=1, repeats_a_line=False):
        """One voice. Words that were recorded singly are run together and hurried, like words in a sentence. A line
        that repeats is said again and again, as by a unit that answers every order."""
        rng, voice = self.rng, self._voice()
        has_sentences = SENTENCE_PACKAGES.match(voice[0].package)
        speed = self._speed(0.16)
        pace = 1 if self.is_plain else log_uniform(rng, *((0.8, 1.35) if has_sentences else (0.95, 1.8)))
        pace /= slowness
        pause_s = log_uniform(rng, 0.05, 0.4) if has_sentences or repeats_a_line else log_uniform(rng, 0.01, 0.2)
        chain, start = np.zeros(int(1.1 * FRAMES * pace), np.float32), 0
        weights = [min(recording.seconds, 15) for recording in voice]
        phrase = None
        while start < len(chain):
            if phrase is None or not repeats_a_line:
                phrase = _trimmed(sound.mono(_excerpt(rng, self._one_of(voice, weights), FRAMES)), -32)
            sound.add_at(chain, sound.at_level(_faded(phrase), rng.normal(0, 2)), start)
            start += max(STEP, len(phrase) - 2 * STEP) + int(rng.exponential(pause_s) * RATE)
        if pace != 1:
            chain = sound.at_speed(sound.at_tempo(chain, pace / speed), speed)
        return sound.at_level(sound.fitted(chain))

    def music(self):
        recordings, speed = self._recordings("music"), self._speed(0.22)
        recording = self._one_of(recordings, [np.sqrt(recording.seconds) for recording in recordings])
        # The louder of two draws, which steers clear of fades.
        excerpts = [_excerpt(self.rng, recording, int(1.05 * FRAMES * speed)) for _ in range(2)]
        excerpt = excerpts[sound.rms(excerpts[0]) < 0.3 * sound.rms(excerpts[1])]
        return sound.at_level(sound.fitted(sound.at_speed(excerpt, speed)))

    def ambience(self):
        recordings, speed = self._recordings("noise"), self._speed(0.4)
        recording = self._one_of(recordings, [np.sqrt(recording.seconds) for recording in recordings])
        excerpt = _trimmed(sound.mono(_excerpt(self.rng, recording, int(1.05 * FRAMES * speed))), -15)
        excerpt = sound.at_speed(excerpt, speed)
        # A short recording repeats, each time a little later or earlier, so that the repeats make no rhythm.
        loop, start, overlap = np.zeros(FRAMES + len(excerpt), np.float32), 0, min(len(excerpt) // 4, RATE // 4)
        window = np.sqrt(_faded(np.ones_like(excerpt), overlap))
        while start < FRAMES + overlap:
            sound.add_at(loop, np.roll(excerpt, self.rng.integers(len(excerpt)) if start else 0) * window, start)
            start += len(excerpt) - overlap
        return sound.at_level(loop[overlap : overlap + FRAMES])

    def _recorded_effect(self, recordings):
        effect = _trimmed(sound.mono(_excerpt(self.rng, self._one_of(recordings), 4 * RATE)), -40)
        return sound.at_speed(effect, self._speed(0.3))

    def repeated_effect(self):
        """One recording that a game plays again and again, as an alarm, a loop or steps."""
        rng = self.rng
        effect = sound.at_level(self._recorded_effect(self._recordings("sfx")))
        placed = sound.panned(effect, rng.uniform(-0.8, 0.8))
        scene, start, pause = np.zeros((2, FRAMES), np.float32), 0, int(log_uniform(rng, 0.02, 1) * RATE)
        while start < FRAMES:
            sound.add_at(scene, placed, start)
            start += len(effect) + pause
        return sound.at_level(scene)

    def effects(self, synthetic=False):
        """A scene of events: a few sounds that repeat, like steps and shots, or many different ones."""
        rng, recordings = self.rng, self._recordings("sfx")
        count = 20 if self.is_plain else pick(rng, (1, 2, 4, 8, 12, 20))
        palette = [
            synthetic_scenes.effect(rng) if synthetic else self._recorded_effect(recordings) for _ in range(count)
        ]
        spacing, spread_db = log_uniform(rng, 0.35, 1.2), rng.uniform(1, 6)
        scene, start = np.zeros((2, FRAMES), np.float32), 0
        while start < FRAMES:
            effect = pick(rng, palette)
            period = max(spacing * min(len(effect), 3 * RATE), rng.uniform(0.08, 0.35) * RATE)
            placed = sound.panned(sound.at_level(effect), rng.uniform(-0.8, 0.8))
            for _ in range(pick(rng, (1, 1, 1, 3, 6)) if period < RATE / 2 else 1):
                sound.add_at(scene, placed * gain(rng.normal(0, spread_db)), start)
                start += int(period * rng.uniform(0.85, 1.15))
            start += int(rng.exponential(0.08) * RATE)
        return sound.at_level(scene)
