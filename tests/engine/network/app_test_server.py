#!/usr/bin/env python3
"""A test app server of ours for the game's online client, HTTPS on 127.0.0.1 only.

It speaks the four scripts under /server/ as the game expects them (form bodies in, JSON out) and
keeps its accounts and boards in memory. The certificate authority comes from
http_test_server.py (--make-authority DIR makes it, as there).

  --port-file FILE  the port, written once it listens
  --tls-cert/--tls-key  the server certificate (required: the app server is HTTPS only)
  --log FILE        one JSON object a line per request: script, raw body, decoded fields, and for
                    storedata whether "check" matched the SHA-1 of "json"
  --control DIR     DIR/<script> (for example DIR/getlicence.php), when present, replaces the
                    next answers of that script: a JSON object {"status": N, "body": "text"}
                    (status 200 when absent) or {"json": {...}}, and "delay_ms": N to answer
                    N ms late (alone it delays the server's own answer); it stays until removed

Built-in data: account "tester" (e-mail "tester@example.com", password "secret1", user id 42,
activated), account "sleeper" (password "secret1", not activated: result 12). Every board has
250 players; "tester" is at rank 37. New accounts from adduser.php start not activated.

Results: adduser 0, 6 (e-mail taken), 8 (name taken), 9 (name not valid), 10 (e-mail not
valid), 11 (password under 6 bytes); getlicence 0, 1, 12; getdata 0; storedata 0, 13 (the same
code again), 1 (bad id or token), 2 (check does not match).
"""

import argparse
import hashlib
import http.server
import json
import os
import re
import socketserver
import ssl
import sys
import threading
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import http_test_server  # noqa: E402  (the authority code)

LOCK = threading.Lock()
LOG_PATH = None
CONTROL_DIR = None

BOARDS = ("regular", "master_of_time", "ramps", "tournament", "challenge", "buyin")
PLAYER_COUNT = 250
TESTER_RANK = 37

ACCOUNTS = {
    "tester": {"email": "tester@example.com", "pass": "secret1", "user_id": 42, "token": "t0k3n-42", "active": True},
    "sleeper": {"email": "sleeper@example.com", "pass": "secret1", "user_id": 43, "token": "t0k3n-43", "active": False},
}
STORED_CODES = set()


def board_rows(board):
    """(rank, username, score) for every rank of the board; lower is better for master_of_time."""
    rows = []
    for rank in range(1, PLAYER_COUNT + 1):
        name = "tester" if rank == TESTER_RANK else "player%03d" % rank
        if board == "master_of_time":
            score = 3000 + rank * 37
        elif board == "ramps":
            score = max(1, 300 - rank)
        else:
            score = (PLAYER_COUNT + 1 - rank) * 123457
        rows.append((rank, name, score))
    return rows


def log_request(entry):
    if LOG_PATH is None:
        return
    with LOCK:
        with open(LOG_PATH, "a", encoding="utf-8") as log:
            log.write(json.dumps(entry, ensure_ascii=False) + "\n")


def control_for(script):
    if CONTROL_DIR is None:
        return None
    path = os.path.join(CONTROL_DIR, script)
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


def account_by_id(user_id):
    for name, account in ACCOUNTS.items():
        if str(account["user_id"]) == user_id:
            return name, account
    return None, None


def adduser(fields):
    name, email, password = fields.get("username", ""), fields.get("email", ""), fields.get("pass", "")
    if not re.fullmatch(r"[A-Za-z0-9_.-]{3,32}", name):
        return {"result": 9}
    if not re.fullmatch(r"[^@\s]+@[^@\s]+\.[^@\s]+", email):
        return {"result": 10}
    if any(a["email"].lower() == email.lower() for a in ACCOUNTS.values()):
        return {"result": 6}
    if name.lower() in (n.lower() for n in ACCOUNTS):
        return {"result": 8}
    if len(password.encode("utf-8")) < 6:
        return {"result": 11}
    user_id = 100 + len(ACCOUNTS)
    ACCOUNTS[name] = {"email": email, "pass": password, "user_id": user_id, "token": "t0k3n-%d" % user_id,
                      "active": False}
    return {"result": 0}


def getlicence(fields):
    given, password = fields.get("id", ""), fields.get("pass", "")
    for name, account in ACCOUNTS.items():
        if given in (name, account["email"]) and password == account["pass"]:
            if not account["active"]:
                return {"result": 12, "user_id": 0, "username": "", "token": "", "email": ""}
            return {"result": 0, "user_id": account["user_id"], "username": name, "token": account["token"],
                    "email": account["email"]}
    return {"result": 1, "user_id": 0, "username": "", "token": "", "email": ""}


def getdata(fields):
    board, mode = fields.get("board", ""), fields.get("mode", "")
    if board not in BOARDS or mode not in ("overall", "my_score", "friends"):
        return {"result": 2, "max_rank": 0, "last_updated": 0, "data": []}
    try:
        first, last = int(fields.get("first_rank", "")), int(fields.get("last_rank", ""))
    except ValueError:
        return {"result": 2, "max_rank": 0, "last_updated": 0, "data": []}
    rows = board_rows(board)
    _, account = account_by_id(fields.get("id", ""))
    if mode == "my_score":
        if account is None:
            rows = []
        else:
            me = next(rank for rank, name, _ in rows if ACCOUNTS.get(name) is account)
            first, last = me + first, me + last
    elif mode == "friends":
        rows = [row for row in rows if row[0] % 10 == 0 or ACCOUNTS.get(row[1]) is account]
    chosen = [{"rank": r, "username": n, "score": s} for r, n, s in rows if max(first, 1) <= r <= last]
    return {"result": 0, "max_rank": len(board_rows(board)), "last_updated": 1700000000, "data": chosen}


def storedata(fields, entry):
    document, check = fields.get("json", ""), fields.get("check", "")
    entry["check_ok"] = hashlib.sha1(document.encode("utf-8")).hexdigest() == check
    name, account = account_by_id(fields.get("id", ""))
    if account is None or fields.get("token", "") != account["token"]:
        return {"result": 1}
    if not entry["check_ok"]:
        return {"result": 2}
    try:
        code = json.loads(document)["score"]
    except (ValueError, KeyError, TypeError):
        return {"result": 2}
    if not isinstance(code, str) or not code:
        return {"result": 2}
    if (name, code) in STORED_CODES:
        return {"result": 13}
    STORED_CODES.add((name, code))
    return {"result": 0}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    tls_context = None

    def setup(self):
        try:
            self.request = self.tls_context.wrap_socket(self.request, server_side=True)
        except (ssl.SSLError, OSError) as error:
            log_request({"tls_failed": error.__class__.__name__})
            raise
        super().setup()

    def log_message(self, fmt, *args):
        pass

    def _send(self, status, body):
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        log_request({"method": "GET", "path": self.path})
        self._send(405, b'{"result": 2}')

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        raw = self.rfile.read(length) if length > 0 else b""
        script = self.path.rsplit("/", 1)[-1] if self.path.startswith("/server/") else ""
        text = raw.decode("utf-8", errors="replace")
        fields = dict(urllib.parse.parse_qsl(text, keep_blank_values=True))
        entry = {"method": "POST", "script": script, "body": text, "fields": fields}
        control = control_for(script)
        canned = control is not None and ("json" in control or "body" in control or "status" in control)
        with LOCK:
            if canned:
                # A canned answer stands in for the script: nothing is stored.
                reply = {} if script in ("adduser.php", "getlicence.php", "getdata.php", "storedata.php") else None
            elif script == "adduser.php":
                reply = adduser(fields)
            elif script == "getlicence.php":
                reply = getlicence(fields)
            elif script == "getdata.php":
                reply = getdata(fields)
            elif script == "storedata.php":
                reply = storedata(fields, entry)
            else:
                reply = None
        log_request(entry)
        if control is not None and "delay_ms" in control:
            time.sleep(int(control["delay_ms"]) / 1000.0)
        if reply is None:
            self._send(404, b"no such script")
        elif canned:
            body = json.dumps(control["json"]) if "json" in control else control.get("body", "")
            self._send(int(control.get("status", 200)), body.encode("utf-8"))
        else:
            self._send(200, json.dumps(reply).encode("utf-8"))


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        pass


def main():
    global LOG_PATH, CONTROL_DIR
    parser = argparse.ArgumentParser()
    parser.add_argument("--port-file")
    parser.add_argument("--log")
    parser.add_argument("--control")
    parser.add_argument("--tls-cert")
    parser.add_argument("--tls-key")
    parser.add_argument("--make-authority")
    args = parser.parse_args()

    if args.make_authority:
        http_test_server.make_all(args.make_authority)
        return 0
    if not args.tls_cert or not args.tls_key:
        parser.error("the app server is HTTPS only: give --tls-cert and --tls-key")

    LOG_PATH, CONTROL_DIR = args.log, args.control
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.tls_cert, args.tls_key)
    Handler.tls_context = context

    server = Server(("127.0.0.1", 0), Handler)
    if args.port_file:
        temporary = args.port_file + ".tmp"
        with open(temporary, "w", encoding="ascii") as f:
            f.write(str(server.server_address[1]))
        os.replace(temporary, args.port_file)
    server.serve_forever(poll_interval=0.1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
