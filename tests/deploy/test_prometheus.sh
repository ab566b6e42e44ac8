#!/usr/bin/env bash
# Debian's Prometheus scrapes a dedicated host while tools/loadbots plays
# against it, and its HTTP API must then hold what the bots did: the tables
# they finished (started, finished, replays written), their resumes and
# forfeits, both transports' traffic, every peer gone, several scrapes.
# Everything listens on 127.0.0.1; the scrape configuration is
# deploy/ops/prometheus/prometheus.yml with the test's target and a one-second
# interval. Usage: test_prometheus.sh SERVER LOADBOTS DEPLOY_OPS_DIR
set -uo pipefail
server="${1:?usage: test_prometheus.sh SERVER LOADBOTS DEPLOY_OPS_DIR}"
loadbots="${2:?}"
ops="$(cd "${3:?}" && pwd)"
if ! command -v prometheus >/dev/null; then
  echo "FAIL: prometheus is not installed (scripts/setup installs it)"
  exit 1
fi
scratch="$(mktemp -d)"
host_pid=""
prom_pid=""
cleanup() {
  [ -z "$prom_pid" ] || kill "$prom_pid" 2>/dev/null || true
  [ -z "$host_pid" ] || kill -KILL "$host_pid" 2>/dev/null || true
  [ -z "$prom_pid" ] || wait "$prom_pid" 2>/dev/null || true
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
udp_port=$(free_port)
web_port="$(free_port)"
metrics_port="$(free_port)"
prom_port="$(free_port)"

# The host (on matches that end at the first goal when ZV_DATA_DIR says so).
mkdir -p "$scratch/user"
ZV_USER_DIR="$scratch/user" "$server" --port "$udp_port" --web "$web_port" --metrics "127.0.0.1:$metrics_port" \
  >"$scratch/host.out" 2>"$scratch/host.err" &
host_pid=$!
# A loaded machine (the other suites run beside this one) can take seconds.
for _ in $(seq 1 400); do
  grep -q "Métriques sur" "$scratch/host.out" && break
  kill -0 "$host_pid" 2>/dev/null || break
  sleep 0.05
done
if ! grep -q "Métriques sur http://127.0.0.1:$metrics_port/metrics" "$scratch/host.out"; then
  echo "FAIL: host did not open its metrics port: $(cat "$scratch/host.out" "$scratch/host.err")"
  exit 1
fi

# Prometheus with the repository's configuration, aimed at that host.
sed -e "s/scrape_interval: 15s/scrape_interval: 1s/" -e "s/scrape_timeout: 5s/scrape_timeout: 1s/" \
  -e "s/127.0.0.1:27062/127.0.0.1:$metrics_port/" "$ops/prometheus/prometheus.yml" >"$scratch/prometheus.yml"
grep -q "127.0.0.1:$metrics_port" "$scratch/prometheus.yml" || ko "configuration has no target to rewrite"
prometheus --config.file="$scratch/prometheus.yml" --storage.tsdb.path="$scratch/tsdb" \
  --web.listen-address="127.0.0.1:$prom_port" >"$scratch/prom.log" 2>&1 &
prom_pid=$!
api="http://127.0.0.1:$prom_port/api/v1"

# query EXPR: the value of the first series of an instant query, "" if none.
query() {
  curl -s --noproxy '*' --max-time 2 "$api/query" --data-urlencode "query=$1" |
    python3 -c 'import json,sys
try:
    r = json.load(sys.stdin)["data"]["result"]
    print(r[0]["value"][1] if r else "")
except Exception:
    print("")'
}
# wait_for EXPR VALUE SECONDS: until the query gives VALUE; false at the end.
wait_for() {
  local deadline=$((SECONDS + $3)) got=""
  while [ $SECONDS -le $deadline ]; do
    got="$(query "$1")"
    [ "$got" = "$2" ] && return 0
    sleep 0.25
  done
  echo "  $1 = '$got', expected $2"
  return 1
}
if wait_for "up{job=\"zelvorant\"}" 1 15; then ok; else ko "Prometheus never scraped the host: $(tail -5 "$scratch/prom.log")"; fi

# Two native bots play a table, then a native and a web bot another.
tables=0
resumes=0
forfeits=0
run_bots() {
  local out
  out="$("$loadbots" --host 127.0.0.1 --port "$udp_port" --web-port "$web_port" "$@" --matches 1 --seconds 60)"
  local status=$?
  if [ $status -ne 0 ]; then
    ko "loadbots $* ended with $status: $out"
    return
  fi
  # A link lost on a starved machine changes what the host counted: say so.
  lost="$(sed -n 's/^pertes de lien : \([0-9]*\).*/\1/p' <<<"$out")"
  [ "${lost:-0}" -eq 0 ] || echo "note: loadbots $* lost $lost link(s)"
  lost_links=$((lost_links + ${lost:-0}))
  tables=$((tables + $(sed -n 's/^tables finies : \([0-9]*\).*/\1/p' <<<"$out")))
  resumes=$((resumes + $(sed -n 's/.*reprises : \([0-9]*\).*/\1/p' <<<"$out")))
  forfeits=$((forfeits + $(sed -n 's/.*gagnés par forfait : \([0-9]*\).*/\1/p' <<<"$out")))
  ok
}
lost_links=0
run_bots --native 2 --web 0
run_bots --native 1 --web 1

# Once the tables have closed and the bots have left, what Prometheus holds.
if wait_for 'sum(zelvorant_tables)' 0 10; then ok; else ko "tables still open"; fi
if wait_for 'sum(zelvorant_peers)' 0 10; then ok; else ko "peers still connected"; fi
if [ "$lost_links" -eq 0 ]; then
  if wait_for 'zelvorant_tables_started_total' "$tables" 10; then ok; else ko "tables started"; fi
  if wait_for 'zelvorant_tables_finished_total' "$tables" 5; then ok; else ko "tables finished"; fi
  if wait_for 'zelvorant_replays_written_total' "$tables" 5; then ok; else ko "replays written"; fi
  if wait_for 'zelvorant_resumes_total' "$resumes" 5; then ok; else ko "resumes"; fi
  # Well-behaved bots: the endpoints closed none of their connections on their own.
  if wait_for 'count(zelvorant_connections_closed_total)' 8 5 && wait_for 'sum(zelvorant_connections_closed_total)' 0 5; then
    ok
  else ko "connections closed by the endpoints"; fi
else
  # A bot whose link the host gave up on comes back to a table of its own
  # rather than resuming: the host then counts more tables than the bots
  # finished, and every one of them still finishes with its replay.
  started="$(query 'zelvorant_tables_started_total')"
  if [ -n "$started" ] && [ "$started" -ge "$tables" ]; then ok; else ko "tables started '$started' < $tables"; fi
  if wait_for 'zelvorant_tables_finished_total' "$started" 5; then ok; else ko "tables finished"; fi
  if wait_for 'zelvorant_replays_written_total' "$started" 5; then ok; else ko "replays written"; fi
fi
if wait_for 'zelvorant_ladder_replays_written_total' 0 5; then ok; else ko "ladder replays written"; fi
if wait_for 'zelvorant_forfeits_total' "$forfeits" 5; then ok; else ko "forfeits"; fi
if wait_for 'sum(zelvorant_queue_length)' 0 5; then ok; else ko "queues"; fi
for t in native web; do
  for s in received_packets sent_packets received_bytes sent_bytes; do
    v="$(query "zelvorant_${s}_total{transport=\"$t\"}")"
    if [ -n "$v" ] && [ "$v" != "0" ]; then ok; else ko "${s} of $t is '$v'"; fi
  done
done
# More bytes than packets: every packet has its 5-byte header.
if [ "$(query 'zelvorant_sent_bytes_total{transport="native"} > 5 * zelvorant_sent_packets_total{transport="native"}')" != "" ]; then ok; else ko "bytes per packet"; fi
ticks="$(query 'zelvorant_tick_duration_seconds_count')"
if [ -n "$ticks" ] && [ "$ticks" -gt 60 ]; then ok; else ko "tick histogram count '$ticks'"; fi
if [ "$(query 'zelvorant_tick_duration_seconds_bucket{le="+Inf"} == ignoring(le) zelvorant_tick_duration_seconds_count')" != "" ]; then ok; else ko "histogram +Inf bucket"; fi
if [ "$(query 'zelvorant_ticks_total == zelvorant_tick_duration_seconds_count')" != "" ]; then ok; else ko "ticks"; fi
scrapes="$(query 'count_over_time(up{job="zelvorant"}[5m])')"
if [ -n "$scrapes" ] && [ "$scrapes" -ge 3 ]; then ok; else ko "only '$scrapes' scrapes"; fi
if [ "$(query 'zelvorant_draining')" = "0" ]; then ok; else ko "draining before any signal"; fi

# SIGTERM with no table open: the host drains at once and ends with 0.
kill -TERM "$host_pid"
status=124
for _ in $(seq 1 400); do
  if ! kill -0 "$host_pid" 2>/dev/null; then
    wait "$host_pid"
    status=$?
    break
  fi
  sleep 0.05
done
host_pid=""
if [ "$status" -eq 0 ]; then ok; else ko "host ended with $status"; fi

echo "$passed passed, $failed failed ($tables tables, $SECONDS s)"
[ "$failed" -eq 0 ]
