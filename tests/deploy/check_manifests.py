#!/usr/bin/env python3
"""Reads the operations manifests of deploy/ops and checks what the host and
the guide rely on: the Fleet's ports and protocols, the resource requests
taken from the measured capacity (a twelfth of a core, no CPU limit), the
grace period longer than the drain, the non-root user, the autoscaler aimed
at the fleet, the container recipe's base, user, ports and health check, and
the Prometheus configuration. Prints "N passed, M failed".
Usage: check_manifests.py DEPLOY_OPS_DIR"""
import os
import re
import sys

try:
    import yaml
except ImportError:  # a bare python3: the structural checks below still run on text
    yaml = None

ops = sys.argv[1]
passed = 0
failed = 0


def check(condition, what):
    global passed, failed
    if condition:
        passed += 1
    else:
        failed += 1
        print(f"FAIL: {what}")


def text_of(*parts):
    with open(os.path.join(ops, *parts), encoding="utf-8") as f:
        return f.read()


def drain_of(args):
    return int(args[args.index("--drain") + 1]) if "--drain" in args else 600


fleet_text = text_of("agones", "fleet.yaml")
scaler_text = text_of("agones", "fleetautoscaler.yaml")
prom_text = text_of("prometheus", "prometheus.yml")
if yaml:
    fleet = yaml.safe_load(fleet_text)
    scaler = yaml.safe_load(scaler_text)
    prom = yaml.safe_load(prom_text)
    check(fleet["apiVersion"] == "agones.dev/v1" and fleet["kind"] == "Fleet", "Fleet kind")
    gs = fleet["spec"]["template"]["spec"]
    ports = {p["name"]: p for p in gs["ports"]}
    check(ports.get("game", {}).get("containerPort") == 27070 and ports["game"]["protocol"] == "UDP",
          "game port 27070/UDP")
    check(ports.get("web", {}).get("containerPort") == 27061 and ports["web"]["protocol"] == "TCP",
          "web port 27061/TCP")
    check(not gs["health"]["disabled"] and gs["health"]["periodSeconds"] >= 2,
          "health checked, period above the host's 2 s")
    pod = gs["template"]["spec"]
    container = pod["containers"][0]
    args = container["args"]
    check("--agones" in args, "the fleet's hosts speak to the sidecar")
    check(args[args.index("--port") + 1] == "27070", "host port matches the game port")
    check(pod["terminationGracePeriodSeconds"] > drain_of(args), "grace period longer than the drain")
    res = container["resources"]
    cpu = res["requests"]["cpu"]
    millis = int(cpu[:-1]) if cpu.endswith("m") else int(float(cpu) * 1000)
    check(1000 // 16 <= millis <= 1000 // 12 + 5, f"cpu request {cpu} between 1/16 and 1/12 of a core")
    check("cpu" not in res.get("limits", {}), "no CPU limit")
    check("memory" in res["requests"] and "memory" in res.get("limits", {}), "memory request and limit")
    check(pod["securityContext"]["runAsNonRoot"] and pod["securityContext"]["runAsUser"] != 0, "non-root")
    metrics = [p for p in container["ports"] if p["name"] == "metrics"]
    check(metrics and metrics[0]["containerPort"] == 27062, "metrics port declared")
    check(scaler["kind"] == "FleetAutoscaler" and scaler["spec"]["fleetName"] == fleet["metadata"]["name"],
          "autoscaler aimed at the fleet")
    buffer = scaler["spec"]["policy"]["buffer"]
    check(buffer["minReplicas"] <= buffer["maxReplicas"] and buffer["bufferSize"] >= 1, "autoscaler bounds")
    job = prom["scrape_configs"][0]
    check(job["metrics_path"] == "/metrics" and job["static_configs"][0]["targets"], "scrape job")
else:
    check(re.search(r"kind:\s*Fleet\b", fleet_text), "Fleet kind")
    check("containerPort: 27070" in fleet_text and "protocol: UDP" in fleet_text, "game port")
    check(re.search(r"cpu:\s*85m", fleet_text), "cpu request")
    check(re.search(r"fleetName:\s*zelvorant\b", scaler_text), "autoscaler aimed at the fleet")
    check("metrics_path: /metrics" in prom_text, "scrape job")

recipe = text_of("container", "Containerfile")
check(re.search(r"^FROM debian:[a-z]+-slim$", recipe, re.M), "slim Debian base")
user = re.search(r"^USER (\S+)$", recipe, re.M)
check(user and not user.group(1).startswith(("root", "0")), "non-root user")
for port in ("27070/udp", "27061/tcp", "27062/tcp"):
    check(re.search(rf"^EXPOSE .*\b{port}\b", recipe, re.M), f"exposes {port}")
check(re.search(r"^HEALTHCHECK ", recipe, re.M), "health check")
check("zelvorant-server_" in recipe and ".deb" in recipe, "installs the server package")

print(f"{passed} passed, {failed} failed")
sys.exit(1 if failed else 0)
