#!/usr/bin/env python3
# The stated range of the beat for a sequence of taps at a count of 8 or less, worked out apart
# from TapStatistics: there the range is the interval mean's alone. The mean interval of the
# window (the last count + 1 taps), t times the SD of the sequence's recent intervals (at most
# 16, without its first two once they have left the window, at least the window's) over the root
# of the window's number of intervals, at least 1 ms over that number; then the slow end allows
# 5 % of the first interval and 2.5 % of the second while they are in the window.
# Usage: short_range.py COUNT "0 500 1000 1510 2000" ...
import math, sys
# Student's t, 97.5th percentile, from a printed table (1 to 15 degrees of freedom).
T975 = [12.7062047, 4.30265273, 3.18244631, 2.77644511, 2.57058184, 2.44691185, 2.36462425,
        2.30600414, 2.26215716, 2.22813885, 2.20098516, 2.17881283, 2.16036866, 2.14478669,
        2.13144955]

def stated(count, taps):
    intervals = [b - a for a, b in zip(taps, taps[1:])]
    m = min(len(intervals), count)
    window = intervals[-m:]
    dropped = len(intervals) - m
    pool = max(m, min(len(intervals) - 2, 16))
    spread = intervals[-pool:]
    mean_spread = sum(spread) / pool
    sd = math.sqrt(sum((x - mean_spread) ** 2 for x in spread) / (pool - 1))
    beat = sum(window) / m
    half = max(T975[pool - 2] * sd / math.sqrt(m), 1.0 / m)
    lowest = 60000 / (beat + half)
    highest = 60000 / (beat - half) if beat > half else float('inf')
    fast = (0.05 if dropped == 0 else 0) + (0.025 if dropped <= 1 else 0)
    lowest -= 60000 / beat * fast / m
    return lowest, highest

count = int(sys.argv[1])
for arg in sys.argv[2:]:
    taps = [float(v) for v in arg.split()]
    print(arg[:50], "-> %.6f %.6f" % stated(count, taps))
