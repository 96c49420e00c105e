"""Writes docs/training-results.md. Every figure comes from records that have not heard what they are tried on."""

import collections
import dataclasses
import textwrap

import numpy as np

import content_items as content
import corpus
import dataset
import models
import native
import stereo_items as stereo
import sources
import trials
from sources import listed_recordings

FILE = native.ROOT / "docs/training-results.md"

ACCURACY_GOALS = {"speech": 95, "music": 95, "effects": 92, "noise": 95, "binaural": 95}
OTHER_ACCURACY_GOAL = 80
FALSE_ALARM_GOALS = {"speech": 2, "noise": 2, "binaural": 2}

METADATA = ("leveller", "equalizer", "speech", "compressor", "virtualizer")
MUSIC_GOALS = (">= 0.8", ">= 0.7", "<= 0.2", ">= 0.8", "<= 0.1")
METADATA_GOALS = {
    "speech": (">= 0.9", "<= 0.2", ">= 0.8", "<= 0.1", ">= 0.9"),
    "music": MUSIC_GOALS,
    "steady noise": ("<= 0.3", "<= 0.25", "<= 0.2", "<= 0.15", ">= 0.9"),
    "effects": (">= 0.75", "<= 0.3", "<= 0.2", "<= 0.1", ">= 0.9"),
    "synthetic songs": MUSIC_GOALS,
    "synthetic solos": MUSIC_GOALS,
}
VIRTUALIZER_GOALS = {"binaural": "<= 0.1", "own renderer": "<= 0.1", "panned": ">= 0.95", "stereo music": ">= 0.95"}
DELAY_GOAL_S = 1

# The recipes that hold one kind of recording and nothing else.
PURE_RECIPES = (content.speech, content.music, content.effects, content.steady_ambience)


@dataclasses.dataclass
class Verdicts:
    """For each clip. `clips` is without its values."""

    clips: dataset.Clips
    labels: np.ndarray
    counts: np.ndarray
    is_detected: np.ndarray

    def percent(self, chosen):
        return 100 * self.is_detected[chosen].mean() if chosen.any() else np.nan


def judge(cache, fitted, name, rate):
    clips, labels, weights = models.examples(cache, models.BY_NAME[name], rate, fitted)
    is_detected = models.held_out_log_odds(clips, fitted[name, rate]) > 0
    return Verdicts(dataclasses.replace(clips, values=None), labels, weights > 0, is_detected)


def _meets(values, goal):
    relation, limit = goal.split()
    return values >= float(limit) if relation == ">=" else values <= float(limit)


def _figure(value, goal=None, digits=1):
    text = "" if np.isnan(value) else f"{value:.{digits}f}"
    return text if goal is None or _meets(value, goal) else f"**{text}**"


def _by_rate(figure_at):
    return " / ".join(figure_at(rate) for rate in native.RATES)


def _table(header, rows):
    return "\n".join("| " + " | ".join(row) + " |" for row in [header, ["---"] * len(header), *rows])


def _words(name):
    return name.replace("_", " ")


def _accuracy_table(verdicts):
    def among(name, rate, is_plain):
        these = verdicts[name, rate]
        return these, these.counts & (these.clips.of_items(these.clips.items["is_plain"]) == is_plain)

    def accuracy(name, rate, is_plain, goal):
        these, counts = among(name, rate, is_plain)
        return _figure((these.percent(counts & these.labels) + 100 - these.percent(counts & ~these.labels)) / 2, goal)

    def false_alarms(name, rate, is_plain, goal):
        these, counts = among(name, rate, is_plain)
        return _figure(these.percent(counts & ~these.labels), goal)

    rows = []
    for name in models.BY_NAME:
        row = [_words(name)]
        alarm_goal = f"<= {FALSE_ALARM_GOALS[name]}" if name in FALSE_ALARM_GOALS else None
        for figure, goal in (
            (accuracy, f">= {ACCURACY_GOALS.get(name, OTHER_ACCURACY_GOAL)}"),
            (false_alarms, alarm_goal),
        ):
            row += [
                goal or "",
                *(_by_rate(lambda rate: figure(name, rate, is_plain, goal)) for is_plain in (True, False)),
            ]
        rows.append(row)
    return _table(["model", "accuracy goal", "plain", "degraded", "false alarm goal", "plain", "degraded"], rows)


def _detections(verdicts, names, choose):
    """Per model and rate, the share detected of the clips that choose(clips) marks."""

    def percent(these):
        return _figure(these.percent(choose(these.clips) & (these.clips.heard >= models.LEAST_HEARD)), digits=0)

    return [_by_rate(lambda rate: percent(verdicts[name, rate])) for name in names]


def _recipe_table(verdicts, recipes, names):
    rows = [
        [_words(recipe.__name__), *_detections(verdicts, names, lambda clips: clips.made_by([recipe]))]
        for recipe in recipes
    ]
    return _table(["items", *map(_words, names)], rows)


def _package_table(verdicts, names):
    items, rows = verdicts[names[0], native.RATES[0]].clips.items, []
    for recipe in PURE_RECIPES:
        is_made = items["recipe"] == recipe.__name__
        for package in np.unique(items["package"][is_made]):
            chosen = is_made & (items["package"] == package)
            rows.append(
                [
                    _words(recipe.__name__),
                    package,
                    str(chosen.sum()),
                    *_detections(verdicts, names, lambda clips: clips.of_items(chosen)),
                ]
            )
    return _table(["kind", "package", "items", *names], rows)


def _gathered(results, *key):
    return np.array([result[key] for result in results])


def _metadata_table(results):
    rows = []
    for kind, goals in METADATA_GOALS.items():
        rows.append([kind, "goal", *goals, ""])
        for level, level_db in enumerate(trials.LEVELS_DB):
            values = {rate: _gathered(results, "metadata", kind, rate)[:, level].T for rate in native.RATES}
            means = [
                _by_rate(lambda rate: _figure(values[rate][index].mean(), goal, 2)) for index, goal in enumerate(goals)
            ]
            passed = _by_rate(
                lambda rate: _figure(100 * np.all(list(map(_meets, values[rate], goals)), axis=0).mean(), digits=0)
            )
            rows.append(["", f"{level_db} dBFS", *means, passed])
    return _table(["input", "level", *METADATA, "% meeting all five"], rows)


def _timing_table(results):
    def row(text, goal, what, kind):
        values = {rate: _gathered(results, what, kind, rate) for rate in native.RATES}
        return [
            text,
            goal,
            _by_rate(lambda rate: _figure(np.median(values[rate]), goal, 2)),
            _by_rate(lambda rate: _figure(100 * _meets(values[rate], goal).mean(), digits=0)),
        ]

    rows = [
        row("seconds from a cut to speech until its confidence passes 0.5", f"<= {DELAY_GOAL_S}", "delay", "speech")
    ]
    rows += [
        row(f"least virtualizer amount in {trials.BINAURAL_DEADLINE_S} s: {kind}", goal, "virtualizer", kind)
        for kind, goal in VIRTUALIZER_GOALS.items()
    ]
    return _table(["measure", "goal", "median", "% meeting it"], rows)


STEERING_GOAL = 95
# Rows of the whole-item table: the kinds of item that each takes in, and the rule that judges them. Only the first
# four have a goal. The models are taught eventful ambience as an effect, and the last row judges it so.
ITEM_ROWS = {
    "speech": (("speech",), "speech"),
    "music": (("music",), "music"),
    "effects": (("effects",), "effects"),
    "ambience": (("steady ambience", "eventful ambience"), "ambience"),
    "steady ambience": (("steady ambience",), "ambience"),
    "eventful ambience": (("eventful ambience",), "ambience"),
    "eventful ambience by the rule for effects": (("eventful ambience",), "effects"),
}
GOAL_ROWS = ("speech", "music", "effects", "ambience")
# The package that fails most is named among those with at least this many items, since one item says little.
FEWEST_ITEMS_FOR_WORST = 5


def _rules_text():
    def rule(kind):
        terms = [f"{weight} {relation} {limit}" for weight, relation, limit in trials.STEERING_RULES[kind]]
        return " and ".join([", ".join(terms[:-1]), terms[-1]])

    return "; ".join(f"{rule(kind)} for {kind}" for kind in trials.STEERING_RULES)


def _levels_text():
    return ", ".join(f"{level_db} dBFS at {rate / 1000:g} kHz" for rate, level_db in trials.ITEM_LEVELS_DB.items())


def _paragraph(text):
    return textwrap.fill(" ".join(text.split()), width=120)


def _opening_text():
    return _paragraph(
        f"""The packages fall into {len(dataset.GROUPS)} groups, and each group is judged by records that were fitted
without it. The library's records are fitted in the same way to all groups. Figures are given for 48 / 44.1 / 32 kHz,
and those in **bold** miss their goal. [training.md](training.md) explains the method."""
    )


def _core_text(trial_count):
    return _paragraph(
        f"""The metadata of `tav_gmx_process` over seconds {trials.MEASURED_S[0]} to {trials.MEASURED_S[1]}, as the mean
of {trial_count} plain items of each kind."""
    )


def _whole_items_text():
    return _paragraph(
        f"""Whole recordings of the held-out packages, up to {trials.ITEMS_PER_SHELF} of each package and kind,
with leading and trailing silence cut and looped (words and effects with a pause of {trials.PAUSE_S["speech"]} s)
for {trials.ITEM_S} s, through `tav_gmx_process` at {_levels_text()}. An item is steered right when the mean metadata
of seconds {trials.MEASURED_S[0]} to {trials.MEASURED_S[1]} meet the rule of its kind, on the leveller, equalizer and
speech weights: {_rules_text()}. Ambience is steady or eventful by how much its level jumps; the models are taught
eventful ambience as an effect, and the last row judges it by that rule instead."""
    )


def _steering_tables(steered):
    """The share of whole items steered right, for each row, and by package for the rows with a goal."""
    verdicts = collections.defaultdict(list)
    for (_group, package, _kind, _number), (kind, settled) in steered:
        for row, (kinds, rule) in ITEM_ROWS.items():
            if kind in kinds:
                verdicts[row, package].append([trials.is_steered_right(rule, settled[rate]) for rate in native.RATES])

    def shares(these, goal):
        return " / ".join(_figure(share, goal, 0) for share in 100 * np.mean(these, axis=0))

    rows, package_rows = [], []
    for row in ITEM_ROWS:
        goal = f">= {STEERING_GOAL}" if row in GOAL_ROWS else None
        mine = {package: these for (each, package), these in sorted(verdicts.items()) if each == row}
        if not mine:
            continue
        every = [verdict for these in mine.values() for verdict in these]
        worst = ""
        if goal:
            package_rows += [[row, package, str(len(these)), shares(these, goal)] for package, these in mine.items()]
            counted = [package for package, these in mine.items() if len(these) >= FEWEST_ITEMS_FOR_WORST]
            package = min(counted, key=lambda package: np.mean(mine[package]))
            worst = f"{package} ({shares(mine[package], None)})"
        rows.append([row, str(len(every)), goal or "", shares(every, goal), worst])
    return (
        _table(["kind", "items", "goal", "% steered right", f"worst of {FEWEST_ITEMS_FOR_WORST} items or more"], rows),
        _table(["kind", "package", "items", "% steered right"], package_rows),
    )


def _left_out_table(left_out):
    rows = []
    for name, by_package in left_out.items():
        totals = np.sum(list(by_package.values()), axis=0)
        detected = 100 * totals[1] / max(totals[0], 1)
        alarms = 100 * totals[3] / totals[2] if totals[2] else np.nan
        worst = min((counts[1] / counts[0], package) for package, counts in by_package.items() if counts[0])
        # A package whose recordings of the class all went elsewhere (eventful ambience is no noise) still lends its
        # false alarms to the totals, but is not counted as one with the class.
        with_class = sum(1 for counts in by_package.values() if counts[0])
        balanced = (detected + 100 - (0 if np.isnan(alarms) else alarms)) / 2
        goal = f">= {ACCURACY_GOALS.get(name, OTHER_ACCURACY_GOAL)}"
        rows.append(
            [
                _words(name),
                str(with_class),
                _figure(detected),
                _figure(alarms),
                goal,
                _figure(balanced, goal),
                f"{worst[1]} ({100 * worst[0]:.0f})",
            ]
        )
    package_rows = [
        [_words(name), package, str(counts[0]), _figure(100 * counts[1] / counts[0], digits=0)]
        for name, by_package in left_out.items()
        for package, counts in by_package.items()
        if counts[0]
    ]
    return (
        _table(
            ["model", "packages", "% detected", "% false alarms", "goal", "balanced accuracy", "worst (% detected)"],
            rows,
        ),
        _table(["model", "left out", "clips", "% detected"], package_rows),
    )


def _corpus_table(cache):
    rows = []
    for kind, words in trials.KINDS.items():
        listed = [package for package in dataset.PACKAGES if kind in corpus.listed_globs()[package]]
        shelves = [shelf for package in listed if (shelf := listed_recordings(cache, package, kind))]
        minutes = sum(recording.seconds for shelf in shelves for recording in shelf) / 60
        rows.append([words, str(len(shelves)), str(sum(map(len, shelves))), f"{minutes:.0f}"])
    return _table(["kind", "packages", "recordings", "minutes"], rows)


def _duplicates_text():
    groups = collections.Counter(group for group, _, _ in sources.duplicate_groups())
    copies = sum(groups.values()) - len(groups)
    return _paragraph(
        f"Games share sounds: {len(groups)} recordings lie in two or more packages (found by their sound, "
        f"`tools/training/duplicates.tsv` lists them). Each is used once, from the package with the longest copy, "
        f"and the other {copies} copies are left out, so that no recording is heard in training and judged as held out."
    )


def write(cache, verdicts, results, steered, left_out):
    first_stage = [model.name for model in models.FIRST_STAGE_MODELS]
    steering, left = _steering_tables(steered), _left_out_table(left_out)
    FILE.parent.mkdir(exist_ok=True)
    FILE.write_text(
        f"""<!-- Generated by tools/training/train.py; do not edit. -->
# How well the classifier's models do

{_opening_text()}

## The corpus

{_corpus_table(cache)}

{_duplicates_text()}

## Single clips

Balanced accuracy, and the share of negative clips with a probability above 0.5, in percent. Plain items keep their
recordings' speed and sound; degraded ones have a random speed, room, colour, bandwidth and codec. Both include mixtures
and synthetic sound. The second stage and the refinement are judged on the clips that pass their gates.

{_accuracy_table(verdicts)}

## Through the core

{_core_text(len(results))}

{_metadata_table(results)}

The virtualizer amounts below are with binaural steering alone.

{_timing_table(results)}

## By kind of item

The share of clips with a probability above 0.5, in percent, plain and degraded together.

{_recipe_table(verdicts, content.RECIPES, first_stage)}

{_recipe_table(verdicts, stereo.RECIPES, ["binaural"])}

## By package

{_package_table(verdicts, first_stage)}

## Whole items through the core

{_whole_items_text()}

{steering[0]}

{steering[1]}

## Leaving one package out

At 48 kHz, the effects and noise models are fitted again, once for each package that lists recordings of their class,
to every item that did not draw on that package, with the same trainer and settings. Each such record judges the clips
of the items that drew on its package: the positives are those of the package's own effects or steady ambience items,
the false alarms those of its other items that the model must reject. The balanced accuracy is over all packages' clips
together. A package whose ambience is all eventful has no positives for the noise model; it is not counted, but lends
its false alarms to the totals.

{left[0]}

{left[1]}
"""
    )
