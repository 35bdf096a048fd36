# Shared harness of the end-to-end tests: a work folder removed at exit, the program's
# settings and runtime folders inside it, an Xvfb display of the test's own, and the waits
# and key presses a person's session is made of. Source it after `set -euo pipefail`.
# A test sets `artifact` (a file name) and `artifacts` (a folder) to keep a screenshot of the
# screen when it fails.

work=$(mktemp -d)
pids=()
artifact=${artifact:-}
artifacts=${artifacts:-}

e2e_cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap e2e_cleanup EXIT

# Takes a screenshot of the whole screen into the work folder (when a test names one).
screenshot() {
    [[ -n "$artifact" && -n "${DISPLAY:-}" ]] || return 0
    import -window root "$work/$artifact" 2>/dev/null || true
}

fail() {
    echo "FAIL: $*" >&2
    if [[ -n "$artifact" ]]; then
        [[ -s "$work/$artifact" ]] || screenshot
        if [[ -n "$artifacts" && -s "$work/$artifact" ]]; then
            mkdir -p "$artifacts"
            cp "$work/$artifact" "$artifacts/$artifact"
            echo "screenshot: $artifacts/$artifact" >&2
        fi
    fi
    for log in "$work"/*.log; do [[ -s "$log" ]] && { echo "--- $log" >&2; cat "$log" >&2; }; done
    exit 1
}

# Settings, configuration and runtime folders of this test's own.
use_private_folders() {
    export CORVANE_HOME=$work/home
    export XDG_RUNTIME_DIR=$work/run
    export XDG_CONFIG_HOME=$work/config
    mkdir -p "$CORVANE_HOME" "$XDG_CONFIG_HOME"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
}

# Starts Xvfb with a screen of $1 (for example 1024x768x24) and exports its DISPLAY.
start_display() {
    export QT_QPA_PLATFORM=xcb
    Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    pids+=($!)
    for ((i = 0; i < 100; i++)); do [[ -s "$work/display" ]] && break; sleep 0.1; done
    [[ -s "$work/display" ]] || fail "Xvfb did not start"
    export DISPLAY=:$(head -n 1 "$work/display")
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

# Waits up to $2 seconds until no visible window's name matches $1.
wait_for_no_window() {
    local pattern=$1 seconds=$2
    for ((i = 0; i < seconds * 10; i++)); do
        xdotool search --onlyvisible --name "$pattern" >/dev/null 2>&1 || return 0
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

# Waits up to $3 seconds for a line matching the extended expression $2 in file $1.
wait_for_line() {
    local file=$1 pattern=$2 seconds=$3
    for ((i = 0; i < seconds * 10; i++)); do
        grep -qE "$pattern" "$file" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

# Presses each key in turn, as a person would.
keys() {
    for key in "$@"; do
        xdotool key --clearmodifiers "$key"
        sleep 0.2
    done
}

# Starts the program $1 in folder $2, waits for its main window and gives it the keyboard;
# sets `program` (its process) and `frame` (its window).
start_program() {
    local corvane=$1 folder=$2
    (cd "$folder" && exec "$corvane") >"$work/corvane.log" 2>&1 &
    program=$!
    pids+=("$program")
    frame=$(wait_for_window '^Corvane$' 30) || fail "no window titled Corvane appeared"
    xdotool windowfocus --sync "$frame"
    sleep 0.5
}

# Screen checks of tests that see their effects only as pixels ($frame is the main
# window, set once it is found).

# A fingerprint of the pixels of the main window, but for its right edge, where the
# statistics window shows the free space of a disk others write to.
shown() {
    import -window "$frame" png:- 2>/dev/null |
        convert png:- -crop 80%x100%+0+0 +repage rgb:- 2>/dev/null | md5sum | cut -d' ' -f1
}

# Waits up to $2 seconds until the main window shows something else than $1; prints it.
wait_for_change() {
    local before=$1 seconds=$2 now
    for ((i = 0; i < seconds * 10; i++)); do
        now=$(shown)
        [[ -n "$now" && "$now" != "$before" ]] && { echo "$now"; return 0; }
        sleep 0.1
    done
    return 1
}

# Waits up to $2 seconds until the main window shows $1 again.
wait_for_screen() {
    local expected=$1 seconds=$2
    for ((i = 0; i < seconds * 10; i++)); do
        [[ "$(shown)" == "$expected" ]] && return 0
        sleep 0.1
    done
    return 1
}

# Waits until two looks at the main window in a row show the same; prints it.
wait_for_still() {
    local last now
    last=$(shown)
    for ((i = 0; i < 100; i++)); do
        now=$(shown)
        [[ "$now" == "$last" ]] && { echo "$now"; return 0; }
        last=$now
    done
    return 1
}

# Presses one key and waits until the screen changed and settled; prints what it shows.
press_and_wait() {
    local key=$1 what=$2 before
    before=$(wait_for_still)
    xdotool key --clearmodifiers "$key"
    wait_for_change "$before" 10 >/dev/null || fail "$what did not change the screen"
    wait_for_still || fail "the screen did not settle after $what"
}
