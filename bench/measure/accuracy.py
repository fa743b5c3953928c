"""Section 5: the tempo copied after taps at planned moments, against the tempo tapped and the
tempo of the X server's own stamps, quiet and with the program frozen in the middle."""

import subprocess
import threading

from .harness import (CLIPBOARD_PLACEHOLDER, RITMOVA_TITLE, App, Display, TapTempo, copied_text,
                      set_clipboard)
from .stats import spread

CASES = [  # interval in ms, averaging count; a run taps count + 1 times
    (500, 16),
    (450, 4),
    (400, 8),
    (333, 8),
    (250, 8),
]
FREEZE_MS = 200


def allowed_spread(interval, count):
    return 2 * (60000 / (interval - 1) - 60000 / interval) / count


def parse_tempo(text):
    try:
        return float(text.replace(",", "."))
    except ValueError:
        return None


def driver_command(args, app, peer, interval, count, frozen):
    taps = count + 1
    driver = [*args.realtime, str(args.tapdriver), "--interval", str(interval), "--taps", str(taps),
              "--start-delay", "100"]
    if frozen:
        driver += ["--freeze-pid", str(app.pid), "--freeze-before", str(taps // 2 + 1),
                   "--freeze-ms", str(FREEZE_MS)]
        if peer:
            driver += ["--freeze-pid", str(peer.pid)]
    if peer:
        driver += ["--echo-fd", str(peer.master)]
    return driver


def accuracy_run(args, display, app, interval, count, frozen):
    """One run of count + 1 taps; returns Ritmova's, taptempo's and the stamps' tempo (each
    None if none)."""
    app.click("RES")
    set_clipboard(display, CLIPBOARD_PLACEHOLDER)
    peer = TapTempo(count) if args.taptempo else None
    driver = driver_command(args, app, peer, interval, count, frozen)
    taps_out = subprocess.run(driver, check=False, capture_output=True, text=True,
                              pass_fds=[peer.master] if peer else [], env=display.env,
                              timeout=120).stdout
    stamped = stamped_tempo(taps_out)
    # The taps reach the program before the click: the X server keeps their order.
    app.click("COPY")
    ritmova = parse_tempo(copied_text(display, CLIPBOARD_PLACEHOLDER))
    theirs = None
    if peer:
        theirs = peer.last_tempo(count)
        peer.stop()
    return ritmova, theirs, stamped


def stamped_tempo(driver_output):
    """The tempo that the X server's own stamps of the presses give, averaged as Ritmova does:
    the mean of the per-interval tempos. None when the server gave no stamps."""
    stamps = [int(l.split()[2]) for l in driver_output.splitlines() if len(l.split()) == 3]
    if len(stamps) < 2 or min(stamps) < 0:
        return None
    intervals = [b - a for a, b in zip(stamps, stamps[1:])]
    if min(intervals) <= 0:
        return None
    return sum(60000 / i for i in intervals) / len(intervals)


def accuracy_cases(args, display, cases, results):
    for interval, count in cases:
        app = App(display, args.ritmova, tap_param=count)
        try:
            if not app.find_window(RITMOVA_TITLE):
                continue
            app.activate()
            for frozen in (False, True):
                results[(interval, count, frozen)] = [
                    accuracy_run(args, display, app, interval, count, frozen)
                    for _ in range(args.runs)]
        finally:
            app.stop()


def withheld_runs(args, display, results):
    """The 500 ms x 16 frozen case once more, with the probe clearing each key press's timestamp
    so that the program reads the clock when its handler runs."""
    app = App(display, args.ritmova, tap_param=16, probe=args.probe,
              probe_env={"RITMOVA_PROBE_DROP_STAMPS": "1"})
    try:
        if app.find_window(RITMOVA_TITLE):
            app.activate()
            results["withheld"] = [accuracy_run(args, display, app, 500, 16, True)
                                   for _ in range(min(5, args.runs))]
    finally:
        app.stop()


def run_groups(args):
    """The cases in two groups of about equal length, each on a display of its own; the
    withheld runs after the second group. Returns the results by case and the withheld runs."""
    results = {}
    groups = [CASES[:2], CASES[2:]]
    second = Display(args.realtime)
    try:
        workers = [
            threading.Thread(target=accuracy_cases, args=(args, args.display, groups[0], results)),
            threading.Thread(target=lambda: (accuracy_cases(args, second, groups[1], results),
                                             withheld_runs(args, second, results)))]
        for worker in workers:
            worker.start()
        for worker in workers:
            worker.join()
    finally:
        second.close()
    withheld = results.pop("withheld", [])
    return results, withheld


def method_lines(args):
    return [
        f"`tapdriver` presses Space count + 1 times at the interval (XTest, scheduled on "
        "absolute CLOCK_MONOTONIC times, XSync after each event), then COPY is clicked with "
        "xdotool and the clipboard read with xclip. Frozen: the driver stops the program "
        f"(SIGSTOP) 5 ms before the middle press and continues it {FREEZE_MS} ms after that "
        "press. A fresh program per case with the count in tap.ini; Res is clicked before each "
        "run. The cases run in two groups of about equal length on two Xvfbs side by side, which "
        "halves the time and leaves each display quiet between its own taps. "
        f"{args.runs} runs per row.", "",
        "Tapped: copied tempo − 60000 / interval, the goal as set; allowed ±2·(60000/(I−1) − "
        "60000/I)/N. Stamps: the tempo that the X server's own timestamps of the presses give "
        "(tapdriver reads them back through XInput 2 raw events), averaged as Ritmova does, − "
        "60000 / interval: how far the machine itself was off the schedule. Program: copied "
        "tempo − that stamped tempo: Ritmova's own error, which rounding to two decimals bounds "
        "by 0.005.", "",
        "| Interval × count | mode | allowed ± | within vs tapped | worst vs tapped "
        "| worst stamps vs schedule | within vs stamps | worst program vs stamps |",
        "|---|---|---|---|---|---|---|---|"]


def worst(values):
    return f"{max(values, key=abs):+.3f}" if values else "no data"


def case_row(interval, count, mode, runs):
    """One table row, with the runs outside the allowed spread of the tapped tempo and of the
    stamped tempo."""
    tapped = 60000 / interval
    allowed = allowed_spread(interval, count)
    devs = [r[0] - tapped for r in runs if r[0] is not None]
    drift = [r[2] - tapped for r in runs if r[2] is not None]
    own = [r[0] - r[2] for r in runs if r[0] is not None and r[2] is not None]
    within = sum(1 for d in devs if abs(d) <= allowed + 1e-9)
    own_within = sum(1 for d in own if abs(d) <= allowed + 1e-9)
    row = (f"| {interval} ms × {count} | {mode} | {allowed:.3f} | "
           f"{within} / {len(runs)} | {worst(devs)} | {worst(drift)} | "
           f"{own_within} / {len(runs)} | {worst(own)} |")
    return row, len(runs) - within, len(runs) - own_within


def table_lines(results):
    lines, failures, own_failures = [], [], []
    for interval, count in CASES:
        for frozen in (False, True):
            mode = "frozen" if frozen else "quiet"
            row, failed, own_failed = case_row(interval, count, mode,
                                               results[(interval, count, frozen)])
            lines.append(row)
            if failed:
                failures.append(f"{interval} ms × {count} {mode} ({failed})")
            if own_failed:
                own_failures.append(f"{interval} ms × {count} {mode} ({own_failed})")
    return lines + [
        "", "Goal, every run within the allowed spread of the tapped tempo: "
        + ("met." if not failures else
           "not met in " + ", ".join(failures) + " (failed runs in brackets)."),
        "Against the presses as the X server stamped them: "
        + ("every run within the allowed spread." if not own_failures else
           "outside in " + ", ".join(own_failures) + "."), ""]


def withheld_lines(withheld):
    copied = [r[0] for r in withheld if r[0] is not None]
    if not copied:
        return []
    return [
        "What the frozen case guards against: the 500 ms × 16 frozen run repeated "
        f"{len(withheld)} times with the probe clearing each key press's timestamp, so that "
        "the program falls back to reading the clock when its handler runs. The press "
        "during the freeze is then taken 200 ms late (a 700 ms and a 300 ms interval where "
        "500 and 500 were tapped, 122.86 bpm in theory): copied "
        f"{spread(copied, digits=2)}, worst deviation {max((c - 120 for c in copied), key=abs):+.3f} "
        "against the allowed ±0.030.", ""]


def section(args):
    """The section's lines and the results by (interval, count, frozen), which section 6
    reports taptempo's side of."""
    lines = ["## 5. Timing accuracy end to end", ""]
    results, withheld = run_groups(args)
    if len(results) < 2 * len(CASES):
        return lines + ["Not run: the program did not show its window.", ""], {}
    lines += method_lines(args) + table_lines(results) + withheld_lines(withheld)
    return lines, results
