#!/usr/bin/env python3
"""The project's download server: serves the table packs that the build's `table_art_packs` target
writes (PACKS/VIEW/RESOLUTION.zip and PACKS/resolution_data3.json) to the game, on 127.0.0.1 only.

    pack_server.py --packs BUILD/table_art_packs [--port N] [--port-file FILE] [--quiet]
                   [--draw TABLEART --layout FILE --art FILE --drawn DIR [--height H] [--supersample N]]

With --draw it also offers every view the packs folder lacks, at the height given: the first
request for such a pack starts drawing it with the table-art generator (one pack at a time) and is
answered "503 Service Unavailable" with "Retry-After: 1", "X-Pack-Progress" (percent done, as the
generator counts the steps of its drawing) and, once it can be told, "X-Pack-Seconds-Left" (from
the pace of the last twenty seconds), until the pack is ready; it is kept in DIR
(DIR/VIEW/RESOLUTION.zip) and served from there from then on, this run and the next.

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
import shutil
import signal
import socketserver
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pack_installed import pack_folder  # noqa: E402

LIST_PATH = "/sorvane/gfx/vorlaskin/resolution_data3.json"
PACK_PREFIX = "/sorvane/gfx/vorlaskin/"
# Only plain view and resolution names: nothing outside the packs folder can be named.
PACK_PATH = re.compile(r"^/sorvane/gfx/vorlaskin/([a-z_]{1,40})/([0-9]{1,5}(?:_[0-9]{1,5}){1,2})\.zip$")
RANGE = re.compile(r"^bytes=([0-9]{1,18})-$")
RESOLUTION_NAME = re.compile(r"^[0-9]{1,5}(?:_[0-9]{1,5}){1,2}$")
CHUNK = 1 << 16
VIEWS = ["low", "medium_with_backbox", "medium", "high", "high_no_backbox"]
PROGRESS = re.compile(r"^tableart: progress ([0-9]{1,3})$")


class Drawing:
    """One pack being drawn: its share done (as the generator counts its steps), when it grew, its
    start, and how it ended."""

    # The seconds of progress the time left is worked out from.
    RECENT = 20.0

    def __init__(self):
        self.percent = 0
        self.started = time.monotonic()
        self.changes = [(self.started, 0)]
        self.failed = None
        self.done = False

    def advance(self, percent):
        if percent <= self.percent:
            return
        now = time.monotonic()
        self.percent = percent
        self.changes.append((now, percent))
        # The newest change older than the window stays as its start.
        while len(self.changes) > 2 and self.changes[1][0] <= now - self.RECENT:
            self.changes.pop(0)

    def seconds_left(self):
        """From the pace of the last seconds; None until the share has grown."""
        changes = list(self.changes)
        first, last = changes[0], changes[-1]
        if last[1] <= first[1] or last[1] < 1:
            return None
        # Standing still for longer than a step usually takes counts against the pace.
        span = last[0] - first[0]
        usual_gap = span / (len(changes) - 1)
        silence = time.monotonic() - last[0]
        rate = (last[1] - first[1]) / max(1e-3, span + max(0.0, silence - usual_gap))
        return int((100 - self.percent) / rate) + 1


class Drawer:
    """Draws the packs the packs folder lacks, one at a time, into the drawn folder."""

    def __init__(self, options):
        self.options = options
        self.drawn = os.path.abspath(options.drawn)
        self.lock = threading.Lock()
        self.one_at_a_time = threading.Lock()
        self.drawings = {}
        self.offered = {}

    def list_resolutions(self):
        """The resolution each view gets at the height given, as the generator names it."""
        try:
            output = subprocess.run([self.options.draw, "--list", "--views", "all", "--height", str(self.options.height)],
                                    check=True, capture_output=True, text=True, timeout=60).stdout
        except (OSError, subprocess.SubprocessError) as error:
            sys.stderr.write("pack server: %s cannot name the views' packs: %s\n" % (self.options.draw, error))
            return False
        for line in output.splitlines():
            parts = line.split()
            if len(parts) == 2 and parts[0] in VIEWS and RESOLUTION_NAME.match(parts[1]):
                self.offered[parts[0]] = parts[1]
        return len(self.offered) == len(VIEWS)

    def pack_path(self, view, resolution):
        return os.path.join(self.drawn, view, resolution + ".zip")

    def state(self, view, resolution):
        """None when this pack is not drawn here; else its drawing (started now when needed)."""
        if self.offered.get(view) != resolution:
            return None
        with self.lock:
            drawing = self.drawings.get(view)
            if drawing is None or drawing.failed is not None and time.monotonic() - drawing.started > 5:
                drawing = Drawing()
                self.drawings[view] = drawing
                threading.Thread(target=self.draw, args=(view, resolution, drawing), daemon=True).start()
            return drawing

    def draw(self, view, resolution, drawing):
        with self.one_at_a_time:
            drawing.started = time.monotonic()
            drawing.changes = [(drawing.started, 0)]
            work = os.path.join(self.drawn, ".drawing-" + view)
            shutil.rmtree(work, ignore_errors=True)
            command = [self.options.draw, "--layout", self.options.layout, "--art", self.options.art, "--out", work,
                       "--views", view, "--height", str(self.options.height), "--supersample",
                       str(self.options.supersample), "--threads", "2", "--progress"]
            sys.stderr.write("pack server: drawing %s/%s\n" % (view, resolution))
            try:
                process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                for line in process.stdout:
                    match = PROGRESS.match(line.strip())
                    if match:
                        # The share of the generator's steps done; the packing takes the last few percent.
                        drawing.advance(min(95, int(match.group(1)) * 95 // 100))
                errors = process.stderr.read()
                if process.wait() != 0:
                    raise RuntimeError("the generator failed: %s" % errors.strip()[-300:])
                folder = os.path.join(work, "extra_data", "vorlaskin", view, resolution)
                target = self.pack_path(view, resolution)
                os.makedirs(os.path.dirname(target), exist_ok=True)
                pack_folder(folder, target + ".tmp")
                os.replace(target + ".tmp", target)
                drawing.advance(100)
                drawing.done = True
                sys.stderr.write("pack server: %s/%s drawn in %.0f s\n"
                                 % (view, resolution, time.monotonic() - drawing.started))
            except (OSError, RuntimeError, subprocess.SubprocessError) as error:
                drawing.failed = str(error)
                sys.stderr.write("pack server: drawing %s/%s failed: %s\n" % (view, resolution, error))
            finally:
                shutil.rmtree(work, ignore_errors=True)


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
        path = os.path.join(self.server.packs, view, resolution + ".zip")
        drawer = self.server.drawer
        if not os.path.isfile(path) and drawer is not None:
            path = drawer.pack_path(view, resolution)
            if not os.path.isfile(path):
                drawing = drawer.state(view, resolution)
                if drawing is not None and not drawing.done:
                    self.send_drawing(drawing, body)
                    return
        self.serve_pack(path, body)

    def send_drawing(self, drawing, body):
        if drawing.failed is not None:
            self.send_plain(500, "the pack could not be drawn: %s\n" % drawing.failed, body)
            return
        headers = [("Retry-After", "1"), ("X-Pack-Progress", str(drawing.percent))]
        seconds_left = drawing.seconds_left()
        if seconds_left is not None:
            headers.append(("X-Pack-Seconds-Left", str(seconds_left)))
        self.send_plain(503, "the pack is being drawn: %d%%\n" % drawing.percent, body, headers)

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
        except FileNotFoundError:
            document = {"views": []}
        except (OSError, ValueError) as error:
            self.log_message("the view list cannot be read: %s", error)
            self.send_plain(500, "the view list cannot be read\n", body)
            return
        if self.server.drawer is not None:
            add_drawable(document, self.server.drawer)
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


def add_drawable(document, drawer):
    """Every view lists the pack this server can draw for it, unless it lists that one already."""
    views = document.get("views")
    if not isinstance(views, list):
        return
    by_name = {view.get("name"): view for view in views if isinstance(view, dict)}
    for name in VIEWS:
        view = by_name.get(name)
        if view is None:
            view = {"name": name, "resolutions": []}
            views.append(view)
        if not isinstance(view.get("resolutions"), list):
            view["resolutions"] = []
        listed = {entry.get("name") for entry in view["resolutions"] if isinstance(entry, dict)}
        if drawer.offered[name] not in listed:
            view["resolutions"].append({"name": drawer.offered[name]})


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--packs", required=True, help="the folder table_art_packs wrote")
    parser.add_argument("--port", type=int, default=0, help="the port on 127.0.0.1 (0: any free port)")
    parser.add_argument("--port-file", help="a file that receives the port once the server listens")
    parser.add_argument("--quiet", action="store_true", help="no line per request")
    parser.add_argument("--draw", help="the table-art generator (tableart) that draws the packs the folder lacks")
    parser.add_argument("--layout", help="the table's layout, for --draw")
    parser.add_argument("--art", help="the table's artwork, for --draw")
    parser.add_argument("--drawn", help="where drawn packs are kept, for --draw")
    parser.add_argument("--height", type=int, default=1080, help="the drawn packs' height in pixels")
    parser.add_argument("--supersample", type=int, default=2, help="the drawn packs' supersampling")
    options = parser.parse_args()
    drawer = None
    if options.draw:
        if not (options.layout and options.art and options.drawn) or not 16 <= options.height <= 4320 \
                or not 1 <= options.supersample <= 4:
            sys.stderr.write("pack server: --draw needs --layout, --art and --drawn, a height of 16 to 4320 "
                             "and a supersampling of 1 to 4\n")
            return 2
        drawer = Drawer(options)
        if not drawer.list_resolutions():
            return 2
    if drawer is None and not os.path.isfile(os.path.join(options.packs, "resolution_data3.json")):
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
    server.drawer = drawer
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
