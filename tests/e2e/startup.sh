#!/usr/bin/env bash
# End-to-end test of start-up, help, the single-instance rule and shutdown.
# Usage: startup.sh PATH_TO_CORVANE
# Runs the built program on an Xvfb display of its own, types like a person with xdotool,
# and checks what the program leaves in its settings folder: also when the reads of its
# settings fail (strace makes them fail with EIO, as a failing disk does) and when a
# termination request comes in the middle of a long copy (strace slows each file's copy).
set -euo pipefail
corvane=$(realpath "${1:?usage: startup.sh PATH_TO_CORVANE}")
source "$(dirname "$0")/lib.sh"

# The program's top-most window (xwininfo lists the top first).
topmost() { xwininfo -root -tree | grep -m 1 -oE '0x[0-9a-f]+ "Corvane( Help)?"' | cut -d' ' -f1; }

# A settings folder, a runtime folder and a display of this test's own.
use_private_folders
start_display 1280x1024x24

# 1. The program starts and its window titled "Corvane" appears.
"$corvane" >"$work/first.log" 2>&1 &
first=$!
pids+=("$first")
frame=$(wait_for_window '^Corvane$' 30) || fail "no window titled Corvane appeared"

# 2. F1 opens the help window.
xdotool windowfocus --sync "$frame"
sleep 0.3
xdotool key F1
help=$(wait_for_window '^Corvane Help$' 10) || fail "F1 did not open the help window"

# 3. A second start ends at once, and the first comes forward.
[[ $(topmost) != "$(printf '0x%x' "$frame")" ]] || fail "the help window did not open on top"
start=$(date +%s)
"$corvane" >"$work/second.log" 2>&1 &
second=$!
pids+=("$second")
wait_for_exit "$second" 15 || fail "the second copy did not end"
[[ "$exit_status" == 0 ]] || fail "the second copy ended with status $exit_status"
(( $(date +%s) - start < 10 )) || fail "the second copy took too long to end"
[[ $(xdotool search --onlyvisible --name '^Corvane$' | wc -l) == 1 ]] ||
    fail "the second copy showed a window"
# Coming forward raises the frame above the help window.
frame_hex=$(printf '0x%x' "$frame")
for ((i = 0; i < 50; i++)); do
    [[ $(topmost) == "$frame_hex" ]] && break
    sleep 0.1
done
[[ $(topmost) == "$frame_hex" ]] || fail "the first copy did not come forward"
kill -0 "$first" || fail "the first copy ended"

# 4. Closing the frame (Alt+F4) ends the program, help window and all.
xdotool key alt+F4
wait_for_exit "$first" 15 || fail "closing the frame did not end the program"
[[ "$exit_status" == 0 ]] || fail "the program ended with status $exit_status"

# 5. The settings and the six history files were written.
ini=$CORVANE_HOME/corvane.ini
[[ -f "$ini" ]] || fail "no corvane.ini"
for key in QuickDialogs=1 ShowHints=0 HistorySize=20 FileDisplay=2 Regex=1 CaseSensitive=1; do
    grep -qx "$key" "$ini" || fail "corvane.ini lacks $key"
done
grep -qx '\[Global\]' "$ini" && grep -qx '\[Search\]' "$ini" || fail "corvane.ini lacks a section"
for file in cvfilesp cvsearch cvmakdir cvtarget cvfilnam cvcomp; do
    [[ -f "$CORVANE_HOME/$file.hst" ]] || fail "no $file.hst"
done
# 6. Without a socket for the single-instance rule the program still runs, and says why.
export XDG_RUNTIME_DIR=$work/run/$(printf 'r%.0s' {1..120})
mkdir -m 700 "$XDG_RUNTIME_DIR"
"$corvane" >"$work/nosocket.log" 2>&1 &
nosocket=$!
pids+=("$nosocket")
frame=$(wait_for_window '^Corvane$' 30) || fail "without a socket no window appeared"
grep -q "^corvane: cannot listen on '$XDG_RUNTIME_DIR/TcorvaneFrameWindow-Corvane'" \
    "$work/nosocket.log" || fail "the failed socket was not reported: $(cat "$work/nosocket.log")"
xdotool windowfocus --sync "$frame"
xdotool key alt+F4
wait_for_exit "$nosocket" 15 || fail "closing the frame did not end the program"
export XDG_RUNTIME_DIR=$work/run

# The leak checker of a sanitizer build cannot work under strace.
under_strace=(env "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -f -qq --seccomp-bpf -o /dev/null)

# 7. A settings file and a history file whose every read fails are left as they were at
# the exit, and the program says so once for each.
ini=$CORVANE_HOME/corvane.ini
search=$CORVANE_HOME/cvsearch.hst
printf '[Global]\nShowHints=1\n\n[Mine]\nkept=1\n' >"$ini"
printf 'old\r\n' >"$search"
cp "$ini" "$work/ini.before"
cp "$search" "$work/search.before"
"${under_strace[@]}" -P "$ini" -P "$search" -e trace=read -e inject=read:error=EIO \
    "$corvane" >"$work/eio.log" 2>&1 &
eio=$!
pids+=("$eio")
frame=$(wait_for_window '^Corvane$' 30) || fail "with failing reads no window appeared"
xdotool windowfocus --sync "$frame"
sleep 0.3
keys shift+q
wait_for_exit "$eio" 15 || fail "Q did not end the program whose settings cannot be read"
[[ "$exit_status" == 0 ]] || fail "the program ended with status $exit_status"
cmp -s "$ini" "$work/ini.before" || fail "corvane.ini was written over: $(cat "$ini")"
cmp -s "$search" "$work/search.before" || fail "cvsearch.hst was written over: $(cat -v "$search")"
for file in "$ini" "$search"; do
    [[ $(grep -cxF "Corvane will not save '$file': it could not be read whole." "$work/eio.log") == 1 ]] ||
        fail "not said once that $file is not saved: $(cat "$work/eio.log")"
done

# 8. A termination request (SIGTERM) in the middle of a long copy stops the copy as Cancel
# would and ends the program as Q does, settings written.
tree=$work/tree
mkdir -p "$tree"
for ((i = 1; i <= 40; i++)); do echo "file $i" >"$tree/f$i.txt"; done
rm -f "$CORVANE_HOME"/*.hst
printf '[Drives]\nT=%s\n' "$tree" >"$ini"
# Each copied file takes its name a fifth of a second late, so the copy outlasts the request.
(cd "$tree" && exec "${under_strace[@]}" -e trace=linkat,renameat,renameat2 \
    -e inject=linkat,renameat,renameat2:delay_exit=200000 "$corvane") >"$work/term.log" 2>&1 &
copying=$!
pids+=("$copying")
frame=$(wait_for_window '^Corvane$' 30) || fail "no window appeared for the copy"
xdotool windowfocus --sync "$frame"
sleep 0.3
keys asterisk Return ctrl+t ctrl+c
dialog=$(wait_for_window '^Set Destination$' 10) || fail "Ctrl+C opened no Set Destination dialog"
xdotool windowfocus --sync "$dialog"
sleep 0.3
xdotool key ctrl+a
xdotool type --delay 60 'saved'
keys Return
question=$(wait_for_window '^Directory Name Validation$' 10) || fail "no question to make t:\\saved"
xdotool windowfocus --sync "$question"
sleep 0.3
keys Return
wait_for_window '^Copy Files$' 30 >/dev/null || fail "the copy showed no progress window"
kill -TERM "$(xdotool getwindowpid "$frame")"
wait_for_exit "$copying" 30 || fail "SIGTERM during the copy did not end the program"
[[ "$exit_status" == 0 ]] || fail "the program ended with status $exit_status"
copied=$(find "$tree/saved" -type f | wc -l)
(( copied >= 1 && copied < 40 )) || fail "the copy was not stopped: $copied files copied"
for file in "$tree/saved"/*; do
    cmp -s "$file" "$tree/$(basename "$file")" || fail "the copy left $file behind"
done
for key in QuickDialogs=1 ShowHints=0 HistorySize=20 FileDisplay=2 Regex=1 CaseSensitive=1 "T=$tree"; do
    grep -qxF "$key" "$ini" || fail "corvane.ini lacks $key: $(cat "$ini")"
done
[[ "$(head -n 1 "$CORVANE_HOME/cvtarget.hst" | tr -d '\r')" == 't:\saved' ]] ||
    fail "cvtarget.hst does not hold t:\\saved: $(cat -v "$CORVANE_HOME/cvtarget.hst")"
echo "e2e startup: passed"
