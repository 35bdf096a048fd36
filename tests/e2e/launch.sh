#!/usr/bin/env bash
# End-to-end test of "O" and F6: a temporary tree mapped as drive T:, and a desktop
# database of the test's own in which text files belong to a recording script and PNG
# pictures to a program that shows a window. "O" on a text file starts the script in the
# file's folder with the file's path; with [Open] Wait = 1, "O" on a picture starts the
# window program, switching to Corvane hands the keyboard straight back to it, and when it
# ends Corvane has the keyboard again, its process reaped. A program that shows no window
# is reported. F6 with the recording script as [Compare] FileCmd gets both files' paths.
# The session has no bus: opening files starts none (a dbus-launch on the path says when it
# is asked to), and the programs started get the user's environment as it was.
# Usage: launch.sh PATH_TO_CORVANE PATH_TO_WINDOW_PROGRAM [ARTIFACT_DIR]
set -euo pipefail
corvane=$(realpath "${1:?usage: launch.sh PATH_TO_CORVANE PATH_TO_WINDOW_PROGRAM [ARTIFACT_DIR]}")
window_program=$(realpath "${2:?usage: launch.sh PATH_TO_CORVANE PATH_TO_WINDOW_PROGRAM [ARTIFACT_DIR]}")
artifacts=${3:-}
artifact=launch-main.png
source "$(dirname "$0")/lib.sh"

# Waits up to $2 seconds until the window $1 has the keyboard.
wait_for_focus() {
    local window=$1 seconds=$2
    for ((i = 0; i < seconds * 10; i++)); do
        [[ $(xdotool getwindowfocus 2>/dev/null) == "$window" ]] && return 0
        sleep 0.1
    done
    return 1
}

# Waits up to $2 seconds until process $1 is gone: ended and reaped, no zombie left.
wait_for_reaped() {
    local pid=$1 seconds=$2
    for ((i = 0; i < seconds * 10; i++)); do
        [[ -e /proc/$pid ]] || return 0
        sleep 0.1
    done
    return 1
}

tree=$work/tree
mkdir -p "$tree/docs dir" "$tree/other"
echo "other words" >"$tree/other/a note.txt"
echo "some words" >"$tree/docs dir/a note.txt"
printf '\x89PNG\r\n\x1a\n' >"$tree/docs dir/b picture.png"
printf '#!/bin/sh\necho $$ >"%s/silent.pid"\nexec sleep 600\n' "$work" >"$tree/docs dir/c silent"
chmod 755 "$tree/docs dir/c silent"

use_private_folders
# The desktop database: the system's MIME types, and no programs but the test's.
recorder=$work/record.sh
printf '#!/bin/sh\n{ echo "bus=${DBUS_SESSION_BUS_ADDRESS-none}"; echo "mark=${CORVANE_E2E_MARK-none}"; } >"%s/environment"\n{ pwd; for a in "$@"; do printf "%%s\\n" "$a"; done; } >"%s/record.part"\nmv "%s/record.part" "%s/record"\n' \
    "$work" "$work" "$work" "$work" >"$recorder"
chmod 755 "$recorder"
# No session bus, and a dbus-launch that notes each start asked of it, and by which process
# (the programs started, which have the user's environment, may ask too).
unset DBUS_SESSION_BUS_ADDRESS
mkdir -p "$work/bin"
printf '#!/bin/sh\necho "$PPID $*" >>"%s/bus-starts"\nexit 1\n' "$work" >"$work/bin/dbus-launch"
chmod 755 "$work/bin/dbus-launch"
export PATH=$work/bin:$PATH CORVANE_E2E_MARK="the user's"
mkdir -p "$work/data/applications" "$work/system"
ln -s /usr/share/mime "$work/system/mime"
printf '[Desktop Entry]\nType=Application\nName=Recorder\nExec=%s %%f\n' "$recorder" \
    >"$work/data/applications/corvane-e2e-recorder.desktop"
printf '[Desktop Entry]\nType=Application\nName=Viewer\nExec=%s Launched %%f\n' "$window_program" \
    >"$work/data/applications/corvane-e2e-viewer.desktop"
printf '[Default Applications]\ntext/plain=corvane-e2e-recorder.desktop\nimage/png=corvane-e2e-viewer.desktop\n' \
    >"$XDG_CONFIG_HOME/mimeapps.list"
export XDG_DATA_HOME=$work/data XDG_DATA_DIRS=$work/system XDG_CONFIG_DIRS=$work/system

printf '[Drives]\nT=%s\n[Open]\nWait=0\n' "$tree" >"$CORVANE_HOME/corvane.ini"
start_display 1024x768x24
export QT_LOGGING_RULES="corvane.launch.info=true;corvane.activation.info=true"
start_program "$corvane" "$tree"

# "*" logs the tree; the folder's files, the text file current; "O".
keys asterisk Down Return shift+o
wait_for_line "$work/record" '.' 15 || fail "O started nothing for the text file"
[[ $(cat "$work/record") == "$tree/docs dir"$'\n'"$tree/docs dir/a note.txt" ]] ||
    fail "the recording script got: $(cat "$work/record")"
[[ $(cat "$work/environment") == "bus=none"$'\n'"mark=the user's" ]] ||
    fail "the started program got another environment: $(cat "$work/environment")"

# With waiting: the picture's program shows its window.
sed -i 's/^Wait=0$/Wait=1/' "$CORVANE_HOME/corvane.ini"
keys Down shift+o
launched=$(wait_for_window '^Launched$' 30) || fail "O on the picture showed no window"
launched_pid=$(xdotool getwindowpid "$launched")

# Waits up to $2 seconds for the log to hold $1 lines saying the program turned inactive.
wait_for_inactive() {
    local count=$1 seconds=$2
    for ((i = 0; i < seconds * 10; i++)); do
        (($(grep -c '^corvane\.activation: inactive$' "$work/corvane.log") >= count)) && return 0
        sleep 0.1
    done
    return 1
}

# Switching to Corvane hands the keyboard back to the waited-for program.
inactive=$(grep -c '^corvane\.activation: inactive$' "$work/corvane.log" || true)
xdotool windowfocus --sync "$launched"
wait_for_focus "$launched" 10 || fail "the started program did not take the keyboard"
wait_for_inactive $((inactive + 1)) 10 || fail "Corvane did not notice it lost the keyboard"
xdotool windowfocus "$frame"
wait_for_focus "$launched" 10 || fail "activating Corvane did not hand the keyboard to the started program"

# When it ends, Corvane comes back and the child is reaped.
kill "$launched_pid"
wait_for_focus "$frame" 15 || fail "Corvane did not come back when the started program ended"
wait_for_reaped "$launched_pid" 15 || fail "the ended program was left unreaped"

# A program that shows no window is reported once the search for it is over.
keys Down shift+o
message=$(wait_for_window '^Error$' 30) || fail "no message for a program without a window"
wait_for_line "$work/silent.pid" '.' 10 || fail "the program without a window did not start"
silent_pid=$(cat "$work/silent.pid")
kill -0 "$silent_pid" || fail "the program without a window was stopped"
xdotool windowfocus --sync "$message"
keys Return
wait_for_no_window '^Error$' 10 || fail "the message did not close"
kill "$silent_pid"
wait_for_reaped "$silent_pid" 15 || fail "the program without a window was left unreaped"

# F6 compares the current file with its namesake in another folder through [Compare] FileCmd.
printf '[Compare]\nFileCmd=%s --left %%0 %%1\nFileWait=0\n' "$recorder" >>"$CORVANE_HOME/corvane.ini"
rm -f "$work/record"
xdotool windowfocus --sync "$frame"
keys Home F6
dialog=$(wait_for_window '^Compare Files$' 15) || fail "F6 did not open the Compare Files dialog"
xdotool windowfocus --sync "$dialog"
sleep 0.3
xdotool type --delay 60 'T:\other'
keys Return
wait_for_no_window '^Compare Files$' 10 || fail "the Compare Files dialog did not close"
wait_for_line "$work/record" '.' 15 || fail "F6 started nothing"
[[ $(cat "$work/record") == "$tree/docs dir"$'\n'--left$'\n'"$tree/docs dir/a note.txt"$'\n'"$tree/other/a note.txt" ]] ||
    fail "the compare command got: $(cat "$work/record")"

xdotool windowfocus --sync "$frame"
keys shift+q
wait_for_exit "$program" 15 || fail "Q did not end the program"
[[ "$exit_status" == 0 ]] || fail "the program ended with status $exit_status"
! grep -q "^$program " "$work/bus-starts" 2>/dev/null ||
    fail "Corvane started a session bus: $(grep "^$program " "$work/bus-starts")"
echo "launch: passed"
