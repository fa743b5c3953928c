#!/usr/bin/env bash
# The portable package as a user without Qt meets it: unpacked into a Debian root that holds only
# what a desktop session has (scripts/test-in-root desktop-debian12 and the like: no Qt, no
# compiler), started there against this test's X server, the libraries all found in the folder
# or among the system's allowed ones. Started through a symbolic link from another folder, it
# shows its window, takes the averaging count from the keyboard and taps on the space bar,
# copies, opens the help and the web link, switches Stay On Top and writes tap.ini beside the
# real executable at close; started again from a folder that cannot be written, it reads the
# saved values back and reports "Unable to write to .../tap.ini." and writes nothing anywhere.
# Usage: portable.sh ARCHIVE ROOT   (as root: it mounts into the root and runs the program there
# with chroot, in a mount namespace of its own; scripts/test-package runs it)
if [ "$(id -u)" -ne 0 ]; then
    echo "portable.sh: SKIP: needs root (chroot and mounts)" >&2
    exit 77
fi
# Every mount below ends with the test.
if [ -z "${PORTABLE_OWN_MOUNTS:-}" ]; then
    PORTABLE_OWN_MOUNTS=1 exec unshare --mount --propagation private bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
# shellcheck source=../../packaging/linux/libraries.sh
source "$(dirname "$0")/../../packaging/linux/libraries.sh"

archive=$(realpath "$1")
root=$(realpath "$2")
[ -f "$archive" ] || e2e_fail "no archive '$1'"
[ -x "$root/bin/sh" ] || e2e_fail "no root at '$2' (scripts/test-in-root desktop-debian12 prepare)"
e2e_log "root $root: $(chroot "$root" sh -c '. /etc/os-release && echo "$PRETTY_NAME"'),$(chroot "$root" ldd --version | sed -n "1s/^ldd //p")"

# The root is what a user without Qt has: no Qt package and nothing to compile with.
qt=$(chroot "$root" dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 ~ /^.i/ && $2 ~ /qt/ { print $2 }')
[ -z "$qt" ] || e2e_fail "the root holds Qt: $(paste -sd' ' <<<"$qt")"
for compiler in cc c++ gcc g++ clang; do
    chroot "$root" sh -c "command -v $compiler" >/dev/null && e2e_fail "the root has a compiler: $compiler"
done
e2e_log "ok: the root holds no Qt and no compiler ($(chroot "$root" dpkg-query -W | wc -l) packages)"
# Nor glvnd's libOpenGL, which many desktops lack: the package must carry its own.
opengl=$(chroot "$root" sh -c 'ldconfig -p | grep -F libOpenGL.so.0; find /usr/lib -name "libOpenGL.so*"' || true)
[ -z "$opengl" ] || e2e_fail "the root has libOpenGL.so.0, so its absence is not tested: $opengl"
e2e_log "ok: the root has no libOpenGL.so.0"

# The root's own /proc and /dev, a fresh /tmp in memory (the root itself stays as it was made),
# and from outside only this test's X socket folder and its session folder (runtime folder,
# home, buses) at the same path, so that the program reaches the display and the accessibility
# bus as a desktop's programs do.
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
mkdir "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
mkdir -p "$root$E2E_TMP"
mount --bind "$E2E_TMP" "$root$E2E_TMP"

# Unpacked by a user into a folder of theirs; a link to the executable in another one.
mkdir -p "$root/tmp/user" "$root/tmp/bin"
tar -xzf "$archive" -C "$root/tmp/user"
folder="/tmp/user/$(ls "$root/tmp/user")"
[ -x "$root$folder/ritmova" ] || e2e_fail "no executable ritmova at the top of the package's folder"
ln -s "$folder/ritmova" "$root/tmp/bin/ritmova"

# Every file of the package that the loader reads finds each library it needs, in the folder or
# among the libraries left to the system, as ldd inside the root shows.
bundled=0 system=0
while read -r file; do
    [ "$(head -c 4 "$root$folder/$file" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
    listing=$(chroot "$root" ldd "$folder/$file" 2>&1) || e2e_fail "ldd $file failed: $listing"
    while read -r soname arrow path _; do
        [ "$arrow" = "=>" ] || continue
        [ "$path" != not ] || e2e_fail "$file needs $soname, which is neither in the package nor in the root"
        if [[ "$path" == "$folder"/* ]]; then
            bundled=$((bundled + 1))
        elif library_is system_libraries "$soname"; then
            system=$((system + 1))
        else
            e2e_fail "$file takes $soname from $path: outside the package, and not a library left to the system"
        fi
    done <<<"$listing"
done < <(cd "$root$folder" && find . -type f | sed 's|^\./||' | sort)
e2e_log "ok: every library found, $bundled times in the package, $system times among the system's allowed ones"

# A stand-in for the desktop's xdg-open, which Qt hands the web link to.
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>/tmp/opened\n' >"$root/tmp/bin/xdg-open"
chmod 0755 "$root/tmp/bin/xdg-open"

# Starts PROGRAM (a path inside the root) there, from the root's / as working folder, with the
# desktop's variables and nothing of this machine's libraries.
launch_in_root() {
    E2E_RUN_AS=(env -u LD_LIBRARY_PATH -u QT_PLUGIN_PATH PATH=/tmp/bin:/usr/bin:/bin LANG=C.UTF-8
                "$(command -v chroot)" "$root")
    e2e_launch "$1"
    E2E_RUN_AS=()
}

# bind_socket ADDRESS: a D-Bus address's socket file, when it is one, at the same path in the
# root (the session folder is there already).
bind_socket() {
    [[ "$1" =~ unix:path=([^,;]+) ]] || return 0
    [[ "${BASH_REMATCH[1]}" != "$E2E_TMP"/* ]] || return 0
    touch "$root${BASH_REMATCH[1]}"
    mount --bind "${BASH_REMATCH[1]}" "$root${BASH_REMATCH[1]}"
}

e2e_start_desktop
e2e_start_a11y
# The session bus, and the accessibility bus it names, reachable from inside the root.
bind_socket "$DBUS_SESSION_BUS_ADDRESS"
a11y_bus=""
e2e_wait_until 10 eval 'a11y_bus=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress)' ||
    e2e_fail "the accessibility bus gave no address within 10 s"
bind_socket "$(tr -d ' ' <<<"$a11y_bus")"
ini="$root$folder/tap.ini"

# The root itself is the user's system: the program never writes there (it runs as root here).
touch "$E2E_TMP/started"
root_unchanged() {
    local changed
    # The folders mounted over show the mounted file system's times.
    changed=$(find "$root" -xdev -newer "$E2E_TMP/started" ! -path "$root/tmp" ! -path "$root/proc" \
        ! -path "$root/dev" | sed "s|^$root||")
    [ -z "$changed" ] || e2e_fail "the program changed the system: $(paste -sd' ' <<<"$changed")"
}

launch_in_root /tmp/bin/ritmova
e2e_expect_eq "window title" "$E2E_MAIN_TITLE" "$(e2e_window_title "$E2E_WID")"
read -r _ _ width height < <(e2e_client_geometry)
e2e_expect_eq "client size" "365x198" "${width}x${height}"
e2e_expect_state _NET_WM_STATE_ABOVE yes
# The focus starts on the track bar: two steps right make the averaging count 8. Then five
# taps half a second apart, and COPY gives their tempo.
e2e_activate
e2e_keys Right Right
xdotool key --delay 500 space space space space space
copied=$(e2e_click_for_clipboard COPY)
awk -v t="$copied" 'BEGIN { exit !(t >= 100 && t <= 125) }' ||
    e2e_fail "COPY after taps 500 ms apart gave '$copied', expected about 120 (slower when xdotool lags)"
e2e_log "ok: COPY after taps 500 ms apart gave $copied"
e2e_click HELP
e2e_wait_until 5 e2e_help_shown || e2e_fail "Help showed no help window within 5 s"
e2e_log "ok: the help window is shown"
e2e_close "$(e2e_help_window)"
e2e_wait_until 5 e2e_help_hidden || e2e_fail "the help window did not close"
e2e_activate
# The link button spans the window's foot.
xdotool mousemove --window "$E2E_WID" 182 185 click 1
e2e_wait_until 5 grep -qx "http://www.example.com" "$root/tmp/opened" ||
    e2e_fail "the web link handed xdg-open '$(cat "$root/tmp/opened" 2>/dev/null)', not http://www.example.com"
e2e_log "ok: the web link opened http://www.example.com"
e2e_click ONTOP
e2e_expect_state _NET_WM_STATE_ABOVE no
e2e_click ONTOP
e2e_expect_state _NET_WM_STATE_ABOVE yes
# Moved away from where it opened, so that the next start shows the position was read back.
xdotool windowmove --sync "$E2E_WID" 310 230 >/dev/null 2>&1 || true
read -r left top _ _ < <(e2e_frame_geometry)
[ "$left,$top" != "200,100" ] || e2e_fail "the window did not move from 200,100"
e2e_close
e2e_wait_exit 10
e2e_expect_eq "exit status" 0 "$E2E_APP_STATUS"
e2e_expect_eq "tap.ini beside the real executable" \
    "$(printf '[Tap]\nTapParam=8\n[Layout]\nTop=%s\nLeft=%s' "$top" "$left")" "$(e2e_ini_lines "$ini")"
found=$(find "$root/tmp" "$E2E_TMP" -name tap.ini | sed "s|^$root||")
e2e_expect_eq "every tap.ini in the root's /tmp and the session" "$folder/tap.ini" "$found"
root_unchanged

# The folder cannot be written, even by root: a read-only mount of it. The program, started by
# its own path this time, reads the saved values; its close reports the failure, leaves the
# file as it was and writes nothing anywhere else.
cp -p "$ini" "$E2E_TMP/saved.ini"
mount --bind "$root$folder" "$root$folder"
mount -o remount,bind,ro "$root$folder"
# Every file in the root's /tmp and in the session folder, but the logs and this test's own.
list_files() {
    {
        find "$root/tmp" -path "$root/tmp/.X11-unix" -prune -o -path "$root$E2E_TMP" -prune -o -type f -print
        find "$E2E_TMP" -type f
    } | grep -v '\.log$\|/saved\.ini$\|/before$\|/after$' | sort
}
list_files >"$E2E_TMP/before"
launch_in_root "$folder/ritmova"
read -r left2 top2 _ _ < <(e2e_frame_geometry)
e2e_expect_eq "frame position read back (Left,Top)" "$left,$top" "$left2,$top2"
# The count as a screen reader reads it: the label beside "averaging=".
a11y_fields() { e2e_a11y_tree | awk -F' [|] ' '{ for (i = 2; i <= NF; i++) print $i }'; }
count_read_back() { a11y_fields | grep -qxE "(Averaging )?8"; }
e2e_wait_until 10 count_read_back ||
    e2e_fail "the averaging count read back is not 8: $(a11y_fields 2>&1 | paste -sd'|')"
e2e_log "ok: the averaging count read back is 8"
e2e_close
e2e_expect_save_error "$folder/tap.ini"
cmp "$E2E_TMP/saved.ini" "$ini" || e2e_fail "tap.ini changed: $(e2e_ini_lines "$ini" | paste -sd'|')"
list_files >"$E2E_TMP/after"
diff "$E2E_TMP/before" "$E2E_TMP/after" >&2 || e2e_fail "the failed save left files behind (above)"
root_unchanged
e2e_log "ok: tap.ini is as it was, and nothing was written elsewhere"
