#!/usr/bin/env bash
# End-to-end test of viewing: three files of a temporary tree mapped as drive T: are tagged
# in the file list, Ctrl+V shows them in the text view, N, N and P step through them, G goes
# to a line in the Goto Line dialog, L turns the line numbers on, B shows the binary view, G
# goes to an address in the Goto Address dialog, T and B switch at the same place in the
# file, and Esc goes back to the file list, which looks as it did before. Every step waits for what it must change on the
# screen, never for a fixed time.
# Usage: viewer.sh PATH_TO_CORVANE [ARTIFACT_DIR]
# On failure a screenshot of the screen is kept in ARTIFACT_DIR (viewer-text.png or
# viewer-binary.png, of the view under test).
set -euo pipefail
corvane=$(realpath "${1:?usage: viewer.sh PATH_TO_CORVANE [ARTIFACT_DIR]}")
artifacts=${2:-}
artifact=viewer-text.png
source "$(dirname "$0")/lib.sh"

# The drive: T:\ with three files of their own contents.
tree=$work/tree
mkdir -p "$tree"
for name in alpha bravo charlie; do
    for ((n = 1; n <= 300; n++)); do echo "$name line $n"; done >"$tree/$name.txt"
done

use_private_folders
printf '[Drives]\nT=%s\n' "$tree" >"$CORVANE_HOME/corvane.ini"
start_display 1024x768x24
start_program "$corvane" "$tree"

# Into the root's files; "T" three times tags them all, the last one stays current.
listed=$(press_and_wait Return "Enter")
press_and_wait shift+t "tagging the first file" >/dev/null
press_and_wait shift+t "tagging the second file" >/dev/null
browsing=$(press_and_wait shift+t "tagging the third file")

first=$(press_and_wait ctrl+v "Ctrl+V")
second=$(press_and_wait shift+n "N")
third=$(press_and_wait shift+n "N again")
[[ "$third" != "$first" ]] || fail "the third file looks like the first"
xdotool key --clearmodifiers shift+p
wait_for_screen "$second" 10 || fail "P did not go back to the second file"

before=$(wait_for_still)
xdotool key --clearmodifiers shift+g
dialog=$(wait_for_window '^Goto Line$' 10) || fail "the Goto Line dialog did not open"
xdotool windowfocus --sync "$dialog"
xdotool type --delay 60 "150"
xdotool key Return
wait_for_no_window '^Goto Line$' 10 || fail "the Goto Line dialog did not close"
xdotool windowfocus --sync "$frame"
wait_for_change "$before" 10 >/dev/null || fail "going to line 150 did not move the text"
press_and_wait shift+l "L" >/dev/null
screenshot

# The binary view at the top line's row; Goto Address to 570 (hex), the row where line 101
# of bravo.txt begins; T shows that line on top, and B comes back to the same row.
artifact=viewer-binary.png
press_and_wait shift+b "B" >/dev/null
before=$(wait_for_still)
xdotool key --clearmodifiers shift+g
dialog=$(wait_for_window '^Goto Address$' 10) || fail "the Goto Address dialog did not open"
xdotool windowfocus --sync "$dialog"
xdotool type --delay 60 "570"
xdotool key Return
wait_for_no_window '^Goto Address$' 10 || fail "the Goto Address dialog did not close"
xdotool windowfocus --sync "$frame"
wait_for_change "$before" 10 >/dev/null || fail "going to address 570 did not move the dump"
at_address=$(wait_for_still)
screenshot
text_there=$(press_and_wait shift+t "T")
xdotool key --clearmodifiers shift+b
wait_for_screen "$at_address" 10 || fail "B after T did not come back to the row of address 570"
xdotool key --clearmodifiers shift+t
wait_for_screen "$text_there" 10 || fail "T did not come back to the line of address 570"

xdotool key --clearmodifiers Escape
wait_for_screen "$browsing" 10 || fail "Esc did not bring back the file list as it was"
[[ "$browsing" != "$listed" ]] || fail "tagging did not show"
kill -0 "$program" 2>/dev/null || fail "the program ended while viewing"

keys shift+q
wait_for_exit "$program" 15 || fail "Q did not end the program"
[[ "$exit_status" == 0 ]] || fail "the program ended with status $exit_status"
echo "e2e viewer: passed"
