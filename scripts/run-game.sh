#!/usr/bin/env bash
# `make run`: starts the game from the build folder's client/, where it keeps options.json.
# When nothing listens on 127.0.0.1:25000, a development server is started there first, for
# this run only: it stops when the game exits, also on Ctrl+C. A server already listening is
# used as it is.
#
#   scripts/run-game.sh [build folder] [port]    (the port is for tests; the game's is 25000)
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
port=${2:-25000}

listening() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }

server_pid=
stop_server() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
}
trap stop_server EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if listening; then
  echo "run: using the server already listening on 127.0.0.1:$port"
else
  "$build/tools/devserver/brimlow-devserver" "$port" &
  server_pid=$!
  for _ in $(seq 100); do
    listening && break
    if ! kill -0 "$server_pid" 2>/dev/null; then
      echo "run: the development server did not start" >&2
      exit 1
    fi
    sleep 0.1
  done
fi

cd "$build/client"
./brimlow
