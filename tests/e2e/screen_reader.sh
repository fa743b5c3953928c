#!/usr/bin/env bash
# A blind musician at work, heard through the real screen reader: Orca runs in the test's own
# session and its debug log records every utterance. Keys only, through XTest (tapdriver):
# taps with the focus on the focus holder and on the track bar must be followed by the tempo
# and the beat length in words ("93.75 beats per minute, 640 milliseconds": no zero padding, no
# units spelled out letter by letter), flat review and "where am I" must read the values, COPY
# and Res must confirm what they did, and the countdown must speak in intervals, not percent.
# Orca's desktop layout: KP_7 / KP_8 / KP_9 (KP_Home, KP_Up, KP_Page_Up without Num Lock) read
# the previous / current / next line of the window, KP_Enter is "where am I".
# Each tap is heard once. (The same in Russian: screen_reader_russian.sh.)
# Usage: screen_reader.sh PATH-OF-RITMOVA
source "$(dirname "$0")/lib.sh"

e2e_start_desktop
e2e_start_orca
exe=$(e2e_copy_program "$1")
printf '[Tap]\nTapParam=6\n' >"$(dirname "$exe")/tap.ini"
e2e_launch "$exe"
e2e_activate
# Orca may miss the window's first activation while the program is still joining the
# accessibility bus ("Ignoring event due to empty state set" in its log); the focus changes by
# Tab below are heard either way, since the window is active.
heard_first_focus() { e2e_spoken_since "$E2E_ORCA_SEEN" 'Averaging count slider 6'; }
if e2e_wait_until 10 heard_first_focus; then
    e2e_expect_spoken 1 "the first focus" 'Averaging count slider 6'
else
    e2e_log "Orca did not hear the window's first activation"
fi

# Tab five times from the track bar: Help, Stay on top, Res, COPY, then the focus holder.
e2e_keys_apart Tab Tab Tab Tab Tab
e2e_expect_spoken 10 "the focus holder says what it is for" \
    '^Tap with Space; tempo 120 beats per minute (push )?button'

# Five taps 640 ms apart: 93.75 BPM over 4 of the 6 intervals, each tap's news out before the
# next. Under 100 BPM the display pads the tempo with a zero ("093.75"), which is not said.
before_taps=$(e2e_orca_said | wc -l)
e2e_tap_at space@0 space@640 space@1280 space@1920 space@2560
# The taps land close to their plan on a busy machine too: some 85 to 99 BPM.
e2e_expect_spoken 10 "the tempo and the countdown after taps on the focus holder" \
    '^(8[5-9]|9[0-9])(\.[0-9]{1,2})? beats per minute, [67][0-9]{2} milliseconds, 4 of 6 intervals\.?$'
tempo=$(e2e_orca_said | sed -n "${E2E_ORCA_SEEN}s/ beats per minute.*//p")
# Each tap is heard once, as its news: the focus holder's name, which carries the tempo too, is
# not spoken at the taps (Orca 48 would speak a changed name of the focused button). Orca may
# repeat the focus announcement it just made, with the tempo from before the taps; that repeat
# is no news of a tap and is left out.
tempo_said=$(e2e_orca_said | tail -n +$((before_taps + 1)) | grep -E '[0-9] beats per minute' |
    grep -vE '^Tap with Space; tempo 120 beats per minute (push )?button' || true)
e2e_log "what Orca said of the tempo while tapping:"
sed 's/^/    /' <<<"$tempo_said" >&2
if grep -vE '^[0-9]+(\.[0-9]{1,2})? beats per minute, [0-9]+ milliseconds, [1-4] of 6 intervals\.?$' \
    <<<"$tempo_said"; then
    e2e_fail "the tempo was said otherwise than as the news of a tap (see above)"
fi
if [ -n "$(grep -oE '[1-4] of 6' <<<"$tempo_said" | sort | uniq -d)" ]; then
    e2e_fail "a tap was heard more than once (see above)"
fi
# What Orca says about the countdown bar, from the first tap on, is never a percentage. (The
# track bar's position may be read as one: newer Orca adds it to the slider's name. "95 percent
# likely" is the range of the beat.)
if e2e_orca_said | grep -nE '[0-9]+ percent' | grep -v 'slider' | grep -v '95 percent likely'; then
    e2e_fail "Orca read a percentage (see above)"
fi

# Where am I: the focus holder with the tempo of the last tap, not the one it had when the focus
# arrived.
e2e_keys_apart KP_Enter
e2e_expect_spoken 10 "where am I on the focus holder" \
    "^Tap with Space; tempo $(e2e_regex_quote "$tempo") beats per minute (push )?button"

# Flat review from the top line down: the values, not only the names.
e2e_keys_apart KP_Home KP_Home KP_Home KP_Home KP_Home KP_Home
e2e_keys_apart KP_Up KP_Page_Up KP_Page_Up KP_Page_Up KP_Page_Up
e2e_expect_spoken 10 "flat review of the display" \
    'Tempo (8[5-9]|9[0-9])(\.[0-9]{1,2})? beats per minute'
e2e_expect_spoken 10 "flat review of the countdown" 'Averaging window 0 of 6 intervals'
e2e_expect_spoken 10 "flat review of the averaging count" 'Averaging 6'
e2e_expect_spoken 10 "flat review of the beat length" 'Beat length [67][0-9]{2} milliseconds'

# Tab on to the track bar (past the web link) and tap there: 150 BPM.
e2e_keys_apart Tab Tab
e2e_expect_spoken 10 "back on the track bar" 'Averaging count slider'
e2e_tap_at space@0 space@400 space@800 space@1200 space@1600 space@2000 space@2400
e2e_expect_spoken 10 "the tempo after taps on the track bar, the window full, how sure it is" \
    '^1[45][0-9](\.[0-9]{1,2})? beats per minute, [34][0-9]{2} milliseconds, 6 of 6 intervals measured, beat between .* beats per minute, 95 percent likely'

# COPY by Tab and Enter (Help, Stay on top, Res, COPY): it says what it copied.
e2e_keys_apart Tab Tab Tab Tab
e2e_expect_spoken 10 "on COPY" 'Copy the tempo (push )?button'
e2e_keys_apart Return
e2e_expect_spoken 10 "COPY's confirmation" '^Copied 1[45][0-9](\.[0-9]+)?\.?$'
e2e_expect_eq "what COPY says it copied" "Copied $(e2e_clipboard)" \
    "$(e2e_orca_said | sed -n "${E2E_ORCA_SEEN}{s/\\.\$//;p;}")"

# Res by Tab and Enter (the web link, the track bar, Help, Stay on top, Res): it confirms.
e2e_keys_apart Tab Tab Tab Tab Tab
e2e_expect_spoken 10 "on Res" 'Reset the measurement (push )?button'
e2e_keys_apart Return
e2e_expect_spoken 10 "Res's confirmation" 'Measurement reset'

e2e_log "everything Orca said:"
e2e_orca_said | sed 's/^/    /' >&2
e2e_close
e2e_wait_exit 10
