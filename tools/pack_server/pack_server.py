#!/usr/bin/env python3
"""The project's download server: serves the table packs that the build's `table_art_packs` target
writes (PACKS/VIEW/RESOLUTION.zip and PACKS/resolution_data3.json) to the game, on 127.0.0.1 only.

    pack_server.py --packs BUILD/table_art_packs [--port N] [--port-file FILE] [--quiet]

The game asks for the view list at /sorvane/gfx/vorlaskin/resolution_data3.json; the server fills
the list's "base_url" with its own address, so the packs are fetched from
http://127.0.0.1:PORT/sorvane/gfx/vorlaskin/VIEW/RESOLUTION.zip. A pack download resumes:
"Range: bytes=N-" is answered with 206 and the rest of the file. Port 0 (the default) takes a
free port; --port-file receives the port once the server listens. It serves until it is
terminated (SIGTERM or SIGINT).
"""

import argparse
import http.server
import json
import os
import re
import signal
import socketserver
import sys
import threading

LIST_PATH = "/sorvane/gfx/vorlaskin/resolution_data3.json"
PACK_PREFIX = "/sorvane/gfx/vorlaskin/"
# Only plain view and resolution names: nothing outside the packs folder can be named.
PACK_PATH = re.compile(r"^/sorvane/gfx/vorlaskin/([a-z_]{1,40})/([0-9]{1,5}(?:_[0-9]{1,5}){1,2})\.zip$")
RANGE = re.compile(r"^bytes=([0-9]{1,18})-$")
CHUNK = 1 << 16


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = "QuorvexPackServer/1"
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        if not self.server.quiet:
            sys.stderr.write("pack server: %s\n" % (fmt % args))

    def do_HEAD(self):
        self.serve(body=False)

    def do_GET(self):
        self.serve(body=True)

    def serve(self, body):
        path = self.path.split("?", 1)[0]
        if path == LIST_PATH:
            self.serve_list(body)
            return
        match = PACK_PATH.match(path)
        if match is None:
            self.send_plain(404, "not found\n", body)
            return
        view, resolution = match.groups()
        self.serve_pack(os.path.join(self.server.packs, view, resolution + ".zip"), body)

    def send_plain(self, status, text, body, headers=()):
        data = text.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        if body:
            self.wfile.write(data)

    def serve_list(self, body):
        try:
            with open(os.path.join(self.server.packs, "resolution_data3.json"), encoding="utf-8") as source:
                document = json.load(source)
        except (OSError, ValueError) as error:
            self.log_message("the view list cannot be read: %s", error)
            self.send_plain(500, "the view list cannot be read\n", body)
            return
        host, port = self.server.server_address[:2]
        document["base_url"] = "http://%s:%d%s" % (host, port, PACK_PREFIX.rstrip("/"))
        data = (json.dumps(document, indent=2) + "\n").encode("utf-8")
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if body:
            self.wfile.write(data)

    def serve_pack(self, file_path, body):
        try:
            source = open(file_path, "rb")
        except OSError:
            self.send_plain(404, "no such pack\n", body)
            return
        with source:
            size = os.fstat(source.fileno()).st_size
            start = 0
            status = 200
            asked = self.headers.get("Range")
            if asked is not None:
                match = RANGE.match(asked.strip())
                if match is None:
                    # A range this server does not offer: the whole file.
                    asked = None
                else:
                    start = int(match.group(1))
                    if start >= size:
                        self.send_plain(416, "range not satisfiable\n", body, [("Content-Range", "bytes */%d" % size)])
                        return
                    status = 206
            self.send_response(status)
            self.send_header("Content-Type", "application/zip")
            self.send_header("Content-Length", str(size - start))
            self.send_header("Accept-Ranges", "bytes")
            if status == 206:
                self.send_header("Content-Range", "bytes %d-%d/%d" % (start, size - 1, size))
            self.end_headers()
            if not body:
                return
            source.seek(start)
            try:
                while True:
                    data = source.read(CHUNK)
                    if not data:
                        break
                    self.wfile.write(data)
            except (BrokenPipeError, ConnectionResetError):
                # The game cancelled, or will resume later.
                pass


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--packs", required=True, help="the folder table_art_packs wrote")
    parser.add_argument("--port", type=int, default=0, help="the port on 127.0.0.1 (0: any free port)")
    parser.add_argument("--port-file", help="a file that receives the port once the server listens")
    parser.add_argument("--quiet", action="store_true", help="no line per request")
    options = parser.parse_args()
    if not os.path.isfile(os.path.join(options.packs, "resolution_data3.json")):
        sys.stderr.write("pack server: %s holds no resolution_data3.json (build the table_art_packs target)\n"
                         % options.packs)
        return 2
    if not 0 <= options.port <= 65535:
        sys.stderr.write("pack server: port %d is not a port\n" % options.port)
        return 2
    try:
        server = Server(("127.0.0.1", options.port), Handler)
    except OSError as error:
        sys.stderr.write("pack server: cannot listen on 127.0.0.1:%d: %s\n" % (options.port, error))
        return 1
    server.packs = os.path.abspath(options.packs)
    server.quiet = options.quiet
    port = server.server_address[1]
    if options.port_file:
        temporary = options.port_file + ".tmp"
        with open(temporary, "w", encoding="utf-8") as out:
            out.write("%d\n" % port)
        os.replace(temporary, options.port_file)
    if not options.quiet:
        sys.stderr.write("pack server: serving %s on http://127.0.0.1:%d\n" % (server.packs, port))

    def stop(signum, frame):
        threading.Thread(target=server.shutdown, daemon=True).start()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    server.serve_forever()
    server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
