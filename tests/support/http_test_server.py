"""A small scriptable HTTP/1.1 server for pelk's tests (standard library only).

Run it as ``python3 http_test_server.py [--tls]``. It listens on 127.0.0.1 on
a free port and prints that port as the first line of its standard output.
It then reads commands from its standard input, one JSON object per line, and
answers each with one JSON line on its standard output; it stops when its
standard input closes.

Commands:
  {"cmd": "script", "path": "/v1/x", "reply": {...}}  sets the reply for a path
  {"cmd": "log"}    the requests seen so far: {"requests": [...], "connections": n}
  {"cmd": "wait", "path": "/v1/x", "count": n}  answers once the log holds n
                    requests to the path (count 1 when not given)
  {"cmd": "reset"}  forgets the scripts and the log and numbers connections
                    from 1 again: the state of a server just started

A command that waits gives up after WAIT_SECONDS and answers {"error": text}
(the log answers as it is); the log and the reset wait for the replies being
written first. A client of the server gives up on an answer after
ANSWER_SECONDS, which leaves the server time to report its own time-out.

A path without a script answers 200 with a JSON echo of the request:
{"method": ..., "path": ..., "body": ...}. A reply may hold (all optional):
  status      the status code (200)
  headers     [[name, value], ...] added to the head
  body        the body text (UTF-8)
  body_size   the body is a JSON string of exactly this many bytes
  gzip        true: the body is sent gzip-compressed; "broken": announced as
              gzip but not compressed
  redirects   n: a chain of n 302 redirects through "{path}?hop=1" ..
              "{path}?hop=n" before this reply
  head_size   a filler header makes the head exactly this many bytes long
  chunk_size  n: the body is sent in chunks of n bytes (the last one
              shorter), with "Transfer-Encoding: chunked"
  cut         true: the head announces the whole body, half of it is sent,
              then the connection is closed
  close       true: "Connection: close", and the connection is closed
  hang_up     true: the connection is closed after the reply, though its
              head does not say so
  unasked     text written right after the reply, in the same write, each
              character as one byte: what a client that reads no further
              than the reply finds waiting in the idle connection, such as
              a 408 or a second reply nobody asked for
  drop        n: the first n requests to the path are read whole and then
              the connection is closed without a byte of reply
  delay       seconds to wait before replying
  together    n: each request to the path waits until n of them are
              waiting, then all n are answered (after delay, if any); when
              the others do not come, the reply is a 500 that says so
  raw         text sent in place of a head and body, each character as
              one byte (U+0000..U+00FF); the connection is closed after it
  repeat      text sent after raw again and again, until repeat_bytes bytes
              of it were sent or the client hung up

Each request in the log has "method", "target" (as in the request line),
"path" (without the query), "headers" ([[name, value], ...]), "body" and
"connection" (a number per accepted connection, from 1), and, once the
reply has been written, "complete" (false when the client hung up before
the whole reply was sent, or the reply was cut on purpose).

Proxy use: a request whose target is an absolute URL is logged and forwarded
to that URL, and the reply is passed back; a CONNECT request is logged and
refused with 403.

With --tls the server speaks HTTPS with a self-signed certificate for
127.0.0.1 made at start with the openssl command line.

From Python, ``ServerProcess`` below runs the server in a child process
(needed because pelk holds the interpreter lock while it waits for a reply):

    with ServerProcess() as server:
        server.script("/v1/chain/get_info", status=500, body='{"error": 1}')
        ... pelk.api.APIClient(server.url).get("/v1/chain/get_info") ...
        server.requests()
"""

import gzip
import http.client
import http.server
import json
import os
import select
import socket
import socketserver
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

WAIT_SECONDS = 20
ANSWER_SECONDS = 30


class State:
    def __init__(self):
        self.lock = threading.Lock()
        # Notified when a request is recorded and when a reply is written.
        self.changed = threading.Condition(self.lock)
        self.scripts = {}
        self.barriers = {}  # path: the barrier of a script with "together"
        self.requests = []
        self.connections = 0
        # Replies being written: the log waits for them, so that it tells
        # whether each was sent whole.
        self.writing = 0

    def next_connection(self):
        with self.lock:
            self.connections += 1
            return self.connections

    def record(self, entry):
        with self.lock:
            self.requests.append(entry)
            self.changed.notify_all()

    def set_script(self, path, reply):
        with self.lock:
            self.scripts[path] = reply
            if path in self.barriers:
                self.barriers.pop(path).abort()
            if reply.get("together"):
                self.barriers[path] = threading.Barrier(reply["together"])

    def barrier_for(self, path):
        with self.lock:
            return self.barriers.get(path)

    def wait_for_writes(self):
        """Waits (the lock held) until no reply is being written; false when
        one still was after WAIT_SECONDS."""
        return self.changed.wait_for(lambda: self.writing == 0, timeout=WAIT_SECONDS)

    def reset(self):
        with self.lock:
            # The replies to the test before go out first, so that none of
            # them is still in flight in the next test.
            if not self.wait_for_writes():
                return False
            self.scripts.clear()
            for barrier in self.barriers.values():
                barrier.abort()
            self.barriers.clear()
            self.requests.clear()
            self.connections = 0
            return True

    def script_for(self, path):
        with self.lock:
            return self.scripts.get(path)

    def take_drop(self, path):
        """Whether this request to path is one to drop, counting it."""
        with self.lock:
            reply = self.scripts.get(path)
            if reply is None or reply.get("drop", 0) <= 0:
                return False
            reply["drop"] -= 1
            return True


def filler_body(size):
    return b'"' + b"a" * (size - 2) + b'"'


def chunked(body, size):
    """body in the chunked transfer coding, in chunks of size bytes and a
    shorter last one. Built by slices, so that a body of millions of one-byte
    chunks takes no loop over them."""
    count = len(body) // size
    frame = b"%x\r\n" % size
    stride = len(frame) + size + 2
    whole = bytearray(stride * count)
    for offset, byte in enumerate(frame):
        whole[offset::stride] = bytes([byte]) * count
    for offset in range(size):
        whole[len(frame) + offset::stride] = body[offset:count * size:size]
    whole[stride - 2::stride] = b"\r" * count
    whole[stride - 1::stride] = b"\n" * count
    rest = body[count * size:]
    if rest:
        whole += b"%x\r\n%s\r\n" % (len(rest), rest)
    return bytes(whole) + b"0\r\n\r\n"


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def setup(self):
        super().setup()
        self.connection_id = self.server.state.next_connection()

    def log_message(self, format, *args):
        pass

    def do_CONNECT(self):
        self.record(b"")
        self.send_raw(403, [], b"", close=True)

    def do_GET(self):
        self.serve()

    do_POST = do_PUT = do_DELETE = do_HEAD = do_PATCH = do_GET

    def serve(self):
        length = int(self.headers.get("Content-Length", 0))
        body = self.rfile.read(length) if length else b""
        self.record(body)
        if "://" in self.path:
            self.forward(body)
            return
        url = urllib.parse.urlsplit(self.path)
        reply = self.server.state.script_for(url.path)
        if reply is None:
            echo = {"method": self.command, "path": self.path, "body": body.decode("utf-8", "replace")}
            self.send_raw(200, [("Content-Type", "application/json")], json.dumps(echo).encode())
            return
        if self.server.state.take_drop(url.path):
            self.close_connection = True
            return
        hop = int(urllib.parse.parse_qs(url.query).get("hop", ["0"])[0])
        if hop < reply.get("redirects", 0):
            location = "%s?hop=%d" % (url.path, hop + 1)
            self.send_raw(302, [("Location", location)], b"")
            return
        self.send_scripted(reply)

    def record(self, body):
        self.entry = {
            "method": self.command,
            "target": self.path,
            "path": urllib.parse.urlsplit(self.path).path,
            "headers": [[k, v] for k, v in self.headers.items()],
            "body": body.decode("utf-8", "replace"),
            "connection": self.connection_id,
        }
        self.server.state.record(self.entry)

    def send_scripted(self, reply):
        if not self.wait_together(reply):
            return
        time.sleep(reply.get("delay", 0))
        if "raw" in reply:
            self.send_bytes(reply["raw"].encode("latin-1"), reply.get("repeat", "").encode("latin-1"),
                            reply.get("repeat_bytes", 0))
            return
        if "body_size" in reply:
            body = filler_body(reply["body_size"])
        else:
            body = reply.get("body", "").encode()
        headers = [tuple(h) for h in reply.get("headers", [])]
        if reply.get("gzip") is True:
            body = gzip.compress(body)
        if reply.get("gzip"):
            headers.append(("Content-Encoding", "gzip"))
        self.send_raw(reply.get("status", 200), headers, body, close=reply.get("close", False),
                      head_size=reply.get("head_size"), cut=reply.get("cut", False),
                      hang_up=reply.get("hang_up", False), chunk_size=reply.get("chunk_size"),
                      unasked=reply.get("unasked", "").encode("latin-1"))

    def wait_together(self, reply):
        """Waits for the other requests of a "together" reply; answers 500
        and returns false when they did not come."""
        barrier = self.server.state.barrier_for(self.entry["path"])
        if barrier is None:
            return True
        try:
            barrier.wait(timeout=WAIT_SECONDS)
            return True
        except threading.BrokenBarrierError:
            text = "fewer than %d requests to %s came together within %d s" % (
                reply["together"], self.entry["path"], WAIT_SECONDS)
            self.send_raw(500, [("Content-Type", "application/json")], json.dumps({"error": text}).encode())
            return False

    def send_bytes(self, data, repeat, repeat_bytes):
        """Sends data, then repeat until repeat_bytes of it went out, then
        closes the connection."""
        self.close_connection = True
        with self.server.state.lock:
            self.server.state.writing += 1
        try:
            self.wfile.write(data)
            if repeat:
                block = repeat * max(1, 65536 // len(repeat))
                sent = 0
                while sent < repeat_bytes:
                    piece = block[: repeat_bytes - sent]
                    self.wfile.write(piece)
                    sent += len(piece)
            self.wfile.flush()
            self.set_complete(True)
        except OSError:
            self.set_complete(False)

    def send_raw(self, status, headers, body, close=False, head_size=None, cut=False, hang_up=False,
                 chunk_size=None, unasked=b""):
        if chunk_size:
            headers = list(headers) + [("Transfer-Encoding", "chunked")]
            body = chunked(body, chunk_size)
        else:
            headers = list(headers) + [("Content-Length", str(len(body)))]
        if close or cut:
            headers.append(("Connection", "close"))
        head = "HTTP/1.1 %d %s\r\n" % (status, self.responses.get(status, ("Status",))[0])
        head += "".join("%s: %s\r\n" % h for h in headers)
        if head_size is not None:
            filler = head_size - len(head) - len("X-Filler: \r\n\r\n")
            head += "X-Filler: %s\r\n" % ("a" * filler)
        head += "\r\n"
        with self.server.state.lock:
            self.server.state.writing += 1
        try:
            # One write, so that the head does not wait for an acknowledgement.
            self.wfile.write(head.encode("latin-1") + (body[: len(body) // 2] if cut else body) + unasked)
            self.wfile.flush()
            if hang_up:
                # Before the log shows the reply sent, so that a client that
                # asks for the log next finds the connection closed.
                self.connection.shutdown(socket.SHUT_RDWR)
            self.set_complete(not cut)
        except OSError:
            self.set_complete(False)
            raise
        if close or cut or hang_up:
            self.close_connection = True

    def set_complete(self, complete):
        state = self.server.state
        with state.lock:
            self.entry["complete"] = complete
            state.writing -= 1
            state.changed.notify_all()

    def forward(self, body):
        url = urllib.parse.urlsplit(self.path)
        target = http.client.HTTPConnection(url.hostname, url.port or 80)
        headers = {k: v for k, v in self.headers.items()
                   if k.lower() not in ("proxy-connection", "connection", "host")}
        target.request(self.command, url.path + ("?" + url.query if url.query else ""), body, headers)
        answer = target.getresponse()
        data = answer.read()
        relayed = [(k, v) for k, v in answer.getheaders()
                   if k.lower() not in ("content-length", "transfer-encoding", "connection")]
        target.close()
        self.send_raw(answer.status, relayed, data)


class Server(socketserver.ThreadingMixIn, socketserver.TCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, tls_context):
        super().__init__(("127.0.0.1", 0), Handler)
        self.state = State()
        self.tls_context = tls_context

    def finish_request(self, request, client_address):
        # The TLS handshake runs on the connection's own thread.
        if self.tls_context is not None:
            try:
                request = self.tls_context.wrap_socket(request, server_side=True)
            except (ssl.SSLError, OSError):
                return
        super().finish_request(request, client_address)

    def handle_error(self, request, client_address):
        pass  # a client that hangs up early is no error of the server


def self_signed_context(directory):
    key, cert = os.path.join(directory, "key.pem"), os.path.join(directory, "cert.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                    "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                    "-keyout", key, "-out", cert], check=True, capture_output=True)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    return context


def answer(state, command):
    if command["cmd"] == "script":
        state.set_script(command["path"], command["reply"])
        return {"ok": True}
    if command["cmd"] == "log":
        with state.lock:
            state.wait_for_writes()
            return {"requests": list(state.requests), "connections": len({r["connection"] for r in state.requests})}
    if command["cmd"] == "wait":
        path, count = command["path"], command.get("count", 1)
        with state.lock:
            if state.changed.wait_for(lambda: sum(r["path"] == path for r in state.requests) >= count,
                                      timeout=WAIT_SECONDS):
                return {"ok": True}
        return {"error": "fewer than %d requests to %s came within %d s" % (count, path, WAIT_SECONDS)}
    if command["cmd"] == "reset":
        if state.reset():
            return {"ok": True}
        return {"error": "a reply was still being written after %d s" % WAIT_SECONDS}
    return {"error": "unknown command"}


def main():
    with tempfile.TemporaryDirectory() as directory:
        context = self_signed_context(directory) if "--tls" in sys.argv[1:] else None
        server = Server(context)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        print(server.server_address[1], flush=True)
        for line in sys.stdin:
            if line.strip():
                print(json.dumps(answer(server.state, json.loads(line))), flush=True)


class ServerProcess:
    """The server in a child process, driven through its control lines. A
    server that does not answer within ANSWER_SECONDS is stopped, and that
    command and every later one raise RuntimeError."""

    def __init__(self, tls=False):
        args = [sys.executable, os.path.abspath(__file__)] + (["--tls"] if tls else [])
        self._process = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self._pending = b""
        self._failure = None
        self.port = int(self._read_line("its port"))
        self.url = "%s://127.0.0.1:%d" % ("https" if tls else "http", self.port)

    def _fail(self, text):
        self._failure = text
        self._process.kill()
        self._process.wait()
        raise RuntimeError(text)

    def _read_line(self, what):
        deadline = time.monotonic() + ANSWER_SECONDS
        output = self._process.stdout.fileno()
        while b"\n" not in self._pending:
            if not select.select([output], [], [], max(0, deadline - time.monotonic()))[0]:
                self._fail("the test server did not send %s within %d s" % (what, ANSWER_SECONDS))
            piece = os.read(output, 65536)
            if not piece:
                self._fail("the test server ended before it sent %s" % what)
            self._pending += piece
        line, _, self._pending = self._pending.partition(b"\n")
        return line

    def _command(self, **command):
        if self._failure is not None:
            raise RuntimeError("the test server is gone: " + self._failure)
        self._process.stdin.write(json.dumps(command).encode() + b"\n")
        self._process.stdin.flush()
        answer = json.loads(self._read_line("the answer to " + json.dumps(command["cmd"])))
        if "error" in answer:
            raise RuntimeError("the test server answered %s: %s" % (json.dumps(command["cmd"]), answer["error"]))
        return answer

    def script(self, path, **reply):
        self._command(cmd="script", path=path, reply=reply)

    def log(self):
        return self._command(cmd="log")

    def requests(self):
        return self.log()["requests"]

    def wait(self, path, count=1):
        """Returns once count requests to path have come."""
        self._command(cmd="wait", path=path, count=count)

    def reset(self):
        self._command(cmd="reset")

    def close(self):
        self._process.stdin.close()
        self._process.wait()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


if __name__ == "__main__":
    main()
