#!/usr/bin/env bash
# The hostile-server cases against the real game on Mesa's software GL, under an Xvfb of its
# own at 1920x1080: one table row per case (brimlow-hostile-gl), pictures and each case's
# working folder in <build>/artifacts/hostile-gl/.
#   tools/hostile-gl/run.sh [build folder] [case...]      e.g. run.sh build chat_line_1mb
# Build first (make build). Cases run one after another, a minute or so each.
set -euo pipefail
build="${1:-build}"
shift || true
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
xvfb-run -a -s "-screen 0 1920x1080x24" \
  "$build/tools/hostile-gl/brimlow-hostile-gl" "$build/client/brimlow" \
  "$build/tools/devserver/brimlow-hostile" "$build/artifacts/hostile-gl" "$@"
status=$?
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $status
