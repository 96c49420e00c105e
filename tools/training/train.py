#!/usr/bin/python3
"""Makes the classifier's 21 records, from the download of the corpus to the tables, and reports how well they do.

Writes src/mi/classifier/tables/, docs/training-results.md, the readings that the models' test compares with, the
recordings that packages share (tools/training/duplicates.tsv) and the list of packages and licences in NOTICE. The
cache folder needs about 25 GB. docs/training.md explains the method. Run it through scripts/train-models, which
installs what it needs and holds the libraries that choose their kernels by CPU to their plainest ones, without which
another machine gives other tables.
"""

import argparse
import functools
import multiprocessing
import os
import pathlib
import pickle
import sys
import time

# The work is spread over processes, and the result must not depend on the number of threads.
os.environ["OPENBLAS_NUM_THREADS"] = "1"

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.append(str(ROOT / "tools"))

import corpus
import dataset
import duplicates
import licences
import models
import native
import records
import report
import trials

SEED = 1
TRIALS = 120
READINGS_FILE = ROOT / "tests/models/tables/probe_readings.inc"


def _records_file(cache):
    return cache / "features/records.pickle"


def _for_each(pool, function, some_models):
    keys = [(model.name, rate) for model in some_models for rate in native.RATES]
    return dict(zip(keys, pool.starmap(function, keys, 1)))


def fetch(cache, pool):
    pool.map(functools.partial(corpus.prepare, cache), corpus.listed_globs(), 1)


def find_duplicates(cache, pool):
    duplicates.write(cache, pool)


def extract(cache, pool):
    for collection in (dataset.CONTENT, dataset.STEREO):
        dataset.extract(cache, SEED, collection, pool)


def fit(cache, pool):
    fitted = {}
    for is_gated in (False, True):
        stage = [model for model in models.MODELS if bool(model.gate) == is_gated]
        fitted |= _for_each(pool, functools.partial(models.fit_all_groups, cache, SEED, fitted), stage)
    _records_file(cache).write_bytes(pickle.dumps(fitted))
    for index, model in enumerate(models.MODELS):
        records.write_table(f"{index}_{model.name}.inc", {rate: fitted[model.name, rate][-1] for rate in native.RATES})


def measure(cache, pool):
    fitted = pickle.loads(_records_file(cache).read_bytes())
    verdicts = _for_each(pool, functools.partial(report.judge, cache, fitted), models.MODELS)
    results = pool.map(functools.partial(trials.run, cache, SEED, fitted), range(TRIALS))
    items = trials.whole_items(cache, SEED)
    steered = pool.map(functools.partial(trials.run_whole_item, cache, SEED, fitted), items, 1)
    refit = functools.partial(models.fit_without_package, cache, SEED, fitted)
    left_out = {}
    for name in models.LEFT_OUT:
        packages = models.left_out_packages(name)
        left_out[name] = dict(zip(packages, pool.starmap(refit, [(name, package) for package in packages], 1)))
    report.write(cache, verdicts, results, list(zip(items, steered)), left_out)


def probe(_cache, pool):
    lines = [records.GENERATED, "// The mean stump sums of each probe, at each rate."]
    for rate, sums in zip(native.RATES, pool.map(native.probe_stump_sums, native.RATES)):
        lines += [f"// {rate} Hz", *("{%s}," % ", ".join(f"{value:.5f}f" for value in row) for row in sums)]
    READINGS_FILE.parent.mkdir(exist_ok=True)
    READINGS_FILE.write_text("\n".join(lines) + "\n")


def notice(cache, _pool):
    licences.write_notice(cache)


STEPS = {
    "fetch": fetch,
    "duplicates": find_duplicates,
    "extract": extract,
    "fit": fit,
    "measure": measure,
    "probe": probe,
    "notice": notice,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cache", type=pathlib.Path, default=ROOT / ".cache/training", help="for audio and features")
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument(
        "--start", choices=STEPS, default="fetch", help="take the earlier steps' results from the cache"
    )
    options = parser.parse_args()

    names = list(STEPS)
    for name in names[names.index(options.start) :]:
        started = time.monotonic()
        # Each step has new processes, which load the library with the tables as they are by then.
        native.build(options.jobs)
        with multiprocessing.Pool(options.jobs) as pool:
            STEPS[name](options.cache.resolve(), pool)
        print(f"{name}: {time.monotonic() - started:.0f} s", flush=True)


if __name__ == "__main__":
    main()
