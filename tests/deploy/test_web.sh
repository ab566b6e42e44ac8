#!/usr/bin/env bash
# Starts the distribution web service and a game host's front on free loopback
# ports, checks every path the client uses and the depot's refusals over TLS
# with the generated certificate as the only trust anchor, then stops both and
# checks that no process of theirs is left. With the dedicated host program as
# second argument, a WebSocket handshake also goes through the game host's
# front to its gate. Usage: test_web.sh DEPLOY_WEB_DIR [ZELVORANT_SERVER]
set -uo pipefail
web="$(cd "${1:?usage: test_web.sh DEPLOY_WEB_DIR [ZELVORANT_SERVER]}" && pwd)"
server="${2:-}"
if [ -n "$server" ] && ! [ -x "$server" ]; then
  echo "FAIL: no host program at $server (build it first)"
  exit 1
fi
scratch="$(mktemp -d)"
# As root the workers run as another account, which must reach the prefix.
chmod 755 "$scratch"
passed=0
failed=0
started=()

host_pid=""
cleanup() {
  local p
  [ -z "$host_pid" ] || kill "$host_pid" 2>/dev/null || true
  for p in "${started[@]}"; do
    ZV_WEB_PREFIX="$p" "$web/stop" >/dev/null 2>&1 || true
  done
  rm -rf "$scratch"
}
trap cleanup EXIT

ok() {
  passed=$((passed + 1))
}
ko() {
  echo "FAIL: $*"
  failed=$((failed + 1))
}

. "$(dirname "${BASH_SOURCE[0]}")/ports.sh"
port_free() {
  ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# start_on NAME [ENV...]: starts deploy/web/start on a free port with the
# prefix $scratch/NAME; sets base, ca, port.
start_on() {
  local name="$1" out try
  shift
  for try in 1 2 3 4 5; do
    port=$(free_port)
    if out="$(env "$@" ZV_WEB_PREFIX="$scratch/$name" "$web/start" "$port" 2>&1)"; then
      started+=("$scratch/$name")
      base="$(sed -n 's/^ZV_WEB_BASE=//p' <<<"$out")"
      ca="$(sed -n 's/^ZV_WEB_CA=//p' <<<"$out")"
      return 0
    fi
  done
  echo "start failed: $out"
  return 1
}

# get ARGS...: status code of one request, body in $scratch/body.
get() {
  curl -s --noproxy '*' --cacert "$ca" --max-time 5 -o "$scratch/body" -w '%{http_code}' "$@"
}

# expect STATUS WHAT CURL_ARGS...
expect() {
  local want="$1" what="$2" got
  shift 2
  got="$(get "$@")"
  if [ "$got" = "$want" ]; then ok; else ko "$what: status $got, expected $want"; fi
}

t0=$SECONDS
start_on service || exit 1
depot="$scratch/service/depot"
url="$base/depot/zv-alpha-2026"

# Documents the client reads.
code="$(get "$base/api/regions")"
if [ "$code" = 200 ] && grep -q '"regions"[[:space:]]*:[[:space:]]*\[' "$scratch/body" &&
  [ "$(tr -d '[:space:]' <"$scratch/body" | head -c 1)" = "{" ]; then ok; else ko "regions list: status $code"; fi
ctype="$(curl -s --noproxy '*' --cacert "$ca" -o /dev/null -w '%{content_type}' "$base/api/regions")"
[ "$ctype" = application/json ] && ok || ko "regions list type: $ctype"
ping="$(curl -s --noproxy '*' --cacert "$ca" -o /dev/null -w '%{http_code} %{time_total}' "$base/api/ping")"
echo "ping: $ping s"
if [ "${ping% *}" = 204 ] && awk -v t="${ping#* }" 'BEGIN { exit !(t < 1.0) }'; then ok; else ko "ping: $ping"; fi
expect 200 "update manifest" "$base/version.json"
grep -q '"version"' "$scratch/body" && ok || ko "update manifest body"
expect 200 "voice index" "$base/apk/voix/index.json"
expect 200 "desktop page" "$base/jouer.html"
expect 403 "listing of /apk/" "$base/apk/"
expect 404 "missing package" "$base/apk/Zelvorant-alpha.apk"

# Depot: stored once, never overwritten, never read back.
printf 'premier envoi\n' >"$scratch/first"
printf 'second envoi\n' >"$scratch/second"
expect 201 "first upload" -T "$scratch/first" -H 'Content-Type: application/octet-stream' "$url/abc123_2026-01-02.zvr"
expect 409 "upload over a stored name" -T "$scratch/second" "$url/abc123_2026-01-02.zvr"
expect 412 "upload over a stored name, If-None-Match: *" -T "$scratch/second" -H 'If-None-Match: *' "$url/abc123_2026-01-02.zvr"
cmp -s "$scratch/first" "$depot/abc123_2026-01-02.zvr" && ok || ko "stored upload changed"
expect 201 "new name, If-None-Match: *" -T "$scratch/second" -H 'If-None-Match: *' "$url/abc123_journal_zv2026.log"
long="$(printf 'a%.0s' $(seq 1 129))"
expect 201 "name of 128 characters" -T "$scratch/first" "$url/${long:1}"
for bad in "../x" "a/b" "a%2Fb" ".cache" "x%20y" "$long"; do
  expect 403 "upload named $bad" --path-as-is -T "$scratch/first" "$url/$bad"
done
[ ! -e "$scratch/service/x" ] && [ "$(find "$depot" -type f | wc -l)" -eq 3 ] && ok || ko "a refused upload left a file"
head -c $((32 * 1024 * 1024 + 1)) /dev/zero >"$scratch/big"
expect 413 "upload over 32 MiB" -T "$scratch/big" "$url/abc123_big.zvr"
[ ! -e "$depot/abc123_big.zvr" ] && ok || ko "oversized upload stored"
expect 403 "listing of the depot" "$url/"
expect 403 "listing of /depot/" "$base/depot/"
expect 405 "reading an upload back" "$url/abc123_2026-01-02.zvr"
expect 405 "deleting an upload" -X DELETE "$url/abc123_2026-01-02.zvr"
expect 403 "upload outside the depot" -T "$scratch/first" "$base/jouer.html"

# TLS only, 1.2 at least.
if curl -s --noproxy '*' --max-time 3 -o /dev/null "http://127.0.0.1:$port/api/ping"; then ko "plain http answered"; else ok; fi
if curl -s --noproxy '*' --cacert "$ca" --tls-max 1.1 --max-time 3 -o /dev/null "$base/api/ping"; then ko "TLS 1.1 accepted"; else ok; fi

# The game host's front: the probe, and /duel handed to the host's gate.
service_base="$base"
service_ca="$ca"
gate_port=$(free_port)
start_on gamehost ZV_WEB_ROLE=gamehost ZV_WEB_GATE="127.0.0.1:$gate_port" || exit 1
expect 204 "game host ping" "$base/api/ping"
expect 404 "game host other path" "$base/version.json"
upgrade=(-H 'Upgrade: websocket' -H 'Connection: Upgrade' -H 'Sec-WebSocket-Version: 13'
  -H 'Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==')
expect 502 "game host /duel without its gate" "${upgrade[@]}" "$base/duel"
if [ -n "$server" ]; then
  udp_port=$(free_port)
  mkdir -p "$scratch/host"
  ZV_USER_DIR="$scratch/host" HOME="$scratch/host" "$server" --port "$udp_port" --web "$gate_port" \
    >"$scratch/host/out.log" 2>&1 &
  host_pid=$!
  for _ in $(seq 1 50); do
    ! port_free "$gate_port" && break
    sleep 0.1
  done
  # The handshake's answer comes back through the front; the upgraded
  # connection then stays open until curl gives up.
  got="$(curl -s --noproxy '*' --cacert "$ca" --max-time 2 -o /dev/null -D "$scratch/headers" \
    -w '%{http_code}' "${upgrade[@]}" "$base/duel")"
  if [ "$got" = 101 ] && grep -qi '^Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=' "$scratch/headers"; then
    ok
  else
    ko "WebSocket handshake through the front: status $got"
    cat "$scratch/host/out.log"
  fi
  kill "$host_pid" 2>/dev/null
  wait "$host_pid" 2>/dev/null
  host_pid=""
fi

# Stopping leaves nothing running.
for p in "${started[@]}"; do
  master="$(cat "$p/run/nginx.pid")"
  workers="$(pgrep -P "$master" | tr '\n' ' ')"
  [ -n "$workers" ] && ok || ko "no worker under master $master"
  ZV_WEB_PREFIX="$p" "$web/stop" >/dev/null || ko "stop failed for $p"
  for pid in $master $workers; do
    if kill -0 "$pid" 2>/dev/null && [ "$(ps -o stat= -p "$pid" | cut -c1)" != Z ]; then ko "process $pid still running after stop"; else ok; fi
  done
  [ ! -e "$p/run/nginx.pid" ] && ok || ko "pid file left in $p"
done
started=()
curl -s --noproxy '*' --cacert "$service_ca" --max-time 2 -o /dev/null "$service_base/api/ping"
[ $? -eq 7 ] && ok || ko "the service's port still accepts connections"

echo "web service: $((SECONDS - t0)) s"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
