"""What each of the seven models is taught, and the fitting of one record."""

import dataclasses

import numpy as np
import scipy.special

import boosting
import corpus
import content_items as content
import dataset
import native
import records
import stereo_items as stereo
from records import Opening

# The front of a scene must sound for this much of a clip to give it a class.
LEAST_HEARD = 0.2

# Speech below this bandwidth is neither produced dialogue nor, without a codec, voice chat.
PRODUCED_BANDWIDTH_HZ = 7500

# Where the later models find the first stage's probabilities, halved.
FIRST_STAGE = slice(420, 424)
LONG_FEATURES = range(456, 484)

# Recipes with the weight of their clips.
SPEECH = {content.speech: 1, content.speech_over_noise: 1, content.voice_chat: 1}
MUSIC = {
    content.music: 1,
    content.synthetic_solo: 1,
    content.synthetic_band: 1,
    content.synthetic_rock: 1,
    content.song: 1,
}
EVENTS = {content.effects: 1, content.synthetic_effects: 1}
EFFECTS = EVENTS | {content.eventful_ambience: 0.5}
NOISE = {content.steady_ambience: 1, content.synthetic_noise: 1}
BINAURAL = {stereo.rendered_sources: 1, stereo.rendered_loudspeakers: 1}
ORDINARY_STEREO = {recipe: 1 for recipe in stereo.RECIPES if recipe not in (*BINAURAL, stereo.own_renderer)}
SPEECH_AND_EFFECTS = {content.speech_over_effects: 1}
SPEECH_AND_MUSIC = {content.speech_over_music: 1}
SPEECH_AND_FAINT_MUSIC = {content.speech_over_faint_music: 1}
MUSIC_AND_EFFECTS = {content.music_with_effects: 1}
RAP = {content.rap: 1}
ANY_SPEECH = SPEECH | SPEECH_AND_EFFECTS | SPEECH_AND_MUSIC | SPEECH_AND_FAINT_MUSIC


def _stressed(recipes, factor=3):
    """For the false alarms that change the sound most."""
    return {recipe: factor * weight for recipe, weight in recipes.items()}


def _passes_second_stage_gate(speech, music, effects, noise):
    return np.maximum(effects, noise) < np.maximum(speech, music)


def _passes_refinement_gate(speech, music, effects, noise):
    """As in src/mi/classifier/music_refinement.cpp."""
    return (np.maximum(effects, noise) - 0.125 < np.maximum(speech, music)) & (music < 0.95) & (music - speech < 0.4125)


@dataclasses.dataclass(frozen=True, eq=False)
class Model:
    name: str
    positives: dict
    negatives: dict
    features: list
    # The negatives weigh this much more than the positives. The steering follows a confidence up at once and down
    # slowly, so a false alarm does more harm than a miss.
    false_alarm_cost: float
    # Multiplies the fitted log odds. The steering uses confidences as gains, and wants them decided.
    sharpness: float
    ridge: float = 3e-3
    opening: Opening = None  # of the record for 48 kHz
    gate: callable = None  # which clips the library shows the model, from the first stage's probabilities
    collection: dataset.Collection = dataset.CONTENT


MODELS = (
    Model(
        "speech",
        ANY_SPEECH,
        MUSIC | MUSIC_AND_EFFECTS | EFFECTS | NOISE,
        range(1, 419),
        false_alarm_cost=4.5,
        sharpness=1.5,
        opening=Opening(-0.515375495, 0.302047998, (390, 7, 0.670133531, 0.632933021, 0.00726539083)),
    ),
    Model(
        "music",
        MUSIC | MUSIC_AND_EFFECTS | RAP | {content.speech_over_music: 0.5},
        # Tonal effects, engines and machines that pass for music hold the equalizer on.
        SPEECH | SPEECH_AND_EFFECTS | _stressed(EFFECTS | NOISE, 2),
        range(1, 419),
        false_alarm_cost=3,
        sharpness=1.5,
        opening=Opening(-0.545163989, -0.242888004, (243, 8, 0.759920001, 0.361891001, 0.0211401563)),
    ),
    Model(
        "effects",
        EFFECTS,
        SPEECH | SPEECH_AND_MUSIC | SPEECH_AND_FAINT_MUSIC | _stressed(MUSIC | RAP) | NOISE,
        range(1, 418),
        false_alarm_cost=3,
        sharpness=1.5,
    ),
    Model(
        "noise",
        NOISE,
        ANY_SPEECH | _stressed(MUSIC) | MUSIC_AND_EFFECTS | RAP | EVENTS,
        range(1, 403),
        false_alarm_cost=7,
        sharpness=1.5,
    ),
    Model(
        "second_stage",
        {content.voice_chat: 1},
        {content.speech: 1} | SPEECH_AND_EFFECTS | SPEECH_AND_MUSIC | SPEECH_AND_FAINT_MUSIC | MUSIC | RAP,
        range(1, 423),
        false_alarm_cost=1,
        sharpness=1,
        gate=_passes_second_stage_gate,
    ),
    Model(
        "binaural",
        BINAURAL,
        ORDINARY_STEREO | _stressed({stereo.mixed_stereo: 1}),
        range(199),
        false_alarm_cost=9,
        sharpness=1.5,
        collection=dataset.STEREO,
        opening=Opening(-0.529753506, 0.239327997, (97, 5, 0.822411716, 0.514060020, 0.0161718447)),
    ),
    Model(
        "refinement",
        RAP | MUSIC | MUSIC_AND_EFFECTS,
        SPEECH | SPEECH_AND_EFFECTS | SPEECH_AND_FAINT_MUSIC | EFFECTS | NOISE,
        [*range(1, FIRST_STAGE.start), *LONG_FEATURES],
        false_alarm_cost=2,
        sharpness=1.5,
        gate=_passes_refinement_gate,
        opening=Opening(-0.522354007, 0.543120027, (460, 11, -0.397340030, 0.837194979, 0.169054002)),
    ),
)
BY_NAME = {model.name: model for model in MODELS}
FIRST_STAGE_MODELS = MODELS[:4]


def held_out_log_odds(clips, records_by_group):
    """Each clip as judged by the record that has not heard its group."""
    odds = np.zeros(len(clips.values))
    for group in range(len(dataset.GROUPS)):
        rows = np.flatnonzero(clips.groups == group)
        odds[rows] = records.log_odds(records_by_group[group], clips.values, rows)
    return odds


def examples(cache, model, rate, fitted):
    """The clips, whether each is a positive, and its weight, which is 0 for those that say nothing about the model.

    `fitted[name, rate][group]` has the first stage's records. Those that have not heard a clip stand in for the final
    ones, which would be surer of their own corpus than of anything that they meet later.
    """
    clips = dataset.load(cache, model.collection, rate)
    labels, weights = clips.made_by(model.positives), np.zeros(len(clips.values))
    for recipe, weight in (model.positives | model.negatives).items():
        weights[clips.made_by([recipe])] = weight
    # A pause is not speech or an effect, and may well be background noise.
    weights[(clips.heard < LEAST_HEARD) & (labels | (model.name == "noise"))] = 0
    if model.name == "second_stage":
        is_narrow = clips.of_items(clips.items["bandwidth_hz"] < PRODUCED_BANDWIDTH_HZ)
        weights[is_narrow & ~labels & ~clips.made_by(MUSIC)] = 0
    if model.gate:
        first_stage = [
            scipy.special.expit(held_out_log_odds(clips, fitted[first.name, rate])) for first in FIRST_STAGE_MODELS
        ]
        weights *= model.gate(*first_stage)
        clips.values[:, FIRST_STAGE] = np.transpose(first_stage) / 2
    return clips, labels, weights


def fit(model, rate, clips, labels, weights, rng):
    rows = np.flatnonzero(weights)
    labels, weights = labels[rows], weights[rows]
    weights = weights / np.where(labels, weights[labels].sum(), weights[~labels].sum() / model.false_alarm_cost)
    opening = model.opening if rate == native.RATES[0] else None
    offsets = records.log_odds(opening.record(), clips.values, rows) if opening else np.zeros(len(rows))
    problem = boosting.Problem(
        clips.values,
        rows,
        labels,
        weights / weights.sum(),
        offsets / model.sharpness,
        np.array(model.features),
        model.ridge,
    )
    ramps, ramp_weights = boosting.fit(problem, records.ramps_to_fit(opening), rng)
    return records.assemble(opening, ramps, model.sharpness * ramp_weights)


def fit_all_groups(cache, seed, fitted, name, rate):
    """A record without each group in turn, and last the one that the library gets, which has heard them all."""
    model = BY_NAME[name]
    clips, labels, weights = examples(cache, model, rate, fitted)
    rng = np.random.default_rng([seed, MODELS.index(model), rate])
    return [
        fit(model, rate, clips, labels, weights * (clips.groups != group), rng)
        for group in range(len(dataset.GROUPS) + 1)
    ]


# Leaving one package out is judged on the items that hold nothing but that package's recordings of the model's class.
LEFT_OUT = {"effects": (content.effects, "sfx"), "noise": (content.steady_ambience, "noise")}


def left_out_packages(name):
    kind = LEFT_OUT[name][1]
    return [package for package in dataset.PACKAGES if kind in corpus.listed_globs()[package]]


def fit_without_package(cache, seed, fitted, name, package):
    """At the first rate, a record fitted to every item that did not draw on the package, and how it judges the items
    that did: the number of positives of the package's own items and how many of those it detects, and the same for the
    negatives of the items that drew on it."""
    model, rate = BY_NAME[name], native.RATES[0]
    clips, labels, weights = examples(cache, model, rate, fitted)
    uses = clips.drawing_on(package)
    rng = np.random.default_rng([seed, MODELS.index(model), rate, dataset.PACKAGES.index(package)])
    record = fit(model, rate, clips, labels, weights * ~uses, rng)
    rows = np.flatnonzero(uses & (weights > 0))
    is_detected = records.log_odds(record, clips.values, rows) > 0
    recipe = LEFT_OUT[name][0]
    own = (clips.made_by([recipe]) & clips.of_items(clips.items["package"] == package))[rows]
    positives, negatives = own & labels[rows], ~labels[rows]
    counts = (positives, is_detected & positives, negatives, is_detected & negatives)
    return [int(count.sum()) for count in counts]
