#!/usr/bin/env bash
# Builds the container recipe of deploy/ops from the server's Debian package
# and starts it, where a container engine runs; skipped (status 77) elsewhere.
# Usage: test_container.sh BUILD_DIR DEPLOY_OPS_DIR
set -uo pipefail
build="$(cd "${1:?usage: test_container.sh BUILD_DIR DEPLOY_OPS_DIR}" && pwd)"
ops="$(cd "${2:?}" && pwd)"
engine=""
for e in docker podman; do
  if command -v "$e" >/dev/null && "$e" info >/dev/null 2>&1; then
    engine="$e"
    break
  fi
done
if [ -z "$engine" ]; then
  echo "no container engine running: skipped"
  exit 77
fi
scratch="$(mktemp -d)"
tag="zelvorant-server:test-$$"
name="zelvorant-test-$$"
cleanup() {
  "$engine" rm -f "$name" >/dev/null 2>&1 || true
  "$engine" rmi -f "$tag" >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap cleanup EXIT
(cd "$build" && cpack -G DEB -D CPACK_COMPONENTS_ALL=server -B "$scratch/pkg" >/dev/null) || {
  echo "FAIL: cpack"
  exit 1
}
cp "$scratch"/pkg/zelvorant-server_*.deb "$ops/container/Containerfile" "$scratch/"
"$engine" build -q -f "$scratch/Containerfile" -t "$tag" "$scratch" >/dev/null || {
  echo "FAIL: build"
  exit 1
}
"$engine" run -d --name "$name" "$tag" >/dev/null || {
  echo "FAIL: run"
  exit 1
}
for _ in $(seq 1 60); do
  if [ "$("$engine" inspect -f '{{.State.Health.Status}}' "$name" 2>/dev/null)" = healthy ]; then break; fi
  sleep 1
done
health="$("$engine" inspect -f '{{.State.Health.Status}}' "$name" 2>/dev/null)"
user="$("$engine" exec "$name" id -u 2>/dev/null)"
"$engine" stop -t 30 "$name" >/dev/null
status="$("$engine" inspect -f '{{.State.ExitCode}}' "$name" 2>/dev/null)"
failed=0
[ "$health" = healthy ] || { echo "FAIL: health $health"; failed=1; }
[ "$user" != 0 ] || { echo "FAIL: runs as root"; failed=1; }
[ "$status" = 0 ] || { echo "FAIL: exit status $status after SIGTERM"; failed=1; }
[ "$failed" -eq 0 ] && echo "3 passed, 0 failed" || echo "fewer than 3 passed"
exit "$failed"
