"""The machine the benchmarks ran on, and how: refreshed by every run."""

import os

from .harness import run

ALL_SECTIONS = "1,2,3,4,5,6"


def cpu():
    model = cores = "unknown"
    for line in run(["lscpu"]).stdout.splitlines():
        if line.startswith("Model name:"):
            model = line.split(":", 1)[1].strip()
        elif line.startswith("CPU(s):"):
            cores = line.split(":", 1)[1].strip()
    return model, cores


def program_line(args, commit):
    if args.ritmova == args.build / "ritmova":
        return f"- Ritmova at commit {commit}, built RelWithDebInfo in build-bench/"
    return (f"- Ritmova measured: {args.program_note or args.ritmova}; the tools from commit "
            f"{commit}, built RelWithDebInfo in build-bench/")


def priority_line(args):
    return "- Xvfb and tapdriver " + (
        "ran under SCHED_FIFO priority 50 (`chrt -f 50`), standing in for a keyboard whose "
        "presses the kernel stamps at the interrupt; the programs measured ran at normal "
        "priority" if args.realtime else "ran at normal priority")


def section(args):
    model, cores = cpu()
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
        program_line(args, commit.strip()),
        f"- Run on {args.started:%Y-%m-%d %H:%M} UTC with "
        f"`bench/run --runs {args.runs} "
        f"--idle-seconds {args.idle_seconds} --taps {args.taps} --soak-taps {args.soak_taps}"
        + (f" --sections {args.sections}`" if args.sections != ALL_SECTIONS else "`"),
        priority_line(args),
        "",
    ]
