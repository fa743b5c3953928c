#!/usr/bin/env bash
# scripts/install as a new user runs it: a home of its own, the default prefix ~/.local, then
# once more with --prefix. Checks the Release build without tests, the installed program,
# launcher and icons, the cache refreshes (through stand-ins that record their arguments and
# fail, since a failed refresh must not fail the install) and what the script tells the user.
# Usage: check_scripts_install.sh SOURCE-FOLDER WORK-FOLDER APP-ID
set -euo pipefail
source_dir=$1
work=$2
app_id=$3

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# A build through ccache keeps using the developer's cache under the temporary home.
if [[ "${CMAKE_CXX_COMPILER_LAUNCHER:-}" == *ccache* ]] && [ -z "${CCACHE_DIR:-}" ]; then
    CCACHE_DIR=$(ccache -k cache_dir) && export CCACHE_DIR
fi

rm -rf "$work"
mkdir -p "$work/home" "$work/stand-ins"
export HOME="$work/home"
for tool in update-desktop-database gtk-update-icon-cache; do
    cat >"$work/stand-ins/$tool" <<EOF
#!/bin/sh
echo "\$*" >>"$work/$tool.calls"
exit 1
EOF
    chmod +x "$work/stand-ins/$tool"
done
export PATH="$work/stand-ins:$PATH"

# Checks one install into PREFIX whose script output is in LOG.
check_installed() {
    local prefix=$1 log=$2
    local program="$prefix/bin/ritmova"
    local launcher="$prefix/share/applications/$app_id.desktop"
    local icons="$prefix/share/icons/hicolor"

    [ -x "$program" ] || fail "no executable at $program"
    od -An -c -N4 "$program" | grep -q 'E   L   F' || fail "$program is not an ELF executable"
    [ -f "$launcher" ] || fail "no launcher at $launcher"
    grep -qx "Exec=ritmova" "$launcher" || fail "the launcher does not start ritmova"
    grep -qx "Icon=$app_id" "$launcher" || fail "the launcher does not name the icon $app_id"
    if command -v desktop-file-validate >/dev/null; then
        desktop-file-validate "$launcher" || fail "the installed launcher does not validate"
    fi
    [ -s "$icons/scalable/apps/$app_id.svg" ] || fail "no scalable icon in $icons"
    # rsvg-convert is a build package, so the rendered sizes belong to every install.
    for size in 16 48 256; do
        [ -s "$icons/${size}x${size}/apps/$app_id.png" ] || fail "no ${size}x${size} icon in $icons"
    done

    grep -qx -- "-q $prefix/share/applications" \
        "$work/update-desktop-database.calls" ||
        fail "the desktop database of $prefix was not refreshed: $(cat "$work/update-desktop-database.calls")"
    grep -qx -- "-q -t -f $icons" "$work/gtk-update-icon-cache.calls" ||
        fail "the icon cache of $icons was not refreshed: $(cat "$work/gtk-update-icon-cache.calls")"

    grep -q "Program: *$program\$" "$log" || fail "the script does not say where the program is"
    grep -q "Settings: *$prefix/bin/tap.ini" "$log" ||
        fail "the script does not say where the settings are"
}

build="$work/build"
start=$SECONDS
(cd "$work" && "$source_dir/scripts/install" --build-dir build) >"$work/install-home.log" 2>&1 ||
    fail "scripts/install failed: $(tail -n 20 "$work/install-home.log")"
echo "scripts/install into ~/.local took $((SECONDS - start)) s"
check_installed "$HOME/.local" "$work/install-home.log"

grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$build/CMakeCache.txt" || fail "not a Release build"
grep -q '^RITMOVA_BUILD_TESTS:BOOL=OFF$' "$build/CMakeCache.txt" || fail "tests were configured"
[ -z "$(find "$build" -name 'tst_*' -type f -perm -u+x)" ] || fail "test programs were built"

# Again into a prefix of our own choosing, given relative to where the command was given.
prefix="$work/prefix"
rm -f "$work"/*.calls
(cd "$work" && "$source_dir/scripts/install" --prefix prefix --build-dir build) \
    >"$work/install-prefix.log" 2>&1 ||
    fail "scripts/install --prefix failed: $(tail -n 20 "$work/install-prefix.log")"
check_installed "$prefix" "$work/install-prefix.log"
echo "scripts/install works, with ~/.local and with --prefix"
