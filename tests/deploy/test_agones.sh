#!/usr/bin/env bash
# The dedicated host with --agones against a stand-in for the SDK sidecar
# (agones_standin.py, which records every REST call): two bots play a table
# and leave, then SIGTERM drains the host. The calls must be the documented
# ones, in order: Ready first, Health every two seconds, the player capacity
# and one connect and one disconnect per bot, Shutdown last once the host has
# drained; and the host must end with status 0.
# Usage: test_agones.sh SERVER LOADBOTS
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/ports.sh"
server="${1:?usage: test_agones.sh SERVER LOADBOTS}"
loadbots="${2:?}"
here="$(cd "$(dirname "$0")" && pwd)"
scratch="$(mktemp -d)"
host_pid=""
sidecar_pid=""
cleanup() {
  [ -z "$host_pid" ] || kill -KILL "$host_pid" 2>/dev/null || true
  [ -z "$sidecar_pid" ] || kill "$sidecar_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
passed=0
failed=0
ok() { passed=$((passed + 1)); }
ko() {
  echo "FAIL: $*"
  failed=$((failed + 1))
}

python3 "$here/agones_standin.py" "$scratch/port" "$scratch/calls" &
sidecar_pid=$!
for _ in $(seq 1 400); do
  [ -s "$scratch/port" ] && break
  sleep 0.05
done
[ -s "$scratch/port" ] || {
  echo "FAIL: the stand-in did not start"
  exit 1
}
touch "$scratch/calls"

udp_port=$(free_port)
mkdir -p "$scratch/user"
AGONES_SDK_HTTP_PORT="$(cat "$scratch/port")" ZV_USER_DIR="$scratch/user" \
  "$server" --port "$udp_port" --agones --drain 10 >"$scratch/host.out" 2>"$scratch/host.err" &
host_pid=$!
for _ in $(seq 1 400); do
  grep -q "^POST /ready" "$scratch/calls" && break
  kill -0 "$host_pid" 2>/dev/null || break
  sleep 0.05
done
if grep -q "^POST /ready" "$scratch/calls"; then ok; else ko "no Ready: $(cat "$scratch/host.out" "$scratch/host.err")"; fi

if "$loadbots" --host 127.0.0.1 --port "$udp_port" --native 2 --matches 1 --seconds 60 >"$scratch/bots.out"; then ok; else
  ko "loadbots: $(tail -3 "$scratch/bots.out")"
fi
# Time for a health call or two and for the players to be reported gone.
for _ in $(seq 1 400); do
  [ "$(grep -c '^POST /alpha/player/disconnect' "$scratch/calls")" -ge 2 ] &&
    [ "$(grep -c '^POST /health' "$scratch/calls")" -ge 1 ] && break
  sleep 0.05
done
kill -TERM "$host_pid"
status=124
# A table still in play drains first (--drain 10).
for _ in $(seq 1 800); do
  if ! kill -0 "$host_pid" 2>/dev/null; then
    wait "$host_pid"
    status=$?
    break
  fi
  sleep 0.05
done
host_pid=""
if [ "$status" -eq 0 ]; then ok; else ko "host ended with status $status"; fi

calls="$scratch/calls"
first="$(head -n 1 "$calls")"
last="$(tail -n 1 "$calls")"
if [ "$first" = "POST /ready application/json {}" ]; then ok; else ko "first call: $first"; fi
if [ "$last" = "POST /shutdown application/json {}" ]; then ok; else ko "last call: $last"; fi
if [ "$(grep -c '^POST /ready' "$calls")" -eq 1 ] && [ "$(grep -c '^POST /shutdown' "$calls")" -eq 1 ]; then ok; else
  ko "Ready and Shutdown once each"
fi
if grep -qx 'POST /health application/json {}' "$calls"; then ok; else ko "no Health"; fi
if grep -qx 'PUT /alpha/player/capacity application/json {"count":64}' "$calls"; then ok; else ko "no capacity"; fi
connects="$(grep -c '^POST /alpha/player/connect application/json {"playerID":"peer-[0-9]*"}$' "$calls")"
disconnects="$(grep -c '^POST /alpha/player/disconnect application/json {"playerID":"peer-[0-9]*"}$' "$calls")"
# One table, its two players, no link lost on the way.
lost="$(sed -n 's/^pertes de lien : \([0-9]*\).*/\1/p' "$scratch/bots.out")"
if [ "${lost:-x}" = 0 ]; then ok; else ko "the bots lost ${lost:-?} link(s)"; fi
if [ "$connects" -eq 2 ] && [ "$disconnects" -eq 2 ]; then ok; else ko "$connects connects, $disconnects disconnects"; fi
# Every player left is one that came, and after it came.
while read -r id; do
  c="$(grep -n "connect application/json {\"playerID\":\"$id\"}" "$calls" | grep -v disconnect | cut -d: -f1)"
  d="$(grep -n "disconnect application/json {\"playerID\":\"$id\"}" "$calls" | cut -d: -f1)"
  if [ -n "$c" ] && [ -n "$d" ] && [ "$c" -lt "$d" ]; then ok; else ko "player $id: connect line '$c', disconnect line '$d'"; fi
done < <(sed -n 's/.*disconnect.*"playerID":"\([^"]*\)".*/\1/p' "$calls")
if grep -qE "Tables terminées : arrêt|Délai d'arrêt écoulé" "$scratch/host.out"; then ok; else ko "no drain line: $(cat "$scratch/host.out")"; fi
if grep -vqE '^(POST /(ready|health|shutdown|alpha/player/(connect|disconnect))|PUT /alpha/player/capacity) ' "$calls"; then
  ko "unexpected calls: $(grep -vE '^(POST|PUT) /(ready|health|shutdown|alpha)' "$calls")"
else ok; fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
