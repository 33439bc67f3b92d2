#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format makes of it.
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --git-dir >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -co --exclude-standard -- '*.cpp' '*.hpp' '*.h')
else
  mapfile -t files < <(find shared engine client tools bench fuzz -name '*.cpp' -o -name '*.hpp' -o -name '*.h' 2>/dev/null)
fi
existing=()
for f in "${files[@]}"; do [ -f "$f" ] && existing+=("$f"); done
((${#existing[@]})) || exit 0
clang-format --dry-run --Werror "${existing[@]}"
echo "format: ${#existing[@]} files clean"
