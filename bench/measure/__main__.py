"""Runs Ritmova's benchmarks under private X desktops and writes docs/benchmarks.md."""

import argparse
import datetime
import shutil
import sys
import time
from pathlib import Path

from . import accuracy, engine, idle, latency, machine, peer, report, startup
from .harness import Display, run

SECTIONS = {"1": engine.section, "2": startup.section, "3": latency.section,
            "4": idle.section}


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--source", type=Path, required=True)
    parser.add_argument("--build", type=Path, required=True)
    parser.add_argument("--output", type=Path, required=True)
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--idle-seconds", type=int, default=60)
    parser.add_argument("--taps", type=int, default=1000)
    parser.add_argument("--soak-taps", type=int, default=100000)
    parser.add_argument("--sections", default=machine.ALL_SECTIONS)
    parser.add_argument("--no-realtime", action="store_true",
                        help="run Xvfb and tapdriver at normal priority")
    parser.add_argument("--ritmova", type=Path,
                        help="the program to measure (default: the build's)")
    parser.add_argument("--program-note", help="what --ritmova is, for the report")
    args = parser.parse_args()
    args.source, args.build = args.source.resolve(), args.build.resolve()
    args.ritmova = (args.ritmova or args.build / "ritmova").resolve()
    args.probe = args.build / "bench" / "libritmovaprobe.so"
    args.stampexec = args.build / "bench" / "stampexec"
    args.tapdriver = args.build / "tapdriver"
    args.taptempo = shutil.which("taptempo") is not None
    # Xvfb and tapdriver at a real-time priority stand in for a real keyboard, whose presses the
    # kernel stamps at the interrupt whatever else the machine does; the programs under test
    # keep the normal priority.
    args.realtime = []
    if not args.no_realtime and run(["chrt", "-f", "50", "true"]).returncode == 0:
        args.realtime = ["chrt", "-f", "50"]
    return args


def note(text):
    print(f"bench: {text}", file=sys.stderr, flush=True)


def run_sections(args, wanted):
    """The sections' lines by number, for the sections in wanted (5 and 6 run together)."""
    ran = {}
    for number, section in SECTIONS.items():
        if number in wanted:
            note(f"section {number}")
            ran[int(number)] = section(args)
    if "5" in wanted or "6" in wanted:
        note("sections 5 and 6")
        ran[5], results = accuracy.section(args)
        ran[6] = peer.section(args, results)
    return ran


def main():
    args = parse_arguments()
    args.started = datetime.datetime.utcnow()
    started = time.monotonic()
    machine_lines = machine.section(args)
    args.display = Display(args.realtime)
    try:
        ran = run_sections(args, set(args.sections.split(",")))
    finally:
        args.display.close()
    report.write(args.output, machine_lines, ran, args.started,
                 (time.monotonic() - started) / 60)
    note(f"wrote {args.output}")


if __name__ == "__main__":
    main()
