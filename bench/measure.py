#!/usr/bin/env python3
"""Runs Ritmova's benchmarks under a private Xvfb and writes docs/benchmarks.md.

Started by bench/run, which builds what this needs into build-bench/ first. Every program
under test runs from a copy in a fresh temporary folder, because Ritmova keeps tap.ini beside
its executable.
"""

import argparse
import datetime
import os
import pty
import re
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

RITMOVA_TITLE = "Orvex Ritmova free V1.0"
BARE_TITLE = "Bare Qt 6 Widgets window"
COPY_BUTTON = (189 + 75 // 2, 135 + 33 // 2)  # centre of COPY in client coordinates
RES_BUTTON = (274 + 40 // 2, 135 + 33 // 2)  # centre of Res
ACCURACY_CASES = [  # interval in ms, averaging count; a run taps count + 1 times
    (500, 16),
    (450, 4),
    (400, 8),
    (333, 8),
    (250, 8),
]
FREEZE_MS = 200


# ---------------------------------------------------------------- small helpers


def run(cmd, **kwargs):
    return subprocess.run(cmd, check=False, capture_output=True, text=True, **kwargs)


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


def clipboard(display):
    return run(["xclip", "-o", "-selection", "clipboard"], env=display.env,
               timeout=5).stdout.strip()


def set_clipboard(display, text):
    subprocess.run(["xclip", "-i", "-selection", "clipboard"], input=text, text=True,
                   env=display.env, timeout=5, check=False, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


class Display:
    """A private Xvfb with openbox, found through -displayfd so it never clashes."""

    def __init__(self, prefix=()):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            [*prefix, "Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
             "-nolisten", "tcp"], pass_fds=[write_end], stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read_end, 16)
            if not chunk:
                raise RuntimeError("Xvfb did not start")
            number += chunk
        os.close(read_end)
        self.name = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.name)
        self.openbox = subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        time.sleep(1.0)

    def close(self):
        for process in (self.openbox, self.xvfb):
            process.terminate()
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()


class App:
    """One program under test, started from a copy of its executable in a temporary folder."""

    def __init__(self, display, executable, tap_param=None, probe=None, probe_env=None,
                 stamp=None, arguments=(), prefix=()):
        self.display = display
        self.folder = Path(tempfile.mkdtemp(prefix="ritmova-bench-"))
        self.executable = self.folder / Path(executable).name
        shutil.copy2(executable, self.executable)
        if tap_param is not None:
            (self.folder / "tap.ini").write_text(f"[Tap]\nTapParam={tap_param}\n")
        self.probe_out = self.folder / "probe.out"
        env = dict(display.env, LC_ALL="C.UTF-8", LANG="C.UTF-8",
                   XDG_RUNTIME_DIR=str(self.folder))
        if probe:
            env.update(LD_PRELOAD=str(probe), RITMOVA_PROBE_OUT=str(self.probe_out))
            env.update(probe_env or {})
        cmd = [*prefix, *([str(stamp)] if stamp else []), str(self.executable), *arguments]
        self.process = subprocess.Popen(cmd, env=env, cwd=self.folder,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.pid = self.process.pid
        self.window = None

    def probe_lines(self):
        if not self.probe_out.exists():
            return []
        return self.probe_out.read_text().splitlines()

    def wait_probe(self, word, timeout):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            for line in self.probe_lines():
                if line.startswith(word + " "):
                    return line.split()[1:]
            if self.process.poll() is not None:
                return None
            time.sleep(0.02)
        return None

    def find_window(self, title, timeout=15):
        result = run(["timeout", str(timeout), "xdotool", "search", "--sync", "--onlyvisible",
                      "--pid", str(self.pid), "--name", "^" + re.escape(title)],
                     env=self.display.env)
        ids = result.stdout.split()
        self.window = ids[0] if ids else None
        return self.window

    def activate(self):
        run(["xdotool", "windowactivate", "--sync", self.window], env=self.display.env,
            timeout=10)

    def click(self, position):
        x, y = position
        run(["xdotool", "mousemove", "--window", self.window, str(x), str(y), "click", "1"],
            env=self.display.env, timeout=10)

    def cpu_ns(self):
        """CPU time of all threads, in ns, from the scheduler's own accounting."""
        total = 0
        for task in Path(f"/proc/{self.pid}/task").iterdir():
            try:
                total += int((task / "schedstat").read_text().split()[0])
            except (OSError, ValueError, IndexError):
                pass
        return total

    def ticks(self):
        fields = Path(f"/proc/{self.pid}/stat").read_text().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])  # utime + stime

    def wakeups(self):
        total = 0
        for task in Path(f"/proc/{self.pid}/task").iterdir():
            try:
                for line in (task / "status").read_text().splitlines():
                    if "ctxt_switches" in line:
                        total += int(line.split()[1])
            except OSError:
                pass
        return total

    def stop(self):
        if self.process.poll() is None:
            os.kill(self.pid, signal.SIGCONT)
            self.process.terminate()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


class TapTempo:
    """Debian's taptempo on a pseudo-terminal: each newline written is one tap."""

    def __init__(self, samples):
        self.pid, self.master = pty.fork()
        if self.pid == 0:
            os.execvp("taptempo", ["taptempo", "-p", "2", "-s", str(samples)])
        self.output = b""
        self.drain(0.3)

    def drain(self, seconds):
        end = time.monotonic() + seconds
        while True:
            ready, _, _ = select.select([self.master], [], [], max(0.0, end - time.monotonic()))
            if not ready:
                return
            try:
                chunk = os.read(self.master, 4096)
            except OSError:
                return
            if not chunk:
                return
            self.output += chunk

    def last_tempo(self):
        self.drain(0.2)
        found = re.findall(rb"Tempo: ([0-9.]+) bpm", self.output)
        return float(found[-1]) if found else None

    def stop(self):
        try:
            os.kill(self.pid, signal.SIGCONT)
            os.kill(self.pid, signal.SIGTERM)
            os.waitpid(self.pid, 0)
        except (ProcessLookupError, ChildProcessError):
            pass
        os.close(self.master)


# ---------------------------------------------------------------- the sections


def machine_section(args):
    model = cores = "unknown"
    for line in run(["lscpu"]).stdout.splitlines():
        if line.startswith("Model name:"):
            model = line.split(":", 1)[1].strip()
        elif line.startswith("CPU(s):"):
            cores = line.split(":", 1)[1].strip()
    qt = run(["dpkg-query", "-W", "-f=${Version}", "libqt6widgets6"]).stdout.strip()
    xvfb = run(["dpkg-query", "-W", "-f=${Version}", "xvfb"]).stdout.strip()
    kernel = os.uname().release
    commit = run(["git", "-C", str(args.source), "describe", "--always", "--dirty"]).stdout
    load = open("/proc/loadavg").read().split()[:3]
    return [
        "## Machine",
        "",
        f"- CPU: {model}, {cores} logical cores (shared with other work while measuring; "
        f"load average at the start {' '.join(load)})",
        f"- Qt {qt} (Debian), Xvfb {xvfb} with openbox, Linux {kernel}",
        (f"- Ritmova at commit {commit.strip()}, built RelWithDebInfo in build-bench/"
         if args.ritmova == args.build / "ritmova" else
         f"- Ritmova measured: {args.program_note or args.ritmova}; the tools from commit "
         f"{commit.strip()}, built RelWithDebInfo in build-bench/"),
        f"- Run on {datetime.datetime.utcnow():%Y-%m-%d %H:%M} UTC with "
        f"`bench/run --runs {args.runs} "
        f"--idle-seconds {args.idle_seconds} --taps {args.taps} --soak-taps {args.soak_taps}`",
        "- Xvfb and tapdriver " + ("ran under SCHED_FIFO priority 50 (`chrt -f 50`), standing in "
                                   "for a keyboard whose presses the kernel stamps at the "
                                   "interrupt; the programs measured ran at normal priority"
                                   if args.realtime else "ran at normal priority"),
        "",
    ]


def engine_section(args):
    lines = ["## 1. Engine cost", ""]
    candidates = sorted(p for p in args.build.rglob("*")
                        if p.is_file() and os.access(p, os.X_OK) and p.suffix == ""
                        and "engine" in p.name.lower() and "bench" in p.name.lower()
                        and "CMakeFiles" not in p.parts)
    if not candidates:
        lines += ["Not run: the Google Benchmark binary of bench/engine is not in this build.", ""]
        return lines
    binary = candidates[0]
    result = run([str(binary), "--benchmark_repetitions=5",
                  "--benchmark_report_aggregates_only=true"], timeout=300)
    lines += [f"`{binary.relative_to(args.build)} --benchmark_repetitions=5 "
              f"--benchmark_report_aggregates_only=true` (Google Benchmark; time per call):", "",
              "```", result.stdout.strip() or result.stderr.strip(), "```", ""]
    return lines


PHASES = ("application", "shown", "painted")
STARTUP_GOAL = 1.05  # times the bare window with one label
HELP_GOAL_MS = 50
# What Ritmova's resident set beyond the bare window with one label is made of, mapping by
# mapping, as profiles of the start-up (page faults with their call chains, heaptrack) show it.
RESIDENT_PARTS = {
    "libQt6Widgets": "code of the controls the label window lacks (push buttons, check box, the "
                     "track bar's and meter's bases) and of the Fusion style drawing them",
    "libQt6Gui": "painter paths, the stroker and the path clipper with which the style draws "
                 "the buttons' rounded frames",
    "libm": "hypot and atan2 with their tables, which the stroker calls for those frames",
    "heap and anonymous memory": "the controls' objects; the font engines of the captions' "
                                 "sizes and weights with their FreeType and HarfBuzz data "
                                 "(about 0.15 MiB); the style's cached button images (about "
                                 "0.05 MiB)",
    "font files": "DejaVu Sans Condensed, regular and bold (the stand-in for Tahoma), paged in "
                  "where the label window pages in DejaVu Sans",
    "the program itself": "Ritmova's own code and data",
    "libstdc++": "std::string code (the settings file's path) that Qt never touches",
    "libQt6Core": "one more 64 KiB block of code touched; no single caller stands out",
    "libc": "one more 64 KiB block of code touched; no single caller stands out",
}


def resident_parts(smaps_text, program_name):
    """The resident set in KiB by part: libraries by name, font files, heap and anonymous
    memory, the program itself."""
    parts = {}
    current = None
    for line in smaps_text.splitlines():
        fields = line.split()
        if fields and re.fullmatch(r"[0-9a-f]+-[0-9a-f]+", fields[0]):
            name = fields[5].rsplit("/", 1)[-1] if len(fields) > 5 else ""
            if name == program_name:
                current = "the program itself"
            elif re.search(r"\.(ttf|otf|pfb|ttc)$", name):
                current = "font files"
            elif name in ("", "[heap]") or name.startswith("[anon"):
                current = "heap and anonymous memory"
            else:
                current = re.sub(r"\.so[.0-9]*$", "", name)
        elif fields and fields[0] == "Rss:" and current is not None:
            parts[current] = parts.get(current, 0) + int(fields[1])
    return parts


def start_once(args, program, click=None):
    executable, arguments = program
    probe_env = {"RITMOVA_PROBE_QUIT_MS": "500"}
    maps = Path(tempfile.mkdtemp(prefix="ritmova-maps-")) / "smaps"
    probe_env["RITMOVA_PROBE_MAPS"] = str(maps)
    if click:
        probe_env["RITMOVA_PROBE_CLICK"] = click
    app = App(args.display, executable, probe=args.probe, stamp=args.stampexec,
              arguments=arguments, probe_env=probe_env)
    try:
        app.process.wait(timeout=30)
    except subprocess.TimeoutExpired:
        pass
    first = app.wait_probe("firstpaint", 1)
    memory = app.wait_probe("memory", 1)
    clicked = app.wait_probe("click", 1) if click else None
    phases = {}
    for line in app.probe_lines():
        parts = line.split()
        if parts[0] == "phase":
            phases[parts[1]] = (float(parts[2]), int(parts[3]) / 1024)
    resident = resident_parts(maps.read_text(), app.executable.name) if maps.exists() else {}
    shutil.rmtree(maps.parent, ignore_errors=True)
    app.stop()
    if first is None or memory is None:
        return None
    return {"first": float(first[0]), "peak": int(memory[0]) / 1024, "phases": phases,
            "resident": resident,
            "click": (float(clicked[0]), int(clicked[1]) / 1024) if clicked else None}


def profile_startup(args, program, repeats=3):
    """Where the start-up's CPU time goes, by library: perf samples of a few starts, in ms."""
    executable, arguments = program
    frequency = 4000
    totals = {}
    for _ in range(repeats):
        data = Path(tempfile.mkdtemp(prefix="ritmova-perf-")) / "perf.data"
        app = App(args.display, executable, probe=args.probe, arguments=arguments,
                  probe_env={"RITMOVA_PROBE_QUIT_MS": "0"},
                  prefix=("perf", "record", "-q", "-F", str(frequency), "-o", str(data), "--"))
        try:
            app.process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            pass
        app.stop()
        report = run(["perf", "report", "-i", str(data), "--stdio", "--sort", "dso", "-F",
                      "sample,dso", "-q"], timeout=120).stdout
        for line in report.splitlines():
            parts = line.split()
            if len(parts) >= 2 and parts[0].isdigit():
                totals[parts[1]] = totals.get(parts[1], 0) + int(parts[0])
        shutil.rmtree(data.parent, ignore_errors=True)
    return {dso: samples * 1000 / frequency / repeats for dso, samples in totals.items()}


def profile_lines(args, programs):
    if shutil.which("perf") is None:
        return ["No profile: perf is not installed.", ""]
    profiles = {name: profile_startup(args, program) for name, program in programs.items()}
    if not any(profiles.values()):
        return ["No profile: perf recorded nothing here.", ""]
    names = list(programs)
    libraries = sorted({d for p in profiles.values() for d in p},
                       key=lambda d: -max(p.get(d, 0) for p in profiles.values()))[:12]
    lines = ["Where the start-up's CPU time goes: `perf record -F 4000` over three starts of "
             "each program (until the first paint), samples by library as ms of CPU per start:",
             "", "| Library | " + " | ".join(names) + " |", "|---|" + "---|" * len(names)]
    for dso in libraries:
        lines.append(f"| {dso} | " + " | ".join(f"{profiles[n].get(dso, 0):.1f}" for n in names)
                     + " |")
    lines.append("| all | " + " | ".join(f"{sum(profiles[n].values()):.1f}" for n in names)
                 + " |")
    return lines + [""]


def startup_section(args):
    bare = args.build / "bench" / "barewindow"
    floor, labelled = "bare window", "bare window + one label"
    programs = {floor: (bare, ()), labelled: (bare, ("--text",)), "ritmova": (args.ritmova, ())}
    times = {name: [] for name in programs}
    peaks = {name: [] for name in programs}
    phases = {name: {phase: ([], []) for phase in PHASES} for name in programs}
    resident = {name: {} for name in programs}
    clicks, peaks_after_help = [], []
    for _ in range(args.runs):
        for name, program in programs.items():  # alternately
            measured = start_once(args, program, "Button1" if name == "ritmova" else None)
            if not measured:
                continue
            times[name].append(measured["first"])
            peaks[name].append(measured["peak"])
            for phase, (ms, peak) in measured["phases"].items():
                phases[name][phase][0].append(ms)
                phases[name][phase][1].append(peak)
            for part, kb in measured["resident"].items():
                resident[name].setdefault(part, []).append(kb)
            if measured["click"]:
                clicks.append(measured["click"][0])
                peaks_after_help.append(measured["click"][1])

    def ratio(values, against):
        if not values[against] or not values["ritmova"]:
            return float("nan")
        return statistics.median(values["ritmova"]) / statistics.median(values[against])

    time_ratio, rss_ratio = ratio(times, labelled), ratio(peaks, labelled)
    verdict = lambda r: ("met" if r <= STARTUP_GOAL else
                         f"not met (by {(r - STARTUP_GOAL) * 100:.0f} points)")
    help_ms = statistics.median(clicks) if clicks else float("nan")
    lines = [
        "## 2. Start-up and memory against a bare Qt window", "",
        f"{args.runs} runs of each program, alternately, under Xvfb with openbox. Each run starts "
        "a fresh copy from its own temporary folder through `stampexec`, which notes "
        "CLOCK_MONOTONIC just before `exec`. The probe library (LD_PRELOAD, loaded into every "
        "program alike) stamps the end of the window's first Expose event: by then the window "
        "is mapped, every widget has painted and the result is handed to the X server. 500 ms "
        "later it reads VmHWM (peak resident set) from /proc/self/status. The bare window is "
        "`bench/ui/barewindow.cpp`: one empty QWidget of 365 × 198 with a title of the same "
        "length, the toolkit's absolute floor; `--text` adds one QLabel, which brings in what "
        "drawing any text at all costs (fontconfig, FreeType, HarfBuzz). That labelled window "
        "is the floor that Ritmova is held to. After reading the memory the probe clicks Help "
        "in Ritmova (a press and release delivered to the window as the platform's are) and "
        "stamps the end of the help window's first Expose: the first Help press's latency, "
        "which includes building the help text that start-up leaves to it.", "",
        "| Program | exec → first paint, ms: median (min–max) | peak RSS, MiB: median (min–max) "
        "| Help click → help window painted, ms: median (min–max) |",
        "|---|---|---|---|"]
    for name in programs:
        help_cell = spread(clicks) if name == "ritmova" else "–"
        lines.append(f"| {name} | {spread(times[name])} | {spread(peaks[name], digits=2)} | "
                     f"{help_cell} |")
    lines += [
        f"| ratio ritmova / {labelled} (medians) | {time_ratio:.2f} | {rss_ratio:.2f} | |",
        f"| ratio ritmova / {floor} (medians) | {ratio(times, floor):.2f} | "
        f"{ratio(peaks, floor):.2f} | |", "",
        f"Goal ≤ {STARTUP_GOAL:.2f} × the bare window with one label: start-up "
        f"{verdict(time_ratio)}, peak RSS {verdict(rss_ratio)}. First Help press painted in "
        f"{help_ms:.1f} ms (median; goal < {HELP_GOAL_MS} ms: "
        f"{'met' if help_ms < HELP_GOAL_MS else 'not met'})"
        + (f"; the peak RSS with the help window shown is "
           f"{statistics.median(peaks_after_help):.2f} MiB." if peaks_after_help else "."), ""]
    lines += resident_lines(resident, labelled)
    lines += [
        "Start-up phases (medians): when the QApplication constructor is entered (the "
        "libraries are loaded), when the window gets its Show event (everything built), and "
        "the first paint; each with the peak RSS reached by then.", "",
        "| Program | " + " | ".join(f"{p}: ms / MiB" for p in PHASES) + " |",
        "|---|" + "---|" * len(PHASES)]
    for name in programs:
        cells = []
        for phase in PHASES:
            ms, peak = phases[name][phase]
            cells.append(f"{statistics.median(ms):.1f} / {statistics.median(peak):.2f}"
                         if ms else "no data")
        lines.append(f"| {name} | " + " | ".join(cells) + " |")
    lines.append("")
    return lines + profile_lines(args, programs)


def resident_lines(resident, against):
    """What Ritmova's resident set beyond the labelled bare window is, part by part."""
    ours, theirs = resident["ritmova"], resident[against]
    if not ours or not theirs:
        return ["No resident set by mapping: the probe wrote no /proc/self/smaps copy.", ""]
    median = lambda values, part: statistics.median(values.get(part, [0]))
    differences = {part: median(ours, part) - median(theirs, part)
                   for part in set(ours) | set(theirs)}
    shown = sorted((p for p, kb in differences.items() if abs(kb) >= 32),
                   key=lambda p: -differences[p])
    rest = sum(kb for p, kb in differences.items() if p not in shown)
    lines = [
        "What the resident set beyond the bare window with one label is, mapping by mapping: "
        "/proc/self/smaps read with the memory (medians of all runs; library code is counted "
        "by the pages touched, which the kernel maps 64 KiB around each fault). What each part "
        "holds comes from profiles of the start-up: page faults with their call chains "
        "(`perf record -e page-faults -d --call-graph dwarf`) and `heaptrack`.", "",
        f"| Part | ritmova KiB | {against} KiB | difference KiB | what it is |",
        "|---|---|---|---|---|"]
    for part in shown:
        lines.append(f"| {part} | {median(ours, part):.0f} | {median(theirs, part):.0f} | "
                     f"{differences[part]:+.0f} | {RESIDENT_PARTS.get(part, '')} |")
    lines += [f"| all other mappings | | | {rest:+.0f} | each within ±32 KiB (a negative row "
              "above is code that the label window happens to touch and Ritmova does not) |",
              f"| all | {sum(median(ours, p) for p in ours):.0f} | "
              f"{sum(median(theirs, p) for p in theirs):.0f} | "
              f"{sum(differences.values()):+.0f} | |", ""]
    return lines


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


def latency_section(args):
    lines = ["## 3. Tap-to-screen latency", ""]
    app = App(args.display, args.ritmova, tap_param=2, probe=args.probe)
    try:
        if app.wait_probe("firstpaint", 30) is None or not app.find_window(RITMOVA_TITLE):
            return lines + ["Not run: the program did not show its window.", ""]
        app.activate()
        time.sleep(0.3)
        before = schedstat(app.pid)
        # Uneven intervals with a count of 2, so that every tap changes the tempo shown.
        driver = run([*args.realtime, str(args.tapdriver), "--intervals", "25,29,33", "--taps", str(args.taps),
                      "--hold", "10"], env=args.display.env, timeout=600)
        time.sleep(0.5)
        after = schedstat(app.pid)
        keys, spans = pair_latencies(app.probe_lines())
        lateness = [float(l.split()[1]) for l in driver.stdout.splitlines() if l.strip()]
    finally:
        app.stop()
    if not spans["paint"]:
        return lines + [f"No Led1 repaint followed any of the {keys} presses that reached the "
                        "program: the window has no widget named Led1, or taps do not reach it.",
                        ""]

    def row(name, values):
        return (f"| {name} | {len(values)} | {percentile(values, 0.5):.3f} | "
                f"{percentile(values, 0.99):.3f} | {max(values):.3f} |")

    p99 = percentile(spans["paint"], 0.99)
    cpu_per_tap = (after[0] - before[0]) / 1e6 / keys
    wait_per_tap = (after[1] - before[1]) / 1e6 / keys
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


def idle_section(args):
    """The idle programs on one display; the memory soak at the same time on another."""
    lines = ["## 4. Idle cost and steadiness", ""]
    soak_display = Display(args.realtime)
    soaker = App(soak_display, args.ritmova, tap_param=4, probe=args.probe,
                 probe_env={"RITMOVA_PROBE_SOAK": str(args.soak_taps)})
    apps = {"bare window": App(args.display, args.build / "bench" / "barewindow"),
            "ritmova": App(args.display, args.ritmova)}
    try:
        titles = {"bare window": BARE_TITLE, "ritmova": RITMOVA_TITLE}
        for name, app in apps.items():
            app.find_window(titles[name])
        time.sleep(2)
        before = {n: (a.cpu_ns(), a.ticks(), a.wakeups()) for n, a in apps.items()}
        time.sleep(args.idle_seconds)
        after = {n: (a.cpu_ns(), a.ticks(), a.wakeups()) for n, a in apps.items()}
        try:
            soaker.process.wait(timeout=600)
        except subprocess.TimeoutExpired:
            pass
        soak = [l.split()[1:] for l in soaker.probe_lines() if l.startswith("soak ")]
    finally:
        for app in (*apps.values(), soaker):
            app.stop()
        soak_display.close()
    hz = os.sysconf("SC_CLK_TCK")
    lines += [
        f"Both programs shown side by side on one display and left alone for "
        f"{args.idle_seconds} s (after 2 s to settle); Ritmova's inactivity timer elapses every "
        "2.5 s all the while. CPU time from the scheduler's per-thread accounting "
        "(/proc/PID/task/*/schedstat), utime + stime from /proc/PID/stat (in "
        f"{1000 // hz} ms ticks), and context switches (wake-ups) of all threads.", "",
        "| Program | CPU ms (schedstat) | utime+stime ms | CPU per minute ms | wake-ups per s |",
        "|---|---|---|---|---|"]
    for name in apps:
        cpu = (after[name][0] - before[name][0]) / 1e6
        ticks = (after[name][1] - before[name][1]) * 1000 / hz
        wakes = (after[name][2] - before[name][2]) / args.idle_seconds
        lines.append(f"| {name} | {cpu:.1f} | {ticks:.0f} | {cpu * 60 / args.idle_seconds:.1f} | "
                     f"{wakes:.2f} |")
    lines += [""]
    if not soak:
        return lines + ["Memory soak not run: the program did not take the injected taps.", ""]
    lines += [
        f"Memory after many taps (on a second Xvfb during the idle minute): the probe sends "
        f"{args.soak_taps} Space presses and releases to Ritmova's window (count 4) as "
        "QKeyEvents delivered through the window as the X server's are, with recent event "
        "timestamps 1, 1, 2 ms apart (the program trusts only stamps of the last seconds, so "
        "this is about as fast as taps can come), in batches with the event loop run between "
        "so that the display repaints, and reads VmRSS along the way.", "",
        "| taps | RSS KiB | elapsed ms |", "|---|---|---|"]
    lines += [f"| {n} | {rss} | {ms} |" for n, rss, ms in soak]
    growth = int(soak[-1][1]) - int(soak[0][1])
    lines += ["", f"RSS after {soak[-1][0]} taps − RSS after {soak[0][0]}: {growth} KiB "
              f"({'no growth' if growth <= 0 else 'growth'}).", ""]
    return lines


def allowed_spread(interval, count):
    return 2 * (60000 / (interval - 1) - 60000 / interval) / count


def parse_tempo(text):
    try:
        return float(text.replace(",", "."))
    except ValueError:
        return None


def accuracy_run(args, display, app, interval, count, frozen):
    """One run of count + 1 taps; returns Ritmova's and taptempo's tempo (None if none)."""
    taps = count + 1
    app.click(RES_BUTTON)
    set_clipboard(display, "none")
    peer = TapTempo(count) if args.taptempo else None
    driver = [*args.realtime, str(args.tapdriver), "--interval", str(interval), "--taps", str(taps),
              "--start-delay", "100"]
    if frozen:
        driver += ["--freeze-pid", str(app.pid), "--freeze-before", str(taps // 2 + 1),
                   "--freeze-ms", str(FREEZE_MS)]
        if peer:
            driver += ["--freeze-pid", str(peer.pid)]
    fds = []
    if peer:
        driver += ["--echo-fd", str(peer.master)]
        fds = [peer.master]
    taps_out = subprocess.run(driver, check=False, capture_output=True, text=True,
                              pass_fds=fds, env=display.env, timeout=120).stdout
    stamped = stamped_tempo(taps_out)
    time.sleep(0.05)
    app.click(COPY_BUTTON)
    ritmova = parse_tempo(clipboard(display))
    theirs = None
    if peer:
        theirs = peer.last_tempo()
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


def accuracy_section(args):
    """The cases run in two groups of about equal length, each on a display of its own."""
    lines = ["## 5. Timing accuracy end to end", ""]
    results = {}
    groups = [ACCURACY_CASES[:2], ACCURACY_CASES[2:]]
    second = Display(args.realtime)
    try:
        workers = [threading.Thread(target=accuracy_cases, args=(args, display, group, results))
                   for display, group in zip((args.display, second), groups)]
        workers[1] = threading.Thread(target=lambda: (
            accuracy_cases(args, second, groups[1], results),
            withheld_runs(args, second, results)))
        for worker in workers:
            worker.start()
        for worker in workers:
            worker.join()
    finally:
        second.close()
    withheld = results.pop("withheld", [])
    if len(results) < 2 * len(ACCURACY_CASES):
        return lines + ["Not run: the program did not show its window.", ""], {}
    lines += [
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
    failures, own_failures = [], []
    for interval, count in ACCURACY_CASES:
        tapped = 60000 / interval
        allowed = allowed_spread(interval, count)
        for frozen in (False, True):
            mode = "frozen" if frozen else "quiet"
            runs = results[(interval, count, frozen)]
            devs = [r[0] - tapped for r in runs if r[0] is not None]
            drift = [r[2] - tapped for r in runs if r[2] is not None]
            own = [r[0] - r[2] for r in runs if r[0] is not None and r[2] is not None]
            within = sum(1 for d in devs if abs(d) <= allowed + 1e-9)
            own_within = sum(1 for d in own if abs(d) <= allowed + 1e-9)
            worst = lambda vs: f"{max(vs, key=abs):+.3f}" if vs else "no data"
            lines.append(f"| {interval} ms × {count} | {mode} | {allowed:.3f} | "
                         f"{within} / {len(runs)} | {worst(devs)} | {worst(drift)} | "
                         f"{own_within} / {len(runs)} | {worst(own)} |")
            if within < len(runs):
                failures.append(f"{interval} ms × {count} {mode} ({len(runs) - within})")
            if own_within < len(runs):
                own_failures.append(f"{interval} ms × {count} {mode} ({len(runs) - own_within})")
    lines += ["", "Goal, every run within the allowed spread of the tapped tempo: "
              + ("met." if not failures else
                 "not met in " + ", ".join(failures) + " (failed runs in brackets)."),
              "Against the presses as the X server stamped them: "
              + ("every run within the allowed spread." if not own_failures else
                 "outside in " + ", ".join(own_failures) + "."), ""]
    copied = [r[0] for r in withheld if r[0] is not None]
    if copied:
        lines += [
            "What the frozen case guards against: the 500 ms × 16 frozen run repeated "
            f"{len(withheld)} times with the probe clearing each key press's timestamp, so that "
            "the program falls back to reading the clock when its handler runs. The press "
            "during the freeze is then taken 200 ms late (a 700 ms and a 300 ms interval where "
            "500 and 500 were tapped, 122.86 bpm in theory): copied "
            f"{spread(copied, digits=2)}, worst deviation {max((c - 120 for c in copied), key=abs):+.3f} "
            "against the allowed ±0.030.", ""]
    return lines, results


def peer_section(args, results):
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
    for interval, count, frozen in ((i, n, f) for i, n in ACCURACY_CASES for f in (False, True)):
        pairs = results[(interval, count, frozen)]
        tapped = 60000 / interval
        ours = [p[0] for p in pairs if p[0] is not None]
        theirs = [p[1] for p in pairs if p[1] is not None]
        worst = lambda vs: f"{max((v - tapped for v in vs), key=abs):+.3f}" if vs else "no data"
        lines.append(f"| {interval} ms × {count} | {'frozen' if frozen else 'quiet'} | "
                     f"{tapped:.3f} | {spread(ours, digits=2)} | {spread(theirs, digits=2)} | "
                     f"{worst(ours)} | {worst(theirs)} |")
    return lines + [""]


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--source", type=Path, required=True)
    parser.add_argument("--build", type=Path, required=True)
    parser.add_argument("--output", type=Path, required=True)
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--idle-seconds", type=int, default=60)
    parser.add_argument("--taps", type=int, default=1000)
    parser.add_argument("--soak-taps", type=int, default=100000)
    parser.add_argument("--sections", default="1,2,3,4,5,6")
    parser.add_argument("--no-realtime", action="store_true",
                        help="run Xvfb and tapdriver at normal priority")
    parser.add_argument("--ritmova", type=Path, help="the program to measure (default: the build's)")
    parser.add_argument("--program-note", help="what --ritmova is, for the report")
    args = parser.parse_args()
    args.source, args.build = args.source.resolve(), args.build.resolve()
    args.ritmova = (args.ritmova or args.build / "ritmova").resolve()
    args.probe = args.build / "bench" / "libritmovaprobe.so"
    args.stampexec = args.build / "bench" / "stampexec"
    args.tapdriver = args.build / "tapdriver"
    args.taptempo = shutil.which("taptempo") is not None
    sections = set(args.sections.split(","))
    # Xvfb and tapdriver at a real-time priority stand in for a real keyboard, whose presses the
    # kernel stamps at the interrupt whatever else the machine does; the programs under test
    # keep the normal priority.
    args.realtime = []
    if not args.no_realtime and run(["chrt", "-f", "50", "true"]).returncode == 0:
        args.realtime = ["chrt", "-f", "50"]

    started = time.monotonic()
    args.display = Display(args.realtime)
    body = []
    try:
        for number, section in (("1", engine_section), ("2", startup_section),
                                ("3", latency_section), ("4", idle_section)):
            if number in sections:
                print(f"bench: section {number}", file=sys.stderr, flush=True)
                body += section(args)
        if "5" in sections or "6" in sections:
            print("bench: sections 5 and 6", file=sys.stderr, flush=True)
            accuracy, results = accuracy_section(args)
            body += accuracy + peer_section(args, results)
    finally:
        args.display.close()
    minutes = (time.monotonic() - started) / 60
    text = ["# Ritmova benchmarks", "",
            "Written by `bench/run` from a real run; do not edit by hand. "
            f"The whole run took {minutes:.1f} minutes.", ""]
    text += machine_section(args) + body
    args.output.write_text("\n".join(text))
    print(f"bench: wrote {args.output}", file=sys.stderr)


if __name__ == "__main__":
    main()
