#!/usr/bin/env bash
# Installs a build into a scratch prefix and checks what a desktop finds there: the
# program, its help file, the desktop entry and the metainfo (both validated), the icon
# at every hicolor size and the manual page; then starts the installed program.
# Usage: install.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: install.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e/lib.sh"
source "$here/installed.sh"

prefix=$work/usr
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || fail "cmake --install failed"

share=$prefix/share
for file in bin/corvane share/corvane/corvane.hlp share/applications/org.corvane.Corvane.desktop \
    share/metainfo/org.corvane.Corvane.metainfo.xml share/man/man1/corvane.1.gz \
    share/icons/hicolor/scalable/apps/corvane.svg; do
    [[ -f $prefix/$file ]] || fail "$file was not installed"
done
[[ -x $prefix/bin/corvane ]] || fail "bin/corvane is not executable"

desktop-file-validate "$share/applications/org.corvane.Corvane.desktop" >"$work/desktop.log" 2>&1 ||
    fail "desktop-file-validate: $(cat "$work/desktop.log")"
[[ ! -s $work/desktop.log ]] || fail "desktop-file-validate: $(cat "$work/desktop.log")"
appstreamcli validate --no-net "$share/metainfo/org.corvane.Corvane.metainfo.xml" \
    >"$work/appstream.log" 2>&1 || fail "appstreamcli validate: $(cat "$work/appstream.log")"

# Each bitmap is square at the size its folder names.
for size in 16 22 24 32 48 64 128 256; do
    icon=$share/icons/hicolor/${size}x${size}/apps/corvane.png
    [[ -f $icon ]] || fail "no ${size}x${size} icon"
    [[ $(identify -format '%wx%h' "$icon") == "${size}x${size}" ]] ||
        fail "the ${size}x${size} icon is $(identify -format '%wx%h' "$icon")"
done
grep -qxF 'Icon=corvane' "$share/applications/org.corvane.Corvane.desktop" ||
    fail "the desktop entry does not name the installed icon"

# The manual page formats without a warning and covers what it must.
zcat "$share/man/man1/corvane.1.gz" >"$work/corvane.1"
groff -man -ww -z -Tutf8 "$work/corvane.1" 2>"$work/groff.log" || fail "groff failed"
[[ ! -s $work/groff.log ]] || fail "manual page warnings: $(cat "$work/groff.log")"
groff -man -Tutf8 -P-cbou "$work/corvane.1" >"$work/corvane.txt"
for heading in NAME SYNOPSIS DESCRIPTION OPTIONS START-UP DRIVES FILES ENVIRONMENT 'EXIT STATUS'; do
    grep -qx "$heading" "$work/corvane.txt" || fail "the manual page has no $heading section"
done
for word in '[Drives]' '[DriveLabels]' 'XDG_CONFIG_HOME' 'cvfilesp.hst' 'corvane.ini'; do
    grep -qF "$word" "$work/corvane.1" || fail "the manual page does not mention $word"
done

run_installed "$prefix/bin/corvane"
check_installed_run "$prefix"
echo "install: passed"
