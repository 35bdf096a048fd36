#!/usr/bin/env bash
# End-to-end test of browsing: a temporary tree mapped as drive T: through the INI section
# Drives, walked like a person would with xdotool: Down and letters in the tree, Enter to
# log a directory and Enter again into its files, Esc, F8 to split, Tab, Alt+F, Alt+F1,
# and "Q" to quit. Afterwards corvane.ini holds the FileDisplay and ShowHints values left
# behind. Started again, the program keeps its place after a copy into another directory
# of the drive: "D" after "C" deletes the file the user was on, with one pane and with two.
# Usage: browse.sh PATH_TO_CORVANE [ARTIFACT_DIR]
# On failure a screenshot of the main screen is kept in ARTIFACT_DIR (browse-main.png).
set -euo pipefail
corvane=$(realpath "${1:?usage: browse.sh PATH_TO_CORVANE [ARTIFACT_DIR]}")
artifacts=${2:-}
artifact=browse-main.png
source "$(dirname "$0")/lib.sh"

# Waits for the window titled $1, gives it the keyboard, types $2 over what its edit field
# holds (when given), presses Return there and waits for it to close.
answer() {
    local title=$1 text=${2:-} window
    window=$(wait_for_window "^$title\$" 10) || fail "no window titled $title opened"
    xdotool windowfocus --sync "$window"
    sleep 0.3
    if [[ -n "$text" ]]; then
        xdotool key ctrl+a
        xdotool type --delay 60 "$text"
    fi
    keys Return
    wait_for_no_window "^$title\$" 10 || fail "the window $title did not close"
    xdotool windowfocus --sync "$frame"
    sleep 0.3
}
# Waits up to 10 seconds until the test $@ holds.
wait_until() {
    for ((i = 0; i < 100; i++)); do "$@" && return 0; sleep 0.1; done
    return 1
}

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

# Started again on the top of the tree, in one pane: "*" reads the whole tree. In
# alpha's files (a1.c, a2.c, a3.c) a2.c is copied to t:\beta, which is read again; the
# window stays on a2.c, and "D" deletes it.
rm -f "$work/$artifact"  # a failure from here on keeps a screenshot of its own
start_program "$corvane" "$tree"
keys asterisk Down Return Down shift+c
answer 'Set Destination' 't:\beta'
wait_until test -f "$tree/beta/a2.c" || fail "C did not copy a2.c to t:\\beta"
keys shift+d
answer 'Delete Query'
wait_until test ! -e "$tree/alpha/a2.c" || fail "D after C did not delete a2.c"
[[ -f "$tree/alpha/a1.c" && -f "$tree/alpha/a3.c" ]] || fail "D after C deleted another file"

# Two panes on alpha's files, a3.c current. Tab to the right pane and back; the left one
# goes up to a1.c, copies it to t:\beta and deletes it, not a3.c where it was at the Tab.
keys F8 Tab Tab Up shift+c
answer 'Set Destination' 't:\beta'
wait_until test -f "$tree/beta/a1.c" || fail "C in the left pane did not copy a1.c to t:\\beta"
keys shift+d
answer 'Delete Query'
wait_until test ! -e "$tree/alpha/a1.c" || fail "D after C in the left pane did not delete a1.c"
[[ -f "$tree/alpha/a3.c" ]] || fail "D after C in the left pane deleted a3.c"
kill -0 "$program" 2>/dev/null || fail "the program ended while copying"

keys shift+q
wait_for_exit "$program" 15 || fail "Q did not end the program"
[[ "$exit_status" == 0 ]] || fail "the program ended with status $exit_status"
echo "e2e browse: passed"
