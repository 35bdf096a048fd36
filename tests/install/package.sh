#!/usr/bin/env bash
# Makes the Debian package of a build, checks its name and dependencies, unpacks it into a
# scratch root and starts the unpacked program: it must find its help file in the share
# folder, and report it missing once it is taken away.
# Usage: package.sh BUILD_DIR VERSION
set -euo pipefail
build=${1:?usage: package.sh BUILD_DIR VERSION}
version=${2:?usage: package.sh BUILD_DIR VERSION}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e/lib.sh"
source "$here/installed.sh"

arch=$(dpkg --print-architecture)
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package") \
    >"$work/cpack.log" 2>&1 || fail "cpack failed"
deb=$work/package/corvane_${version}_${arch}.deb
[[ -f $deb ]] || fail "no $(basename "$deb"): $(ls "$work/package")"

# The library dependencies dpkg-shlibdeps found, and the font the program draws with.
depends=$(dpkg-deb --field "$deb" Depends)
names=$(tr ',' '\n' <<<"$depends" | awk '{print $1}')
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 \
    fonts-liberation; do
    grep -qxF "$package" <<<"$names" || fail "Depends lacks $package: $depends"
done
[[ $(dpkg-deb --field "$deb" Package) == corvane ]] || fail "the package is not named corvane"
[[ $(dpkg-deb --field "$deb" Version) == "$version" ]] || fail "the package version is not $version"

root=$work/root
dpkg -x "$deb" "$root"
for file in usr/bin/corvane usr/share/corvane/corvane.hlp \
    usr/share/applications/org.corvane.Corvane.desktop \
    usr/share/metainfo/org.corvane.Corvane.metainfo.xml usr/share/man/man1/corvane.1.gz \
    usr/share/icons/hicolor/48x48/apps/corvane.png; do
    [[ -f $root/$file ]] || fail "the package does not hold /$file"
done

run_installed "$root/usr/bin/corvane"
check_installed_run "$root/usr"

# Without its help file the program says so at start.
rm "$root/usr/share/corvane/corvane.hlp"
run_installed "$root/usr/bin/corvane"
grep -qF "no help file at '$root/usr/bin/../share/corvane/corvane.hlp'" "$work/installed.log" ||
    fail "a missing help file went unreported"
echo "package: passed"
