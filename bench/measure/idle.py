"""Section 4: what the programs cost while nobody taps, and Ritmova's memory after many taps."""

import os
import subprocess
import time

from .harness import BARE_TITLE, RITMOVA_TITLE, App, Display

PROGRAMS = ("bare window", "ritmova")


def counters(app):
    return app.cpu_ns(), app.ticks(), app.wakeups()


def leave_alone(args):
    """What each idle program used while left alone: CPU ns, ticks and wake-ups, by name."""
    apps = {"bare window": App(args.display, args.build / "bench" / "barewindow"),
            "ritmova": App(args.display, args.ritmova)}
    try:
        titles = {"bare window": BARE_TITLE, "ritmova": RITMOVA_TITLE}
        for name, app in apps.items():
            app.find_window(titles[name])
        time.sleep(2)
        before = {n: counters(a) for n, a in apps.items()}
        time.sleep(args.idle_seconds)
        after = {n: counters(a) for n, a in apps.items()}
    finally:
        for app in apps.values():
            app.stop()
    return {n: [a - b for a, b in zip(after[n], before[n])] for n in apps}


def start_soak(args, display):
    return App(display, args.ritmova, tap_param=4, probe=args.probe,
               probe_env={"RITMOVA_PROBE_SOAK": str(args.soak_taps)})


def soak_result(soaker):
    """The soak's lines (taps, RSS KiB, elapsed ms) once the probe has ended the program."""
    try:
        soaker.process.wait(timeout=600)
    except subprocess.TimeoutExpired:
        pass
    return [l.split()[1:] for l in soaker.probe_lines() if l.startswith("soak ")]


def idle_lines(args, used):
    hz = os.sysconf("SC_CLK_TCK")
    lines = [
        f"Both programs shown side by side on one display and left alone for "
        f"{args.idle_seconds} s (after 2 s to settle); Ritmova's inactivity timer elapses every "
        "2.5 s all the while. CPU time from the scheduler's per-thread accounting "
        "(/proc/PID/task/*/schedstat), utime + stime from /proc/PID/stat (in "
        f"{1000 // hz} ms ticks), and context switches (wake-ups) of all threads.", "",
        "| Program | CPU ms (schedstat) | utime+stime ms | CPU per minute ms | wake-ups per s |",
        "|---|---|---|---|---|"]
    for name in PROGRAMS:
        cpu_ns, ticks, wakeups = used[name]
        cpu = cpu_ns / 1e6
        ticks = ticks * 1000 / hz
        wakes = wakeups / args.idle_seconds
        lines.append(f"| {name} | {cpu:.1f} | {ticks:.0f} | {cpu * 60 / args.idle_seconds:.1f} | "
                     f"{wakes:.2f} |")
    return lines + [""]


def soak_lines(args, soaked):
    if not soaked:
        return ["Memory soak not run: the program did not take the injected taps.", ""]
    lines = [
        f"Memory after many taps (on a second Xvfb during the idle minute): the probe sends "
        f"{args.soak_taps} Space presses and releases to Ritmova's window (count 4) as "
        "QKeyEvents delivered through the window as the X server's are, with recent event "
        "timestamps 1, 1, 2 ms apart (the program trusts only stamps of the last seconds, so "
        "this is about as fast as taps can come), in batches with the event loop run between "
        "so that the display repaints, and reads VmRSS along the way.", "",
        "| taps | RSS KiB | elapsed ms |", "|---|---|---|"]
    lines += [f"| {n} | {rss} | {ms} |" for n, rss, ms in soaked]
    growth = int(soaked[-1][1]) - int(soaked[0][1])
    lines += ["", f"RSS after {soaked[-1][0]} taps − RSS after {soaked[0][0]}: {growth} KiB "
              f"({'no growth' if growth <= 0 else 'growth'}).", ""]
    return lines


def section(args):
    """The idle programs on one display; the memory soak at the same time on another."""
    soak_display = Display(args.realtime)
    soaker = None
    try:
        soaker = start_soak(args, soak_display)
        used = leave_alone(args)
        soaked = soak_result(soaker)
    finally:
        if soaker:
            soaker.stop()
        soak_display.close()
    return (["## 4. Idle cost and steadiness", ""] + idle_lines(args, used)
            + soak_lines(args, soaked))
