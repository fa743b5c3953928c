#!/usr/bin/env bash
# The Windows program at 200 % scaling under Wine (LogPixels 192, which Wine reads from
# HKCU\Control Panel\Desktop): the client area is twice that at 100 %, every caption and the LED
# digits are drawn whole at twice their size, and the place stored in tap.ini brings the window
# back where it was. The program runs once at 100 % and twice at 200 %, from the zip.
# Usage: tests/windows/scaling.sh ZIP, with WINEPREFIX the stage's Wine prefix (its LogPixels is
# put back at the end). SCALING_SHOTS=DIR keeps the two screenshots there.
E2E_TIME_LIMIT=${E2E_TIME_LIMIT:-200}
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/wine.sh"
source "$(dirname "$0")/../e2e/controls.sh"

[ $# -eq 1 ] || e2e_fail "usage: scaling.sh ZIP"
zip=$1
wine_prepare
e2e_require import

wine_unpack "$zip" "$E2E_TMP/unzipped"
ini="$folder/tap.ini"

desktop_key='HKCU\Control Panel\Desktop'
set_dpi() {
    if [ "$1" = 96 ]; then
        wine reg delete "$desktop_key" /v LogPixels /f >/dev/null 2>&1 || true
    else
        wine reg add "$desktop_key" /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1 ||
            e2e_fail "could not set LogPixels $1"
    fi
    wineserver -w
}
# The prefix is the stage's: the other tests run at 100 %.
trap 'status=$?; set_dpi 96; (exit $status); e2e_cleanup' EXIT

# caption_inks SCALE: for each captioned control (its rectangle at scale 1, and how far in from
# its edges a border ends), the width and height of the dark pixels of its text, and 1 if they
# reach its left or right edge (a text cut there), as "NAME W H EDGE".
captions=(
    "COPY 189 135 75 33 3" "Res 274 135 40 33 3" "Help 320 135 41 33 3" "link 3 174 357 22 3"
    "ms 3 136 95 32 3" "StayOnTop 106 151 81 17 0" "averaging 104 135 56 13 0"
    "count 166 135 21 13 0"
)
caption_inks() {
    local s=$1 cx cy entry name x y w h inset
    read -r cx cy _ _ < <(e2e_client_geometry)
    for entry in "${captions[@]}"; do
        read -r name x y w h inset <<<"$entry"
        import -silent -window root \
            -crop "$(((w - 2 * inset) * s))x$(((h - 2 * inset) * s))+$((cx + (x + inset) * s))+$((cy + (y + inset) * s))" \
            +repage -colorspace Gray -depth 8 txt:- |
            awk -F'[,: ]+' -v name="$name" -v width=$(((w - 2 * inset) * s)) '
                match($0, /gray\([0-9.]+/) && substr($0, RSTART + 5, RLENGTH - 5) + 0 < 160 {
                    x = $1 + 0; y = $2 + 0; n++
                    if (n == 1 || x < x0) x0 = x; if (x > x1) x1 = x
                    if (n == 1 || y < y0) y0 = y; if (y > y1) y1 = y
                }
                END { if (n) print name, x1 - x0 + 1, y1 - y0 + 1, (x0 == 0 || x1 == width - 1)
                      else print name, 0, 0, 0 }'
    done
}

# One run: the stored place, the client size, the captions' ink, the LED's lit dots, and the
# place the close stores.
run() {
    local dpi=$1 s=$2
    set_dpi "$dpi"
    wineserver -k 2>/dev/null || true
    E2E_SCALE=$s
    e2e_launch "$launcher"
    sleep 1 # the first paint
    read -r _ _ width height < <(e2e_client_geometry)
    read -r frame_left frame_top _ _ < <(e2e_frame_geometry)
    e2e_log "LogPixels $dpi: client ${width}x${height}, frame at $frame_left,$frame_top"
    [ -n "${SCALING_SHOTS:-}" ] && e2e_screenshot "$SCALING_SHOTS/ritmova-$dpi.png"
    caption_inks "$s" >"$E2E_TMP/ink-$dpi"
    lit=$(e2e_count_colour LED 000000) # the lit dots of "120.00"
    e2e_log "LogPixels $dpi: LED lit pixels $lit; captions' ink: $(paste -sd, "$E2E_TMP/ink-$dpi")"
    if [ -n "${3:-}" ]; then
        # Moved by the user before the close: the close stores the new place.
        xdotool windowmove "$E2E_WID" $3
        sleep 1
        read -r frame_left frame_top _ _ < <(e2e_frame_geometry)
        e2e_log "LogPixels $dpi: moved, frame at $frame_left,$frame_top"
    fi
    e2e_close
    e2e_wait_exit 20
    e2e_expect_eq "exit status" 0 "$E2E_APP_STATUS"
}

wineserver -k 2>/dev/null || true
e2e_start_desktop

printf '; kept\r\n[Tap]\r\nTapParam=4\r\n[Layout]\r\nTop=120\r\nLeft=160\r\n' >"$ini"
run 96 1
size_100="${width}x${height}"
lit_100=$lit
e2e_expect_eq "client size at 100 %" "365x198" "$size_100"

printf '; kept\r\n[Tap]\r\nTapParam=4\r\n[Layout]\r\nTop=120\r\nLeft=160\r\n' >"$ini"
run 192 2 "401 333" # within the screen: the keep-on-screen rule leaves it there
e2e_expect_eq "client size at 200 %" "730x396" "${width}x${height}"
first_left=$frame_left
first_top=$frame_top
stored="$(e2e_ini_value "$ini" Layout Left),$(e2e_ini_value "$ini" Layout Top)"
e2e_log "stored after the run at 200 %: Left,Top $stored"

# Every caption's text about twice as wide and high as at 100 % (small text is drawn thinner,
# so a little more than twice is no fault), and clear of its control's sides: a caption cut at
# a side reaches it, one shrunk to fit is narrower. The LED's digits light four times the pixels.
while read -r name w1 h1 _ && read -r _ w2 h2 edge <&3; do
    [ "$w1" -gt 0 ] && [ "$h1" -gt 0 ] || e2e_fail "no text seen in $name at 100 %"
    awk -v a="$w1" -v b="$w2" -v c="$h1" -v d="$h2" -v e="$edge" \
        'BEGIN { exit !(e == 0 && b >= 1.8 * a && b <= 2.5 * a && d >= 1.7 * c && d <= 3 * c) }' ||
        e2e_fail "$name: text ${w2}x${h2} at 200 % against ${w1}x${h1} at 100 % (at a side: $edge)"
    e2e_log "ok: $name text ${w1}x${h1} at 100 %, ${w2}x${h2} at 200 %, clear of its sides"
done <"$E2E_TMP/ink-96" 3<"$E2E_TMP/ink-192"
awk -v a="$lit_100" -v b="$lit" 'BEGIN { exit !(a > 0 && b >= 3.6 * a && b <= 4.4 * a) }' ||
    e2e_fail "LED lit pixels $lit at 200 % against $lit_100 at 100 %"
e2e_log "ok: the LED lights $lit pixels at 200 %, $lit_100 at 100 %"

# The place stored at 200 % brings the window back there.
run 192 2
awk -v l="$frame_left" -v t="$frame_top" -v fl="$first_left" -v ft="$first_top" \
    'BEGIN { dl = l - fl; dt = t - ft; exit !(dl >= -2 && dl <= 2 && dt >= -2 && dt <= 2) }' ||
    e2e_fail "the window came back at $frame_left,$frame_top, not at $first_left,$first_top"
e2e_log "ok: stored $stored brought the window back to $frame_left,$frame_top"
e2e_expect_eq "tap.ini's foreign line" "; kept" "$(e2e_ini_lines "$ini" | head -n 1)"
e2e_log "PASS"
