#!/usr/bin/env bash
# Hostile tap.ini at start-up: random bytes, NUL bytes, a 1 MB line, 100 000 sections, a folder
# in the file's place and a dangling symbolic link. Each time the window must appear within
# 20 s with the values that could be read (or the defaults), and the close must either save
# without losing any foreign content or report "Unable to write to <path>." and leave the file
# as it was; the program never crashes or hangs. The start-up times go to
# ARTIFACTS/hostile-startup.md as a table.
# Usage: hostile_start.sh PATH-OF-RITMOVA ARTIFACTS-FOLDER
source "$(dirname "$0")/lib.sh"

artifacts=${2:-$E2E_TMP/artifacts}
mkdir -p "$artifacts"
times="$artifacts/hostile-startup.md"
printf '| tap.ini | start-up (ms) | window at (Left,Top) | close |\n|---|---|---|---|\n' >"$times"

e2e_start_desktop
e2e_start_a11y
exe=$(e2e_copy_program "$1")
ini="$(dirname "$exe")/tap.ini"
original="$E2E_TMP/original"
readonly LAYOUT_TAIL=$'[Tap]\nTapParam=9\n[Layout]\nTop=300\nLeft=400\n'

make_random() { head -c $((10 * 1024 * 1024)) /dev/urandom >"$ini"; }
make_nul() {
    { printf '; marker: hand-written\n[Tap]\nTapParam=9\n\0\0\0bin\0ary\0\n[Other]\nkey=va\0lue\n'
      printf '%s' "$LAYOUT_TAIL"; } >"$ini"
}
make_long_line() {
    { printf '; marker: hand-written\n[Notes]\nline='
      head -c $((1024 * 1024)) /dev/zero | tr '\0' 'x'
      printf '\n%s' "$LAYOUT_TAIL"; } >"$ini"
}
make_sections() {
    { printf '; marker: hand-written\n'
      seq 1 100000 | awk '{ printf "[s%d]\nk=%d\n", $1, $1 }'
      printf '%s' "$LAYOUT_TAIL"; } >"$ini"
}
make_folder() { mkdir "$ini" && printf 'inside\n' >"$ini/keep"; }
make_dangling() { ln -s "$E2E_TMP/nowhere/tap.ini" "$ini"; }
make_dangling_in_folder() { mkdir -p "$E2E_TMP/elsewhere" && ln -s "$E2E_TMP/elsewhere/tap.ini" "$ini"; }
make_none() { :; }

# snapshot: what the place of tap.ini holds, to compare after a reported failure.
snapshot() {
    if [ -L "$ini" ]; then readlink "$ini"
    elif [ -d "$ini" ]; then (cd "$ini" && find . -type f -exec sha256sum {} +)
    elif [ -e "$ini" ]; then sha256sum <"$ini"
    else echo missing; fi
}

# The close either saved or reported the error; sets OUTCOME to "saved" or "error reported".
close_and_settle() {
    e2e_close
    local deadline=$(($(e2e_now_ms) + 10000))
    while kill -0 "$E2E_APP_PID" 2>/dev/null; do
        if e2e_wait_box 1 >/dev/null; then
            e2e_expect_save_error "$ini"
            OUTCOME="error reported"
            return
        fi
        [ "$(e2e_now_ms)" -lt "$deadline" ] || e2e_fail "no exit and no message box within 10 s of the close"
    done
    e2e_wait_exit 1
    OUTCOME="saved"
}

# The saved file holds the three keys with the values at the close (LEFT and TOP of the frame,
# set by run_case).
expect_saved_keys() {
    local count=$1
    e2e_expect_eq "saved TapParam" "$count" "$(e2e_ini_value "$ini" Tap TapParam)"
    e2e_expect_eq "saved Top" "$TOP" "$(e2e_ini_value "$ini" Layout Top)"
    e2e_expect_eq "saved Left" "$LEFT" "$(e2e_ini_value "$ini" Layout Left)"
}

# run_case NAME MAKER EXPECTED-POSITION: sets OUTCOME, and LEFT and TOP where the frame opened.
run_case() {
    local name=$1 maker=$2 position=$3 before
    rm -rf "$ini"
    "$maker"
    [ -f "$ini" ] && [ ! -L "$ini" ] && cp "$ini" "$original"
    before=$(snapshot)
    e2e_launch "$exe"
    read -r LEFT TOP _ _ < <(e2e_frame_geometry)
    case " $position " in
        *" $LEFT,$TOP "*) e2e_log "ok: $name: window at $LEFT,$TOP" ;;
        *) e2e_fail "$name: window at $LEFT,$TOP, expected one of: $position" ;;
    esac
    close_and_settle
    e2e_log "$name: start-up ${E2E_STARTUP_MS} ms, close: $OUTCOME"
    local row=$OUTCOME
    [ "$OUTCOME" = saved ] && row="saved, TapParam=$(e2e_ini_value "$ini" Tap TapParam)"
    printf '| %s | %d | %s | %s |\n' "$name" "$E2E_STARTUP_MS" "$LEFT,$TOP" "$row" >>"$times"
    if [ "$OUTCOME" = "error reported" ]; then
        e2e_expect_eq "$name: the file after the reported error" "$before" "$(snapshot)"
    fi
}

run_case "no tap.ini (reference)" make_none "200,100"
[ "$OUTCOME" = saved ] || e2e_fail "a plain first run could not save"

run_case "10 MB of random bytes" make_random "200,100"
if [ "$OUTCOME" = saved ]; then
    cmp -n "$(stat -c %s "$original")" "$original" "$ini" ||
        e2e_fail "the random bytes did not survive the save as the start of the file"
    expect_saved_keys 6
fi

# The remaining text files carry Top=300, Left=400 and TapParam=9 after the hostile part.
run_case "NUL bytes" make_nul "400,300 200,100"
if [ "$OUTCOME" = saved ]; then
    grep -aqx '; marker: hand-written' "$ini" || e2e_fail "NUL bytes: the marker line was lost"
    e2e_expect_eq "NUL bytes: NUL bytes kept" "$(tr -cd '\0' <"$original" | wc -c)" "$(tr -cd '\0' <"$ini" | wc -c)"
    # The count stands before the Layout keys: a reader that got the position got the count too.
    if [ "$LEFT,$TOP" = "400,300" ]; then expect_saved_keys 9; else expect_saved_keys 6; fi
fi

run_case "a 1 MB line" make_long_line "400,300"
if [ "$OUTCOME" = saved ]; then
    grep -aqx '; marker: hand-written' "$ini" || e2e_fail "1 MB line: the marker line was lost"
    e2e_expect_eq "1 MB line: the long line kept" 1 "$(awk 'length($0) == 1048581' "$ini" | wc -l)"
    expect_saved_keys 9
fi

run_case "100 000 sections" make_sections "400,300"
if [ "$OUTCOME" = saved ]; then
    grep -aqx '; marker: hand-written' "$ini" || e2e_fail "100 000 sections: the marker line was lost"
    e2e_expect_eq "100 000 sections: sections kept" 100000 "$(grep -c '^\[s[0-9]*\]$' "$ini")"
    expect_saved_keys 9
fi

run_case "tap.ini is a folder" make_folder "200,100"
e2e_expect_eq "a folder in the file's place: the close" "error reported" "$OUTCOME"

# A link stays a link: the save goes to the file it names, which can be created only where
# its folder exists.
run_case "a symbolic link into a missing folder" make_dangling "200,100"
e2e_expect_eq "a link into a missing folder: the close" "error reported" "$OUTCOME"

run_case "a symbolic link to a missing file" make_dangling_in_folder "200,100"
e2e_expect_eq "a link to a missing file: the close" saved "$OUTCOME"
[ -L "$ini" ] || e2e_fail "the symbolic link was replaced by the save"
expect_saved_keys 6
e2e_log "ok: the link is still a link, and its target holds the keys"

e2e_log "start-up times:"
cat "$times" >&2
