# shellcheck shell=bash
# Where a user clicks the main window's controls: client coordinates at scale 1, a point inside
# each control. The end-to-end tests source this file and bench/ reads it, so a control that
# moves is moved here once. One line per control, NAME="X Y".
CONTROL_LED="182 36"   # Led1, the tempo display
CONTROL_ONTOP="114 159" # cb1, Stay On Top (its box and caption's start)
CONTROL_COPY="226 151" # BitBtn2, COPY
CONTROL_RES="294 151"  # BitBtn1, Res
CONTROL_HELP="340 151" # Button1, Help
