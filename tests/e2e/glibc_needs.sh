#!/usr/bin/env bash
# The oldest system the portable package runs on, read from its files: every ELF file in the
# unpacked archive names the versions it needs of the C library (GLIBC_), and of the C++ and GCC
# runtimes that the package leaves to the system (GLIBCXX_, CXXABI_ of libstdc++, GCC_ of
# libgcc_s): its version references, as the loader checks them before anything runs. Prints each
# file's highest ones and fails when any file needs more than packaging/linux/libraries.sh allows
# (glibc_oldest, glibcxx_oldest, cxxabi_oldest, gcc_oldest), or a glibc ABI marker such as
# GLIBC_ABI_DT_RELR (packed relative relocations, glibc 2.36), which older loaders refuse as
# they refuse a newer version.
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

# Each runtime's prefix of version names and the newest version the oldest system has.
declare -A oldest=([GLIBC_]=$glibc_oldest [GLIBCXX_]=$glibcxx_oldest [CXXABI_]=$cxxabi_oldest
                   [GCC_]=$gcc_oldest)
prefixes=(GLIBC_ GLIBCXX_ CXXABI_ GCC_)
newer() { [ "$(printf '%s\n' "$1" "$2" | sort -V | tail -n 1)" != "$2" ]; }

failed=0 elves=0
while read -r file; do
    [ "$(head -c 4 "$folder/$file" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
    elves=$((elves + 1))
    # The version references, one "Name: GLIBC_2.34  Flags: none  Version: 23" each.
    needs=$(readelf --version-info --wide "$folder/$file" | awk '$2 == "Name:" { print $3 }' | sort -u)
    shown=()
    for prefix in "${prefixes[@]}"; do
        highest=$(grep -E "^${prefix}[0-9]+(\.[0-9]+)*\$" <<<"$needs" | sed "s/^$prefix//" | sort -V |
            tail -n 1 || true)
        [ -n "$highest" ] || continue
        shown+=("$prefix$highest")
        if newer "$highest" "${oldest[$prefix]}"; then
            echo "glibc_needs.sh: $file needs $prefix$highest, above ${oldest[$prefix]}" >&2
            failed=1
        fi
    done
    markers=$(grep -E '^GLIBC_' <<<"$needs" | grep -vE '^GLIBC_[0-9]+(\.[0-9]+)*$' |
        grep -vx 'GLIBC_PRIVATE' | paste -sd' ' || true)
    printf '%-56s %s%s\n' "$file" "${shown[*]:-no runtime version}" "${markers:+ $markers}"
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
    echo "glibc_needs.sh: the package does not run on glibc $glibc_oldest with GCC $gcc_oldest's runtime (above)" >&2
    exit 1
fi
echo "glibc_needs.sh: all $elves ELF files run on glibc $glibc_oldest with libstdc++ GLIBCXX_$glibcxx_oldest, CXXABI_$cxxabi_oldest and libgcc_s GCC_$gcc_oldest" >&2
