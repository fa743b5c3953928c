#!/usr/bin/env bash
# The two installs: a per-user one (--prefix ~/.local) keeps tap.ini beside the installed
# executable; a system-wide one into a folder that its user may not write reports
# "Unable to write to <prefix>/bin/tap.ini." at the close and then ends.
# Usage: install.sh PATH-OF-RITMOVA BUILD-FOLDER (the build folder is what gets installed)
source "$(dirname "$0")/lib.sh"
e2e_require cmake

build=$2
e2e_start_desktop -ac # -ac: the unprivileged user of the second half must reach the display
e2e_start_a11y

# Per user: an install into ~/.local saves its settings there.
user_prefix="$HOME/.local"
cmake --install "$build" --prefix "$user_prefix" >"$E2E_TMP/install-user.log" ||
    e2e_fail "cmake --install into $user_prefix failed: $(tail -n 5 "$E2E_TMP/install-user.log")"
[ -x "$user_prefix/bin/ritmova" ] || e2e_fail "no executable at $user_prefix/bin/ritmova after the install"
e2e_launch "$user_prefix/bin/ritmova"
read -r left top _ _ < <(e2e_frame_geometry)
e2e_close
e2e_wait_exit 10
e2e_expect_eq "exit status" 0 "$E2E_APP_STATUS"
e2e_expect_eq "tap.ini beside the per-user install" \
    "$(printf '[Tap]\nTapParam=6\n[Layout]\nTop=%s\nLeft=%s' "$top" "$left")" \
    "$(e2e_ini_lines "$user_prefix/bin/tap.ini")"

# System-wide: the prefix belongs to root and the program runs as an ordinary user, so the
# settings file beside the executable cannot be created. Run by an ordinary user, the
# prefix is simply made read-only for ourselves.
system_prefix="$E2E_TMP/system"
cmake --install "$build" --prefix "$system_prefix" >"$E2E_TMP/install-system.log" ||
    e2e_fail "cmake --install into $system_prefix failed: $(tail -n 5 "$E2E_TMP/install-system.log")"
if [ "$(id -u)" -eq 0 ]; then
    e2e_require setpriv
    chmod 0755 "$E2E_TMP" # the ordinary user must reach the prefix and the a11y helper
    chmod -R go+rX "$system_prefix"
    # The checkout itself may sit in a folder only root can enter.
    E2E_A11Y_DUMP="$E2E_TMP/a11y_dump.py"
    install -m 0644 "$(dirname "$0")/a11y_dump.py" "$E2E_A11Y_DUMP"
    # Run-time and home folders of the ordinary user, and its own session bus.
    export XDG_RUNTIME_DIR="$E2E_TMP/nobody-runtime" HOME="$E2E_TMP/nobody-home"
    mkdir -m 0700 "$XDG_RUNTIME_DIR" "$HOME"
    chown 65534:65534 "$XDG_RUNTIME_DIR" "$HOME"
    E2E_RUN_AS=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    e2e_start_a11y
else
    chmod a-w "$system_prefix/bin"
fi
e2e_launch "$system_prefix/bin/ritmova"
e2e_close
e2e_expect_save_error "$system_prefix/bin/tap.ini"
[ ! -e "$system_prefix/bin/tap.ini" ] || e2e_fail "a tap.ini appeared in $system_prefix/bin"
