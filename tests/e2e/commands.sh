#!/usr/bin/env bash
# End-to-end test of the browsing commands: a temporary tree mapped as drive T: through the
# INI section Drives, driven like a person would with xdotool. "*" logs the whole tree, "S"
# lists every file of the disk, Ctrl+T tags them, "F" sets the filter '*.txt' in the File
# Filter dialog, Ctrl+S searches the tagged files for 'needle' in the Search dialog, Esc goes
# back to the tree and "Q" quits. Afterwards the history files hold what was typed.
# Usage: commands.sh PATH_TO_CORVANE [ARTIFACT_DIR]
# On failure a screenshot of the screen is kept in ARTIFACT_DIR (commands-main.png).
set -euo pipefail
corvane=$(realpath "${1:?usage: commands.sh PATH_TO_CORVANE [ARTIFACT_DIR]}")
artifacts=${2:-}
artifact=commands-main.png
source "$(dirname "$0")/lib.sh"

# Types text into the dialog titled $1 and presses Enter there.
answer_dialog() {
    local title=$1 text=$2 dialog
    dialog=$(wait_for_window "^$title\$" 10) || fail "the $title dialog did not open"
    xdotool windowfocus --sync "$dialog"
    sleep 0.3
    xdotool type --delay 60 "$text"
    sleep 0.2
    xdotool key Return
    wait_for_no_window "^$title\$" 10 || fail "the $title dialog did not close"
    xdotool windowfocus --sync "$frame"
    sleep 0.3
}

# The drive: T:\ with two directories below the root, their files and one further level.
tree=$work/tree
mkdir -p "$tree/alpha/one" "$tree/beta"
echo "a needle" >"$tree/alpha/a.txt"
echo "code" >"$tree/alpha/b.c"
echo "no hit" >"$tree/alpha/one/c.txt"
echo "needle too" >"$tree/beta/d.txt"
echo top >"$tree/top.txt"

use_private_folders
printf '[Drives]\nT=%s\n' "$tree" >"$CORVANE_HOME/corvane.ini"
start_display 1024x768x24

# Started at the top of the tree, the program shows T:\ with its root read.
start_program "$corvane" "$tree"

# "*" on the root logs the whole tree, "S" lists all its files, Ctrl+T tags them.
keys asterisk shift+s ctrl+t
keys shift+f
answer_dialog 'File Filter' '*.txt'
keys ctrl+s
answer_dialog 'Search' 'needle'
keys Escape
kill -0 "$program" 2>/dev/null || fail "the program ended while browsing"

keys shift+q
wait_for_exit "$program" 15 || fail "Q did not end the program"
[[ "$exit_status" == 0 ]] || fail "the program ended with status $exit_status"

# History files hold one entry per line, ended by CR LF.
filesp=$CORVANE_HOME/cvfilesp.hst
search=$CORVANE_HOME/cvsearch.hst
[[ -f "$filesp" ]] || fail "no cvfilesp.hst was written"
[[ "$(head -n 1 "$filesp" | tr -d '\r')" == '*.txt' ]] ||
    fail "cvfilesp.hst does not start with '*.txt': $(cat -v "$filesp")"
[[ -f "$search" ]] || fail "no cvsearch.hst was written"
[[ "$(head -n 1 "$search" | tr -d '\r')" == 'needle' ]] ||
    fail "cvsearch.hst does not start with 'needle': $(cat -v "$search")"
echo "e2e commands: passed"
