"""Section 1: the engine's cost per call, from the Google Benchmark binary of bench/engine."""

from .harness import run


def section(args):
    lines = ["## 1. Engine cost", ""]
    binary = args.build / "bench" / "engine" / "bench_engine"
    if not binary.is_file():
        lines += ["Not run: the Google Benchmark binary of bench/engine is not in this build.", ""]
        return lines
    result = run([str(binary), "--benchmark_repetitions=5",
                  "--benchmark_report_aggregates_only=true"], timeout=300)
    lines += [f"`{binary.relative_to(args.build)} --benchmark_repetitions=5 "
              f"--benchmark_report_aggregates_only=true` (Google Benchmark; time per call):", "",
              "```", result.stdout.strip() or result.stderr.strip(), "```", ""]
    return lines
