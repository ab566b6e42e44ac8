#!/usr/bin/env bash
# SIGTERM on a dedicated host with a table in play, through the real program:
#  1. one SIGTERM while two bots play a match that ends at the first goal: the
#     host pairs nobody new, lets the match end normally (no forfeit: the bots
#     see their table finish), writes its replay and exits with status 0;
#  2. a second SIGTERM while a full-length match is in play: the host stops at
#     once, writes the replay of the match as it stands and exits with 0.
# Usage: test_drain.sh SERVER LOADBOTS SHORT_DATA_DIR FULL_DATA_DIR
set -uo pipefail
server="${1:?usage: test_drain.sh SERVER LOADBOTS SHORT_DATA_DIR FULL_DATA_DIR}"
loadbots="${2:?}"
short_data="${3:?}"
full_data="${4:?}"
scratch="$(mktemp -d)"
host_pid=""
bots_pid=""
cleanup() {
  [ -z "$host_pid" ] || kill -KILL "$host_pid" 2>/dev/null || true
  [ -z "$bots_pid" ] || kill -KILL "$bots_pid" 2>/dev/null || true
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

. "$(dirname "${BASH_SOURCE[0]}")/ports.sh"
# start_host NAME DATA: a host on a fresh user folder, its metrics on a free
# loopback port; sets host_pid, port and metrics. A port another suite took
# between the choice and the bind means another pair of ports.
start_host() {
  local try
  for try in 1 2 3; do
    port=$(free_port)
    metrics=$(free_port)
    rm -rf "${scratch:?}/$1"
    mkdir -p "$scratch/$1"
    ZV_DATA_DIR="$2" ZV_USER_DIR="$scratch/$1" "$server" --port "$port" --metrics "127.0.0.1:$metrics" --drain 60 \
      >"$scratch/$1.out" 2>"$scratch/$1.err" &
    host_pid=$!
    # A loaded machine (the other suites run beside this one) can take seconds.
    for _ in $(seq 1 400); do
      grep -q "Métriques sur" "$scratch/$1.out" && return 0
      grep -q "indisponible" "$scratch/$1.out" && break
      kill -0 "$host_pid" 2>/dev/null || break
      sleep 0.05
    done
    grep -q "Address already in use" "$scratch/$1.out" "$scratch/$1.err" || break
    kill -KILL "$host_pid" 2>/dev/null
    wait "$host_pid" 2>/dev/null
  done
  ko "host $1 did not start: $(cat "$scratch/$1.out" "$scratch/$1.err")"
  return 1
}
# wait_table: until the host has a table open (read from its metrics).
wait_table() {
  for _ in $(seq 1 400); do
    curl -s --noproxy '*' --max-time 1 "http://127.0.0.1:$metrics/metrics" |
      grep -q '^zelvorant_tables{kind="duel"} 1$' && return 0
    sleep 0.025
  done
  return 1
}
# wait_exit SECONDS: sets status to the host's exit status, 124 if it is
# still running then.
wait_exit() {
  status=124
  for _ in $(seq 1 $(($1 * 20))); do
    if ! kill -0 "$host_pid" 2>/dev/null; then
      wait "$host_pid"
      status=$?
      break
    fi
    sleep 0.05
  done
  host_pid=""
}
replays() { find "$scratch/$1/replays" -name '*.zvr' 2>/dev/null | wc -l; }

# 1. One SIGTERM: the match in play ends by its goal.
start_host one "$short_data" || exit 1
ZV_DATA_DIR="$short_data" "$loadbots" --host 127.0.0.1 --port "$port" --native 2 --matches 1 --seconds 60 \
  >"$scratch/one.bots" 2>&1 &
bots_pid=$!
wait_table || ko "no table opened"
kill -TERM "$host_pid"
wait "$bots_pid"
bots_status=$?
bots_pid=""
wait_exit 60
if [ "$status" -eq 0 ]; then ok; else ko "host ended with $status after one SIGTERM"; fi
if [ "$bots_status" -eq 0 ] && grep -q "^tables finies : 1 " "$scratch/one.bots" &&
  grep -q "gagnés par forfait : 0" "$scratch/one.bots"; then ok; else
  ko "the bots' table did not finish normally: $(tail -3 "$scratch/one.bots")"
fi
if grep -q "Arrêt demandé : plus de nouvelle table, 1 en cours" "$scratch/one.out" &&
  grep -q "Tables terminées : arrêt" "$scratch/one.out"; then ok; else ko "drain lines: $(cat "$scratch/one.out")"; fi
if [ "$(replays one)" -eq 1 ]; then ok; else ko "$(replays one) replays after the drain"; fi

# 2. Two SIGTERMs during a full-length match: at once, the replay as it stands.
start_host two "$full_data" || exit 1
ZV_DATA_DIR="$full_data" "$loadbots" --host 127.0.0.1 --port "$port" --native 2 --seconds 8 \
  >"$scratch/two.bots" 2>&1 &
bots_pid=$!
wait_table || ko "no table opened"
sleep 1
kill -TERM "$host_pid"
sleep 0.5
if kill -0 "$host_pid" 2>/dev/null; then ok; else ko "the host did not wait for its table"; fi
kill -TERM "$host_pid"
wait_exit 10
kill "$bots_pid" 2>/dev/null
wait "$bots_pid" 2>/dev/null
bots_pid=""
if [ "$status" -eq 0 ]; then ok; else ko "host ended with $status after two SIGTERMs"; fi
if grep -q "Arrêt immédiat : 1 tables interrompues" "$scratch/two.out"; then ok; else ko "no immediate stop line: $(cat "$scratch/two.out")"; fi
if [ "$(replays two)" -eq 1 ]; then ok; else ko "$(replays two) replays after the immediate stop"; fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
