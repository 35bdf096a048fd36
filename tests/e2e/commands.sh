#!/usr/bin/env bash
# End-to-end test of the browsing commands: a temporary tree mapped as drive T: through the
# INI section Drives, driven like a person would with xdotool. "*" logs the whole tree, "S"
# lists every file of the disk, Ctrl+T tags them, "F" sets the filter '*.txt' in the File
# Filter dialog, "U" untags the last file, F8 splits the screen, Ctrl+S searches the tagged
# files for 'needle' in the Search dialog, F8 joins the panes again, Esc goes
# back to the tree and "Q" quits. The right pane of a split screen shows which files are
# listed and tagged (read from a screenshot: names of a list of several directories are
# green, a tag mark stands before a name). Afterwards the history files hold what was typed.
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

# The rows of green (multi-directory) file names in the right half of the screen, top to
# bottom, as a string of 1 (a tag mark before the name) and 0 (none). An untagged row must
# be among them: its name's first pixel is where the names begin.
green_rows() {
    local shot=$work/rows.png
    import -window root "$shot" 2>/dev/null || return 0
    local width
    width=$(identify -format '%w' "$shot")
    convert "$shot" -crop "$((width / 2))x+$((width / 2))+0" +repage -depth 8 txt:- 2>/dev/null |
        awk -F'[,:() ]+' 'NR > 1 {
            x = $1; y = $2; r = $3; g = $4; b = $5
            if (g - r > 40 && g - b > 40) { if (!(y in left) || x < left[y]) left[y] = x }
        }
        END {
            # Bands of consecutive lines with green; the leftmost green of each band.
            n = 0; previous = -2
            for (y = 0; y < 4096; y++) {
                if (!(y in left)) continue
                if (y != previous + 1) { n++; band[n] = left[y] } else if (left[y] < band[n]) band[n] = left[y]
                previous = y
            }
            names = 0
            for (i = 1; i <= n; i++) if (band[i] > names) names = band[i]
            # A band that starts a character cell or more left of the names holds a tag mark.
            for (i = 1; i <= n; i++) printf "%d", (band[i] < names - 4 ? 1 : 0)
            printf "\n"
        }'
}

# Waits up to $2 seconds until the right pane shows the rows $1 (see green_rows).
wait_for_rows() {
    local wanted=$1 seconds=$2 rows=
    for ((i = 0; i < seconds * 5; i++)); do
        rows=$(green_rows)
        [[ "$rows" == "$wanted" ]] && return 0
        sleep 0.2
    done
    fail "the right pane shows the rows '$rows', not '$wanted' (1: tagged, 0: not)"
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
# File display 0: the names alone, each after its tag mark's cell.
printf '[Global]\nFileDisplay=0\n[Drives]\nT=%s\n' "$tree" >"$CORVANE_HOME/corvane.ini"
start_display 1024x768x24

# Started at the top of the tree, the program shows T:\ with its root read.
start_program "$corvane" "$tree"

# "*" on the root logs the whole tree, "S" lists all its files, Ctrl+T tags them.
keys asterisk shift+s ctrl+t
keys shift+f
answer_dialog 'File Filter' '*.txt'
# "U" on the last of the four text files of the drive (a.txt, c.txt, d.txt, top.txt, by
# name) untags it. F8 splits the screen; the right pane lists the same files.
keys End shift+u Home F8
wait_for_rows 1110 10
# The search in the left pane keeps the two files with a hit tagged; the right pane shows it.
keys ctrl+s
answer_dialog 'Search' 'needle'
wait_for_rows 1010 10
keys F8 Escape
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
