"""The items for the models that judge content. Each recipe mixes a scene, and every scene then goes through the same
random room, colour, bandwidth, codec, layout and level, so that none of these can give its class away."""

import dataclasses

import numpy as np

import sound
import synthetic_music
import synthetic_scenes
from sound import HZ, log_uniform, pick

SURROUND_CHANNELS = 6
CENTRE = 2
FULL_BANDWIDTH_HZ = 24000

# Games repeat some sounds as they are: a voice line for every order, an alarm, a loop, steps. These are the shares of
# talk and of recorded effects scenes that do.
REPEATED_LINE_SHARE = 0.2
REPEATED_EFFECT_SHARE = 0.3


@dataclasses.dataclass
class Scene:
    front: np.ndarray  # what the labels are about
    behind: np.ndarray = None
    is_chat: bool = False


@dataclasses.dataclass
class Item:
    samples: np.ndarray  # [channel, frame]
    is_heard: np.ndarray  # per step: the front of the scene is sounding
    bandwidth_hz: float


def _background(sources):
    return sources.ambience() if sources.rng.random() < 0.4 else synthetic_scenes.background(sources.rng)


def _synthetic(sources, style):
    return style(sources.rng, synthetic_music.Score(sources.rng))


def _any_music(sources):
    if sources.rng.random() < 0.8:
        return sources.music()
    return _synthetic(sources, pick(sources.rng, (synthetic_music.solo, synthetic_music.band)))


def _over(sources, front, behind, lowest_db, highest_db):
    return Scene(front, sound.at_level(behind, -sources.rng.uniform(lowest_db, highest_db)))


def speech(sources):
    talk = sources.talk(repeats_a_line=sources.rng.random() < REPEATED_LINE_SHARE)
    if sources.rng.random() < 0.08:
        talk = talk + sound.at_level(sources.talk(), sources.rng.uniform(-15, -3))
    return Scene(talk)


def speech_over_noise(sources):
    return _over(sources, sources.talk(), _background(sources), 6, 25)


def speech_over_effects(sources):
    return _over(sources, sources.talk(), sources.effects(), 6, 20)


def speech_over_music(sources):
    return _over(sources, sources.talk(), _any_music(sources), 4, 12)


def speech_over_faint_music(sources):
    return _over(sources, sources.talk(), _any_music(sources), 14, 28)


def voice_chat(sources):
    return dataclasses.replace(_over(sources, sources.talk(), _background(sources), 10, 35), is_chat=True)


def music(sources):
    return Scene(sources.music())


def music_with_effects(sources):
    return _over(sources, sources.music(), sources.effects(), 5, 18)


def synthetic_solo(sources):
    return Scene(_synthetic(sources, synthetic_music.solo))


def synthetic_band(sources):
    return Scene(_synthetic(sources, pick(sources.rng, (synthetic_music.band,) * 3 + (synthetic_music.beat,))))


def synthetic_rock(sources):
    riff = sources.music() if sources.rng.random() < 0.35 else None
    return Scene(synthetic_music.rock(sources.rng, synthetic_music.Score(sources.rng), riff))


def song(sources):
    """The corpus has no singer. A made-up voice stands in for the held notes, a slowed speaker for a real throat."""
    rng, score = sources.rng, synthetic_music.Score(sources.rng)
    if rng.random() < 0.65:
        voice, level_db = synthetic_music.singing(rng, score, sources.talk()), rng.uniform(-4, 10)
    else:
        voice, level_db = sound.compressed(rng, sources.talk(slowness=rng.uniform(1.8, 3.5))), rng.uniform(-5, 3)
    voice = sound.in_room(rng, voice, rng.uniform(0.5, 2), rng.uniform(-20, -5))
    style = pick(rng, (synthetic_music.band, synthetic_music.solo, synthetic_music.rock))
    return Scene(sound.at_level(voice, level_db) + (sources.music() if rng.random() < 0.6 else style(rng, score)))


def rap(sources):
    rng = sources.rng
    backing = _synthetic(sources, synthetic_music.beat)
    if rng.random() < 0.5:
        backing = sound.at_level(backing + sources.music())
    return Scene(sound.at_level(sound.compressed(rng, sources.talk()), rng.uniform(-6, 1)) + backing)


def effects(sources, synthetic=False):
    is_repeated = not synthetic and sources.rng.random() < REPEATED_EFFECT_SHARE
    scene = sources.repeated_effect() if is_repeated else sources.effects(synthetic)
    return _over(sources, scene, _background(sources), 8, 30) if sources.rng.random() < 0.4 else Scene(scene)


def synthetic_effects(sources):
    return effects(sources, synthetic=True)


def _ambience(sources, is_steady):
    while sound.is_steady(loop := sources.ambience()) != is_steady:
        sources.used.clear()
    return loop


def steady_ambience(sources):
    loop = _ambience(sources, is_steady=True)
    return (
        _over(sources, loop, synthetic_scenes.background(sources.rng), 0, 15)
        if sources.rng.random() < 0.3
        else Scene(loop)
    )


def eventful_ambience(sources):
    """Birds, drips, crackling fire, thunder."""
    return Scene(_ambience(sources, is_steady=False))


def synthetic_noise(sources):
    return Scene(synthetic_scenes.background(sources.rng))


# With each recipe's share of the items.
RECIPES = {
    speech: 17,
    speech_over_noise: 4,
    speech_over_effects: 2,
    speech_over_music: 4,
    speech_over_faint_music: 3,
    voice_chat: 3,
    music: 21,
    music_with_effects: 1,
    synthetic_solo: 5,
    synthetic_band: 2.5,
    synthetic_rock: 3,
    song: 5,
    rap: 2,
    effects: 17,
    synthetic_effects: 3,
    steady_ambience: 7,
    eventful_ambience: 2.5,
    synthetic_noise: 4,
}


def is_heard(front, behind=None):
    levels = sound.levels_db(front)
    audible = levels > np.percentile(levels, 90) - 22
    return audible if behind is None else audible & (levels > sound.levels_db(behind))


def _laid_out(rng, scene):
    """Mono, stereo, or left, right and centre."""
    behind = np.zeros((2, 1), np.float32) if scene.behind is None else scene.behind
    layout = pick(rng, ("mono", "stereo", "surround"), (6, 3, 1))
    if layout == "surround":
        sides = sound.stereo(behind + scene.front * np.float32(rng.uniform(0, 0.7)))
        return np.vstack([sides, sound.mono(scene.front)])
    mix = scene.front + behind
    return sound.stereo(mix) if layout == "stereo" else sound.mono(mix)[None]


def _channel_response(rng, is_chat):
    """A microphone, a loudspeaker or a mastering equalizer, and the highest frequency that it passes."""
    response = sound.colour(rng, HZ, pick(rng, (0, 1, 1)) * rng.uniform(0, 5), rng.normal(0, 0.7))
    if is_chat:
        return response * sound.high_pass(HZ, rng.uniform(120, 400), 3), pick(rng, (3400, 3400, 5500, 7000))
    if rng.random() < 0.35:
        response *= sound.high_pass(HZ, log_uniform(rng, 30, 300), 2)
    return response, log_uniform(rng, 3400, 18000) if rng.random() < 0.5 else FULL_BANDWIDTH_HZ


def _reproduced(rng, mix, is_chat):
    response, bandwidth_hz = _channel_response(rng, is_chat)
    if rng.random() < 0.45:
        mix = sound.in_room(rng, mix, log_uniform(rng, 0.15, 1.5), rng.uniform(-20, 0), channels=len(mix))
    if rng.random() < 0.55:
        mix = mix + sound.at_level(synthetic_scenes.hiss(rng)[0], rng.uniform(-60, -25)) * np.float32(sound.rms(mix))
    mix = sound.filtered(mix, response * sound.low_pass(HZ, bandwidth_hz, pick(rng, (4, 8, 16))))
    if rng.random() < 0.3:
        mix = sound.compressed(rng, mix)
    if rng.random() < 0.08:
        mix = sound.overdriven(mix, rng.uniform(0.2, 1))
    if is_chat or rng.random() < 0.08:
        codec = pick(rng, sound.VOICE_CODECS if is_chat or rng.random() < 0.3 else sound.MEDIA_CODECS)
        mix, bandwidth_hz = np.tile(sound.coded(mix, codec), (len(mix), 1)), min(bandwidth_hz, codec[0] / 2)
    return mix, bandwidth_hz


def make(recipe, sources):
    rng, scene = sources.rng, recipe(sources)
    mix, bandwidth_hz = _laid_out(rng, scene), FULL_BANDWIDTH_HZ
    if scene.is_chat or not sources.is_plain:
        mix, bandwidth_hz = _reproduced(rng, mix, scene.is_chat)
    mix = sound.at_level(mix, rng.uniform(-52, -8))
    if len(mix) > CENTRE:
        mix = np.pad(mix, ((0, SURROUND_CHANNELS - len(mix)), (0, 0)))
    return Item(mix, is_heard(scene.front, scene.behind), bandwidth_hz)
