#!/usr/bin/env bash
# Tests the Windows build under Wine: every display-free test of the cross build through ctest
# (CMake runs each under scripts/wine-run.sh), then the end-to-end road with the packaged
# brimlow.exe on its own Xvfb, driven by the Linux build's brimlow-e2e against the Linux
# development server. The package is run from a folder whose name is not ASCII, as under a
# Windows user name such as "Jörg". Screenshots go to <windows build>/artifacts/e2e/.
#   scripts/windows-test.sh <windows build> <linux build> <package folder> <jobs>
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_win=$(realpath "$1")
build=$(realpath "$2")
package=$(realpath "$3")
jobs=$4

wine_run="$root/scripts/wine-run.sh"
export BRIMLOW_WINEPREFIX="${BRIMLOW_WINEPREFIX:-${HOME:-/root}/.cache/brimlow-wine}"
export WINEPREFIX="$BRIMLOW_WINEPREFIX"
# One Wine server for the whole test run (it ends a minute after the last program). Its first
# program makes the prefix if needed and starts Wine's background services, which inherit that
# program's output: wineboot here, so no test's output pipe stays open behind it.
/usr/lib/wine/wineserver -k 2>/dev/null || true
/usr/lib/wine/wineserver -w
/usr/lib/wine/wineserver -p 60 2>/dev/null || true
"$wine_run" wineboot -i >/dev/null 2>&1 || true

echo "windows-test: display-free tests under Wine"
# A Windows process very rarely fails to start under a busy Wine (it ends at once, printing
# nothing); each test gets a second run for that, and a test that fails twice fails.
(cd "$build_win" && ctest --output-on-failure -j"$jobs" -LE gui --timeout 300 --repeat until-pass:2)

echo "windows-test: end-to-end road under Wine"
# Wine's desktop process belongs to the server session that started it; one started without a
# display (above) cannot open windows later, so the road gets a fresh session on its own Xvfb.
/usr/lib/wine/wineserver -k 2>/dev/null || true
/usr/lib/wine/wineserver -w
home="$build_win/e2e-home/Jörg Ærø 測試"
rm -rf "$build_win/e2e-home"
mkdir -p "$home"
cp -r "$package" "$home/"
xvfb-run -a -s "-screen 0 1920x1080x24" \
  "$build/tools/e2e/brimlow-e2e" "$home/$(basename "$package")/brimlow.exe" \
  "$build/tools/devserver/brimlow-devserver" "$build_win/artifacts/e2e" "$wine_run"
