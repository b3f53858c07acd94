#!/usr/bin/env python3
"""HTTP and HTTPS test server for the engine's HTTP client, on 127.0.0.1 only.

Started by the tests with --port-file: it binds a free port, writes the port to that file once it
listens, and serves until it is terminated. --log FILE records one line per request handled
("METHOD PATH", then the Range header when there is one). --tls-cert/--tls-key serve HTTPS.

--root DIR serves the files of that folder under /files/OPTS/PATH (see below).

--make-authority DIR makes a certificate authority with the openssl command line, a server
certificate for 127.0.0.1 and localhost, one for another name, and an unrelated authority, then
exits.

Routes (every one answers any method):
  /small                 200, the 10 bytes "0123456789"
  /empty                 200, empty body
  /echo                  200, text: the method, the headers in lower case, the body
  /status/N              status N with a short text body
  /redirect?to=URL       302 to URL
  /bytes/N?opts          N bytes of a fixed pattern; honours "Range: bytes=S-" with 206
      lower=1            the Content-Range header name in lower case
      norange=1          ignores the range: 200 and the whole body
      wrongrange=1       206 starting 100 bytes before the range asked for
      status=404         an HTML error page with that status, range or not
  /stall?bytes=N         200 announcing 1000 bytes, sends N (default 10), then nothing for 30 s
  /slow?ms=N             waits N ms, then 200 "slow"
  /files/OPTS/PATH       the file PATH under --root, with ranges as /bytes/N; OPTS is "-" or a
                         comma-separated list (it is part of the path, so that addresses a client
                         builds by appending to a base address keep it):
      norange, wrongrange, lower, status=N   as for /bytes/N
      drop=N             announces the whole file, sends N bytes of it, closes the connection
      stall=N            announces the whole file, sends N bytes, then nothing for 30 s
      rate=N             sends the file (or the rest of it) at about N bytes a second
"""

import argparse
import http.server
import os
import socketserver
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse

LOG_LOCK = threading.Lock()
LOG_PATH = None
ROOT = None


def pattern(size):
    """The bytes of /bytes/N; the tests build the same."""
    return bytes((i * 7 + 3) % 251 for i in range(size))


def log_line(text):
    if LOG_PATH is None:
        return
    with LOG_LOCK:
        with open(LOG_PATH, "a", encoding="utf-8") as log:
            log.write(text + "\n")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    tls_context = None

    def setup(self):
        if self.tls_context is not None:
            try:
                self.request = self.tls_context.wrap_socket(self.request, server_side=True)
            except (ssl.SSLError, OSError) as error:
                log_line("TLS handshake failed: %s" % error.__class__.__name__)
                raise
        super().setup()

    def log_message(self, fmt, *args):
        pass

    def _body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def _send(self, status, body, headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD" and body:
            self.wfile.write(body)

    def _handle(self):
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query))
        range_header = self.headers.get("Range")
        log_line("%s %s" % (self.command, self.path) + ("" if range_header is None else " Range: " + range_header))
        body = self._body()
        parts = [p for p in url.path.split("/") if p]

        if url.path == "/small":
            self._send(200, b"0123456789")
        elif url.path == "/empty":
            self._send(200, b"")
        elif url.path == "/echo":
            lines = ["method: " + self.command]
            lines += ["%s: %s" % (name.lower(), value) for name, value in self.headers.items()]
            text = "\n".join(lines).encode("utf-8") + b"\nbody: " + body
            self._send(200, text)
        elif len(parts) == 2 and parts[0] == "status":
            self._send(int(parts[1]), ("status " + parts[1]).encode("ascii"))
        elif url.path == "/redirect":
            self._send(302, b"moved", [("Location", query.get("to", "/"))])
        elif len(parts) == 2 and parts[0] == "bytes":
            self._bytes(int(parts[1]), query, range_header)
        elif url.path == "/stall":
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(b"x" * int(query.get("bytes", "10")))
            self.wfile.flush()
            deadline = time.monotonic() + 30.0
            while time.monotonic() < deadline:
                time.sleep(0.1)
        elif len(parts) >= 3 and parts[0] == "files":
            self._file(parts[1], parts[2:], range_header)
        elif url.path == "/slow":
            time.sleep(int(query.get("ms", "300")) / 1000.0)
            self._send(200, b"slow")
        else:
            self._send(404, b"no such route")

    def _file(self, options, names, range_header):
        query = {}
        for option in options.split(","):
            if option and option != "-":
                name, _, value = option.partition("=")
                query[name] = value or "1"
        # Links below the root are followed (a test may link a build's folder in).
        root = os.path.abspath(ROOT or "/nonexistent")
        path = os.path.normpath(os.path.join(root, *names))
        if ".." in names or not path.startswith(root + os.sep) or not os.path.isfile(path):
            self._send(404, b"no such file")
            return
        with open(path, "rb") as f:
            data = f.read()
        if "drop" in query or "stall" in query:
            data = self._partial_head(data, range_header)
            count = int(query.get("drop", query.get("stall", "0")))
            self.wfile.write(data[:count])
            self.wfile.flush()
            if "stall" in query:
                deadline = time.monotonic() + 30.0
                while time.monotonic() < deadline:
                    time.sleep(0.1)
            self.close_connection = True
            return
        if "rate" in query:
            self._slowly(data, int(query["rate"]), range_header)
            return
        self._bytes(len(data), query, range_header, data)

    def _partial_head(self, data, range_header):
        """Sends the head of a whole (200) or resumed (206) answer; returns the bytes to send."""
        start = self._range_start(range_header)
        if start is not None and start < len(data):
            self.send_response(206)
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, len(data) - 1, len(data)))
            data = data[start:]
        else:
            self.send_response(200)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        return data

    def _slowly(self, data, rate, range_header):
        data = self._partial_head(data, range_header)
        # A tenth of a second's bytes at a time.
        chunk = max(1, rate // 10)
        began = time.monotonic()
        for sent in range(0, len(data), chunk):
            self.wfile.write(data[sent:sent + chunk])
            self.wfile.flush()
            wait = began + (sent + chunk) / float(rate) - time.monotonic()
            if wait > 0:
                time.sleep(wait)
        self.close_connection = True

    @staticmethod
    def _range_start(range_header):
        if range_header and range_header.startswith("bytes=") and range_header.endswith("-"):
            try:
                return int(range_header[len("bytes="):-1])
            except ValueError:
                return None
        return None

    def _bytes(self, size, query, range_header, data=None):
        if data is None:
            data = pattern(size)
        if "status" in query:
            status = int(query["status"])
            self._send(status, b"<html><body>error page %d</body></html>" % status)
            return
        range_name = "content-range" if query.get("lower") == "1" else "Content-Range"
        start = self._range_start(range_header)
        if start is None or query.get("norange") == "1":
            self._send(200, data)
            return
        if start >= size:
            self._send(416, b"range not satisfiable", [(range_name, "bytes */%d" % size)])
            return
        if query.get("wrongrange") == "1":
            start = max(0, start - 100)
        self._send(206, data[start:], [(range_name, "bytes %d-%d/%d" % (start, size - 1, size))])

    do_GET = _handle
    do_POST = _handle
    do_PUT = _handle
    do_DELETE = _handle
    do_HEAD = _handle


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        pass


def run_openssl(*args):
    subprocess.run(["openssl"] + list(args), check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_authority(directory, name):
    key = os.path.join(directory, name + ".key")
    cert = os.path.join(directory, name + ".pem")
    run_openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=Quorvex test authority " + name,
                "-addext", "basicConstraints=critical,CA:TRUE",
                "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    return key, cert


def make_server_certificate(directory, name, alt_names, ca_key, ca_cert):
    key = os.path.join(directory, name + ".key")
    csr = os.path.join(directory, name + ".csr")
    cert = os.path.join(directory, name + ".pem")
    ext = os.path.join(directory, name + ".ext")
    with open(ext, "w", encoding="ascii") as f:
        f.write("basicConstraints=CA:FALSE\n")
        f.write("keyUsage=critical,digitalSignature\n")
        f.write("extendedKeyUsage=serverAuth\n")
        f.write("subjectAltName=" + alt_names + "\n")
    run_openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                "-keyout", key, "-out", csr, "-subj", "/CN=" + name)
    run_openssl("x509", "-req", "-in", csr, "-CA", ca_cert, "-CAkey", ca_key, "-CAcreateserial",
                "-out", cert, "-days", "2", "-extfile", ext)


def make_all(directory):
    os.makedirs(directory, exist_ok=True)
    ca_key, ca_cert = make_authority(directory, "ca")
    make_authority(directory, "other-ca")
    make_server_certificate(directory, "server", "IP:127.0.0.1,DNS:localhost", ca_key, ca_cert)
    make_server_certificate(directory, "wrong-name", "DNS:wrong-name.invalid", ca_key, ca_cert)


def main():
    global LOG_PATH, ROOT
    parser = argparse.ArgumentParser()
    parser.add_argument("--port-file")
    parser.add_argument("--log")
    parser.add_argument("--tls-cert")
    parser.add_argument("--tls-key")
    parser.add_argument("--make-authority")
    parser.add_argument("--root")
    args = parser.parse_args()

    if args.make_authority:
        make_all(args.make_authority)
        return 0

    LOG_PATH = args.log
    ROOT = args.root
    if args.tls_cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.tls_cert, args.tls_key)
        Handler.tls_context = context

    server = Server(("127.0.0.1", 0), Handler)
    port = server.server_address[1]
    if args.port_file:
        temporary = args.port_file + ".tmp"
        with open(temporary, "w", encoding="ascii") as f:
            f.write(str(port))
        os.replace(temporary, args.port_file)
    server.serve_forever(poll_interval=0.1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
