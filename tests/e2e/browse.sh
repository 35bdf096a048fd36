#!/usr/bin/env bash
# End-to-end test of browsing: a temporary tree mapped as drive T: through the INI section
# Drives, walked like a person would with xdotool: Down and letters in the tree, Enter to
# log a directory and Enter again into its files, Esc, F8 to split, Tab, Alt+F, Alt+F1,
# and "Q" to quit. Afterwards corvane.ini holds the FileDisplay and ShowHints values left
# behind.
# Usage: browse.sh PATH_TO_CORVANE [ARTIFACT_DIR]
# On failure a screenshot of the main screen is kept in ARTIFACT_DIR (browse-main.png).
set -euo pipefail
corvane=$(realpath "${1:?usage: browse.sh PATH_TO_CORVANE [ARTIFACT_DIR]}")
artifacts=${2:-}
artifact=browse-main.png
source "$(dirname "$0")/lib.sh"

# The drive: T:\ with alpha (files and two sub-directories), beta and docs.
tree=$work/tree
mkdir -p "$tree/alpha/one" "$tree/alpha/two" "$tree/beta" "$tree/docs"
for name in a1.c a2.c a3.c; do echo "$name" >"$tree/alpha/$name"; done
echo readme >"$tree/docs/readme.txt"
echo top >"$tree/top.txt"

use_private_folders
printf '[Drives]\nT=%s\n' "$tree" >"$CORVANE_HOME/corvane.ini"
start_display 1024x768x24

# Started inside the tree, the program shows drive T: as its current drive.
start_program "$corvane" "$tree/alpha"

# Walk the tree: Down to alpha, "d" to docs, "a" back to alpha; Enter logs alpha's files,
# Enter again shows them; Down in the file list; Esc back to the tree.
keys Down d a Return Return Down Escape
# Split, switch to the right pane and walk it, next file display, hints on.
keys F8 Tab Down alt+f alt+F1
sleep 0.5
screenshot
kill -0 "$program" 2>/dev/null || fail "the program ended while browsing"

keys shift+q
wait_for_exit "$program" 15 || fail "Q did not end the program"
[[ "$exit_status" == 0 ]] || fail "the program ended with status $exit_status"

ini=$CORVANE_HOME/corvane.ini
grep -qx 'FileDisplay=0' "$ini" || fail "corvane.ini lacks FileDisplay=0: $(grep FileDisplay "$ini")"
grep -qx 'ShowHints=1' "$ini" || fail "corvane.ini lacks ShowHints=1: $(grep ShowHints "$ini")"
grep -qx "T=$tree" "$ini" || fail "corvane.ini lost its Drives entry"
echo "e2e browse: passed"
