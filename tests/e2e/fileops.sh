#!/usr/bin/env bash
# End-to-end test of the file and directory operations on a temporary tree mapped as drive
# T:, driven like a person would with xdotool: "*" logs the tree, "M" makes a directory,
# "D" deletes a file, "A" makes a file read-only, "R" renames one (and is refused a name
# that the directory holds in other letters' case), Alt+D deletes a branch
# with Yes to all three questions, and "M" again on the lines the tree then has shows that
# the branch's lines are gone and the right line is current. Afterwards the disk and the
# history files hold what was done and typed.
# Usage: fileops.sh PATH_TO_CORVANE [ARTIFACT_DIR]
# On failure a screenshot of the screen is kept in ARTIFACT_DIR (fileops-main.png).
set -euo pipefail
corvane=$(realpath "${1:?usage: fileops.sh PATH_TO_CORVANE [ARTIFACT_DIR]}")
artifacts=${2:-}
artifact=fileops-main.png
source "$(dirname "$0")/lib.sh"

# Types text into the dialog titled $1 (nothing when $2 is empty), then presses the keys
# that follow (Return when none are given) there, and waits for that dialog to close.
answer_dialog() {
    local title=$1 text=$2 dialog
    shift 2
    (($# > 0)) || set -- Return
    dialog=$(wait_for_window "^$title\$" 10) || fail "the $title window did not open"
    xdotool windowfocus --sync "$dialog"
    sleep 0.3
    [[ -z "$text" ]] || xdotool type --delay 60 "$text"
    for key in "$@"; do
        sleep 0.2
        xdotool key "$key"
    done
    for ((i = 0; i < 100; i++)); do
        xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | grep -qx "$dialog" || break
        sleep 0.1
    done
    xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | grep -qx "$dialog" &&
        fail "the $title window did not close"
    xdotool windowfocus --sync "$frame"
    sleep 0.3
}

# Waits up to 10 seconds until the test $@ holds.
wait_until() {
    for ((i = 0; i < 100; i++)); do "$@" && return 0; sleep 0.1; done
    return 1
}

# The drive: a branch to delete and a directory of files to work on.
tree=$work/tree
mkdir -p "$tree/doomed/sub/deep" "$tree/keep"
echo a >"$tree/doomed/a.txt"
echo b >"$tree/doomed/sub/b.txt"
echo c >"$tree/doomed/sub/deep/c.txt"
echo old >"$tree/keep/old.txt"
echo ro >"$tree/keep/ro.txt"
echo victim >"$tree/keep/victim.txt"
mkdir -p "$tree/zcase"
echo small >"$tree/zcase/a.txt"
echo capital >"$tree/zcase/B.TXT"

use_private_folders
printf '[Drives]\nT=%s\n' "$tree" >"$CORVANE_HOME/corvane.ini"
start_display 1024x768x24
start_program "$corvane" "$tree"

# On the root: log everything, then make a directory named in capitals.
keys asterisk shift+m
answer_dialog 'Make Directory' 'Made'
wait_until test -d "$tree/made" || fail "M did not make $tree/made"
[[ ! -e "$tree/Made" ]] || fail "M made the directory in capitals"

# The tree reads \, doomed, sub, deep, keep, made, zcase. Into keep's files (old.txt, ro.txt,
# victim.txt): delete victim.txt with Yes.
keys k Return Down Down shift+d
answer_dialog 'Delete Query' ''
wait_until test ! -e "$tree/keep/victim.txt" || fail "D did not delete victim.txt"
[[ -f "$tree/keep/old.txt" && -f "$tree/keep/ro.txt" ]] || fail "D deleted another file"

# ro.txt is current now (the last file): Read Only on.
keys shift+a
answer_dialog 'Set Attributes' '' space Return
mode_is() { [[ "$(stat -c %A "$1")" == "$2" ]]; }
wait_until mode_is "$tree/keep/ro.txt" -r--r--r-- ||
    fail "A did not make ro.txt read-only: $(stat -c %A "$tree/keep/ro.txt")"

# old.txt: renamed; the dialog gives the name in lower case.
keys Up shift+r
answer_dialog 'Rename File' 'Renamed.TXT'
wait_until test -f "$tree/keep/renamed.txt" || fail "R did not rename old.txt"
[[ ! -e "$tree/keep/old.txt" && "$(cat "$tree/keep/renamed.txt")" == old ]] ||
    fail "R left old.txt or lost its contents"

# In zcase (a.txt and B.TXT): a.txt may not become b.txt.
keys Escape z Return shift+r
answer_dialog 'Rename File' 'b.txt'
answer_dialog 'Rename' ''
[[ "$(cat "$tree/zcase/a.txt")" == small && "$(cat "$tree/zcase/B.TXT")" == capital && ! -e "$tree/zcase/b.txt" ]] ||
    fail "R renamed a.txt onto a name the directory holds as B.TXT: $(ls "$tree/zcase")"

# Back to the tree, onto doomed (the line below the root): Alt+D, Yes to deleting the
# branch, Yes to being sure, Yes to deleting the emptied directory itself.
keys Escape Home Down alt+d
answer_dialog 'Delete Branch' ''
answer_dialog 'Delete Branch' ''
answer_dialog 'Delete Branch' ''
wait_until test ! -e "$tree/doomed" || fail "Alt+D did not delete the doomed branch"

# The line above doomed's, the root, is current: M makes a directory below it. The tree
# now reads \, after, keep, made, zcase: two lines down is keep.
keys shift+m
answer_dialog 'Make Directory' 'after'
wait_until test -d "$tree/after" || fail "after the branch deletion the root was not current"
keys Home Down Down shift+m
answer_dialog 'Make Directory' 'inner'
wait_until test -d "$tree/keep/inner" ||
    fail "the tree's lines after the branch deletion are not \\, after, keep, made, zcase: $(find "$tree" -name inner)"
kill -0 "$program" 2>/dev/null || fail "the program ended while working"

keys shift+q
wait_for_exit "$program" 15 || fail "Q did not end the program"
[[ "$exit_status" == 0 ]] || fail "the program ended with status $exit_status"

makedir=$CORVANE_HOME/cvmakdir.hst
filename=$CORVANE_HOME/cvfilnam.hst
[[ -f "$makedir" ]] || fail "no cvmakdir.hst was written"
[[ "$(tr -d '\r' <"$makedir")" == $'inner\nafter\nMade' ]] ||
    fail "cvmakdir.hst does not hold inner, after, Made as typed: $(cat -v "$makedir")"
[[ -f "$filename" ]] || fail "no cvfilnam.hst was written"
[[ "$(head -n 1 "$filename" | tr -d '\r')" == renamed.txt ]] ||
    fail "cvfilnam.hst does not start with renamed.txt: $(cat -v "$filename")"
echo "e2e fileops: passed"
