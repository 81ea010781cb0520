#!/usr/bin/env python3
"""HTTPS stand-in of the Orvel platform for the end-to-end and sign-in tests.

Serves the Tarnel panel page, a plausible sign-in API and a control API through which a test
scripts answers and reads what the server received. Standard library only.

    server.py --port PORT [--extra-port PORT ...] [--bind 127.0.0.1] [--pages DIR] [--quiet]

Prints "ready PORT" (followed by the extra ports, when there are any) once every socket listens.
"""

import argparse
import base64
import html
import json
import os
import re
import secrets
import socket
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

CASE_NAME = re.compile(r"^[A-Za-z0-9_.-]+$")
PANEL_PATH = "/app/tarnel"
PAGE_TITLE = "Orvel stand-in panel"

# The first script of every page: it reads the values the shell injects before any page script
# can touch them, then offers the report helper that case scripts use.
BOOT_SCRIPT = r"""
(function () {
  var boot = {
    panel_url: window.__OV_PANEL_URL,
    panel_url_type: typeof window.__OV_PANEL_URL,
    boot_lang: window.__OV_BOOT_LANG,
    boot_lang_type: typeof window.__OV_BOOT_LANG,
    deskview_type: typeof window.__DESKVIEW__,
  };
  var params = new URLSearchParams(location.search);
  var caseName = params.get("case") || "";
  function report(kind, data) {
    var body = Object.assign({ kind: kind, case: caseName, href: location.href,
                               at_ms: Date.now() }, data || {});
    return fetch("/__report", {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify(body),
      keepalive: true,
    }).catch(function () {});
  }
  window.__e2e = { report: report, caseName: caseName, boot: boot };
  report("boot", boot);
  window.addEventListener("error", function (e) {
    report("error", { message: String(e.message), source: String(e.filename || "") });
  });
  window.addEventListener("load", function () {
    // loadEventEnd is only filled once the load handlers have returned.
    setTimeout(function () {
      var nav = performance.getEntriesByType("navigation")[0];
      report("load", {
        title: document.title,
        time_origin_ms: performance.timeOrigin,
        load_event_end_ms: nav ? nav.loadEventEnd : null,
        inner_width: window.innerWidth,
        inner_height: window.innerHeight,
      });
    }, 0);
  });
})();
"""


def page_html(heading, case_name, pages_dir):
    case_tag = ""
    if case_name and pages_dir:
        case_tag = '<script src="/__pages/%s.js"></script>\n' % html.escape(case_name, quote=True)
    return (
        "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
        "<script>%s</script>\n<title>%s</title>\n%s"
        "<style>body{font:32px sans-serif;margin:2em;background:#f4f1ea;color:#222}</style>\n"
        "</head><body><h1>%s</h1><p id=\"case\">%s</p></body></html>\n"
        % (BOOT_SCRIPT, PAGE_TITLE, case_tag, html.escape(heading),
           html.escape(case_name or ""))
    ).encode("utf-8")


class State:
    """Everything the server remembers; one lock, one condition for the waiters."""

    def __init__(self, pages_dir):
        self.pages_dir = pages_dir
        self.cond = threading.Condition()
        self.scripts = {}  # (METHOD, path) -> list of script dicts
        self.requests = []
        self.reports = []
        self.counter = 0

    def reset(self):
        with self.cond:
            self.scripts.clear()
            self.requests.clear()
            self.reports.clear()
            self.cond.notify_all()

    def add_script(self, script):
        key = (str(script.get("method", "GET")).upper(), script["path"])
        with self.cond:
            self.scripts.setdefault(key, []).append(dict(script, _used=0))

    def take_script(self, method, path):
        with self.cond:
            for script in self.scripts.get((method, path), []):
                times = int(script.get("times", 1))
                if times == 0 or script["_used"] < times:
                    script["_used"] += 1
                    return script
        return None

    def record(self, entry, into):
        with self.cond:
            into.append(entry)
            self.cond.notify_all()

    def snapshot(self, kind):
        with self.cond:
            return list(self.reports if kind == "reports" else self.requests)

    def wait(self, kind, count, timeout_s):
        deadline = time.monotonic() + timeout_s
        with self.cond:
            items = self.reports if kind == "reports" else self.requests
            while len(items) < count:
                left = deadline - time.monotonic()
                if left <= 0:
                    break
                self.cond.wait(left)
            return list(items)

    def next_id(self):
        with self.cond:
            self.counter += 1
            return self.counter


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "OrvelStandIn/1"
    state = None  # set per server
    quiet = False

    # --- plumbing -------------------------------------------------------------------------

    def log_message(self, fmt, *args):
        if not self.quiet:
            sys.stderr.write("stand-in :%d %s\n" % (self.server.server_port, fmt % args))

    def read_body(self):
        if "chunked" in self.headers.get("transfer-encoding", "").lower():
            chunks = []
            while True:
                size = int(self.rfile.readline().split(b";")[0].strip() or b"0", 16)
                if size == 0:
                    while self.rfile.readline() not in (b"\r\n", b"\n", b""):
                        pass
                    return b"".join(chunks)
                chunks.append(self.rfile.read(size))
                self.rfile.readline()
        length = int(self.headers.get("content-length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def send(self, status, body=b"", content_type=None, headers=None):
        if isinstance(body, str):
            body = body.encode("utf-8")
        self.send_response(status)
        if content_type:
            self.send_header("content-type", content_type)
        for name, value in (headers or {}).items():
            self.send_header(name, value)
        self.send_header("cache-control", "no-store")
        self.send_header("content-length", str(len(body)))
        self.end_headers()
        if body and self.command != "HEAD":
            self.wfile.write(body)

    def send_json(self, status, value, headers=None):
        self.send(status, json.dumps(value), "application/json", headers)

    def handle_one_request(self):
        try:
            super().handle_one_request()
        except (ConnectionError, ssl.SSLError, socket.timeout):
            self.close_connection = True

    def dispatch(self):
        split = urlsplit(self.path)
        path, query = split.path, split.query
        body = self.read_body()
        if path.startswith("/__control/"):
            return self.control(path, parse_qs(query), body)
        host_header = self.headers.get("host", "")
        self.state.record({
            "method": self.command,
            "path": path,
            "query": query,
            "host": re.sub(r":\d+$", "", host_header) if not host_header.endswith("]")
            else host_header,
            "port": self.server.server_port,
            "headers": {k.lower(): ", ".join(self.headers.get_all(k)) for k in self.headers},
            "body": body.decode("utf-8", errors="replace"),
            "body_b64": base64.b64encode(body).decode("ascii"),
            "t": time.time(),
        }, self.state.requests)
        script = self.state.take_script(self.command, path)
        if script is not None:
            return self.scripted(script)
        return self.builtin(path, parse_qs(query), body)

    do_GET = do_POST = do_PUT = do_DELETE = do_PATCH = do_HEAD = do_OPTIONS = dispatch

    # --- scripted answers ------------------------------------------------------------------

    def scripted(self, script):
        if script.get("close_without_reply"):
            self.close_connection = True
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            return
        if "body_b64" in script:
            body = base64.b64decode(script["body_b64"])
        else:
            body = str(script.get("body", "")).encode("utf-8")
        headers = dict(script.get("headers") or {})
        status = int(script.get("status", 200))
        if script.get("redirect"):
            status = int(script.get("status", 302))
            headers["location"] = script["redirect"]
        self.send_response(status)
        for name, value in headers.items():
            self.send_header(name, value)
        self.send_header("content-length", str(len(body)))
        self.end_headers()
        self.wfile.flush()
        stall = float(script.get("stall_after_head_s", 0) or 0)
        if stall > 0:
            time.sleep(stall)  # the stall is the behaviour being scripted
        if script.get("partial_body"):
            self.wfile.write(body[: len(body) // 2])
            self.wfile.flush()
            self.close_connection = True
            return
        self.wfile.write(body)

    # --- built-in routes -------------------------------------------------------------------

    def builtin(self, path, params, body):
        case_name = (params.get("case") or [""])[0]
        if not CASE_NAME.match(case_name):
            case_name = ""
        if path == "/__report" and self.command == "POST":
            try:
                report = json.loads(body.decode("utf-8"))
            except ValueError:
                return self.send_json(400, {"error": "report is not JSON"})
            self.state.record(report, self.state.reports)
            return self.send(204)
        if path.startswith("/__pages/") and self.command in ("GET", "HEAD"):
            return self.page_script(path[len("/__pages/"):])
        if path.startswith("/api/"):
            return self.signin_api(path, params, body)
        if self.command in ("GET", "HEAD"):
            heading = "Tarnel stand-in panel" if path == PANEL_PATH else "Stand-in page " + path
            return self.send(200, page_html(heading, case_name, self.state.pages_dir),
                             "text/html; charset=utf-8")
        return self.send_json(404, {"error": "not found"})

    def page_script(self, file_name):
        name = file_name[:-3] if file_name.endswith(".js") else ""
        pages_dir = self.state.pages_dir
        if not name or not CASE_NAME.match(name) or not pages_dir:
            return self.send(404, "not found", "text/plain")
        try:
            with open(os.path.join(pages_dir, name + ".js"), "rb") as f:
                data = f.read()
        except OSError:
            return self.send(404, "not found", "text/plain")
        return self.send(200, data, "application/javascript; charset=utf-8")

    def json_body(self, body):
        try:
            value = json.loads(body.decode("utf-8"))
        except ValueError:
            return None
        return value if isinstance(value, dict) else None

    def signin_api(self, path, params, body):
        method = self.command
        n = self.state.next_id()
        if method == "POST" and path == "/api/auth/refresh":
            req = self.json_body(body)
            if req is None:
                return self.send_json(400, {"error": "bad request"})
            if not isinstance(req.get("refreshToken"), str) or not req["refreshToken"]:
                return self.send_json(401, {"error": "invalid refresh token"})
            return self.send_json(200, {"token": "at-%d-%s" % (n, secrets.token_hex(12)),
                                        "refreshToken": "rt-%d-%s" % (n, secrets.token_hex(16))})
        if method == "POST" and path == "/api/sso/ticket":
            auth = self.headers.get("authorization", "")
            if not auth.startswith("Bearer ") or len(auth) == len("Bearer "):
                return self.send_json(401, {"error": "not signed in"})
            return self.send_json(200, {"ticket": "tk-%d-%s" % (n, secrets.token_hex(16))})
        if method == "POST" and path == "/api/sso/client-session":
            req = self.json_body(body)
            if req is None:
                return self.send_json(400, {"error": "bad request"})
            if not isinstance(req.get("ticket"), str) or not req["ticket"]:
                return self.send_json(401, {"error": "invalid ticket"})
            return self.send_json(200, {"user": {"id": "user-1"},
                                        "token": "at-%d-%s" % (n, secrets.token_hex(12)),
                                        "refreshToken": "rt-%d-%s" % (n, secrets.token_hex(16))})
        if method == "POST" and path == "/api/auth/logout":
            return self.send(204)
        if method in ("GET", "HEAD") and path == "/api/sso/session":
            ticket = (params.get("ticket") or [""])[0]
            target = (params.get("next") or ["/"])[0]
            if not target.startswith("/") or target.startswith("//"):
                target = "/"
            if not ticket:
                return self.send(400, "missing ticket", "text/plain")
            return self.send(302, b"", None, {
                "location": target,
                "set-cookie": "ov_session=s-%d; Path=/; Secure; HttpOnly; SameSite=Lax" % n,
            })
        return self.send_json(404, {"error": "not found"})

    # --- control API -----------------------------------------------------------------------

    def control(self, path, params, body):
        name = path[len("/__control/"):]
        if name == "script" and self.command == "POST":
            script = self.json_body(body)
            if script is None or not isinstance(script.get("path"), str):
                return self.send_json(400, {"error": "script needs a JSON object with a path"})
            self.state.add_script(script)
            return self.send_json(200, {"ok": True})
        if name == "reset" and self.command == "POST":
            self.state.reset()
            return self.send_json(200, {"ok": True})
        if name in ("requests", "reports") and self.command == "GET":
            return self.send_json(200, self.state.snapshot(name))
        if name == "wait" and self.command == "GET":
            kind = (params.get("kind") or ["reports"])[0]
            if kind not in ("reports", "requests"):
                return self.send_json(400, {"error": "kind is reports or requests"})
            try:
                count = int((params.get("count") or ["1"])[0])
                timeout_s = float((params.get("timeout_s") or ["10"])[0])
            except ValueError:
                return self.send_json(400, {"error": "bad count or timeout_s"})
            return self.send_json(200, self.state.wait(kind, count, timeout_s))
        return self.send_json(404, {"error": "unknown control " + name})


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, handler, context):
        super().__init__(address, handler)
        self.context = context

    def get_request(self):
        sock, addr = self.socket.accept()
        # The handshake runs in the handler's thread, so one slow client never blocks accept.
        return self.context.wrap_socket(sock, server_side=True,
                                        do_handshake_on_connect=False), addr

    def handle_error(self, request, client_address):
        err = sys.exc_info()[1]
        if isinstance(err, (ConnectionError, ssl.SSLError, socket.timeout)):
            return
        super().handle_error(request, client_address)


def tls_context():
    pki = os.environ.get("ORVEL_TEST_PKI")
    if not pki:
        sys.exit("server.py: ORVEL_TEST_PKI is not set (run inside tests/support/sandbox-run)")
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(pki, "server.pem"), os.path.join(pki, "server.key"))
    context.set_alpn_protocols(["http/1.1"])
    return context


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--extra-port", type=int, action="append", default=[])
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--pages")
    parser.add_argument("--quiet", action="store_true")
    args = parser.parse_args(argv)

    state = State(os.path.abspath(args.pages) if args.pages else None)
    handler = type("BoundHandler", (Handler,), {"state": state, "quiet": args.quiet})
    context = tls_context()
    ports = [args.port] + args.extra_port
    servers = [Server((args.bind, port), handler, context) for port in ports]
    for server in servers[1:]:
        threading.Thread(target=server.serve_forever, daemon=True).start()
    print("ready " + " ".join(str(s.server_port) for s in servers), flush=True)
    try:
        servers[0].serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
