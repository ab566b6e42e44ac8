#!/usr/bin/env bash
# Installs an already-built tree into a temporary prefix (nothing is
# rebuilt), checks the layout, starts the installed host on free loopback
# ports and stops it with SIGTERM, checks that it links no graphics, text or
# audio library, verifies the systemd unit where systemd-analyze exists, and
# packs the server's Debian package to read its dependencies.
# Usage: test_install.sh BUILD_DIR
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/ports.sh"
build="$(cd "${1:?usage: test_install.sh BUILD_DIR}" && pwd)"
scratch="$(mktemp -d)"
prefix="$scratch/prefix"
host_pid=""
cleanup() {
  [ -z "$host_pid" ] || kill -KILL "$host_pid" 2>/dev/null || true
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
expect_file() { if [ -f "$prefix/$1" ]; then ok; else ko "missing $1"; fi; }

# What the dedicated host must never link.
FORBIDDEN='libSDL|libGL|libEGL|libGLES|libfreetype|libharfbuzz|libicu|libasound|libpulse|libopenal|libvorbis|libX11|libwayland'

if ! cmake --install "$build" --prefix "$prefix" --component server >"$scratch/install.log" 2>&1; then
  cat "$scratch/install.log"
  ko "cmake --install of the server"
fi
expect_file bin/zelvorant-server
for f in tuning_default supers.json powers.json strings.json bosses.json; do expect_file "share/zelvorant/$f"; done
expect_file lib/systemd/system/zelvorant-server.service
expect_file share/doc/zelvorant-server/operators.md

# The game's component, when the client was built.
if [ -x "$build/bin/zelvorant" ]; then
  cmake --install "$build" --prefix "$prefix" --component game >/dev/null 2>&1 || ko "cmake --install of the game"
  expect_file bin/zelvorant
  expect_file share/applications/zelvorant.desktop
  expect_file share/icons/hicolor/scalable/apps/zelvorant.svg
  if grep -q '^Exec=zelvorant$' "$prefix/share/applications/zelvorant.desktop" &&
    grep -q '^Icon=zelvorant$' "$prefix/share/applications/zelvorant.desktop"; then ok; else ko "desktop entry"; fi
  if command -v desktop-file-validate >/dev/null; then
    out="$(desktop-file-validate "$prefix/share/applications/zelvorant.desktop" 2>&1)"
    if [ -z "$out" ]; then ok; else ko "desktop-file-validate: $out"; fi
  fi
fi

server="$prefix/bin/zelvorant-server"
if [ -x "$server" ]; then
  libs="$(ldd "$server" 2>&1)"
  if grep -Eq "$FORBIDDEN" <<<"$libs"; then ko "installed host links $(grep -E "$FORBIDDEN" <<<"$libs" | tr '\n' ' ')"; else ok; fi

  # The installed host, reading the installed data, on free ports.
  port=$(free_port)
  mkdir -p "$scratch/user"
  ZV_DATA_DIR="$prefix/share/zelvorant" ZV_USER_DIR="$scratch/user" \
    "$server" --port "$port" >"$scratch/host.out" 2>"$scratch/host.err" &
  host_pid=$!
  for _ in $(seq 1 400); do
    grep -q "serveur dédié sur le port $port" "$scratch/host.out" && break
    kill -0 "$host_pid" 2>/dev/null || break
    sleep 0.05
  done
  if grep -q "serveur dédié sur le port $port" "$scratch/host.out"; then ok; else
    ko "installed host did not start: $(cat "$scratch/host.out" "$scratch/host.err")"
  fi
  if grep -q "introuvable" "$scratch/host.err"; then ko "installed host misses data: $(cat "$scratch/host.err")"; else ok; fi
  kill -TERM "$host_pid" 2>/dev/null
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
  if [ "$status" -eq 0 ]; then ok; else ko "installed host ended with status $status after SIGTERM"; fi
fi

# The unit as installed, pointed at the installed program.
if command -v systemd-analyze >/dev/null; then
  unit="$scratch/zelvorant-server.service"
  sed "s|^ExecStart=[^ ]*|ExecStart=$server|" "$prefix/lib/systemd/system/zelvorant-server.service" >"$unit"
  out="$(systemd-analyze verify "$unit" 2>&1)"
  if [ $? -eq 0 ] && [ -z "$out" ]; then ok; else ko "systemd-analyze verify: $out"; fi
  for want in DynamicUser=yes ProtectSystem=strict StateDirectory=zelvorant-server; do
    if grep -q "^$want" "$unit"; then ok; else ko "unit lacks $want"; fi
  done
fi

# The server's package: its dependencies and the packed program's libraries.
if command -v cpack >/dev/null && command -v dpkg-deb >/dev/null && command -v dpkg-shlibdeps >/dev/null; then
  # Uncompressed: only its control data and its program are read here.
  if (cd "$build" && cpack -G DEB -D CPACK_COMPONENTS_ALL=server -D CPACK_DEBIAN_COMPRESSION_TYPE=none \
    -B "$scratch/pkg" >"$scratch/cpack.log" 2>&1); then
    deb="$(ls "$scratch"/pkg/zelvorant-server_*.deb 2>/dev/null | head -n 1)"
    if [ -n "$deb" ]; then
      depends="$(dpkg-deb -f "$deb" Depends)"
      if grep -Eqi 'sdl|libgl|libegl|libgles|freetype|harfbuzz|icu|asound|pulse|openal|vorbis|fonts-' <<<"$depends"; then
        ko "server package depends on $depends"
      elif grep -q libenet <<<"$depends"; then ok; else ko "server package depends on '$depends' (no libenet?)"; fi
      dpkg-deb -x "$deb" "$scratch/unpacked"
      packed="$(find "$scratch/unpacked" -name zelvorant-server -type f | head -n 1)"
      if [ -n "$packed" ] && ! ldd "$packed" | grep -Eq "$FORBIDDEN"; then ok; else ko "packed host: $packed"; fi
    else
      ko "cpack made no server package"
    fi
  else
    cat "$scratch/cpack.log"
    ko "cpack"
  fi
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
