#!/usr/bin/env bash
# compare_replay.sh LINUX_REPLAY RUNNER WINDOWS_REPLAY: the engine's outputs of both builds on
# the same taps, compared byte for byte (Windows line ends aside).
set -euo pipefail
linux=$("$1")
windows=$("$2" "$3" | tr -d '\r')
lines=$(printf '%s\n' "$linux" | wc -l)
[ "$lines" -gt 1000 ] || { echo "the Linux replay printed only $lines lines" >&2; exit 1; }
if [ "$linux" != "$windows" ]; then
    echo "the Windows build differs from the Linux build:" >&2
    diff <(printf '%s\n' "$linux") <(printf '%s\n' "$windows") | head -20 >&2
    exit 1
fi
echo "identical: $lines lines of tempos, texts and statistics"
