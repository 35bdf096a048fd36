#!/usr/bin/env bash
# End-to-end test of a drive that stops answering. A small FUSE file system
# (corvane-test-stallfs) is mapped as drive S: and waits in every call while a flag file
# exists, as a network file system does when its server goes away. With the mount stalled
# from the start:
#   1. the program starts (the other drives go on without S:) and its window appears;
#   2. logging S: from the log dialog waits with the event loop running ("Waiting" comes up),
#      gives up, and asks "Drive S: does not answer."; No keeps the dialog open, Esc closes
#      it, and the main window answers keys;
#   3. the stall is released: logging S: (Root Only) lists its root, and its file can be
#      viewed;
#   4. stalled again, F3 (relog) shows the Logging window; Esc gives up, the failure is told,
#      and the directory keeps what it held;
#   5. Q ends the program while a call still hangs inside the file system: its window goes
#      and its settings are written; the process is gone once the kernel lets the stuck call
#      return.
# Judged by effects (windows, the screen, what the file system served), never by time.
# Usage: stall.sh PATH_TO_CORVANE PATH_TO_STALLFS [ARTIFACT_DIR]
# Exits 77 (skipped) where the machine has no /dev/fuse.
set -euo pipefail
corvane=$(realpath "${1:?usage: stall.sh PATH_TO_CORVANE PATH_TO_STALLFS [ARTIFACT_DIR]}")
stallfs=$(realpath "${2:?usage: stall.sh PATH_TO_CORVANE PATH_TO_STALLFS [ARTIFACT_DIR]}")
if [[ ! -c /dev/fuse ]]; then
    echo "e2e stall: skipped: this machine has no /dev/fuse, so no FUSE file system can be mounted"
    exit 77
fi
# A mount namespace of its own where the system allows one, so that no other program
# (another test running meanwhile) sees the stalled mount.
if [[ -z "${CORVANE_STALL_NAMESPACE:-}" ]] && unshare --mount --propagation private true 2>/dev/null; then
    CORVANE_STALL_NAMESPACE=1 exec unshare --mount --propagation private "$0" "$@"
fi
artifacts=${3:-}
artifact=stall-main.png
source "$(dirname "$0")/lib.sh"

mnt=$work/mnt
flag=$work/stalled
served=$work/stallfs.log
fs=

# A call stuck in the file system cannot be interrupted, not even by SIGKILL: the stall ends
# before anything is killed, and the file system goes last.
stall_cleanup() {
    rm -f "$flag"
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    pids=()
    if [[ -n "$fs" ]]; then
        kill "$fs" 2>/dev/null || true
        wait "$fs" 2>/dev/null || true
    fi
    e2e_cleanup
}
trap stall_cleanup EXIT

stall() { touch "$flag"; }
answer() { rm -f "$flag"; }

# Presses key $2 in window $1 until no window matches $3 (or, with `press_until_window`, one
# does), five times at most: a key sent while windows open and close can be lost.
press_until_gone() {
    local id=$1 key=$2 pattern=$3
    for ((try = 0; try < 5; try++)); do
        xdotool key --window "$id" "$key" 2>/dev/null || true
        wait_for_no_window "$pattern" 4 && return 0
    done
    return 1
}
press_until_window() {
    local id=$1 key=$2 pattern=$3
    for ((try = 0; try < 5; try++)); do
        xdotool key --window "$id" "$key" 2>/dev/null || true
        wait_for_window "$pattern" 4 && return 0
    done
    return 1
}

# The file system, answering, then stalled. Whether it is mounted is read from the mount
# table: asking the mount point itself would wait once it stalls.
mkdir -p "$mnt"
"$stallfs" "$mnt" "$flag" 2>"$served" &
fs=$!
mounted=
for ((i = 0; i < 100; i++)); do
    grep -q " $mnt " /proc/self/mountinfo && { mounted=1; break; }
    sleep 0.1
done
[[ -n "$mounted" ]] || fail "the test file system did not mount"
[[ -f "$mnt/answer.txt" ]] || fail "the test file system does not serve its tree"
stall

# T: is a local tree to start on; S: is the stalled mount.
tree=$work/tree
mkdir -p "$tree/local"
echo here >"$tree/local/here.txt"
use_private_folders
printf '[Drives]\nT=%s\nS=%s\n' "$tree" "$mnt" >"$CORVANE_HOME/corvane.ini"
start_display 1024x768x24

# 1. The window appears although S: does not answer.
start_program "$corvane" "$tree"

# 2. Logging S: waits for it with the event loop running, then asks.
keys shift+l
wait_for_window '^Select Disk To Log$' 10 >/dev/null || fail "L did not open the log dialog"
xdotool type --delay 60 s    # QuickDialogs: the letter confirms
prompt='^Drive not answering\.$'
for ((i = 0; i < 200; i++)); do
    if waiting=$(xdotool search --onlyvisible --name '^Waiting$' 2>/dev/null | head -n 1) && [[ -n "$waiting" ]]; then
        xdotool key --window "$waiting" Escape 2>/dev/null || true    # gives the wait up
        break
    fi
    xdotool search --onlyvisible --name "$prompt" >/dev/null 2>&1 && break
    sleep 0.1
done
question=$(wait_for_window "$prompt" 20) || fail "no prompt said that S: does not answer"
press_until_gone "$question" n "$prompt" || fail "No did not close the prompt"
dialog=$(wait_for_window '^Select Disk To Log$' 10) || fail "No closed the log dialog as well"
press_until_gone "$dialog" Escape '^Select Disk To Log$' || fail "Esc did not close the log dialog"
xdotool windowfocus --sync "$frame"
press_and_wait F8 "F8 after the stalled drive was given up" >/dev/null
press_and_wait F8 "F8 back to one pane" >/dev/null
kill -0 "$program" 2>/dev/null || fail "the program ended while S: stalled"

# 3. S: answers again: Root Only lists its root and its file can be viewed.
answer
keys shift+l
dialog=$(wait_for_window '^Select Disk To Log$' 10) || fail "L did not open the log dialog again"
xdotool windowfocus --sync "$dialog"
sleep 0.3
xdotool key alt+o
sleep 0.2
xdotool type --delay 60 s
wait_for_no_window '^Select Disk To Log$' 20 || fail "logging S: did not close the log dialog"
wait_for_line "$served" '^listed /$' 20 || fail "logging S: did not list its root"
xdotool windowfocus --sync "$frame"
sleep 0.3
keys Return shift+v
wait_for_line "$served" '^opened /answer.txt$' 20 || fail "the file of S: was not listed to be viewed"
keys Escape Escape
logged=$(wait_for_still) || fail "the screen did not settle with S: logged"

# 4. Stalled again, a relog waits in the Logging window; Esc gives it up and the failure is
# told. The directory keeps what it held.
stall
xdotool key --clearmodifiers F3
logging=$(wait_for_window '^Logging$' 20) || fail "F3 on the stalled drive showed no Logging window"
told=$(press_until_window "$logging" Escape '^TdirEntry::refresh$') || fail "giving the relog up was not told"
press_until_gone "$told" Return '^TdirEntry::refresh$' || fail "the failure message did not close"
# The statistics ask for the free space of S: once more after the relog; Esc leaves that wait
# too (it would end by itself after the drive's bound).
waiting=$(wait_for_window '^Waiting$' 20) || fail "the free space of the stalled drive was not awaited"
xdotool key --window "$waiting" Escape 2>/dev/null || true
wait_for_no_window '^(Logging|Waiting)$' 20 || fail "a wait for the stalled drive did not end"
xdotool windowfocus --sync "$frame"
wait_for_screen "$logged" 20 || fail "the relog given up did not keep what S: held"

# 5. Q ends the program while the relog's call still hangs in the file system.
keys shift+q
wait_for_no_window '^Corvane$' 20 || fail "Q did not end the program while S: stalled"
wait_for_line "$CORVANE_HOME/corvane.ini" '^\[Global\]' 20 ||
    fail "the program did not write its settings at the end"
# Only the calls stuck inside the kernel hold the process: its main thread has ended. (A
# sanitizer build's leak check at exit stops every thread first, and so waits for them.)
if ! ldd "$corvane" | grep -q libasan; then
    ended=
    for ((i = 0; i < 200; i++)); do
        state=$(awk '{ print $3 }' "/proc/$program/stat" 2>/dev/null || echo gone)
        [[ "$state" == Z || "$state" == gone ]] && { ended=1; break; }
        sleep 0.1
    done
    [[ -n "$ended" ]] || fail "the program's main thread did not end while S: stalled (state $state)"
fi
answer
wait_for_exit "$program" 30 || fail "the program did not end once S: answered"
[[ "$exit_status" == 0 ]] || fail "the program ended with status $exit_status"
echo "e2e stall: passed"
