#!/usr/bin/env bash
# What NVDA and Narrator are told unasked by the Windows program, read where it reaches UI
# Automation: the program runs from its zip under Wine with a stand-in for UI Automation's core
# (uia_recorder.c, in the stage's Wine prefix for the run) that records every notification
# (UiaRaiseNotificationEvent, which NVDA and Narrator speak as it comes) and every property change
# with a text, after a stand-in screen reader has asked the window for its element (uia_ask.c), as
# NVDA and Narrator do on meeting a window. Taps through XTest (tapdriver) under and over 100 BPM,
# then COPY and Res, in English and in Russian. Each tap that measures gives one notification,
# the tempo news in words ("93.75 beats per minute, 640 milliseconds, 1 of 8 intervals"), in the
# order of the taps; then "Copied ..." with what the clipboard got and "Measurement reset";
# no other notification.
# No text has the rules' faults that tst_SpokenTexts hears through eSpeak NG: a padded or trailing
# zero ("095.09"), a slash, a unit as an abbreviation ("BPM", "ms"), a Latin word under Russian.
# Wine's own core cannot serve: Wine 8 answers that no client listens (UiaClientsAreListening),
# so Qt raises nothing, and it has no UiaRaiseNotificationEvent; the stand-in has both, as
# Windows 10 and 11 do, so the program makes the calls it makes there.
# Usage: tests/windows/screen_reader.sh ZIP TAPDRIVER, with WINEPREFIX the stage's Wine prefix
# (Wine's own uiautomationcore.dll is put back at the end).
E2E_TIME_LIMIT=${E2E_TIME_LIMIT:-200}
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/wine.sh"

[ $# -eq 2 ] || e2e_fail "usage: screen_reader.sh ZIP TAPDRIVER"
zip=$1
export E2E_TAPDRIVER=$2
here=$(dirname "$0")
wine_prepare
e2e_require x86_64-w64-mingw32-gcc-posix
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

x86_64-w64-mingw32-gcc-posix -shared -O1 "$here/uia_recorder.c" -o "$E2E_TMP/uiautomationcore.dll" \
    -loleaut32 || e2e_fail "could not build the stand-in for UI Automation's core"
x86_64-w64-mingw32-gcc-posix -municode -O1 "$here/uia_ask.c" -o "$E2E_TMP/uia_ask.exe" ||
    e2e_fail "could not build the stand-in screen reader"

# Qt loads the core from the system folder alone; Wine's own goes back there at the end, and at
# the start after a run that was killed.
system32="$WINEPREFIX/drive_c/windows/system32"
wines_own="$system32/uiautomationcore.dll.wine"
put_back() { [ ! -e "$wines_own" ] || mv -f "$wines_own" "$system32/uiautomationcore.dll"; }
put_back
trap 'status=$?; put_back; (exit $status); e2e_cleanup' EXIT
cp "$system32/uiautomationcore.dll" "$wines_own"
cp "$E2E_TMP/uiautomationcore.dll" "$system32/uiautomationcore.dll"
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;uiautomationcore=n"

wine_unpack "$zip" "$E2E_TMP/unzipped"
wineserver -k 2>/dev/null || true
e2e_start_desktop

# hear NAME: a run of the program: the stand-in screen reader asks for the window's element, four
# taps 640 ms apart (93.75 BPM, shown as 093.75), the pause that ends the sequence, four taps
# 400 ms apart (150 BPM), COPY, Res. Sets texts (the notifications' texts, a line each) and
# copied (the clipboard after COPY); logs everything the stand-in recorded.
hear() {
    local record="$E2E_TMP/uia-$1.log"
    : >"$record"
    printf '[Tap]\nTapParam=8\n' >"$folder/tap.ini"
    UIA_RECORD=$(windows_path "$record") e2e_launch "$launcher"
    wine "$E2E_TMP/uia_ask.exe" "$E2E_MAIN_TITLE" || e2e_fail "the stand-in screen reader found no window"
    grep -q '^asked' "$record" || e2e_fail "the window handed nothing to UI Automation when asked"
    e2e_activate
    e2e_tap_at space@0 space@640 space@1280 space@1920
    sleep 3
    e2e_tap_at space@0 space@400 space@800 space@1200
    sleep 0.5
    copied=$(e2e_click_for_clipboard COPY)
    sleep 0.5
    e2e_click RES
    sleep 0.5
    e2e_close
    e2e_wait_exit 20
    e2e_log "$1: what reached UI Automation (notification KIND PROCESSING TEXT, property ID TEXT):"
    grep -v '^asked' "$record" | sed 's/^/    /' >&2 || true
    texts=$(sed -n 's/^notification [0-9]* [0-9]* //p' "$record")
}

# expect_texts NAME PATTERN...: the texts are as many as the patterns (extended regular
# expressions), each matching its own, and none has a fault of the rules; a language that fails
# is counted in failed, so that both are heard before the test fails.
failed=0
expect_texts() {
    local name=$1 i=0 text faults=()
    shift
    local expected=("$@")
    local lines=()
    [ -n "$texts" ] && mapfile -t lines <<<"$texts"
    [ "${#lines[@]}" -eq "${#expected[@]}" ] ||
        faults+=("${#lines[@]} texts where ${#expected[@]} were due (one per tap that measures, COPY, Res)")
    for text in "${lines[@]}"; do
        if [ "$i" -lt "${#expected[@]}" ] && ! grep -qE -- "${expected[i]}" <<<"$text"; then
            faults+=("text $((i + 1)), '$text', is not /${expected[i]}/")
        fi
        i=$((i + 1))
        grep -qE '(^|[^0-9.,])0[0-9]' <<<"$text" && faults+=("a padded zero in '$text'")
        grep -qE '[0-9][.,][0-9]*0([^0-9]|$)' <<<"$text" && faults+=("a trailing zero in '$text'")
        grep -qF '/' <<<"$text" && faults+=("a slash in '$text'")
        grep -qwE 'BPM|bpm|ms|Hz|уд|мс|Гц' <<<"$text" && faults+=("a unit as an abbreviation in '$text'")
        [ "$name" = Russian ] && grep -qE '[A-Za-z]{2,}' <<<"$text" && faults+=("a Latin word in '$text'")
    done
    if [ "${#faults[@]}" -gt 0 ]; then
        printf '    %s\n' "${faults[@]}" >&2
        e2e_log "$name: what reached UI Automation is not the news in words, one text per tap (above)"
        failed=$((failed + 1))
        return
    fi
    e2e_log "ok: $name: ${#lines[@]} texts, the news of each tap in words, COPY's and Res's"
}

export LC_ALL=C.UTF-8
hear English
# Two digits before the point under 100 BPM, where the display pads with a zero; a busy machine
# moves the taps, so the tempos are not held closer.
under='^[1-9][0-9](\.[0-9]{1,2})? beats per minute, [0-9]+ milliseconds'
over='^1[0-9]{2}(\.[0-9]{1,2})? beats per minute, [0-9]+ milliseconds'
expect_texts English "$under, 1 of 8 intervals$" "$under, 2 of 8 intervals$" \
    "$under, 3 of 8 intervals$" "$over, 1 of 8 intervals$" "$over, 2 of 8 intervals$" \
    "$over, 3 of 8 intervals$" "^Copied $(e2e_regex_quote "$copied")$" '^Measurement reset$'

# The same for a Russian user: Wine takes Windows's language and number format from the locale.
wineserver -k 2>/dev/null || true
e2e_use_locale ru_RU.UTF-8
hear Russian
space="[ $(printf '\302\240')]" # a number and its unit are joined by a non-breaking space
under="^[1-9][0-9](,[0-9]{1,2})?${space}удар(а|ов)? в минуту, [0-9]+${space}миллисекунд[аы]?"
over="^1[0-9]{2}(,[0-9]{1,2})?${space}удар(а|ов)? в минуту, [0-9]+${space}миллисекунд[аы]?"
expect_texts Russian "$under, 1 из 8 интервалов$" "$under, 2 из 8 интервалов$" \
    "$under, 3 из 8 интервалов$" "$over, 1 из 8 интервалов$" "$over, 2 из 8 интервалов$" \
    "$over, 3 из 8 интервалов$" "^Скопировано: $(e2e_regex_quote "$copied")$" '^Измерение сброшено$'
[ "$failed" -eq 0 ] || e2e_fail "what reached UI Automation is not the news in words in $failed of 2 languages"
e2e_log "PASS"
