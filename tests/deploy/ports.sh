# Sourced by the deploy tests.
# free_port: a loopback port for a host these tests start. Taken below the
# kernel's ephemeral range: the outgoing connections of the suites running
# beside these hold ports there, and no check made beforehand can see a port
# that one of them takes a moment later. Not listened on over TCP now.
free_port() {
  local lo p
  read -r lo _ </proc/sys/net/ipv4/ip_local_port_range 2>/dev/null || lo=32768
  [ "$lo" -gt 12000 ] 2>/dev/null || lo=32768
  for _ in $(seq 1 100); do
    p=$((10000 + RANDOM % (lo - 10000)))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then
      echo "$p"
      return 0
    fi
  done
  echo "$p"
}
