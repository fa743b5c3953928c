"""Section 2: start-up time and memory against a bare Qt window, with and without one label;
what the resident set beyond the labelled window is; where the start-up's CPU time goes."""

import re
import shutil
import statistics
import subprocess
import tempfile
from pathlib import Path

from .harness import App, run
from .stats import spread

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


def section(args):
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
