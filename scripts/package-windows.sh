#!/usr/bin/env bash
# Packs the Windows build: DIST/brimlow-win64/ with brimlow.exe, brimlow-devserver.exe and
# assets/, and DIST/brimlow-win64.zip of that folder. The programs are linked statically, so the
# folder needs nothing else on Windows.
#   scripts/package-windows.sh <windows build folder> <dist folder>
set -euo pipefail
build=$1
dist=$2
out="$dist/brimlow-win64"
rm -rf "$out" "$dist/brimlow-win64.zip"
mkdir -p "$out"
for exe in "$build/client/brimlow.exe" "$build/tools/devserver/brimlow-devserver.exe"; do
  x86_64-w64-mingw32-strip -o "$out/$(basename "$exe")" "$exe"
done
cp -r "$build/client/assets" "$out/assets"
(cd "$dist" && zip -q -r -9 brimlow-win64.zip brimlow-win64)
echo "package: $out ($(du -sh "$out" | cut -f1)), $dist/brimlow-win64.zip ($(du -h "$dist/brimlow-win64.zip" | cut -f1))"
