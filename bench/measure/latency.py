"""Section 3: from a key press reaching the program to the tempo display painted."""

import time
from pathlib import Path

from .harness import RITMOVA_TITLE, App, run
from .stats import percentile

def pair_latencies(lines):
    """For each Space press, in ms: to the start and the end of the first Led1 paint after it,
    to the window's flush after that paint, and from the server's stamp to the paint's end."""
    keys, paints, flushes = [], [], []
    for line in lines:
        parts = line.split()
        if parts[0] == "key":
            keys.append((int(parts[1]), int(parts[2])))
        elif parts[0] == "paint" and len(parts) == 3:
            paints.append((int(parts[1]), int(parts[2])))
        elif parts[0] == "flush":
            flushes.append(int(parts[1]))
    spans = {"start": [], "paint": [], "flush": [], "server": []}
    for index, (arrived, stamp) in enumerate(keys):
        following = keys[index + 1][0] if index + 1 < len(keys) else float("inf")
        paint = next((p for p in paints if arrived < p[1] and p[0] < following), None)
        if paint is None:
            continue
        end, start = paint
        spans["start"].append((start - arrived) / 1e6)
        spans["paint"].append((end - arrived) / 1e6)
        spans["server"].append(end / 1e6 - stamp)
        flush = next((f for f in flushes if end <= f < following), None)
        if flush is not None:
            spans["flush"].append((flush - arrived) / 1e6)
    return len(keys), spans


def schedstat(pid):
    """CPU time and time spent waiting for a CPU, in ns, summed over the process's threads."""
    cpu = wait = 0
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            fields = (task / "schedstat").read_text().split()
            cpu, wait = cpu + int(fields[0]), wait + int(fields[1])
        except (OSError, ValueError, IndexError):
            pass
    return cpu, wait


def tap(args):
    """Taps the program with the probe loaded. Returns the presses that reached it, the spans
    of pair_latencies, the driver's lateness in ms and CPU and wait per tap in ms; None when the
    program showed no window."""
    app = App(args.display, args.ritmova, tap_param=2, probe=args.probe)
    try:
        if app.wait_probe("firstpaint", 30) is None or not app.find_window(RITMOVA_TITLE):
            return None
        app.activate()
        time.sleep(0.3)  # settled before the CPU accounting starts
        before = schedstat(app.pid)
        # Uneven intervals with a count of 2, so that every tap changes the tempo shown.
        driver = run([*args.realtime, str(args.tapdriver), "--intervals", "25,29,33",
                      "--taps", str(args.taps), "--hold", "10"],
                     env=args.display.env, timeout=600)
        time.sleep(0.5)  # the last taps' paints belong to the CPU accounted
        after = schedstat(app.pid)
        keys, spans = pair_latencies(app.probe_lines())
        lateness = [float(l.split()[1]) for l in driver.stdout.splitlines() if l.strip()]
    finally:
        app.stop()
    per_tap = [(a - b) / 1e6 / max(keys, 1) for a, b in zip(after, before)]
    return keys, spans, lateness, per_tap


def row(name, values):
    return (f"| {name} | {len(values)} | {percentile(values, 0.5):.3f} | "
            f"{percentile(values, 0.99):.3f} | {max(values):.3f} |")


def section(args):
    lines = ["## 3. Tap-to-screen latency", ""]
    measured = tap(args)
    if measured is None:
        return lines + ["Not run: the program did not show its window.", ""]
    keys, spans, lateness, (cpu_per_tap, wait_per_tap) = measured
    if not spans["paint"]:
        return lines + [f"No Led1 repaint followed any of the {keys} presses that reached the "
                        "program: the window has no widget named Led1, or taps do not reach it.",
                        ""]
    p99 = percentile(spans["paint"], 0.99)
    return lines + [
        f"`tapdriver --intervals 25,29,33 --taps {args.taps} --hold 10` against ritmova with "
        "averaging count 2 (so that every tap changes the tempo shown), with the probe loaded. "
        "Start: the first ShortcutOverride or KeyPress event of the press reaching the "
        "application's event filter. End: the end of `Led1`'s paintEvent (the probe delivers "
        "the paint itself and stamps its return). Also shown: to the start of that paint, to "
        "the end of the window's UpdateRequest (painting finished and handed to the X server), "
        "and from the X server's timestamp of the press (whole ms, so up to 1 ms more) to the "
        f"end of the paint. {keys} presses reached the program; the driver sent them "
        f"{percentile(lateness, 0.5):.3f} ms (p50) / {percentile(lateness, 0.99):.3f} ms (p99) "
        "after their scheduled times.", "",
        "| Span | taps | p50 ms | p99 ms | max ms |",
        "|---|---|---|---|---|",
        row("key press reaches the program → start of Led1 paint", spans["start"]),
        row("key press reaches the program → end of Led1 paint", spans["paint"]),
        row("key press reaches the program → window flushed", spans["flush"]),
        row("X server stamps the press → end of Led1 paint", spans["server"]), "",
        f"Where the time goes: the program used {cpu_per_tap:.3f} ms of CPU per tap (all its "
        f"threads, press and release, /proc/PID/task/*/schedstat) and its threads waited "
        f"{wait_per_tap:.3f} ms per tap for a CPU held by other processes.", "",
        f"Goal p99 < 2 ms: {'met' if p99 < 2 else 'not met'} (p99 {p99:.3f} ms).", "",
    ]
