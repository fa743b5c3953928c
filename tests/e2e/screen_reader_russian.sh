#!/usr/bin/env bash
# A Russian-speaking user with the real screen reader: the program and Orca run in ru_RU.UTF-8.
# The focus holder, the tempo after taps and Res's confirmation must be spoken in Russian, with
# the decimal comma; the captions on the screen stay as they are (the screenshot tests).
# Usage: screen_reader_russian.sh PATH-OF-RITMOVA
source "$(dirname "$0")/lib.sh"

e2e_use_locale ru_RU.UTF-8
e2e_start_desktop
e2e_start_orca
exe=$(e2e_copy_program "$1")
printf '[Tap]\nTapParam=6\n' >"$(dirname "$exe")/tap.ini"
e2e_launch "$exe"
e2e_activate

# Tab five times from the track bar: Help, Stay on top, Res, COPY, then the focus holder.
e2e_keys_apart Tab Tab Tab Tab Tab
e2e_expect_spoken 10 "the focus holder in Russian" '^Отстукивать пробелом; темп 120,00 уд/мин'

e2e_tap_at space@0 space@500 space@1000 space@1500 space@2000
e2e_expect_spoken 10 "the tempo in Russian after taps" \
    '^1[12][0-9],[0-9]{2} уд/мин, [45][0-9]{2} мс, 4 из 6 интервалов\.?$'

# Res by Tab and Enter (the web link, the track bar, Help, Stay on top, Res).
e2e_keys_apart Tab Tab Tab Tab Tab
e2e_expect_spoken 10 "on Res in Russian" 'Сбросить измерение'
e2e_keys_apart Return
e2e_expect_spoken 10 "Res's confirmation in Russian" '^Измерение сброшено\.?$'

# Nothing the program added was spoken in English.
if e2e_orca_said | grep -nE 'BPM|intervals|Tap with Space|Measurement reset'; then
    e2e_fail "Orca spoke English texts of the program (see above)"
fi
e2e_log "everything Orca said:"
e2e_orca_said | sed 's/^/    /' >&2
e2e_close
e2e_wait_exit 10
