#!/usr/bin/env bash
# What a screen reader gets from the running program over the accessibility bus (AT-SPI): the
# tempo and the beat length must be readable there, as text or as a value, not only painted:
# at start the display shows 120.00 and the beat-length box 500 ms, which a screen reader gets
# as "120 beats per minute" and "500 milliseconds".
# Usage: accessibility.sh PATH-OF-RITMOVA
source "$(dirname "$0")/lib.sh"

e2e_start_desktop
e2e_start_a11y
exe=$(e2e_copy_program "$1")
printf '[Tap]\nTapParam=4\n' >"$(dirname "$exe")/tap.ini"
e2e_launch "$exe"

tree=$(e2e_a11y_tree)
e2e_log "accessibility tree:"
cut -c1-100 <<<"$tree" >&2
# Every field (name, description, text, value) of every object, one per line.
fields=$(awk -F' [|] ' '{ for (i = 2; i <= NF; i++) print $i }' <<<"$tree")
# The display's tempo and the box's beat length, said or shown, or as values.
for shown in '120(\.0+)?( beats per minute)?' '500( ms| milliseconds)?'; do
    grep -xE "$shown" <<<"$fields" >/dev/null ||
        e2e_fail "no accessible object carries what the window shows: '$shown'"
    e2e_log "ok: a screen reader can read /$shown/: $(grep -xE "$shown" <<<"$fields" | head -n 1)"
done
e2e_close
e2e_wait_exit 10
