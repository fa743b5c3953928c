#!/usr/bin/env python3
# The thresholds of TapStatistics' shape rule. For independent Gaussian errors the lag-1
# correlation of the offsets from the fitted line does not depend on the slope's error, so a range
# of the rough share of least squares' below the threshold and the smooth share above it (the
# program's RoughShares and SmoothShares) covers the beat F(rough) p + F(smooth) (1 - p) of the
# time, p the share of windows below the threshold and F the two-sided Student's t probability. For each window length, p is solved for the coverage
# aimed at and the threshold is that quantile of the correlation, from simulated windows.
# Needs python3-numpy and python3-scipy. Usage: shape_thresholds.py [coverage [samples]]
import sys
import numpy as np
from scipy import stats

FIRST, LAST = 5, 49


SHARE_TAPS = [5, 9, 17, 49]


def share_at(n, shares):
    """The program's shares: set at SHARE_TAPS, straight between them."""
    return float(np.interp(n, SHARE_TAPS, shares))


def rough_share(n):
    return share_at(n, [0.4, 0.5, 0.5, 0.8])


def smooth_share(n):
    return share_at(n, [4.0, 3.0, 3.0, 2.0])


coverage = float(sys.argv[1]) if len(sys.argv) > 1 else 0.96
samples = int(sys.argv[2]) if len(sys.argv) > 2 else 400000
rng = np.random.default_rng(3)
thresholds = []
for n in range(FIRST, LAST + 1):
    t = stats.t.ppf(0.975, n - 2)
    rough = 2 * stats.t.cdf(rough_share(n) * t, n - 2) - 1
    smooth = 2 * stats.t.cdf(smooth_share(n) * t, n - 2) - 1
    share = (smooth - coverage) / (smooth - rough)
    i = np.arange(n, dtype=float)
    X = np.stack([np.ones(n), i], 1)
    residual_maker = np.eye(n) - X @ np.linalg.solve(X.T @ X, X.T)
    correlations = []
    for _ in range(samples // 100000):
        r = rng.standard_normal((100000, n)) @ residual_maker
        correlations.append((r[:, 1:] * r[:, :-1]).sum(1) / (r * r).sum(1))
    thresholds.append(np.quantile(np.concatenate(correlations), share))
print(", ".join(f"{q:.4f}" for q in thresholds))
