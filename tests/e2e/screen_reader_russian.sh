#!/usr/bin/env bash
# A Russian-speaking user with the real screen reader: the program and Orca run in ru_RU.UTF-8.
# The focus holder, the tempo after taps (under and over 100 BPM) and Res's confirmation must be
# spoken in Russian, with the decimal comma and the units as words that agree with the number;
# the captions on the screen stay as they are (the screenshot tests). Between a number and its
# unit stands a non-breaking space (".{1,2}" below: one character, two bytes).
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
e2e_expect_spoken 10 "the focus holder in Russian" \
    '^Отстукивайте пробелом; темп 120.{1,2}ударов в минуту'

# 640 ms apart: 93.75 BPM, some 85 to 99 on a busy machine.
e2e_tap_at space@0 space@640 space@1280 space@1920 space@2560
e2e_expect_spoken 10 "the tempo in Russian after taps, under 100 BPM" \
    '^(8[5-9]|9[0-9])(,[0-9]{1,2})?.{1,2}удар(а|ов) в минуту, [67][0-9]{2}.{1,2}миллисекунд[аы]?, 4 из 6 интервалов\.?$'
# After the pause that ends the sequence, 400 ms apart: 150 BPM.
sleep 3
e2e_tap_at space@0 space@400 space@800
e2e_expect_spoken 10 "the tempo in Russian after taps, over 100 BPM" \
    '^1[45][0-9](,[0-9]{1,2})?.{1,2}удар(а|ов)? в минуту, [34][0-9]{2}.{1,2}миллисекунд[аы]?, 2 из 6 интервалов\.?$'

# Res by Tab and Enter (the web link, the track bar, Help, Stay on top, Res).
e2e_keys_apart Tab Tab Tab Tab Tab
e2e_expect_spoken 10 "on Res in Russian" 'Сбросить измерение \(Res\)'
e2e_keys_apart Return
e2e_expect_spoken 10 "Res's confirmation in Russian" '^Измерение сброшено\.?$'

# Nothing the program added was spoken in English.
if e2e_orca_said | grep -nE 'BPM|beats|milliseconds|intervals|Tap with Space|Measurement reset|уд/мин| мс'; then
    e2e_fail "Orca spoke English texts of the program (see above)"
fi
e2e_log "everything Orca said:"
e2e_orca_said | sed 's/^/    /' >&2
e2e_close
e2e_wait_exit 10
