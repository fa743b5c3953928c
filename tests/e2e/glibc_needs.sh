#!/usr/bin/env bash
# The oldest C library the portable package runs on, read from its files: every ELF file in the
# unpacked archive names the glibc versions it needs (its version references, as the loader
# checks them before anything runs). Prints each file's highest one and fails when any file
# needs more than packaging/linux/libraries.sh allows (glibc_oldest), or a glibc ABI marker
# such as GLIBC_ABI_DT_RELR (packed relative relocations, glibc 2.36), which older loaders
# refuse as they refuse a newer version.
# Usage: glibc_needs.sh ARCHIVE   (scripts/test-package runs it)
set -euo pipefail
# shellcheck source=../../packaging/linux/libraries.sh
source "$(dirname "$0")/../../packaging/linux/libraries.sh"

if [ $# -ne 1 ] || [ ! -f "$1" ]; then
    echo "usage: glibc_needs.sh ARCHIVE" >&2
    exit 2
fi
command -v readelf >/dev/null || {
    echo "glibc_needs.sh: needs readelf (Debian: binutils)" >&2
    exit 2
}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
tar -xzf "$1" -C "$folder"

failed=0 elves=0
while read -r file; do
    [ "$(head -c 4 "$folder/$file" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
    elves=$((elves + 1))
    # The version references, one "Name: GLIBC_2.34  Flags: none  Version: 23" each (only the
    # C library's names start with GLIBC_; the C++ library's are GLIBCXX_).
    needs=$(readelf --version-info --wide "$folder/$file" |
        awk '$2 == "Name:" && $3 ~ /^GLIBC_/ { print $3 }' | sort -u)
    numbered=$(grep -E '^GLIBC_[0-9]+(\.[0-9]+)*$' <<<"$needs" | sed 's/^GLIBC_//' | sort -V || true)
    markers=$(grep -vE '^GLIBC_[0-9]+(\.[0-9]+)*$' <<<"$needs" | grep -vx 'GLIBC_PRIVATE' | paste -sd' ' || true)
    highest=$(tail -n 1 <<<"$numbered")
    shown=${highest:+GLIBC_$highest}
    printf '%-56s %s%s\n' "$file" "${shown:-no glibc version}" "${markers:+ $markers}"
    if [ -n "$highest" ] && [ "$(printf '%s\n' "$highest" "$glibc_oldest" | sort -V | tail -n 1)" != "$glibc_oldest" ]; then
        echo "glibc_needs.sh: $file needs GLIBC_$highest, above $glibc_oldest" >&2
        failed=1
    fi
    if [ -n "$markers" ]; then
        echo "glibc_needs.sh: $file needs $markers, which glibc $glibc_oldest does not provide" >&2
        failed=1
    fi
    if grep -qx GLIBC_PRIVATE <<<"$needs"; then
        echo "glibc_needs.sh: $file needs GLIBC_PRIVATE, which ties it to one build of glibc" >&2
        failed=1
    fi
done < <(cd "$folder" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[ "$elves" -gt 0 ] || {
    echo "glibc_needs.sh: no ELF file in $1" >&2
    exit 1
}
if [ "$failed" -ne 0 ]; then
    echo "glibc_needs.sh: the package does not run on glibc $glibc_oldest (above)" >&2
    exit 1
fi
echo "glibc_needs.sh: all $elves ELF files run on glibc $glibc_oldest" >&2
