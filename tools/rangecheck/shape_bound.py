#!/usr/bin/env python3
# How far any range of the form slope +- w * (least-squares half width) can go, w chosen from the
# shape of the offsets from the line and at most `largest`: the best lowest-cell coverage over the
# phase-correction grid of tst_TapCoverage while independent errors are covered at most
# `ceiling` of the time. Given a shape, the slope's error in units of the least-squares standard
# error has the density [(u + tau' c)' S^-1 (u + tau' c)]^(-(n-1)/2) for a cell's covariance S,
# so a linear programme over sampled shapes picks the best w for each (in-sample: a little above
# what any rule reaches). Needs python3-numpy and python3-scipy.
# Usage: shape_bound.py taps ceiling largest [shapes_per_cell]   e.g. shape_bound.py 5 0.97 3 60
import math
import sys

import numpy as np
from scipy import stats
from scipy.optimize import linprog
from scipy.sparse import coo_matrix


def asynchrony_covariance(n, alpha, motor_ratio):
    """Covariance of the asynchronies of n taps, timekeeper SD 1, motor SD motor_ratio."""
    i = np.arange(n)
    lag = np.abs(np.subtract.outer(i, i))
    m2 = motor_ratio * motor_ratio
    phi = 1 - alpha
    carried = (1 + alpha * alpha * m2) / (1 - phi * phi)
    covariance = carried * phi**lag - alpha * m2 * np.where(lag > 0, phi ** np.maximum(lag - 1, 0), 0)
    return covariance + m2 * np.eye(n)


n, ceiling, largest = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3])
per_cell = int(sys.argv[4]) if len(sys.argv) > 4 else 60
rng = np.random.default_rng(5)
i = np.arange(n, dtype=float)
c = i - i.mean()
sxx = c @ c
X = np.stack([np.ones(n), i], 1)
residual_maker = np.eye(n) - X @ np.linalg.inv(X.T @ X) @ X.T
centre = np.eye(n) - 1.0 / n
t975 = stats.t.ppf(0.975, n - 2)
taus = np.linspace(-largest * t975 * 1.6, largest * t975 * 1.6, 801)
step = taus[1] - taus[0]
levels = t975 * np.array([0.5, 0.6, 0.8, 1.0, 1.2, 1.5, 2.0, 2.5, 3.0])  # from the rough share up
levels = levels[levels <= largest * t975 + 1e-9]
cells = []
for alpha in [0.1, 0.25, 0.5, 0.75, 1.0]:
    for tempo in [60, 120, 200]:
        beat = 60000 / tempo
        for share, motor in [(0.02, 2), (0.02, 10), (0.035, 5), (0.05, 2), (0.05, 10)]:
            cells.append(((alpha, tempo, share, motor),
                          asynchrony_covariance(n, alpha, motor / (share * beat))))


def shapes(covariance, count):
    y = rng.standard_normal((count, n)) @ np.linalg.cholesky(covariance).T
    r = y @ residual_maker
    return r / np.linalg.norm(r, axis=1, keepdims=True)


U = np.concatenate([shapes(np.eye(n), 4 * per_cell)] + [shapes(S, per_cell) for _, S in cells])
N = len(U)
scaled = taus / math.sqrt((n - 2) * sxx)


def conditional(covariance):
    inverse = np.linalg.pinv(centre @ covariance @ centre)
    a = np.einsum('ni,ij,nj->n', U, inverse, U)
    b = U @ inverse @ c
    q = a[:, None] + 2 * b[:, None] * scaled[None] + (c @ inverse @ c) * scaled[None] ** 2
    density = q ** (-(n - 1) / 2)
    mass = density.sum(1) * step
    logdet = np.linalg.slogdet(centre @ covariance @ centre + np.ones((n, n)) / n)[1]
    held = np.stack([(density * (np.abs(taus) <= w)).sum(1) * step / mass for w in levels], 1)
    return mass, logdet, held


mass0, logdet0, held0 = conditional(np.eye(n))
shape_density, held = [], []
for _, S in cells:
    mass, logdet, h = conditional(S)
    shape_density.append(mass * np.exp(-0.5 * (logdet - logdet0)) / mass0)
    held.append(h)
shape_density = np.array(shape_density)
mixture = np.array([4 * per_cell] + [per_cell] * len(cells), float)
mixture /= mixture.sum()
proposal = mixture[0] + (mixture[1:, None] * shape_density).sum(0)
L = len(levels)
variables = N * L + 1
objective = np.zeros(variables)
objective[-1] = -1
rows, bounds = [], []
for k in range(len(cells)):
    row = np.zeros(variables)
    row[:-1] = -(held[k] * (shape_density[k] / proposal / N)[:, None]).ravel()
    row[-1] = 1
    rows.append(row)
    bounds.append(0)
row = np.zeros(variables)
row[:-1] = (held0 * (1 / proposal / N)[:, None]).ravel()
rows.append(row)
bounds.append(ceiling)
one_width = coo_matrix((np.ones(N * L), (np.repeat(np.arange(N), L), np.arange(N * L))),
                       shape=(N, variables)).tocsr()
result = linprog(objective, A_ub=np.array(rows), b_ub=bounds, A_eq=one_width, b_eq=np.ones(N),
                 bounds=(0, 1), method='highs')
x = result.x[:-1].reshape(N, L)
independent = (held0 * x * (1 / proposal / N)[:, None]).sum()
print(f"{n} taps, w up to {largest} x least squares, independent errors at most {ceiling:.0%}: "
      f"lowest cell {result.x[-1]:.1%} (independent {independent:.1%})")
used = (x * (1 / proposal / N)[:, None]).sum(0)
print("share of independent windows at each w:",
      ", ".join(f"{w / t975:.1f}: {u:.2f}" for w, u in zip(levels, used) if u > 0.005))
