#!/usr/bin/env bash
# End-to-end test of the About box: Alt+A opens it over the main window, its access key
# opens the Acknowledgements, and Enter closes each in turn.
# Usage: about.sh PATH_TO_CORVANE [ARTIFACTS_DIR]
set -euo pipefail
corvane=${1:?usage: about.sh PATH_TO_CORVANE [ARTIFACTS_DIR]}
artifacts=${2:-}
artifact=about-failure.png
source "$(dirname "$0")/lib.sh"

use_private_folders
start_display 1024x768x24
mkdir -p "$work/tree"
start_program "$corvane" "$work/tree"

keys alt+a
about=$(wait_for_window '^About$' 15) || fail "Alt+A did not open the About box"
xdotool windowfocus --sync "$about"
sleep 0.3
# "&Acknowledgements": Alt+A inside the About box is that button's access key.
keys alt+a
acknowledgements=$(wait_for_window '^Acknowledgements$' 15) ||
    fail "the Acknowledgements button did not open its dialog"
xdotool windowfocus --sync "$acknowledgements"
sleep 0.3
keys Return
wait_for_no_window '^Acknowledgements$' 15 || fail "Enter did not close the Acknowledgements"
wait_for_window '^About$' 5 >/dev/null || fail "the About box closed with the Acknowledgements"
xdotool windowfocus --sync "$about"
sleep 0.3
keys Return
wait_for_no_window '^About$' 15 || fail "Enter did not close the About box"

# The main window has the keyboard again: Q quits.
xdotool windowfocus --sync "$frame"
sleep 0.3
keys Q
wait_for_exit "$program" 15 || fail "Q after the About box did not end the program"
[[ "$exit_status" == 0 ]] || fail "the program ended with status $exit_status"
echo "about: ok"
