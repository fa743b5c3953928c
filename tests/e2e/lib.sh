# shellcheck shell=bash
# Harness of the end-to-end tests, sourced by each test script.
#
# Every test gets a private Xvfb with openbox managing its windows, runs a copy of the real
# ritmova executable from a temporary folder (so tap.ini is written beside the copy, never into
# the build tree) and acts on it from outside as a user would: key presses and mouse clicks go
# through XTest (xdotool, and tapdriver for taps at planned moments), the clipboard is read with
# xclip, message boxes and texts through the accessibility bus, the window is inspected with
# xwininfo/xprop and closed through the window manager (wmctrl). Every wait is bounded, every
# failed check prints what it saw, and everything started here is stopped at exit.

set -euo pipefail

readonly E2E_MAIN_TITLE="Orvex Ritmova free V1.0"
readonly E2E_SKIP=77 # CTest's SKIP_RETURN_CODE: the tools are missing, nothing was tested

E2E_TMP=$(mktemp -d /tmp/ritmova-e2e.XXXXXX)
# Everything that the program, openbox and the accessibility bus keep at run time stays here.
export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
export HOME="$E2E_TMP/home"
mkdir "$HOME"
# The harness's state lives in E2E_ globals: what must outlast one call in the test's own shell
# (the program that e2e_launch starts in the background, its window, its exit status that only
# this shell can wait for). Helpers that only look something up print it on standard output.
E2E_PIDS=()         # background processes started here, stopped in reverse order at exit
E2E_SCALE=1         # QT_SCALE_FACTOR of the program; client coordinates are multiplied by it
E2E_APP_PID=""      # the running program
E2E_APP_STATUS=""   # its exit status once e2e_wait_exit has seen it end
E2E_APP_LOG="$E2E_TMP/ritmova.log"
E2E_STARTUP_MS=""   # milliseconds from the launch to the visible main window
E2E_WID=""          # the id of the program's main window
E2E_RUN_AS=()       # command prefix that runs the program (and its accessibility bus) as another user

# Where the tests click (CONTROL_<NAME>="X Y", see e2e_click) and what they read off the screen
# (AREA_<NAME>="X Y W H", see e2e_count_colour).
# shellcheck source=controls.sh
source "$(dirname "${BASH_SOURCE[0]}")/controls.sh"

e2e_log() { printf '[e2e %s] %s\n' "$(date +%T.%3N)" "$*" >&2; }

e2e_fail() {
    e2e_log "FAIL: $*"
    if [ -s "$E2E_APP_LOG" ]; then
        e2e_log "last lines of the program's output:"
        tail -n 20 "$E2E_APP_LOG" >&2
    fi
    exit 1
}

# e2e_expect_eq WHAT EXPECTED ACTUAL
e2e_expect_eq() {
    [ "$2" = "$3" ] || e2e_fail "$1: expected '$2', saw '$3'"
    e2e_log "ok: $1 = '$3'"
}

e2e_cleanup() {
    local status=$? i log
    trap - EXIT
    if [ "$status" -ne 0 ] && [ "$status" -ne "$E2E_SKIP" ]; then
        [ -s "$E2E_TMP/xdesktop.log" ] && { e2e_log "the desktop said:"; tail -n 10 "$E2E_TMP/xdesktop.log" >&2; }
    fi
    for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
        e2e_stop_pid "${E2E_PIDS[i]}"
    done
    chmod -R u+rwX "$E2E_TMP" 2>/dev/null || true
    rm -rf "$E2E_TMP"
    exit "$status"
}
trap e2e_cleanup EXIT
trap 'exit 130' INT TERM

# A test that overruns ends itself, cleaning up, before CTest's harder stop at 90 s could leave
# its X server and program behind: the watchdog signals the script and stops the script's own
# children (bash runs its trap only once the command in hand has ended).
readonly E2E_TIME_LIMIT=${E2E_TIME_LIMIT:-80}
(
    sleep "$E2E_TIME_LIMIT" &
    trap 'kill $! 2>/dev/null; exit 0' TERM
    wait $! && kill -TERM $$ && pkill -TERM -P $$
) >/dev/null 2>&1 &
E2E_PIDS+=($!)

# Stops one process we started: TERM, then KILL if it is still there after 2 s.
e2e_stop_pid() {
    local pid=$1 i
    kill -0 "$pid" 2>/dev/null || return 0
    kill "$pid" 2>/dev/null || true
    for ((i = 0; i < 100; i++)); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.02
    done
    kill -9 "$pid" 2>/dev/null || true
}

# Skips the test (exit 77) when a tool it needs is not installed; in CI (CI=true) that fails it.
e2e_require() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || e2e_skip "'$tool' is not installed (scripts/deps.sh test installs it)"
    done
}

# e2e_skip REASON: nothing can be tested here; in CI, where everything must be, a failure.
e2e_skip() {
    [ "${CI:-}" != true ] || e2e_fail "cannot run in CI: $1"
    e2e_log "SKIP: $1"
    exit "$E2E_SKIP"
}

# e2e_wait_until SECONDS COMMAND...: runs COMMAND every 20 ms until it succeeds; fails after SECONDS.
e2e_wait_until() {
    local limit=$1
    shift
    local deadline=$(($(date +%s%N) + limit * 1000000000))
    until "$@" >/dev/null 2>&1; do
        [ "$(date +%s%N)" -lt "$deadline" ] || return 1
        sleep 0.02
    done
}

e2e_now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Starts the private desktop of tests/e2e/xdesktop.sh (extra Xvfb arguments, e.g. -ac, are
# passed on), waits until openbox manages its windows and points DISPLAY at it.
e2e_start_desktop() {
    e2e_require Xvfb openbox xdotool xclip wmctrl xprop xwininfo xdpyinfo
    local display_file="$E2E_TMP/display" desktop
    : >"$display_file"
    "$(dirname "${BASH_SOURCE[0]}")/xdesktop.sh" "$@" >"$display_file" 2>"$E2E_TMP/xdesktop.log" &
    desktop=$!
    E2E_PIDS+=("$desktop")
    # Three attempts of at most 20 s each.
    e2e_wait_until 65 e2e_desktop_ready "$desktop" || true
    grep -q '^:[0-9][0-9]*$' "$display_file" ||
        e2e_fail "no private X server with openbox: $(tail -n 3 "$E2E_TMP/xdesktop.log")"
    DISPLAY=$(head -n 1 "$display_file")
    export DISPLAY
    unset XAUTHORITY WAYLAND_DISPLAY
    e2e_log "desktop ready on $DISPLAY"
}
# Ready, or given up: the starter has printed the display or has ended.
e2e_desktop_ready() { [ -s "$E2E_TMP/display" ] || ! kill -0 "$1" 2>/dev/null; }

# Copies the executable into a fresh folder; prints the copy's path. tap.ini belongs beside it.
e2e_copy_program() {
    local source=$1 folder=${2:-$E2E_TMP/app}
    [ -x "$source" ] || e2e_fail "no executable at '$source'"
    mkdir -p "$folder"
    cp "$source" "$folder/ritmova"
    echo "$folder/ritmova"
}

# Escapes a literal text for xdotool's regular expressions.
e2e_regex_quote() { printf '%s' "$1" | sed 's/[][\.*^$+?(){}|]/\\&/g'; }

# The ids of the visible windows whose title is exactly TITLE.
e2e_windows_titled() {
    xdotool search --onlyvisible --name "^$(e2e_regex_quote "$1")\$" 2>/dev/null || true
}

# The id of the help window ("frmHelp") while it is shown; nothing while it is hidden.
e2e_help_window() { e2e_windows_titled frmHelp | head -n 1; }
e2e_help_shown() { [ -n "$(e2e_help_window)" ]; }
e2e_help_hidden() { [ -z "$(e2e_help_window)" ]; }

# e2e_launch EXECUTABLE: starts the program (as E2E_RUN_AS says) from a working folder that is
# not its own, and waits up to 20 s for its main window. Sets E2E_APP_PID, E2E_WID and
# E2E_STARTUP_MS: the program runs in the background of the test's shell, which keeps them.
e2e_launch() {
    local executable=$1 start lsan=${LSAN_OPTIONS:-}
    mkdir -p "$E2E_TMP/cwd"
    : >"$E2E_APP_LOG"
    # Another user may not enter the checkout that holds the leak suppressions of a sanitizer
    # run: it is given a readable copy.
    if [ ${#E2E_RUN_AS[@]} -gt 0 ] && [[ "$lsan" =~ suppressions=([^:]+) ]]; then
        install -m 0644 "${BASH_REMATCH[1]}" "$E2E_TMP/lsan.supp"
        lsan=${lsan/"${BASH_REMATCH[1]}"/"$E2E_TMP/lsan.supp"}
    fi
    start=$(e2e_now_ms)
    (cd "$E2E_TMP/cwd" && QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$E2E_SCALE" LSAN_OPTIONS="$lsan" \
        exec "${E2E_RUN_AS[@]}" "$executable") >>"$E2E_APP_LOG" 2>&1 &
    E2E_APP_PID=$!
    E2E_APP_STATUS=""
    E2E_PIDS+=("$E2E_APP_PID")
    E2E_WID=""
    local deadline=$((start + 20000))
    while [ -z "$E2E_WID" ]; do
        E2E_WID=$(e2e_windows_titled "$E2E_MAIN_TITLE" | head -n 1)
        [ -n "$E2E_WID" ] && break
        kill -0 "$E2E_APP_PID" 2>/dev/null || e2e_fail "the program ended before showing its window"
        [ "$(e2e_now_ms)" -lt "$deadline" ] || e2e_fail "no window titled '$E2E_MAIN_TITLE' within 20 s"
        sleep 0.02
    done
    E2E_STARTUP_MS=$(($(e2e_now_ms) - start))
    e2e_log "window $E2E_WID shown ${E2E_STARTUP_MS} ms after the launch (pid $E2E_APP_PID)"
}

# Waits up to SECONDS (default 10) for the program to end; sets E2E_APP_STATUS (only the test's
# own shell can wait for its child). A crash (a status above 128, i.e. a signal) or a hang fails
# the test.
e2e_wait_exit() {
    local limit=${1:-10}
    e2e_wait_until "$limit" e2e_not_running "$E2E_APP_PID" ||
        e2e_fail "the program did not end within $limit s of the close"
    E2E_APP_STATUS=0
    wait "$E2E_APP_PID" 2>/dev/null || E2E_APP_STATUS=$?
    [ "$E2E_APP_STATUS" -lt 128 ] || e2e_fail "the program died from signal $((E2E_APP_STATUS - 128))"
    e2e_log "the program ended with status $E2E_APP_STATUS"
}

e2e_not_running() { ! kill -0 "$1" 2>/dev/null; }

# Closes the window the way a user does: the window manager's close request (WM_DELETE_WINDOW).
e2e_close() { wmctrl -i -c "${1:-$E2E_WID}"; }

# Makes the window the active one, so that key presses reach it.
e2e_activate() {
    timeout 5 xdotool windowactivate --sync "${1:-$E2E_WID}" >/dev/null 2>&1 ||
        e2e_fail "window ${1:-$E2E_WID} could not be activated"
}

# e2e_keys KEY...: real key presses and releases (XTest) into the active window.
e2e_keys() { xdotool key --delay 30 "$@"; }

# Activates the window and starts recording the key presses that reach it, with the X
# server's time stamps (xev listens beside the program: key events may go to several clients).
# A Shift press, which the program ignores, shows when the recording has begun.
e2e_watch_keys() {
    xev -id "$E2E_WID" -event keyboard >"$E2E_TMP/keys.log" 2>&1 &
    E2E_XEV_PID=$!
    E2E_PIDS+=("$E2E_XEV_PID")
    e2e_activate
    e2e_wait_until 5 e2e_shift_recorded || e2e_fail "xev recorded no key press within 5 s"
}
e2e_shift_recorded() {
    xdotool key Shift_L
    sleep 0.05
    grep -q '^KeyPress' "$E2E_TMP/keys.log"
}

# Stops the recording and prints the server time (ms) of every recorded press of KEYSYM.
e2e_key_press_times() {
    sleep 0.2
    e2e_stop_pid "$E2E_XEV_PID"
    awk -v keysym="$1" '
        / event, serial / { pressed = /^KeyPress /; next }
        pressed && match($0, /time [0-9]+/) { time = substr($0, RSTART + 5, RLENGTH - 5) }
        pressed && index($0, ", " keysym ")") { print time; pressed = 0 }' "$E2E_TMP/keys.log"
}

# e2e_tap_at KEY@MS...: presses each KEY (space, button1, button2, button3...) at its
# millisecond from now, through XTest (tapdriver, built with the tests; E2E_TAPDRIVER names it).
# Its line per press (number, lateness, server stamp) goes to $E2E_TMP/tapdriver.log, so that a
# caller's output stays its own.
e2e_tap_at() {
    if [ -z "${E2E_TAPDRIVER:-}" ] || [ ! -x "$E2E_TAPDRIVER" ]; then
        e2e_skip "no tapdriver (E2E_TAPDRIVER='${E2E_TAPDRIVER:-}'; needs libxtst-dev, libxi-dev)"
    fi
    "$E2E_TAPDRIVER" "$@" >>"$E2E_TMP/tapdriver.log" || e2e_fail "tapdriver $* failed"
}

# e2e_keys_apart KEY...: one press of each KEY, 150 ms apart, through tapdriver: a pace that a
# screen reader follows key by key.
e2e_keys_apart() {
    local plan=() at=0 key
    for key in "$@"; do
        plan+=("$key@$at")
        at=$((at + 150))
    done
    e2e_tap_at "${plan[@]}"
}

# The taps of the worked example: at 0, 500, 1000, 1400, 1800, 2200 and 2600 ms.
e2e_worked_example() {
    e2e_tap_at space@0 space@500 space@1000 space@1400 space@1800 space@2200 space@2600
}

# Taps the worked example with the averaging count 4 (taps at 0, 500, 1000, 1400, 1800, 2200 and
# 2600 ms, sent by tapdriver on the monotonic clock) and checks the tempo that COPY then gives.
# A busy machine still delivers a press a few milliseconds late now and then (398..402 ms seen
# for the 400 ms steps), and one millisecond moves an interval's tempo by about 0.37 bpm, so the
# expected value is computed from the intervals that the X server stamped on the key presses:
# the mean of 60000 / interval over the last four (150.00 for exact steps). The program reads
# its own clock when it handles each press; handling one press late lengthens one interval and
# shortens the next, which nearly cancels in the mean, so we accept 0.75 bpm between the two. A
# count of 5 would be 6 bpm lower, and a window that kept a 500 ms interval at least 7 bpm lower.
e2e_expect_worked_example() {
    local copied times intervals expected
    e2e_watch_keys
    e2e_worked_example
    copied=$(e2e_click_for_clipboard COPY)
    times=$(e2e_key_press_times space | paste -sd' ')
    intervals=$(awk '{ for (i = 2; i <= NF; i++) printf "%d ", $i - $(i - 1) }' <<<"$times")
    e2e_log "intervals between the presses as the X server stamped them: $intervals"
    e2e_expect_eq "number of intervals" 6 "$(wc -w <<<"$intervals")"
    expected=$(awk '{ for (i = 3; i <= 6; i++) sum += 60000 / $i; printf "%.2f", sum / 4 }' <<<"$intervals")
    [[ "$copied" =~ ^[0-9]{1,3}(\.[0-9]{1,2})?$ ]] || e2e_fail "COPY after the taps gave '$copied', not ###.##"
    awk -v t="$copied" -v e="$expected" 'BEGIN { d = t - e; exit !(d >= -0.75 && d <= 0.75) }' ||
        e2e_fail "COPY after the worked example gave $copied; those intervals make $expected (+-0.75)"
    e2e_log "ok: COPY after the worked example gave $copied; the stamped intervals make $expected (exact 400 ms steps make 150)"
}

# e2e_control_point CONTROL: where a user clicks CONTROL (a name of controls.sh: LED, COPY, ...),
# as "X Y" in client coordinates of the main window at the program's scale.
e2e_control_point() {
    local name="CONTROL_$1" x y
    [ -n "${!name:-}" ] || e2e_fail "no control '$1' in controls.sh"
    read -r x y <<<"${!name}"
    echo "$((x * E2E_SCALE)) $((y * E2E_SCALE))"
}

# e2e_point CONTROL: moves the pointer onto CONTROL without a click.
e2e_point() {
    local point x y
    point=$(e2e_control_point "$1") || exit 1
    read -r x y <<<"$point"
    xdotool mousemove --window "$E2E_WID" "$x" "$y"
}

# e2e_click CONTROL [BUTTON]: a real click on CONTROL, with the left button unless BUTTON says.
e2e_click() {
    local point x y button=${2:-1}
    point=$(e2e_control_point "$1") || exit 1
    read -r x y <<<"$point"
    xdotool mousemove --window "$E2E_WID" "$x" "$y" click --delay 0 "$button"
}

# The clipboard's text, as another program sees it.
e2e_clipboard() { timeout 5 xclip -o -selection clipboard 2>/dev/null || true; }

# e2e_click_for_clipboard CONTROL: clicks a control that copies, and prints the clipboard once the
# program has taken it over. A placeholder owned by xclip (which ends when it loses the
# clipboard) tells the new text from an old one; no new text within 5 s fails.
readonly E2E_CLIPBOARD_PLACEHOLDER="(nothing copied yet)"
e2e_click_for_clipboard() {
    e2e_clipboard_placeholder
    e2e_click "$1"
    e2e_wait_until 5 e2e_clipboard_replaced || e2e_fail "nothing was copied within 5 s of the click"
    e2e_clipboard
}
# Puts the placeholder on the clipboard and waits until it is there: xclip takes the clipboard
# from a background child only after the command has returned, and a child that comes late,
# after the program's copy, would take the clipboard from the program.
e2e_clipboard_placeholder() {
    printf '%s' "$E2E_CLIPBOARD_PLACEHOLDER" | xclip -i -selection clipboard >/dev/null 2>&1
    e2e_wait_until 5 e2e_clipboard_holds_placeholder || e2e_fail "xclip did not take the clipboard within 5 s"
}
e2e_clipboard_holds_placeholder() { [ "$(e2e_clipboard)" = "$E2E_CLIPBOARD_PLACEHOLDER" ]; }
e2e_clipboard_replaced() {
    local text
    text=$(e2e_clipboard)
    [ -n "$text" ] && [ "$text" != "$E2E_CLIPBOARD_PLACEHOLDER" ]
}

# e2e_client_geometry [WID]: the client area of the window as "X Y W H", X and Y absolute.
e2e_client_geometry() {
    local id=${1:-$E2E_WID} info
    info=$(xwininfo -id "$id") || e2e_fail "xwininfo could not read window $id"
    awk -F: '/Absolute upper-left X/ {x = $2 + 0} /Absolute upper-left Y/ {y = $2 + 0}
             /^ *Width:/ {w = $2 + 0} /^ *Height:/ {h = $2 + 0} END {print x, y, w, h}' <<<"$info"
}

# e2e_frame_geometry [WID]: the outer frame that the window manager draws around the window,
# as "X Y W H" (X and Y are what tap.ini calls Left and Top).
e2e_frame_geometry() {
    local id=${1:-$E2E_WID} client extents
    client=$(e2e_client_geometry "$id") || exit 1
    extents=$(xprop -id "$id" _NET_FRAME_EXTENTS) || e2e_fail "xprop could not read window $id"
    extents=$(sed -n 's/.*= *//p' <<<"$extents" | tr -d ' ')
    # _NET_FRAME_EXTENTS is left, right, top, bottom; none means no frame.
    awk -v extents="${extents:-0,0,0,0}" '{
        split(extents, e, ",")
        print $1 - e[1], $2 - e[3], $3 + e[1] + e[2], $4 + e[3] + e[4] }' <<<"$client"
}

# e2e_wm_atoms PROPERTY [WID]: the atoms of an atom-list property, one per line.
e2e_wm_atoms() {
    xprop -id "${2:-$E2E_WID}" "$1" | sed -n 's/^[^=]*= *//p' | tr ',' '\n' | tr -d ' '
}

# e2e_has_state ATOM [WID]: whether _NET_WM_STATE holds ATOM.
e2e_has_state() { e2e_wm_atoms _NET_WM_STATE "${2:-$E2E_WID}" | grep -x "$1" >/dev/null; }

# Waits up to 5 s for _NET_WM_STATE to hold (want=yes) or lack (want=no) ATOM.
e2e_expect_state() {
    local atom=$1 want=$2
    if [ "$want" = yes ]; then
        e2e_wait_until 5 e2e_has_state "$atom" ||
            e2e_fail "_NET_WM_STATE lacks $atom: '$(e2e_wm_atoms _NET_WM_STATE | paste -sd' ')'"
    else
        e2e_wait_until 5 e2e_lacks_state "$atom" ||
            e2e_fail "_NET_WM_STATE still has $atom: '$(e2e_wm_atoms _NET_WM_STATE | paste -sd' ')'"
    fi
    e2e_log "ok: $atom in _NET_WM_STATE: $want"
}
e2e_lacks_state() { ! e2e_has_state "$1"; }

# e2e_wait_box SECONDS: waits up to SECONDS for a visible window of the program other than the
# main window (a message box) and prints its id; fails (status 1) when none comes.
e2e_wait_box() {
    local limit=$1 deadline id
    deadline=$(($(e2e_now_ms) + limit * 1000))
    while :; do
        for id in $(xdotool search --onlyvisible --pid "$E2E_APP_PID" 2>/dev/null || true); do
            [ "$id" != "$E2E_WID" ] && echo "$id" && return 0
        done
        [ "$(e2e_now_ms)" -lt "$deadline" ] || return 1
        kill -0 "$E2E_APP_PID" 2>/dev/null || return 1
        sleep 0.05
    done
}

# The title of window WID; empty when it has gone.
e2e_window_title() { xdotool getwindowname "$1" 2>/dev/null || true; }

# The texts of the message box as its accessibility tree gives them, one per line
# (needs e2e_start_a11y before the launch).
e2e_box_text() {
    e2e_a11y_tree | awk -F' [|] ' '
        { match($0, /^ */); depth = RLENGTH }
        inside && depth <= box_depth { inside = 0 }
        inside { for (i = 2; i <= NF; i++) if ($i != "") print $i }
        /^ *(alert|dialog)/ { inside = 1; box_depth = depth }'
}

# e2e_expect_save_error PATH: the message box that the close brings says "Unable to write to
# PATH."; Return dismisses it and the program then ends.
e2e_expect_save_error() {
    local box title text
    box=$(e2e_wait_box 10) || e2e_fail "no message box within 10 s of the close"
    title=$(e2e_window_title "$box")
    text=$(e2e_box_text)
    e2e_log "message box '$title': $(paste -sd'|' <<<"$text")"
    grep -qxF "Unable to write to $1." <<<"$text" ||
        e2e_fail "the message box does not say 'Unable to write to $1.'"
    e2e_log "ok: the message box says 'Unable to write to $1.'"
    e2e_activate "$box"
    e2e_keys Return
    e2e_wait_exit 10
}

# e2e_screenshot FILE [WID]: the window with its frame, as a PNG.
e2e_screenshot() {
    e2e_require import
    local file=$1 frame x y w h
    frame=$(e2e_frame_geometry "${2:-$E2E_WID}") || exit 1
    read -r x y w h <<<"$frame"
    mkdir -p "$(dirname "$file")"
    import -silent -window root -crop "${w}x${h}+${x}+${y}" +repage "$file" ||
        e2e_fail "could not take a screenshot into $file"
    e2e_log "screenshot ${w}x${h} saved as $file"
}

# e2e_count_colour AREA HEX: how many pixels of AREA (a name of controls.sh: LED) show the colour
# #HEX on the screen.
e2e_count_colour() {
    local name="AREA_$1" client cx cy x y w h s=$E2E_SCALE
    [ -n "${!name:-}" ] || e2e_fail "no area '$1' in controls.sh"
    read -r x y w h <<<"${!name}"
    client=$(e2e_client_geometry) || exit 1
    read -r cx cy _ _ <<<"$client"
    import -silent -window root -crop "$((w * s))x$((h * s))+$((cx + x * s))+$((cy + y * s))" \
        +repage -depth 8 txt:- | grep -ci " #$2 " || true
}

# The lines of an INI file that carry content (blank lines dropped, line ends normalised).
e2e_ini_lines() { tr -d '\r' <"$1" | grep -v '^[[:space:]]*$' || true; }

# e2e_ini_value FILE SECTION KEY: the value text of KEY in SECTION (the first one found).
e2e_ini_value() {
    tr -d '\r' <"$1" | awk -v section="[$2]" -v key="$3" '
        /^\[/ { inside = ($0 == section); next }
        inside && index($0, key "=") == 1 { print substr($0, length(key) + 2); exit }'
}

# Starts a private session bus with the accessibility bus on it, so that the program's
# accessibility tree can be read (e2e_a11y_tree); the program must start after this.
e2e_start_a11y() {
    e2e_require dbus-daemon /usr/bin/python3 /usr/libexec/at-spi-bus-launcher
    /usr/bin/python3 -c 'import dbus' 2>/dev/null || e2e_skip "python3-dbus is missing"
    local info="$E2E_TMP/session-bus"
    "${E2E_RUN_AS[@]}" dbus-daemon --session --fork --nopidfile --print-address=3 --print-pid=4 \
        3>"$info.address" 4>"$info.pid" || e2e_fail "no session bus"
    E2E_PIDS+=("$(cat "$info.pid")")
    export DBUS_SESSION_BUS_ADDRESS
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$info.address")
    "${E2E_RUN_AS[@]}" /usr/libexec/at-spi-bus-launcher --launch-immediately >"$E2E_TMP/a11y.log" 2>&1 &
    E2E_PIDS+=($!)
    # Qt exposes its widgets to the accessibility bus without asking whether a reader runs.
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

# The accessibility tree of the running program: "role | name | text" lines, indented by depth.
# E2E_A11Y_DUMP may name a copy that an ordinary user can read (the source tree may not be).
e2e_a11y_tree() {
    local dump=${E2E_A11Y_DUMP:-$(dirname "${BASH_SOURCE[0]}")/a11y_dump.py}
    timeout 10 "${E2E_RUN_AS[@]}" /usr/bin/python3 "$dump" "$E2E_APP_PID"
}

# ---- Other desktops: a Wayland compositor with XWayland, and X on two real monitors ----

# e2e_start_weston: a Wayland session as users have it: weston with XWayland, nested in a
# private Xvfb through weston's X11 back end, so that real pointer input (XTest on the Xvfb)
# reaches its windows; the headless back end has no seat at all. Sets E2E_WESTON_SOCKET (the
# Wayland display's name), E2E_XWAYLAND_DISPLAY and E2E_PARENT_DISPLAY (the Xvfb, where the
# compositor's output shows at 0,0). Weston starts XWayland when the first X client connects.
e2e_start_weston() {
    e2e_require Xvfb weston Xwayland xdotool xwininfo xprop convert import
    local display_file="$E2E_TMP/parent-display" log="$E2E_TMP/weston.log"
    : >"$display_file"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" \
        >"$E2E_TMP/xvfb.log" 2>&1 &
    E2E_PIDS+=($!)
    e2e_wait_until 10 grep -q '^[0-9][0-9]*$' "$display_file" ||
        e2e_fail "Xvfb gave no display number within 10 s: $(tail -n 2 "$E2E_TMP/xvfb.log")"
    E2E_PARENT_DISPLAY=":$(head -n 1 "$display_file")"
    E2E_WESTON_SOCKET="wayland-ritmova-$$"
    # No panel: a click that lands beside the window must not start the panel's terminal.
    printf '[shell]\npanel-position=none\n' >"$E2E_TMP/weston.ini"
    DISPLAY=$E2E_PARENT_DISPLAY weston --backend=x11-backend.so --use-pixman --width=1024 \
        --height=768 --xwayland --config="$E2E_TMP/weston.ini" --socket="$E2E_WESTON_SOCKET" --log="$log" \
        >"$E2E_TMP/weston.out" 2>&1 &
    E2E_PIDS+=($!)
    # Weston takes the first free X display number for XWayland and says which.
    e2e_wait_until 15 grep -q 'xserver listening on display' "$log" ||
        e2e_fail "weston started no XWayland within 15 s: $(tail -n 5 "$log")"
    E2E_XWAYLAND_DISPLAY=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$log" | head -n 1)
    [ -S "$XDG_RUNTIME_DIR/$E2E_WESTON_SOCKET" ] || e2e_fail "no Wayland socket $E2E_WESTON_SOCKET"
    e2e_log "weston on $E2E_PARENT_DISPLAY, Wayland display $E2E_WESTON_SOCKET, XWayland $E2E_XWAYLAND_DISPLAY"
}

# e2e_launch_in_session EXECUTABLE [DISPLAY]: starts the program as a Wayland session starts it:
# WAYLAND_DISPLAY and XDG_SESSION_TYPE=wayland set, DISPLAY as given (none when empty), and no
# QT_QPA_PLATFORM, so the program makes its own choice. Sets E2E_APP_PID.
e2e_launch_in_session() {
    local executable=$1 display=${2:-}
    mkdir -p "$E2E_TMP/cwd"
    : >"$E2E_APP_LOG"
    local environment=(-u QT_QPA_PLATFORM -u DISPLAY WAYLAND_DISPLAY="$E2E_WESTON_SOCKET"
                       XDG_SESSION_TYPE=wayland)
    [ -n "$display" ] && environment+=(DISPLAY="$display")
    (cd "$E2E_TMP/cwd" && exec env "${environment[@]}" "$executable") >>"$E2E_APP_LOG" 2>&1 &
    E2E_APP_PID=$!
    E2E_APP_STATUS=""
    E2E_PIDS+=("$E2E_APP_PID")
    e2e_log "launched with DISPLAY='$display' (pid $E2E_APP_PID)"
}

# The outline of the light green of the display, the meter and the beat length (#C4FA9C, found
# nowhere else on weston's desktop) on the parent display's screen, as WxH+X+Y; empty when none.
e2e_green_outline() {
    DISPLAY=$E2E_PARENT_DISPLAY import -silent -window root "$E2E_TMP/screen.png" 2>/dev/null ||
        return 0
    convert "$E2E_TMP/screen.png" -fill black +opaque '#C4FA9C' -fill white -opaque '#C4FA9C' \
        -trim -format '%wx%h%O' info: 2>/dev/null | grep -E '^354x1[0-9]{2}[+-]' || true
}
e2e_window_drawn() { [ -n "$(e2e_green_outline)" ]; }

# Waits up to 20 s for the program's window to be drawn on the compositor's output; prints
# "X Y", the top-left corner of the light green outline on the parent display.
e2e_wait_drawn() {
    local outline
    e2e_wait_until 20 e2e_window_drawn || {
        e2e_not_running "$E2E_APP_PID" && e2e_fail "the program ended before showing its window"
        e2e_fail "no window of the program drawn within 20 s"
    }
    outline=$(e2e_green_outline)
    e2e_log "window drawn: light green outline $outline"
    # WxH+X+Y, where X and Y may also come with a minus.
    sed 's/^[^+-]*\([+-][0-9]*\)\([+-][0-9]*\)$/\1 \2/' <<<"$outline" | awk '{ print $1 + 0, $2 + 0 }'
}

# Closes the window by a real click on the close box in its title bar, whether weston's window
# manager draws it (an XWayland window) or Qt draws it (a Wayland window): in both, it lies
# 347 px right of and 21 px above the light green outline's corner. The first click after the
# pointer arrives may only activate the window, so the click is repeated, four times at most,
# each time where the window is drawn then.
e2e_click_close_box() {
    local attempt corner x y
    for attempt in 1 2 3 4; do
        corner=$(e2e_wait_drawn) || exit 1
        read -r x y <<<"$corner"
        # Weston's X11 backend may follow the pointer's motion rather than its place, from where
        # it first saw it: the corner first, where both stop, makes the two agree. Moved twice
        # after: weston may miss the first motion into its output.
        DISPLAY=$E2E_PARENT_DISPLAY xdotool mousemove 0 0 sleep 0.1 \
            mousemove $((x + 346)) $((y - 21)) sleep 0.1 mousemove $((x + 347)) $((y - 21))
        sleep 0.3
        DISPLAY=$E2E_PARENT_DISPLAY xdotool click 1
        e2e_wait_until 2 e2e_not_running "$E2E_APP_PID" && break
    done
    e2e_log "close box clicked $attempt time(s)"
}

# e2e_start_monitors: Xorg with the dummy video driver, whose RandR outputs are real monitors:
# DUMMY1 at 0,0 and the primary DUMMY0 right of it, 1024 x 768 each, and openbox on them.
e2e_start_monitors() {
    e2e_require Xorg xrandr openbox wmctrl xdotool xprop xwininfo
    [ -e /usr/lib/xorg/modules/drivers/dummy_drv.so ] ||
        e2e_skip "the dummy video driver is missing (xserver-xorg-video-dummy)"
    local display_file="$E2E_TMP/display" config="$E2E_TMP/xorg.conf"
    cat >"$config" <<'XORG'
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 65536
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0-1000.0
    VertRefresh 5.0-200.0
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Virtual 2560 1024
    EndSubSection
EndSection
XORG
    : >"$display_file"
    Xorg -config "$config" -logfile "$E2E_TMP/xorg.log" -nolisten tcp -noreset -displayfd 3 \
        3>"$display_file" >"$E2E_TMP/xorg.out" 2>&1 &
    E2E_PIDS+=($!)
    e2e_wait_until 20 grep -q '^[0-9][0-9]*$' "$display_file" ||
        e2e_fail "Xorg gave no display number within 20 s: $(grep '(EE)' "$E2E_TMP/xorg.log" | tail -n 3)"
    DISPLAY=":$(head -n 1 "$display_file")"
    export DISPLAY
    unset XAUTHORITY WAYLAND_DISPLAY
    xrandr --addmode DUMMY1 1024x768 &&
        xrandr --output DUMMY1 --mode 1024x768 --pos 0x0 \
            --output DUMMY0 --mode 1024x768 --pos 1024x0 --primary ||
        e2e_fail "xrandr could not set up the two monitors"
    mkdir -p "$E2E_TMP/xdg-config" "$E2E_TMP/xdg-cache"
    XDG_CONFIG_HOME="$E2E_TMP/xdg-config" XDG_CACHE_HOME="$E2E_TMP/xdg-cache" \
        openbox --sm-disable >"$E2E_TMP/openbox.log" 2>&1 &
    E2E_PIDS+=($!)
    e2e_wait_until 10 wmctrl -m || e2e_fail "openbox did not manage $DISPLAY within 10 s"
    e2e_log "two monitors on $DISPLAY: $(xrandr --listmonitors | tail -n +2 | paste -sd';')"
}

# --- Text on the screen ---------------------------------------------------------------------

# e2e_text_rows WID X Y W H: how many rows of text that client rectangle (at scale 1) of window
# WID shows on the screen. Rows of text are not always parted by blank pixel rows (accents and
# descenders meet), so the line pitch is taken from the ink itself: the shift at which the
# profile of dark pixels per pixel row matches itself, the shortest of those that match nearly
# as well as the best (a multiple of the pitch may match better when long and short rows
# alternate). The rows are then the pitches from the first dark pixel row to the last.
e2e_text_rows() {
    local client cx cy s=$E2E_SCALE
    client=$(e2e_client_geometry "$1") || exit 1
    read -r cx cy _ _ <<<"$client"
    import -silent -window root \
        -crop "$(($4 * s))x$(($5 * s))+$((cx + $2 * s))+$((cy + $3 * s))" +repage \
        -colorspace Gray -depth 8 txt:- |
        awk -F'[,: ]+' -v shortest=$((8 * s)) -v longest=$((40 * s)) '
            match($0, /gray\([0-9.]+/) && substr($0, RSTART + 5, RLENGTH - 5) + 0 < 128 {
                y = $2 + 0
                dark[y]++
                if (first == "" || y < first) first = y
                if (y > last) last = y
            }
            END {
                if (first == "") { print 0; exit }
                for (k = shortest - 1; k <= longest + 1; k++) {
                    score[k] = 0
                    for (y = first; y + k <= last; y++) score[k] += dark[y] * dark[y + k]
                    if (score[k] > best) best = score[k]
                }
                for (k = shortest; k <= longest && pitch == ""; k++)
                    if (score[k] >= 0.8 * best && score[k] >= score[k - 1] && score[k] >= score[k + 1])
                        pitch = k
                printf "[e2e] text from pixel row %d to %d, line pitch %d\n", first, last, pitch > "/dev/stderr"
                print int((last - first) / pitch) + 1
            }'
}

# --- The real screen reader -----------------------------------------------------------------

# e2e_start_orca: Orca, the screen reader, listening to this test's desktop. Skips when orca is
# not installed. Everything it keeps stays in the test's folder: the settings homes point there
# before the session bus starts (Orca and the settings it changes would otherwise write into the
# user's own), GSettings lives in memory, and speech-dispatcher has only its dummy output module
# (a real synthesizer without a sound card stalls Orca after its second utterance). Orca's debug
# log records every utterance as "SPEECH OUTPUT: '...'"; e2e_orca_said reads it. Starts the
# session and accessibility buses itself (e2e_start_a11y); the program must start after this.
E2E_ORCA_LOG=""
E2E_ORCA_SEEN=0 # utterances already matched by e2e_expect_spoken
e2e_start_orca() {
    e2e_require orca speech-dispatcher xmodmap
    export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
    export XDG_CACHE_HOME="$HOME/.cache" XDG_STATE_HOME="$HOME/.local/state"
    export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=0
    unset SPEECHD_ADDRESS
    mkdir -p "$XDG_CONFIG_HOME/speech-dispatcher" "$XDG_DATA_HOME/orca" "$XDG_CACHE_HOME"
    printf '%s\n' 'LogLevel 2' "LogDir \"$E2E_TMP\"" 'AddModule "dummy" "sd_dummy" ""' \
        'DefaultModule dummy' 'AudioOutputMethod "libao"' \
        >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf"
    # libao's null driver: the dummy module's sound goes nowhere, without a sound server.
    echo 'default_driver=null' >"$HOME/.libao"
    e2e_start_a11y
    speech-dispatcher --run-single --timeout 0 --config-dir "$XDG_CONFIG_HOME/speech-dispatcher" \
        --communication-method unix_socket --socket-path default \
        >"$E2E_TMP/speechd.out" 2>&1 &
    E2E_PIDS+=($!)
    E2E_ORCA_LOG="$E2E_TMP/orca-debug.log"
    /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/orca_session.py" \
        --user-prefs "$XDG_DATA_HOME/orca" --debug-file "$E2E_ORCA_LOG" >"$E2E_TMP/orca.out" 2>&1 &
    E2E_PIDS+=($!)
    e2e_wait_until 30 e2e_orca_ready || {
        tail -n 5 "$E2E_TMP/orca.out" >&2
        e2e_fail "Orca did not start speaking within 30 s"
    }
    E2E_ORCA_SEEN=$(e2e_orca_said | wc -l)
    e2e_log "Orca is running: $(e2e_orca_said | paste -sd'|')"
}
# Orca has started once it has spoken (it greets with "Screen reader on.").
e2e_orca_ready() { [ -n "$(e2e_orca_said)" ]; }

# Everything Orca has said so far, one utterance a line.
e2e_orca_said() {
    sed -En "s/^[0-9:.]+ - SPEECH OUTPUT: '(.*)'(\{.*\}|\[.*\]| .*)?$/\1/p" "$E2E_ORCA_LOG" 2>/dev/null || true
}

# e2e_expect_spoken SECONDS WHAT PATTERN: waits up to SECONDS for Orca to say something that
# matches the extended regular expression PATTERN, after what earlier calls matched; fails
# with everything it said since then when it does not.
e2e_expect_spoken() {
    local limit=$1 what=$2 pattern=$3 line
    if ! e2e_wait_until "$limit" e2e_spoken_since "$E2E_ORCA_SEEN" "$pattern"; then
        e2e_log "Orca said since the last check:"
        e2e_orca_said | tail -n +$((E2E_ORCA_SEEN + 1)) | sed 's/^/    /' >&2
        e2e_log "the last events Orca handled:"
        grep -E ' - (OBJECT EVENT|ERROR|EVENT MANAGER: Ignoring)' "$E2E_ORCA_LOG" | tail -n 8 >&2
        e2e_fail "$what: Orca did not say /$pattern/ within $limit s"
    fi
    line=$(e2e_orca_said | tail -n +$((E2E_ORCA_SEEN + 1)) | grep -nE -- "$pattern" | head -n 1)
    E2E_ORCA_SEEN=$((E2E_ORCA_SEEN + ${line%%:*}))
    e2e_log "ok: $what: Orca said '${line#*:}'"
}
e2e_spoken_since() { e2e_orca_said | tail -n +$(($1 + 1)) | grep -qE -- "$2"; }

# e2e_use_locale NAME (ru_RU.UTF-8): everything started after this runs in that locale, as for a
# user of that language: the program, and Orca with its own words and voice. The locale is made
# from glibc's sources (Debian: locales) into the test's folder, so the system needs none
# generated and keeps its own. Skips when the sources are missing.
e2e_use_locale() {
    local name=$1
    e2e_require localedef
    export LOCPATH="$E2E_TMP/locales"
    mkdir -p "$LOCPATH"
    # Warnings (exit status 1) still leave a usable locale; anything worse leaves none.
    localedef -i "${name%%.*}" -f "${name#*.}" "$LOCPATH/$name" >"$E2E_TMP/localedef.log" 2>&1 || true
    if [ ! -e "$LOCPATH/$name/LC_CTYPE" ]; then
        cat "$E2E_TMP/localedef.log" >&2
        e2e_skip "the locale $name could not be made (Debian: locales)"
    fi
    unset LC_ALL LANGUAGE
    export LANG=$name
}
