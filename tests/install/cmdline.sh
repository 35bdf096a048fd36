#!/usr/bin/env bash
# The command line: --version and --help print and exit without a display, a running copy
# or the settings; Qt's options are taken; anything else is refused with the usage; with
# no display at all the program says so in one line and exits with 1.
# Usage: cmdline.sh PATH_TO_CORVANE VERSION
set -euo pipefail
corvane=${1:?usage: cmdline.sh PATH_TO_CORVANE VERSION}
version=${2:?usage: cmdline.sh PATH_TO_CORVANE VERSION}
source "$(dirname "$0")/../e2e/lib.sh"
use_private_folders

# run_corvane ARGS...: runs the program without a display; sets status, out and err.
run_corvane() {
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$corvane" "$@" \
        >"$work/out" 2>"$work/err" </dev/null || status=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
}

settings_untouched() {
    [[ -z $(ls -A "$CORVANE_HOME") ]] || fail "$1 wrote settings: $(ls -A "$CORVANE_HOME")"
}

run_corvane --version
[[ $status == 0 && $out == "Corvane $version" && -z $err ]] ||
    fail "--version: status $status, out '$out', err '$err'"
settings_untouched --version

run_corvane --help
[[ $status == 0 && -z $err ]] || fail "--help: status $status, err '$err'"
[[ $out == "Usage: corvane [Qt options]"* && $out == *"--version"* && $out == *"XDG_CONFIG_HOME"* ]] ||
    fail "--help printed: $out"
settings_untouched --help

# A running copy is not asked to come forward: nothing listens, and nothing is made.
[[ -z $(ls -A "$XDG_RUNTIME_DIR") ]] || fail "--help or --version touched the runtime folder"

run_corvane
[[ $status == 1 && -z $out ]] || fail "no display: status $status, out '$out'"
[[ $(wc -l <"$work/err") == 1 && $err == "corvane: no display to open"* ]] ||
    fail "no display: the message is not one line: $err"
settings_untouched "a start without a display"

# An argument nobody knows is refused before the settings are read, on any platform.
run_corvane -platform offscreen --bogus
[[ $status == 2 && -z $out ]] || fail "--bogus: status $status, out '$out'"
[[ $err == "corvane: unknown argument '--bogus'"*"Usage: corvane"* ]] || fail "--bogus: $err"
settings_untouched --bogus
run_corvane -platform offscreen extra-file
[[ $status == 2 && $err == "corvane: unknown argument 'extra-file'"* ]] ||
    fail "a plain argument was not refused: $status $err"

# Qt's own option chooses the platform without a display, and the program runs.
(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM QT_LOGGING_RULES="corvane.startup.info=true" \
    "$corvane" -platform offscreen >"$work/run.log" 2>&1) &
pid=$!
pids+=("$pid")
wait_for_line "$work/run.log" '^corvane\.startup: running$' 60 || fail "-platform offscreen did not start"
kill -TERM "$pid"
wait_for_exit "$pid" 30 || fail "the program did not end on SIGTERM"
[[ $exit_status == 0 ]] || fail "the program ended with status $exit_status on SIGTERM"
[[ -f $CORVANE_HOME/corvane.ini ]] || fail "SIGTERM did not write the settings back"
echo "cmdline: passed"
