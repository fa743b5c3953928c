#!/usr/bin/env bash
# tap.ini set up by others, saved as a user would: root (a run under sudo) saves a tap.ini of
# uid 65534 and leaves it that user's, with its mode; uid 65534 saves a tap.ini that root made
# writable in a folder of root's that uid 65534 may not write. Setting this up needs root.
# Usage: shared_settings.sh PATH-OF-RITMOVA
source "$(dirname "$0")/lib.sh"

if [ "$(id -u)" -ne 0 ]; then
    e2e_skip "files of other users can be set up only as root"
fi
e2e_require setpriv stat
e2e_start_desktop -ac # -ac: uid 65534 must reach the display too
chmod 0755 "$E2E_TMP"

readonly STORED='; kept by hand\n[Tap]\nTapParam=5\n[Layout]\nTop=150\nLeft=250\n'

# save_moved EXECUTABLE X Y: starts the program, moves its window, closes it and waits until it
# has ended; a message box instead (a failed save) fails the test. Sets LEFT and TOP, where the
# frame was at the close.
save_moved() {
    local box
    e2e_launch "$1"
    xdotool windowmove --sync "$E2E_WID" "$2" "$3" >/dev/null 2>&1 || true
    read -r LEFT TOP _ _ < <(e2e_frame_geometry)
    e2e_close
    if box=$(e2e_wait_box 5); then
        e2e_fail "the close showed a message box '$(e2e_window_title "$box")' instead of saving"
    fi
    e2e_wait_exit 10
    e2e_expect_eq "exit status" 0 "$E2E_APP_STATUS"
}

# expect_saved INI: the file holds the window's last frame position and everything else it held.
expect_saved() {
    e2e_expect_eq "tap.ini after the close" \
        "$(printf '; kept by hand\n[Tap]\nTapParam=5\n[Layout]\nTop=%s\nLeft=%s' "$TOP" "$LEFT")" \
        "$(e2e_ini_lines "$1")"
    e2e_expect_eq "entries of $(dirname "$1")" "ritmova tap.ini" "$(ls -A "$(dirname "$1")" | paste -sd' ')"
}

# Root saves the file of uid 65534 in that user's folder: the crash-safe replacement (a new
# inode) is given the user's owner, group and mode.
user_exe=$(e2e_copy_program "$1" "$E2E_TMP/user")
user_ini="$E2E_TMP/user/tap.ini"
printf "$STORED" >"$user_ini"
chown 65534:65534 "$E2E_TMP/user" "$user_ini"
chmod 0640 "$user_ini"
inode=$(stat -c %i "$user_ini")
# Held open, the old file keeps its inode number: the three replacements of one save cannot be
# handed it back by the file system.
exec {original}<"$user_ini"
save_moved "$user_exe" 310 210
exec {original}<&-
expect_saved "$user_ini"
e2e_expect_eq "owner, group and mode of the user's tap.ini saved by root" \
    "65534:65534 640" "$(stat -c '%u:%g %a' "$user_ini")"
[ "$(stat -c %i "$user_ini")" != "$inode" ] || e2e_fail "root's save did not replace the file"
e2e_log "ok: root replaced the file crash-safely"

# uid 65534 saves a tap.ini that root made writable for everyone, in root's folder: no file
# can be made beside it, so it is updated where it stands and stays root's.
shared_exe=$(e2e_copy_program "$1" "$E2E_TMP/shared")
shared_ini="$E2E_TMP/shared/tap.ini"
printf "$STORED" >"$shared_ini"
chmod 0755 "$E2E_TMP/shared"
chmod 0666 "$shared_ini"
export XDG_RUNTIME_DIR="$E2E_TMP/nobody-runtime" HOME="$E2E_TMP/nobody-home"
mkdir -m 0700 "$XDG_RUNTIME_DIR" "$HOME"
chown 65534:65534 "$XDG_RUNTIME_DIR" "$HOME"
E2E_RUN_AS=(setpriv --reuid=65534 --regid=65534 --clear-groups)
"${E2E_RUN_AS[@]}" test -w "$E2E_TMP/shared" && e2e_fail "uid 65534 may write $E2E_TMP/shared"
inode=$(stat -c %i "$shared_ini")
save_moved "$shared_exe" 330 230
expect_saved "$shared_ini"
e2e_expect_eq "owner, group and mode of the shared tap.ini" "0:0 666" "$(stat -c '%u:%g %a' "$shared_ini")"
e2e_expect_eq "inode of the shared tap.ini (updated in place)" "$inode" "$(stat -c %i "$shared_ini")"
