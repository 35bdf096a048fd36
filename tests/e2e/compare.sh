#!/usr/bin/env bash
# End-to-end test of the directory compare: a temporary tree mapped as drive T: with the
# directories new and old. The screen is split with the other pane on old; F5 in the first
# pane on new opens Compare Directories, which starts from t:\old; Enter goes on to Compare
# Directory Parameters, where Tag, File Name Unique and Date Newer are chosen with the keys
# and Enter runs the comparison. The tags are then read back through the program itself:
# with the file filter set to one name, Ctrl+S lists the tagged files of the disk, and a
# second Ctrl+S opens the Search dialog over them only when that file is tagged. Afterwards
# corvane.ini holds the four choices and cvcomp.hst the directory compared against.
# Usage: compare.sh PATH_TO_CORVANE [ARTIFACT_DIR]
# On failure a screenshot of the screen is kept in ARTIFACT_DIR (compare-main.png).
set -euo pipefail
corvane=$(realpath "${1:?usage: compare.sh PATH_TO_CORVANE [ARTIFACT_DIR]}")
artifacts=${2:-}
artifact=compare-main.png
source "$(dirname "$0")/lib.sh"

# Waits for the dialog titled $1 and gives it the keyboard.
focus_dialog() {
    local dialog
    dialog=$(wait_for_window "^$1\$" 10) || fail "the $1 dialog did not open"
    xdotool windowfocus --sync "$dialog"
    sleep 0.3
}

# Waits until the dialog titled $1 has closed and gives the keyboard back to the frame.
back_to_frame() {
    wait_for_no_window "^$1\$" 10 || fail "the $1 dialog did not close"
    xdotool windowfocus --sync "$frame"
    sleep 0.3
}

# Whether file $1 of new is tagged: "tagged" or "untagged". The filter narrows the lists
# to that name; Ctrl+S in the tree lists the disk's tagged files (file mode) only when one
# passes it, and a second Ctrl+S there opens the Search dialog. Otherwise the tree stays
# and the "F" typed next opens the File Filter dialog instead.
tag_of() {
    keys shift+f
    focus_dialog 'File Filter'
    xdotool key ctrl+a
    xdotool type --delay 60 "$1"
    xdotool key Return
    back_to_frame 'File Filter'
    keys ctrl+s ctrl+s shift+f
    local id name
    id=$(wait_for_window '^(Search|File Filter)$' 10) || fail "neither Search nor File Filter opened for $1"
    name=$(xdotool getwindowname "$id")
    xdotool windowfocus --sync "$id"
    sleep 0.3
    xdotool key Escape
    back_to_frame "$name"
    if [[ "$name" == Search ]]; then
        keys Escape  # back to the tree
        echo tagged
    else
        echo untagged
    fi
}

# The drive: T:\new and T:\old. In new: fresh.txt is only there, newer.txt is newer than
# its namesake, same.txt has its namesake's time and older.txt is older.
tree=$work/tree
mkdir -p "$tree/new" "$tree/old"
for name in newer same older; do
    echo "$name" >"$tree/new/$name.txt"
    echo "$name" >"$tree/old/$name.txt"
done
echo fresh >"$tree/new/fresh.txt"
echo gone >"$tree/old/gone.txt"
touch -d '2024-01-01 12:00:00' "$tree/new/same.txt" "$tree/old/same.txt" "$tree/old/newer.txt" \
    "$tree/new/older.txt"
touch -d '2024-06-01 12:00:00' "$tree/new/newer.txt" "$tree/old/older.txt" "$tree/new/fresh.txt"

use_private_folders
printf '[Drives]\nT=%s\n' "$tree" >"$CORVANE_HOME/corvane.ini"
start_display 1024x768x24
start_program "$corvane" "$tree"

# Down to new and Enter reads its files; F8 splits, Tab and Down put the other pane on old,
# Tab comes back to new.
keys Down Return F8 Tab Down Tab
keys F5
focus_dialog 'Compare Directories'
xdotool key Return
back_to_frame 'Compare Directories'
focus_dialog 'Compare Directory Parameters'
# Tag; File Name: from Ignored up to Unique; Date: from Ignored up to Newer; OK.
xdotool key alt+t
sleep 0.2
keys alt+n Up Up alt+d Up Up Up Up Return
back_to_frame 'Compare Directory Parameters'
kill -0 "$program" 2>/dev/null || fail "the program ended during the comparison"

for name in fresh newer same older; do
    state=$(tag_of "$name.txt")
    case $name in fresh | newer) want=tagged ;; *) want=untagged ;; esac
    [[ "$state" == "$want" ]] || fail "$name.txt is $state, expected $want"
done

keys shift+q
wait_for_exit "$program" 15 || fail "Q did not end the program"
[[ "$exit_status" == 0 ]] || fail "the program ended with status $exit_status"

ini=$CORVANE_HOME/corvane.ini
grep -qx '\[CompareDir\]' "$ini" || fail "corvane.ini lacks the CompareDir section"
for key in Tag=1 FileName=1 Date=1 BinComp=0; do
    grep -qx "$key" "$ini" || fail "corvane.ini lacks $key: $(grep -A4 CompareDir "$ini")"
done
history=$CORVANE_HOME/cvcomp.hst
[[ -f "$history" ]] || fail "no cvcomp.hst was written"
[[ "$(head -n 1 "$history" | tr -d '\r')" == 't:\old' ]] ||
    fail "cvcomp.hst does not start with 't:\old': $(cat -v "$history")"
echo "e2e compare: passed"
