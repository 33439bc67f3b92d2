#!/usr/bin/env bash
# `make run`'s launcher (scripts/run-game.sh) with a stand-in game: it starts the development
# server when nothing listens, stops it when the game ends (normally, with a failure, or on
# Ctrl+C), and uses a server that already listens without stopping it.
#
#   run_game_test.sh <run-game.sh> <brimlow-devserver>
set -euo pipefail
launcher=$1
devserver=$2

work=$(mktemp -d)
own_pid=
cleanup() {
  [ -n "$own_pid" ] && kill "$own_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

listening() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }
fail() { echo "run_game_test: $*" >&2; exit 1; }

# A port nothing listens on.
for _ in $(seq 50); do
  port=$((30000 + RANDOM % 30000))
  listening || break
done
listening && fail "no free port"

# A build folder whose game notes whether a server listens, then sleeps or exits as told.
mkdir -p "$work/tools/devserver" "$work/client"
ln -s "$(cd "$(dirname "$devserver")" && pwd)/$(basename "$devserver")" \
  "$work/tools/devserver/brimlow-devserver"
cat > "$work/client/brimlow" <<STUB
#!/usr/bin/env bash
if (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null; then echo listening; else echo silent; fi > seen
[ -n "\${STUB_SLEEP:-}" ] && sleep "\$STUB_SLEEP"
exit "\${STUB_EXIT:-0}"
STUB
chmod +x "$work/client/brimlow"

seen() { cat "$work/client/seen"; rm -f "$work/client/seen"; }

# 1. Nothing listens: a server runs while the game runs and is gone after it.
bash "$launcher" "$work" "$port" > /dev/null
[ "$(seen)" = listening ] || fail "the game found no server"
listening && fail "the server outlived the game"

# 2. The game fails: its status comes back and the server stops all the same.
status=0
STUB_EXIT=3 bash "$launcher" "$work" "$port" > /dev/null || status=$?
[ "$status" = 3 ] || fail "the game's status was $status, not 3"
listening && fail "the server outlived the failed game"

# 3. Ctrl+C reaches the whole foreground group, as a terminal sends it.
set -m
STUB_SLEEP=30 bash "$launcher" "$work" "$port" > /dev/null &
group=$!
set +m
for _ in $(seq 100); do [ -f "$work/client/seen" ] && break; sleep 0.1; done
[ "$(seen)" = listening ] || fail "the game found no server before Ctrl+C"
kill -INT -- "-$group"
wait "$group" || true
listening && fail "the server outlived Ctrl+C"

# 4. A server already listens: it is used and left running.
"$devserver" "$port" > /dev/null &
own_pid=$!
for _ in $(seq 100); do listening && break; sleep 0.1; done
bash "$launcher" "$work" "$port" | grep -q "using the server already listening" ||
  fail "the running server was not announced"
[ "$(seen)" = listening ] || fail "the game did not find the running server"
kill -0 "$own_pid" 2>/dev/null || fail "the launcher stopped a server it did not start"
echo "run_game_test: passed"
