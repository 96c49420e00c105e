"""Fits a logistic model whose log odds are a weighted sum of ramps, each on one feature.

This is Newton boosting that corrects itself. Each round proposes the best new ramp of every feature from histograms,
takes those proposals that add most to what the model can already express, and then refits all weights. Plain boosting
would spend most of its 500 steps on undoing earlier ones, as the features are strongly correlated. Once the model is
full, further rounds trade its least useful ramps for better ones.
"""

import dataclasses

import numpy as np
import scipy.linalg
import scipy.special

import native

# A ramp starts and ends at these quantiles of its feature. They are closer in the tails, where rare classes live.
QUANTILES = scipy.special.ndtr(np.linspace(-2.6, 2.6, 31))
QUANTILE_SAMPLE = 20000
# Narrow ramps fit the corpus and little else.
NARROWEST_RAMP = 3

PROPOSALS = 192
RAMPS_PER_ROUND = 40
TRADING_ROUNDS = 2
FINAL_STEPS = 2

# A round looks at about this many clips, mostly the doubtful ones.
ROUND_CLIPS = 30000
FINAL_CLIPS = 120000


@dataclasses.dataclass
class Ramps:
    """Each is clamp((x[feature] - threshold) slope, -1, 1)."""

    features: np.ndarray
    thresholds: np.ndarray
    slopes: np.ndarray

    def __post_init__(self):
        self.features = np.ascontiguousarray(self.features, np.int32)
        self.thresholds = np.ascontiguousarray(self.thresholds, np.float32)
        self.slopes = np.ascontiguousarray(self.slopes, np.float32)

    def __len__(self):
        return len(self.features)

    def __getitem__(self, chosen):
        return Ramps(self.features[chosen], self.thresholds[chosen], self.slopes[chosen])

    def __add__(self, other):
        return Ramps(*map(np.append, dataclasses.astuple(self), dataclasses.astuple(other)))


# Features are small numbers, so this ramp is always 1. It comes first in every fit, and its weight is the intercept.
CONSTANT = Ramps([1], [-16], [1])


@dataclasses.dataclass
class Problem:
    clips: np.ndarray  # [clip, feature]
    rows: np.ndarray  # the clips to learn from; the next three have an entry for each
    labels: np.ndarray
    weights: np.ndarray  # their sum is 1
    offsets: np.ndarray  # log odds that are given already
    features: np.ndarray  # those that may be used
    ridge: float


class _Proposer:
    def __init__(self, problem, rng):
        sample = problem.clips[np.sort(rng.choice(problem.rows, QUANTILE_SAMPLE))]
        edges = np.ascontiguousarray(np.quantile(sample, QUANTILES, axis=0), np.float32)
        self._bins = native.assign_bins(problem.clips, problem.rows, edges)
        self._features = problem.features[edges[-1, problem.features] > edges[0, problem.features]]
        self._edges = np.float64(edges.T[self._features])
        self._ridge = problem.ridge
        self._starts, self._ends = np.triu_indices(len(QUANTILES), NARROWEST_RAMP)

    def _spans(self, sums, power):
        """For every ramp, the sum of `sums` times a power of the ramp, which runs from 0 to 1 here."""
        starts, ends, edges = self._starts, self._ends, self._edges
        low, width = edges[:, starts], np.maximum(edges[:, ends] - edges[:, starts], 1e-30)
        centres = (edges[:, 1:] + edges[:, :-1]) / 2

        def inside(moment):
            running = np.pad(np.cumsum(sums[:, 1:-1] * centres**moment, axis=1), ((0, 0), (1, 0)))
            return running[:, ends] - running[:, starts]

        above = np.cumsum(sums[:, ::-1], axis=1)[:, ::-1][:, ends + 1]
        if power == 1:
            return above + (inside(1) - low * inside(0)) / width
        return above + (inside(2) - 2 * low * inside(1) + low**2 * inside(0)) / width**2

    def propose(self, sample, residuals, curvatures):
        sums = native.histograms(self._bins, sample, len(QUANTILES) + 1, residuals, curvatures)
        by_residual, by_curvature = (values[self._features] for values in sums)
        mean = self._spans(by_curvature, 1) / curvatures.sum()
        variance = np.maximum(self._spans(by_curvature, 2) - mean**2 * curvatures.sum(), 0)
        gains = (self._spans(by_residual, 1) - mean * residuals.sum()) ** 2 / (variance + self._ridge / 4)
        lows, highs = self._edges[:, self._starts], self._edges[:, self._ends]
        # A ramp within the rounding of its feature would be a step that falls differently on another machine.
        gains[highs - lows <= 1e-3 * (self._edges[:, -1:] - self._edges[:, :1])] = 0
        best = gains.argmax(axis=1)
        chosen = np.argsort(-gains.max(axis=1), kind="stable")[: min(PROPOSALS, np.count_nonzero(gains.max(axis=1)))]
        low, high = lows[chosen, best[chosen]], highs[chosen, best[chosen]]
        return Ramps(self._features[chosen], (low + high) / 2, 2 / (high - low))


def _best_additions(gradient, hessian, held, count):
    """Picks proposals one by one, each by what it gains when all weights so far may change with it."""
    factor = scipy.linalg.cholesky(hessian[:held, :held], lower=True)
    shared = scipy.linalg.solve_triangular(factor, hessian[:held, held:], lower=True)
    gradient = gradient[held:] - shared.T @ scipy.linalg.solve_triangular(factor, gradient[:held], lower=True)
    hessian = hessian[held:, held:] - shared.T @ shared
    chosen = []
    for _ in range(min(count, len(gradient))):
        gains = gradient**2 / np.maximum(hessian.diagonal(), 1e-30)
        gains[chosen] = -1
        chosen.append(gains.argmax())
        pivot = hessian[chosen[-1]] / hessian[chosen[-1], chosen[-1]]
        gradient, hessian = gradient - gradient[chosen[-1]] * pivot, hessian - np.outer(hessian[chosen[-1]], pivot)
    return held + np.array(chosen, int)


def _most_useful(weights, hessian, count):
    """Drops ramps one by one, each time the one that the others can best make up for. Returns indices and weights."""
    inverse, is_kept = np.linalg.inv(hessian), np.ones(len(weights), bool)
    while is_kept.sum() > count:
        losses = np.where(is_kept, weights**2 / np.maximum(inverse.diagonal(), 1e-30), np.inf)
        dropped = 1 + losses[1:].argmin()
        pivot = inverse[dropped] / inverse[dropped, dropped]
        weights, inverse = weights - weights[dropped] * pivot, inverse - np.outer(inverse[dropped], pivot)
        is_kept[dropped] = False
    return np.flatnonzero(is_kept), weights[is_kept]


class _Fit:
    def __init__(self, problem, rng):
        self.problem, self.rng = problem, rng
        self.proposer = _Proposer(problem, rng)
        self.ramps, self.weights = CONSTANT, np.zeros(1)
        self.odds = problem.offsets

    def _ridges(self, count):
        return self.problem.ridge * np.append(1e-3, np.ones(count - 1))

    def _loss(self, odds, weights):
        misfit = np.logaddexp(0, np.where(self.problem.labels, -odds, odds))
        return np.sum(self.problem.weights * misfit) + np.sum(self._ridges(len(weights)) * weights**2) / 2

    def _odds_of(self, ramps, weights):
        return self.problem.offsets + native.weighted_ramp_sums(self.problem.clips, self.problem.rows, ramps, weights)

    def _sample(self, size):
        """Clips drawn by their say in the next step, with residuals and curvatures that make up for the draw."""
        probabilities = scipy.special.expit(self.odds)
        residuals = self.problem.weights * (self.problem.labels - probabilities)
        curvatures = self.problem.weights * probabilities * (1 - probabilities)
        say = np.abs(residuals) + curvatures
        chances = np.minimum(size * say / say.sum(), 1)
        sample = np.flatnonzero(self.rng.random(len(say)) < chances)
        return sample, residuals[sample] / chances[sample], curvatures[sample] / chances[sample]

    def _descend(self, ramps, weights, step):
        """Takes as much of a Newton step as lowers the loss."""
        before, change = self._loss(self.odds, weights), self._odds_of(ramps, weights + step) - self.odds
        share = next(
            (
                share
                for share in (1, 0.5, 0.25, 0.1)
                if self._loss(self.odds + share * change, weights + share * step) < before
            ),
            0,
        )
        self.ramps, self.weights, self.odds = ramps, weights + share * step, self.odds + share * change

    def improve(self, additions, limit, sample_size):
        sample, residuals, curvatures = self._sample(sample_size)
        held = len(self.ramps)
        ramps = self.ramps + self.proposer.propose(sample, residuals, curvatures) if additions else self.ramps
        weights, ridges = np.pad(self.weights, (0, len(ramps) - held)), self._ridges(len(ramps))
        gradient, hessian = native.ramp_derivatives(
            self.problem.clips, self.problem.rows[sample], ramps, residuals, curvatures
        )
        gradient, hessian = gradient - ridges * weights, hessian + np.diag(ridges)

        kept = np.arange(held)
        if additions:
            kept = np.append(kept, _best_additions(gradient, hessian, held, additions))
        hessian = hessian[np.ix_(kept, kept)]
        self._descend(
            ramps[kept], weights[kept], scipy.linalg.cho_solve(scipy.linalg.cho_factor(hessian), gradient[kept])
        )
        if len(kept) > limit:
            kept, self.weights = _most_useful(self.weights, hessian, limit)
            self.ramps = self.ramps[kept]
            self.odds = self._odds_of(self.ramps, self.weights)


def fit(problem, count, rng):
    """`count` ramps, of which CONSTANT is the first, and their weights in log odds."""
    state = _Fit(problem, rng)
    while len(state.ramps) < count:
        state.improve(min(RAMPS_PER_ROUND, 4 + len(state.ramps)), count, ROUND_CLIPS)
    for _ in range(TRADING_ROUNDS):
        state.improve(RAMPS_PER_ROUND, count, 2 * ROUND_CLIPS)
    for _ in range(FINAL_STEPS):
        state.improve(0, count, FINAL_CLIPS)
    return state.ramps, state.weights
