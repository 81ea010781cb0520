"""The platform stand-in as a child process, and a client for its control API."""

import http.client
import json
import os
import select
import ssl
import subprocess
import sys
import time
from urllib.parse import urlencode

from .waiting import WaitTimeout

E2E_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SERVER = os.path.join(E2E_DIR, "platform", "server.py")
PAGES_DIR = os.path.join(E2E_DIR, "pages")


class StandIn:
    """Runs tests/e2e/platform/server.py on port 443 and any extra ports; all ports share one
    record of requests and reports."""

    def __init__(self, host, log_path, extra_ports=(), pages_dir=PAGES_DIR, ready_timeout_s=15):
        self.host = host
        self.ports = [443] + list(extra_ports)
        argv = [sys.executable, SERVER, "--port", "443", "--pages", pages_dir]
        for port in extra_ports:
            argv += ["--extra-port", str(port)]
        self.log_path = log_path
        self._log = open(log_path, "wb")
        self.proc = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=self._log,
                                     stdin=subprocess.DEVNULL)
        ready, _, _ = select.select([self.proc.stdout], [], [], ready_timeout_s)
        line = self.proc.stdout.readline().decode() if ready else ""
        if not line.startswith("ready "):
            self.stop()
            raise RuntimeError("stand-in did not start (%r); see %s" % (line, log_path))
        pki = os.environ["ORVEL_TEST_PKI"]
        self._tls = ssl.create_default_context(cafile=os.path.join(pki, "ca.pem"))

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc.stdout.close()
        self._log.close()

    # --- control API -----------------------------------------------------------------------

    def _call(self, method, path, body=None, timeout_s=10):
        conn = http.client.HTTPSConnection(self.host, 443, context=self._tls,
                                           timeout=timeout_s + 10)
        try:
            headers = {}
            if body is not None:
                body = json.dumps(body)
                headers["content-type"] = "application/json"
            conn.request(method, path, body=body, headers=headers)
            resp = conn.getresponse()
            data = resp.read()
        finally:
            conn.close()
        if resp.status != 200:
            raise RuntimeError("stand-in %s %s answered %d: %r" % (method, path, resp.status, data))
        return json.loads(data)

    def reset(self):
        self._call("POST", "/__control/reset")

    def script(self, method, path, **answer):
        """Queues a scripted answer for (method, path); see the stand-in's script fields."""
        self._call("POST", "/__control/script", dict(answer, method=method, path=path))

    def requests(self):
        return self._call("GET", "/__control/requests")

    def reports(self):
        return self._call("GET", "/__control/reports")

    def _wait(self, kind, count, timeout_s):
        query = urlencode({"kind": kind, "count": count, "timeout_s": timeout_s})
        return self._call("GET", "/__control/wait?" + query, timeout_s=timeout_s)

    def _wait_match(self, kind, predicate, timeout_s, what):
        deadline = time.monotonic() + timeout_s
        seen = 0
        while True:
            left = max(0.0, deadline - time.monotonic())
            items = self._wait(kind, seen + 1, left)
            for item in items:
                if predicate(item):
                    return item
            seen = len(items)
            if time.monotonic() >= deadline:
                raise WaitTimeout("timed out after %.1f s waiting for %s %s; got %s"
                                  % (timeout_s, kind[:-1], what, json.dumps(items)[:4000]))

    def wait_report(self, timeout_s=30, where=None, **fields):
        """The first page report whose fields equal `fields` (and that satisfies `where`)."""
        return self._wait_match("reports", _matcher(where, fields), timeout_s,
                                _describe(where, fields))

    def wait_request(self, timeout_s=30, where=None, **fields):
        """The first recorded request whose fields equal `fields` (and that satisfies `where`)."""
        return self._wait_match("requests", _matcher(where, fields), timeout_s,
                                _describe(where, fields))

    def requests_during(self, observe_s, where=None, **fields):
        """The matching requests that arrive within `observe_s` seconds: for checking that
        something did NOT happen, where no later event can stand for the absence."""
        deadline = time.monotonic() + observe_s
        match = _matcher(where, fields)
        current = self.requests()
        while True:
            hits = [r for r in current if match(r)]
            left = deadline - time.monotonic()
            if hits or left <= 0:
                return hits
            current = self._wait("requests", len(current) + 1, left)


def _matcher(where, fields):
    def match(item):
        if any(item.get(k) != v for k, v in fields.items()):
            return False
        return where is None or bool(where(item))

    return match


def _describe(where, fields):
    text = json.dumps(fields)
    return text + (" and a condition" if where else "")
