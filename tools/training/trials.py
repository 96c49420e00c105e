"""Plays held-out sound through the whole core, with the records that have not heard it, and reads the metadata."""

import operator

import numpy as np

import content_items
import corpus
import dataset
import models
import native
import sound
import stereo_items
from sources import Sources, listed_recordings

LEVELS_DB = (-40, -15)
MEASURED_S = (15, 20)
BINAURAL_DEADLINE_S = 15
SPEECH, VIRTUALIZER = 2, 4


def _front_of(recipe):
    return lambda sources: recipe(sources).front


CONTENTS = {
    "speech": Sources.talk,
    "music": Sources.music,
    "steady noise": _front_of(content_items.steady_ambience),
    "effects": Sources.effects,
    "synthetic songs": _front_of(content_items.song),
    "synthetic solos": _front_of(content_items.synthetic_solo),
}


class _Player:
    def __init__(self, fitted, group, rng):
        self.low_latency = rng.random() < 0.5
        self.records = {
            rate: np.stack([fitted[model.name, rate][group] for model in models.MODELS]) for rate in native.RATES
        }

    def metadata(self, loops, rate, level_db, **steering):
        """The time of each clip, and its metadata."""
        samples = np.hstack([dataset.at_rate(sound.at_level(sound.stereo(loop), level_db), rate) for loop in loops])
        clips = native.analyse(samples, rate, self.low_latency, records=self.records[rate], **steering)
        return (np.arange(len(clips)) + 1) * native.SAMPLES_PER_CLIP / rate, clips["metadata"]

    def settled(self, loop, rate, level_db):
        seconds, metadata = self.metadata([loop, loop], rate, level_db, content=True)
        return metadata[(seconds > MEASURED_S[0]) & (seconds <= MEASURED_S[1])].mean(axis=0)

    def speech_delay_s(self, music, talk, rate):
        seconds, metadata = self.metadata([music, talk], rate, -25, content=True)
        return np.min(seconds[(seconds > sound.SECONDS) & (metadata[:, SPEECH] > 0.5)], initial=np.inf) - sound.SECONDS

    def least_virtualizer_amount(self, loop, rate):
        seconds, metadata = self.metadata([loop, loop], rate, -25, binaural=True)
        return metadata[seconds <= BINAURAL_DEADLINE_S, VIRTUALIZER].min()


def _spatial_versions(sources):
    rng = sources.rng
    ensemble = [sound.at_level(sound.mono(loop)) for loop in (sources.talk(), sources.music())]
    azimuths = [stereo_items.random_azimuth(rng) for _ in ensemble]
    listener = stereo_items.Listener(rng, has_room=rng.random() < 0.5)
    panned = sum(sound.panned(source, -np.sin(np.radians(azimuth))) for source, azimuth in zip(ensemble, azimuths))
    return {
        "binaural": sum(listener.hears(source, azimuth) for source, azimuth in zip(ensemble, azimuths)),
        "own renderer": native.render_for_headphones(sound.at_level(panned, -30), corpus.RATE),
        "panned": panned,
        "stereo music": sources.music(),
    }


def run(cache, seed, fitted, index):
    """One trial of everything, as {(what, kind, rate): result}."""
    rng, group = np.random.default_rng([seed, len(dataset.GROUPS), index, 1]), index % len(dataset.GROUPS)
    sources, player = Sources(rng, cache, dataset.GROUPS[group], is_plain=True), _Player(fitted, group, rng)
    loops = {kind: draw(sources) for kind, draw in CONTENTS.items()}
    spatial = _spatial_versions(sources)
    results = {}
    for rate in native.RATES:
        for kind, loop in loops.items():
            results["metadata", kind, rate] = [player.settled(loop, rate, level_db) for level_db in LEVELS_DB]
        results["delay", "speech", rate] = player.speech_delay_s(loops["music"], loops["speech"], rate)
        for kind, loop in spatial.items():
            results["virtualizer", kind, rate] = player.least_virtualizer_amount(loop, rate)
    return results


# Whole recordings of the held-out packages, as a player would meet them: each one at a level for each rate, and looped
# for as long as the steering takes to settle.
ITEM_LEVELS_DB = {48000: -20, 44100: -38, 32000: -28}
ITEM_S = MEASURED_S[1]
ITEMS_PER_SHELF = 40
SHORTEST_ITEM_S = 0.2
# Words and effects come one after another, with a pause; music and ambience run on.
PAUSE_S = {"speech": 0.3, "effects": 0.3}
KINDS = {"speech": "speech", "music": "music", "sfx": "effects", "noise": "ambience"}
LEVELLER, EQUALIZER = 0, 1


# The rule for each kind of item, on the settled leveller, equalizer and speech weights: (weight, relation, limit).
STEERING_RULES = {
    "speech": (("speech", ">", 0.6), ("equalizer", "<", 0.3)),
    "music": (("speech", "<", 0.25), ("equalizer", ">", 0.55)),
    "effects": (("speech", "<", 0.3), ("equalizer", "<", 0.4), ("leveller", ">", 0.6)),
    "ambience": (("speech", "<", 0.25), ("equalizer", "<", 0.4), ("leveller", "<", 0.6)),
}
_WEIGHTS = {"leveller": LEVELLER, "equalizer": EQUALIZER, "speech": SPEECH}


def is_steered_right(rule, metadata):
    """Whether settled (leveller, equalizer, speech) weights meet the rule of a kind of item."""
    compare = {">": operator.gt, "<": operator.lt}
    return all(
        compare[relation](metadata[_WEIGHTS[weight]], limit) for weight, relation, limit in STEERING_RULES[rule]
    )


def whole_items(cache, seed):
    """(group, package, corpus kind, recording number) of a fixed sample of each package's recordings of each kind."""
    items = []
    for group, packages in enumerate(dataset.GROUPS):
        for package in packages:
            for kind in corpus.listed_globs()[package]:
                recordings = listed_recordings(cache, package, kind)
                long_enough = [n for n, recording in enumerate(recordings) if recording.seconds >= SHORTEST_ITEM_S]
                rng = np.random.default_rng([seed, dataset.PACKAGES.index(package), list(KINDS).index(kind)])
                chosen = rng.permutation(long_enough)[:ITEMS_PER_SHELF]
                items += [(group, package, kind, int(number)) for number in sorted(chosen)]
    return items


def _looped(recording, kind):
    signal = sound.mono(recording.read())
    heard = np.flatnonzero(np.abs(signal) > 1e-3 * np.abs(signal).max())
    signal = signal[heard[0] : heard[-1] + 1]
    pause = np.zeros(int(PAUSE_S.get(kind, 0) * corpus.RATE), np.float32)
    return sound.fitted(np.concatenate([signal, pause]), ITEM_S * corpus.RATE)


def run_whole_item(cache, seed, fitted, item):
    """The kind that the item is judged as, and its settled (leveller, equalizer, speech) at each rate."""
    group, package, kind, number = item
    recording = listed_recordings(cache, package, kind)[number]
    kind = KINDS[kind]
    loop = _looped(recording, kind)
    if kind == "ambience":
        kind = "steady ambience" if sound.is_steady(loop) else "eventful ambience"
    rng = np.random.default_rng([seed, dataset.PACKAGES.index(package), number, 2])
    player = _Player(fitted, group, rng)
    settled = {}
    for rate, level_db in ITEM_LEVELS_DB.items():
        seconds, metadata = player.metadata([loop], rate, level_db, content=True)
        settled[rate] = metadata[(seconds > MEASURED_S[0]) & (seconds <= MEASURED_S[1])].mean(axis=0)[:3]
    return kind, settled
