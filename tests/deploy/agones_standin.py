#!/usr/bin/env python3
"""A stand-in for the Agones SDK sidecar's local REST interface, for tests:
listens on 127.0.0.1 (a free port, written to PORT_FILE once listening),
answers the lifecycle and player-tracking paths the SDK documents with 200 and
their JSON bodies, anything else with 404, and appends one line per call to
LOG_FILE: "METHOD PATH CONTENT_TYPE BODY". Ends on SIGTERM.
Usage: agones_standin.py PORT_FILE LOG_FILE"""
import http.server
import signal
import sys

ROUTES = {
    ("POST", "/ready"): "{}",
    ("POST", "/health"): "{}",
    ("POST", "/shutdown"): "{}",
    ("POST", "/allocate"): "{}",
    ("PUT", "/alpha/player/capacity"): "{}",
    ("POST", "/alpha/player/connect"): '{"bool":true}',
    ("POST", "/alpha/player/disconnect"): '{"bool":true}',
}


class Sidecar(http.server.BaseHTTPRequestHandler):
    def _answer(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode("utf-8", "replace") if length else ""
        content_type = self.headers.get("Content-Type") or "-"
        with open(sys.argv[2], "a", encoding="utf-8") as log:
            log.write(f"{self.command} {self.path} {content_type.replace(' ', '')} {body}\n")
        reply = ROUTES.get((self.command, self.path))
        data = (reply if reply is not None else '{"error":"Not Found"}').encode()
        self.send_response(200 if reply is not None else 404)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    do_GET = do_POST = do_PUT = do_PATCH = _answer

    def log_message(self, *args):
        pass


def main():
    server = http.server.HTTPServer(("127.0.0.1", 0), Sidecar)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    with open(sys.argv[1], "w", encoding="utf-8") as f:
        f.write(str(server.server_address[1]))
    server.serve_forever()


if __name__ == "__main__":
    main()
