# shellcheck shell=bash disable=SC2034 # the names are read by lib.sh through indirection
# Where a user clicks the main window's controls: client coordinates at scale 1, a point inside
# each control. The end-to-end tests source this file and bench/ reads it, so a control that
# moves is moved here once. One line per control, NAME="X Y".
CONTROL_LED="182 36"   # Led1, the tempo display
CONTROL_ONTOP="114 159" # cb1, Stay On Top (its box and caption's start)
CONTROL_COPY="226 151" # BitBtn2, COPY
CONTROL_RES="294 151"  # BitBtn1, Res
CONTROL_HELP="340 151" # Button1, Help

# What the tests read off the screen: client rectangles at scale 1, AREA_NAME="X Y W H".
AREA_LED="4 4 357 65" # Led1, the whole display
