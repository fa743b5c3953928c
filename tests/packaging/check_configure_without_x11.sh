#!/usr/bin/env bash
# The default configuration, tests included, on a machine without the X11 development files
# and without Google Benchmark: it must succeed, leave out what needs them and say so.
# Usage: check_configure_without_x11.sh SOURCE-FOLDER WORK-FOLDER [CMAKE-GENERATOR]
set -euo pipefail
source_dir=$1
work=$2
generator=${3:-}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

rm -rf "$work"
options=(-DCMAKE_DISABLE_FIND_PACKAGE_X11=ON -DRITMOVA_BENCH=ON
         -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)
[ -z "$generator" ] || options+=(-G "$generator")
cmake -S "$source_dir" -B "$work" "${options[@]}" >"$work.log" 2>&1 ||
    fail "configuration failed: $(tail -n 20 "$work.log")"

grep -q "tapdriver and the e2e timing tests are left out" "$work.log" ||
    fail "no message about tapdriver: $(cat "$work.log")"
grep -q "bench_engine is left out" "$work.log" || fail "no message about bench_engine"
tests=$(ctest --test-dir "$work" -N)
grep -q "e2e_basic" <<<"$tests" || fail "the e2e tests are missing: $tests"
! grep -q "e2e_timing" <<<"$tests" || fail "the timing tests are there without tapdriver"
echo "Configured without X11 and Google Benchmark"
