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

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

screenshot() {
    [[ -n "${DISPLAY:-}" ]] || return 0
    import -window root "$work/browse-main.png" 2>/dev/null || true
}

fail() {
    echo "FAIL: $*" >&2
    [[ -s "$work/browse-main.png" ]] || screenshot
    if [[ -n "$artifacts" && -s "$work/browse-main.png" ]]; then
        mkdir -p "$artifacts"
        cp "$work/browse-main.png" "$artifacts/browse-main.png"
        echo "screenshot: $artifacts/browse-main.png" >&2
    fi
    for log in "$work"/*.log; do [[ -s "$log" ]] && { echo "--- $log" >&2; cat "$log" >&2; }; done
    exit 1
}

# Waits up to $2 seconds for a visible window whose name matches $1 and prints its id.
wait_for_window() {
    local pattern=$1 seconds=$2 id
    for ((i = 0; i < seconds * 10; i++)); do
        id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1 || true)
        [[ -n "$id" ]] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

# Waits up to $2 seconds for process $1 (a child of this shell) to end; sets exit_status.
exit_status=
wait_for_exit() {
    local pid=$1 seconds=$2
    for ((i = 0; i < seconds * 10; i++)); do
        if ! kill -0 "$pid" 2>/dev/null; then
            exit_status=0
            wait "$pid" || exit_status=$?
            return 0
        fi
        sleep 0.1
    done
    return 1
}

keys() {
    for key in "$@"; do
        xdotool key --clearmodifiers "$key"
        sleep 0.2
    done
}

# The drive: T:\ with alpha (files and two sub-directories), beta and docs.
tree=$work/tree
mkdir -p "$tree/alpha/one" "$tree/alpha/two" "$tree/beta" "$tree/docs"
for name in a1.c a2.c a3.c; do echo "$name" >"$tree/alpha/$name"; done
echo readme >"$tree/docs/readme.txt"
echo top >"$tree/top.txt"

export CORVANE_HOME=$work/home
export XDG_RUNTIME_DIR=$work/run
export XDG_CONFIG_HOME=$work/config
mkdir -p "$CORVANE_HOME" "$XDG_CONFIG_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
printf '[Drives]\nT=%s\n' "$tree" >"$CORVANE_HOME/corvane.ini"
export QT_QPA_PLATFORM=xcb

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for ((i = 0; i < 100; i++)); do [[ -s "$work/display" ]] && break; sleep 0.1; done
[[ -s "$work/display" ]] || fail "Xvfb did not start"
export DISPLAY=:$(head -n 1 "$work/display")

# Started inside the tree, the program shows drive T: as its current drive.
(cd "$tree/alpha" && exec "$corvane") >"$work/corvane.log" 2>&1 &
program=$!
pids+=("$program")
frame=$(wait_for_window '^Corvane$' 30) || fail "no window titled Corvane appeared"
xdotool windowfocus --sync "$frame"
sleep 0.5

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
