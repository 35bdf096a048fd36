#!/usr/bin/env bash
# End-to-end test of copying and moving: a temporary tree mapped as drive T: through the
# INI section Drives. "*" logs the tree, Enter lists the root's files, "T" twice tags both,
# Ctrl+C copies them into t:\prior, where both exist: Verify Overwrite takes a plain "y" for
# the first and "n" for the second. Ctrl+C again copies them to a directory that does not
# exist yet (Yes creates it); then F8 splits the screen, the other pane goes to t:\other,
# and "M" moves the current file there (the destination the Set Destination dialog offers).
# Afterwards the disk and the target-directory history hold what was done.
# Usage: copy.sh PATH_TO_CORVANE [ARTIFACT_DIR]
# On failure a screenshot of the screen is kept in ARTIFACT_DIR (copy-main.png).
set -euo pipefail
corvane=$(realpath "${1:?usage: copy.sh PATH_TO_CORVANE [ARTIFACT_DIR]}")
artifacts=${2:-}
artifact=copy-main.png
source "$(dirname "$0")/lib.sh"

# Waits for the window titled $1, gives it the keyboard, presses the keys $2... there and
# waits for it to close.
in_window() {
    local title=$1 window
    shift
    window=$(wait_for_window "^$title\$" 10) || fail "no window titled $title opened"
    xdotool windowfocus --sync "$window"
    sleep 0.3
    keys "$@"
    wait_for_no_window "^$title\$" 10 || fail "the window $title did not close"
}
# Waits up to 10 seconds for the file $1.
wait_for_file() {
    for ((i = 0; i < 100; i++)); do [[ -e "$1" ]] && return 0; sleep 0.1; done
    return 1
}
# Waits up to 10 seconds until the file $1 holds the line $2.
wait_for_contents() {
    for ((i = 0; i < 100; i++)); do [[ "$(cat "$1" 2>/dev/null)" == "$2" ]] && return 0; sleep 0.1; done
    return 1
}
# Waits for a window titled $1 other than the one $2 names (none: any), presses the key $3
# there and waits for that very window to close. Prints its id.
answer_window() {
    local title=$1 before=$2 key=$3 window
    for ((i = 0; i < 100; i++)); do
        window=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | grep -vx "${before:-none}" | head -n 1) &&
            [[ -n "$window" ]] && break
        sleep 0.1
    done
    [[ -n "$window" ]] || fail "no window titled $title opened"
    xdotool windowfocus --sync "$window"
    sleep 0.3
    xdotool key "$key"
    for ((i = 0; i < 100; i++)); do
        xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | grep -qx "$window" || { echo "$window"; return 0; }
        sleep 0.1
    done
    fail "the window $title did not close on $key"
}

tree=$work/tree
mkdir -p "$tree/other" "$tree/prior"
printf 'first file\n' >"$tree/a.txt"
printf 'second file\n' >"$tree/b.txt"
printf 'old first\n' >"$tree/prior/a.txt"
printf 'old second\n' >"$tree/prior/b.txt"

use_private_folders
printf '[Drives]\nT=%s\n' "$tree" >"$CORVANE_HOME/corvane.ini"
start_display 1024x768x24
start_program "$corvane" "$tree"

# Tag both files of the root and copy them into t:\prior: a.txt is replaced on a plain "y",
# b.txt kept on a plain "n".
keys asterisk Return shift+t shift+t ctrl+c
dialog=$(wait_for_window '^Set Destination$' 10) || fail "Ctrl+C opened no Set Destination dialog"
xdotool windowfocus --sync "$dialog"
sleep 0.3
xdotool key ctrl+a
xdotool type --delay 60 'prior'
keys Return
first=$(answer_window 'Verify Overwrite' '' y) || exit 1
answer_window 'Verify Overwrite' "$first" n >/dev/null
wait_for_contents "$tree/prior/a.txt" 'first file' || fail "y in Verify Overwrite did not replace t:\\prior\\a.txt"
[[ "$(cat "$tree/prior/b.txt")" == 'old second' ]] || fail "n in Verify Overwrite replaced t:\\prior\\b.txt"
xdotool windowfocus --sync "$frame"
sleep 0.3

# The tags stay: back to the root's files, and copy them to t:\saved, which does not exist
# yet.
keys Escape Home Return ctrl+c
dialog=$(wait_for_window '^Set Destination$' 10) || fail "Ctrl+C opened no Set Destination dialog"
xdotool windowfocus --sync "$dialog"
sleep 0.3
xdotool key ctrl+a
xdotool type --delay 60 'saved'
keys Return
in_window 'Directory Name Validation' Return
wait_for_no_window '^Set Destination$' 10 || fail "the Set Destination dialog did not close"
wait_for_file "$tree/saved/b.txt" || fail "the tagged files were not copied to t:\\saved"
[[ "$(cat "$tree/saved/a.txt")" == 'first file' ]] || fail "t:\\saved\\a.txt holds other bytes"
[[ -f "$tree/a.txt" && -f "$tree/b.txt" ]] || fail "a copy removed its source"
xdotool windowfocus --sync "$frame"
sleep 0.3

# Two panes: the other one goes to t:\other, the first moves its current file (a.txt) there.
keys Escape F8 Tab o Tab Return shift+m
dialog=$(wait_for_window '^Set Destination$' 10) || fail "M opened no Set Destination dialog"
xdotool windowfocus --sync "$dialog"
sleep 0.3
keys Return
wait_for_no_window '^Set Destination$' 10 || fail "the Set Destination dialog did not close"
wait_for_file "$tree/other/a.txt" || fail "M did not move a.txt into the other pane's directory"
[[ ! -e "$tree/a.txt" ]] || fail "the moved file is still in its old place"
[[ "$(cat "$tree/other/a.txt")" == 'first file' ]] || fail "the moved file holds other bytes"
[[ -f "$tree/b.txt" ]] || fail "b.txt went too"
xdotool windowfocus --sync "$frame"
kill -0 "$program" 2>/dev/null || fail "the program ended while copying"

keys shift+q
wait_for_exit "$program" 15 || fail "Q did not end the program"
[[ "$exit_status" == 0 ]] || fail "the program ended with status $exit_status"
target=$CORVANE_HOME/cvtarget.hst
[[ -f "$target" ]] || fail "no cvtarget.hst was written"
[[ "$(head -n 2 "$target" | tr -d '\r' | paste -sd ' ')" == 't:\other t:\saved' ]] ||
    fail "cvtarget.hst does not hold t:\\other, then t:\\saved: $(cat -v "$target")"
echo "e2e copy: passed"
