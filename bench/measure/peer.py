"""Section 6: Debian's taptempo, tapped together with Ritmova during section 5's runs."""

from .accuracy import CASES
from .harness import run
from .stats import spread


def case_row(interval, count, frozen, pairs):
    tapped = 60000 / interval
    ours = [p[0] for p in pairs if p[0] is not None]
    theirs = [p[1] for p in pairs if p[1] is not None]

    def worst(vs):
        return f"{max((v - tapped for v in vs), key=abs):+.3f}" if vs else "no data"

    return (f"| {interval} ms × {count} | {'frozen' if frozen else 'quiet'} | "
            f"{tapped:.3f} | {spread(ours, digits=2)} | {spread(theirs, digits=2)} | "
            f"{worst(ours)} | {worst(theirs)} |")


def section(args, results):
    lines = ["## 6. Side by side with taptempo", ""]
    if not args.taptempo:
        return lines + ["Not run: taptempo is not installed.", ""]
    version = run(["dpkg-query", "-W", "-f=${Version}", "taptempo"]).stdout.strip()
    lines += [
        f"Debian's `taptempo` {version} (`taptempo -p 2 -s N`: two decimals, the last N "
        "intervals) ran on a pseudo-terminal during every run of section 5; `tapdriver --echo-fd` "
        "wrote its newline right after each XTest press, so both programs got the same taps. "
        "taptempo times a tap when it reads the line; in the frozen runs it was stopped and "
        "continued together with Ritmova.", "",
        "| Interval × count | mode | tapped bpm | Ritmova median (min–max) "
        "| taptempo median (min–max) | Ritmova worst dev. | taptempo worst dev. |",
        "|---|---|---|---|---|---|---|"]
    if not results:
        return lines + ["No results: section 5 did not run.", ""]
    for interval, count in CASES:
        for frozen in (False, True):
            lines.append(case_row(interval, count, frozen, results[(interval, count, frozen)]))
    return lines + [""]
