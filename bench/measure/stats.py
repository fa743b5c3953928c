"""Summaries of measured values, as the report's table cells use them."""

import statistics


def percentile(values, fraction):
    ordered = sorted(values)
    if not ordered:
        return float("nan")
    index = min(len(ordered) - 1, max(0, round(fraction * (len(ordered) - 1))))
    return ordered[index]


def spread(values, unit="", digits=1):
    """Median with minimum and maximum, as one table cell."""
    if not values:
        return "no data"
    f = f"{{:.{digits}f}}"
    return (f"{f.format(statistics.median(values))}{unit} "
            f"({f.format(min(values))}–{f.format(max(values))})")
