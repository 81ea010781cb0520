#!/usr/bin/env python3
"""Self-test of the platform stand-in; runs inside tests/support/sandbox-run."""

import base64
import http.client
import json
import os
import re
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOKEN = re.compile(r"^[A-Za-z0-9+\-./=_~]{16,4096}$")


class StandInTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pages = tempfile.TemporaryDirectory()
        with open(os.path.join(cls.pages.name, "hello.js"), "w") as f:
            f.write("window.__e2e.report('hello');\n")
        cls.proc = subprocess.Popen(
            [sys.executable, os.path.join(HERE, "server.py"), "--port", "0", "--extra-port", "0",
             "--pages", cls.pages.name, "--quiet"],
            stdout=subprocess.PIPE, text=True)
        line = cls.proc.stdout.readline()
        match = re.fullmatch(r"ready (\d+) (\d+)\n", line)
        assert match, "unexpected ready line %r" % line
        cls.port, cls.extra_port = int(match.group(1)), int(match.group(2))
        cls.tls = ssl.create_default_context(cafile=os.path.join(os.environ["ORVEL_TEST_PKI"],
                                                                 "ca.pem"))

    @classmethod
    def tearDownClass(cls):
        cls.proc.terminate()
        cls.proc.wait(10)
        cls.proc.stdout.close()
        cls.pages.cleanup()

    def setUp(self):
        self.call("POST", "/__control/reset")

    def connect(self, port=None, host="app.orvel.test"):
        return http.client.HTTPSConnection(host, port or self.port, context=self.tls, timeout=10)

    def call(self, method, path, body=None, headers=None, port=None, host="app.orvel.test"):
        conn = self.connect(port, host)
        if isinstance(body, (dict, list)):
            body = json.dumps(body)
            headers = dict(headers or {}, **{"content-type": "application/json"})
        try:
            conn.request(method, path, body=body, headers=headers or {})
            resp = conn.getresponse()
            data = resp.read()
        finally:
            conn.close()
        return resp.status, dict((k.lower(), v) for k, v in resp.getheaders()), data

    def control(self, name):
        status, _, data = self.call("GET", "/__control/" + name)
        self.assertEqual(status, 200)
        return json.loads(data)

    def script(self, **script):
        self.assertEqual(self.call("POST", "/__control/script", script)[0], 200)

    def test_panel_page_loads_the_case_script_only_when_it_exists(self):
        status, headers, page = self.call("GET", "/app/tarnel?standalone=1&case=hello")
        self.assertEqual(status, 200)
        self.assertTrue(headers["content-type"].startswith("text/html"))
        text = page.decode()
        self.assertIn('<script src="/__pages/hello.js"></script>', text)
        self.assertLess(text.index("__OV_PANEL_URL"), text.index("/__pages/hello.js"))
        self.assertIn("<title>Orvel stand-in panel</title>", text)
        self.assertEqual(self.call("GET", "/__pages/hello.js")[2],
                         b"window.__e2e.report('hello');\n")
        for path in ("/__pages/missing.js", "/__pages/..%2Fhello.js", "/__pages/hello"):
            self.assertEqual(self.call("GET", path)[0], 404, path)
        # Other paths get a small page of their own, which also loads the case script.
        status, _, page = self.call("GET", "/somewhere/else?case=hello")
        self.assertEqual(status, 200)
        self.assertIn(b"/__pages/hello.js", page)
        self.assertNotIn(b"__pages", self.call("GET", "/app/tarnel?case=../x")[2])

    def test_requests_are_recorded_in_order_without_control_calls(self):
        self.call("POST", "/api/auth/logout?a=1", b"\xff\x00raw",
                  {"x-test": "one", "content-type": "application/octet-stream"})
        self.call("GET", "/app/tarnel?standalone=1", port=self.extra_port, host="orvel.test")
        requests = self.control("requests")
        self.assertEqual([(r["method"], r["path"], r["query"], r["host"], r["port"])
                          for r in requests],
                         [("POST", "/api/auth/logout", "a=1", "app.orvel.test", self.port),
                          ("GET", "/app/tarnel", "standalone=1", "orvel.test", self.extra_port)])
        first = requests[0]
        self.assertEqual(first["headers"]["x-test"], "one")
        self.assertEqual(base64.b64decode(first["body_b64"]), b"\xff\x00raw")
        self.assertEqual(first["body"], "\ufffd\x00raw")
        self.call("POST", "/__control/reset")
        self.assertEqual(self.control("requests"), [])

    def test_reports_and_wait(self):
        self.assertEqual(self.call("POST", "/__report", {"kind": "a"})[0], 204)
        self.assertEqual(self.call("POST", "/__report", b"not json")[0], 400)
        later = threading.Timer(0.2, self.call, ("POST", "/__report", {"kind": "b"}))
        later.start()
        got = self.control("wait?kind=reports&count=2&timeout_s=10")
        later.join()
        self.assertEqual([r["kind"] for r in got], ["a", "b"])
        # A wait that times out answers with what there is.
        self.assertEqual(len(self.control("wait?kind=reports&count=5&timeout_s=0.1")), 2)
        self.assertEqual(self.call("GET", "/__control/wait?kind=other")[0], 400)

    def test_scripts_queue_per_route_and_count_their_uses(self):
        self.script(method="POST", path="/api/auth/refresh", status=500, body="first", times=1)
        self.script(method="POST", path="/api/auth/refresh", status=201, body="second", times=2)
        self.script(method="GET", path="/x", status=418,
                    body_b64=base64.b64encode(b"\x00\x01").decode(), times=0,
                    headers={"x-scripted": "yes"})
        answers = [self.call("POST", "/api/auth/refresh?q=ignored", {})[0:3:2] for _ in range(4)]
        self.assertEqual(answers[:3], [(500, b"first"), (201, b"second"), (201, b"second")])
        self.assertEqual(answers[3][0], 401)  # back to the built-in route: {} has no token
        for _ in range(3):
            status, headers, body = self.call("GET", "/x")
            self.assertEqual((status, headers["x-scripted"], body), (418, "yes", b"\x00\x01"))
        self.script(path="/moved", redirect="/elsewhere")
        status, headers, _ = self.call("GET", "/moved")
        self.assertEqual((status, headers["location"]), (302, "/elsewhere"))
        self.assertEqual(self.call("POST", "/__control/script", {"status": 200})[0], 400)

    def test_broken_answers(self):
        self.script(method="POST", path="/api/sso/ticket", close_without_reply=True)
        with self.assertRaises((http.client.RemoteDisconnected, ConnectionError, ssl.SSLError)):
            self.call("POST", "/api/sso/ticket", {})
        self.script(method="POST", path="/api/sso/ticket", body="0123456789")
        self.script(method="POST", path="/api/sso/ticket", body="abcdef", partial_body=True)
        self.assertEqual(self.call("POST", "/api/sso/ticket", {})[2], b"0123456789")
        with self.assertRaises(http.client.IncompleteRead) as caught:
            self.call("POST", "/api/sso/ticket", {})
        self.assertEqual(caught.exception.partial, b"abc")

    def test_stall_sends_the_head_and_holds_the_body(self):
        self.script(method="POST", path="/api/auth/refresh", body="late", stall_after_head_s=3)
        conn = self.connect()
        conn.request("POST", "/api/auth/refresh", body="{}")
        resp = conn.getresponse()
        self.assertEqual((resp.status, resp.getheader("content-length")), (200, "4"))
        conn.sock.settimeout(0.3)
        with self.assertRaises(socket.timeout):
            resp.read(1)
        conn.close()

    def test_default_signin_api(self):
        status, _, body = self.call("POST", "/api/auth/refresh", {"refreshToken": "r" * 20})
        self.assertEqual(status, 200)
        tokens = json.loads(body)
        self.assertRegex(tokens["refreshToken"], TOKEN)
        self.assertIsInstance(tokens["token"], str)
        self.assertEqual(self.call("POST", "/api/auth/refresh", {"refreshToken": 5})[0], 401)
        self.assertEqual(self.call("POST", "/api/sso/ticket", {"panel": "vimo-desktop"})[0], 401)
        status, _, body = self.call("POST", "/api/sso/ticket", {"panel": "vimo-desktop"},
                                    {"authorization": "Bearer " + tokens["token"]})
        ticket = json.loads(body)["ticket"]
        self.assertEqual(status, 200)
        self.assertGreaterEqual(len(ticket), 16)
        status, _, body = self.call("POST", "/api/sso/client-session", {"ticket": ticket})
        session = json.loads(body)
        self.assertEqual(status, 200)
        self.assertRegex(session["user"]["id"], r"^[A-Za-z0-9_-]{1,64}$")
        self.assertRegex(session["refreshToken"], TOKEN)
        self.assertEqual(self.call("POST", "/api/sso/client-session", {"ticket": ""})[0], 401)
        self.assertEqual(self.call("POST", "/api/auth/logout",
                                   {"everywhere": True, "refreshToken": "x"})[0], 204)
        for next_path, location in (("%2Fapp%2Ftarnel%3Fa%3D1", "/app/tarnel?a=1"),
                                    ("%2F%2Fevil.test%2F", "/"), ("https%3A%2F%2Fx", "/")):
            status, headers, _ = self.call("GET", "/api/sso/session?ticket=%s&next=%s"
                                           % (ticket, next_path))
            self.assertEqual((status, headers["location"]), (302, location))
            self.assertIn("ov_session=", headers["set-cookie"])
        self.assertEqual(self.call("GET", "/api/sso/session?next=%2F")[0], 400)
        self.assertEqual(self.call("GET", "/api/unknown")[0], 404)


if __name__ == "__main__":
    unittest.main()
