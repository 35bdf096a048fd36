# Shared by the install and package tests: starts an installed program the way a desktop
# would, but on Qt's offscreen platform, with configuration and runtime folders of the
# test's own and no CORVANE_HOME, and ends it as a session does (SIGTERM). Source it after
# tests/e2e/lib.sh.

# run_installed PROGRAM: its start-up facts and messages are left in $work/installed.log.
run_installed() {
    local corvane=$1 log=$work/installed.log
    # Emptied here, not by the start's own redirection: that runs in the background, and
    # until it does, the wait below would find the line of the previous run.
    : >"$log"
    rm -rf "$work/config" "$work/run"
    mkdir -p "$work/config"
    mkdir -m 700 "$work/run"
    (
        unset CORVANE_HOME DISPLAY WAYLAND_DISPLAY
        export QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="corvane.startup.info=true"
        export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run
        cd "$work" && exec "$corvane"
    ) >"$log" 2>&1 &
    local pid=$!
    pids+=("$pid")
    wait_for_line "$log" '^corvane\.startup: running$' 60 || fail "$corvane did not start"
    kill -TERM "$pid"
    wait_for_exit "$pid" 30 || fail "$corvane did not end on SIGTERM"
    [[ $exit_status == 0 ]] || fail "$corvane ended with status $exit_status"
}

# check_installed_run ROOT: the program installed under ROOT (ROOT/bin/corvane) found its
# help file in ROOT/share/corvane and kept its settings in $XDG_CONFIG_HOME/corvane.
check_installed_run() {
    local root=$1 log=$work/installed.log
    grep -qxF "corvane.startup: help file: $root/bin/../share/corvane/corvane.hlp" "$log" ||
        fail "the installed program did not take the help file of its share folder"
    ! grep -q 'no help file' "$log" || fail "the installed program found no help file"
    grep -qxF "corvane.startup: settings folder: $work/config/corvane" "$log" ||
        fail "the installed program did not keep its settings in \$XDG_CONFIG_HOME/corvane"
    [[ -f $work/config/corvane/corvane.ini ]] || fail "no corvane.ini in \$XDG_CONFIG_HOME/corvane"
    [[ ! -e $root/bin/corvane.ini ]] || fail "settings were written beside the installed program"
}
