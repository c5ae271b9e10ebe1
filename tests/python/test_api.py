import base64
import inspect
import json
import os
import threading
import time

import pytest

from pelk.api import APIClient


def test_class_surface():
    assert APIClient.__module__ == "pelk.api"
    assert str(inspect.signature(APIClient)) == "(endpoint)"
    assert APIClient.get.__text_signature__ == "($self, path)"
    assert APIClient.call.__text_signature__ == "($self, path, params)"
    with pytest.raises(TypeError):
        type("Sub", (APIClient,), {})


def test_clients_compare_and_hash_by_identity():
    a, b = APIClient("http://x"), APIClient("http://x")
    assert a == a and a != b
    assert len({a, b}) == 2


@pytest.mark.parametrize("endpoint, shown", [
    ("http://127.0.0.1:8888///", "http://127.0.0.1:8888"),
    ("https://example.com/api/", "https://example.com/api"),
    ("no url at all", "no url at all"),
    ("///", ""),
    ("http://user:pass@127.0.0.1:8888/", "http://user:***@127.0.0.1:8888"),
    ("http://user:pa:ss@host/v1?x=a@b", "http://user:***@host/v1?x=a@b"),
    ("http://user@host", "http://user@host"),
    # No URL, yet no password shows.
    ("http://user:pass@", "http://user:***@"),
    ("http://user:p@ss@host:99999", "http://user:***@host:99999"),
])
def test_representation_shows_the_endpoint_without_trailing_slashes_or_password(endpoint, shown):
    client = APIClient(endpoint)
    assert repr(client) == str(client) == f"<pelk.api.APIClient: {shown}>"


def test_a_password_in_the_endpoint_is_sent(node):
    APIClient(node.url.replace("://", "://user:pass@")).get("/v1/chain/get_info")
    [request] = node.requests()
    assert ["Authorization", "Basic " + base64.b64encode(b"user:pass").decode()] in request["headers"]


def test_arguments_are_checked_path_first(client):
    class Unreadable:
        @property
        def __dataclass_fields__(self):
            raise AssertionError("params read before path was checked")

    with pytest.raises(TypeError) as raised:
        client.call(5, Unreadable())
    assert str(raised.value) == "'int' object is not an instance of 'str'"
    assert raised.value.__notes__ == ["while processing 'path'"]
    with pytest.raises(TypeError):
        APIClient(b"http://x")
    with pytest.raises(TypeError):
        client.get()


def test_get_joins_endpoint_and_path_and_keeps_the_replys_order(node):
    node.script("/v1/chain/get_info", body='{"z": 1, "big": 18446744073709551615, "a": [1.5, null]}')
    reply = APIClient(node.url + "//").get("/v1/chain/get_info")
    assert list(reply.items()) == [("z", 1), ("big", 2**64 - 1), ("a", [1.5, None])]
    [request] = node.requests()
    assert (request["method"], request["target"], request["body"]) == ("GET", "/v1/chain/get_info", "")


def test_call_posts_params_as_json(node, client):
    node.script("/v1/chain/x", body='{"ok": true}')
    assert client.call("/v1/chain/x", {"b": [1, "two"], "a": None}) == {"ok": True}
    [request] = node.requests()
    assert request["method"] == "POST"
    assert json.loads(request["body"]) == {"b": [1, "two"], "a": None}
    headers = {name.lower(): value for name, value in request["headers"]}
    assert headers["content-type"] == "application/json; charset=utf-8"


# (status, body, exception, message or its beginning)
FAILURES = [
    (404, '{"error": {"code": 3, "what": "gone"}}', RuntimeError,
     'HTTP error: http status: 404 - error: {"code":3,"what":"gone"}'),
    (500, '{"message": "no error member"}', RuntimeError, "HTTP error: http status: 500 - error: null"),
    # A private key cut short, in what the node echoes.
    (400, '{"error": {"what": "bad key 5KQwrPbwdL6PhXujxW37FSSQZ1JiwsST4cqQzDeyXtP"}}', RuntimeError,
     'HTTP error: http status: 400 - error: {"what":"<redacted>"}'),
    (502, "<html>bad gateway</html>", ValueError, "JSON error: json: expected value at line 1 column 1"),
    (200, "", ValueError, "JSON error: json: EOF while parsing a value"),
    (200, '{"a": 1} trailing', ValueError, "JSON error: json: trailing characters"),
]


@pytest.mark.parametrize("status, body, exception, message", FAILURES)
def test_statuses_and_bodies(node, client, status, body, exception, message):
    node.script("/reply", status=status, body=body)
    for request in (lambda: client.get("/reply"), lambda: client.call("/reply", {})):
        with pytest.raises(exception) as raised:
            request()
        assert type(raised.value) is exception
        assert str(raised.value).startswith(message)
    # A failed request leaves the client usable.
    node.script("/reply", body="[]")
    assert client.get("/reply") == []


# Replies that are no reply: a failure to get one, not a body to read.
@pytest.mark.parametrize("raw, message", [
    ("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n",
     "HTTP error: io: connection closed before the reply head ended"),
    ("HTTP/1.1 200 OK\r\nContent-Ty", "HTTP error: io: connection closed before the reply head ended"),
    ("SSH-2.0-OpenSSH_9.2p1\r\n", "HTTP error: protocol: invalid status line"),
])
def test_a_reply_cut_off_or_not_http_is_a_runtime_error(node, client, raw, message):
    node.script("/reply", raw=raw)
    with pytest.raises(RuntimeError) as raised:
        client.get("/reply")
    assert type(raised.value) is RuntimeError
    assert str(raised.value) == message


def test_the_whole_path_and_endpoint_reach_the_client(node, client):
    for request in (lambda: client.get("/v1/chain/get_info\x00x"),
                    lambda: APIClient(node.url + "\x00/x").get("/v1/chain/get_info")):
        with pytest.raises(RuntimeError) as raised:
            request()
        assert str(raised.value) == "HTTP error: bad uri: control character in the URL"
    assert node.requests() == []


def test_a_forked_child_never_uses_its_parents_connections(node, client):
    client.get("/before-fork")
    read_end, write_end = os.pipe()
    pid = os.fork()
    if pid == 0:
        # The child: its reply, then nothing else of the test.
        try:
            reply = client.get("/child")
            os.write(write_end, json.dumps(reply).encode())
        finally:
            os._exit(0)
    os.close(write_end)
    with os.fdopen(read_end) as from_child:
        child_reply = json.loads(from_child.read() or "null")
    os.waitpid(pid, 0)
    assert child_reply["path"] == "/child"
    # The parent's connection outlived the child.
    assert client.get("/parent")["path"] == "/parent"
    connections = {request["path"]: request["connection"] for request in node.requests()}
    assert connections["/parent"] == connections["/before-fork"]
    assert connections["/child"] != connections["/before-fork"]


def test_a_request_that_cannot_be_sent_shows_the_clients_text_once():
    with pytest.raises(RuntimeError) as raised:
        APIClient("http://127.0.0.1:1").get("/v1/chain/get_info")
    text = str(raised.value)
    assert text.startswith("HTTP error: io: ")
    assert text.count("io: ") == 1


def test_the_interpreter_lock_stays_held_while_the_node_answers(node, client):
    node.script("/slow", body="1", delay=0.5)
    woke = []

    def look_once_the_request_is_in():
        node.wait("/slow")
        woke.append((time.monotonic(), node.requests()[0].get("complete")))

    thread = threading.Thread(target=look_once_the_request_is_in)
    started = time.monotonic()
    thread.start()
    assert client.get("/slow") == 1
    thread.join()
    # The thread wanted to run as soon as the node had the request, and could
    # only once the reply was in.
    [(when, reply_sent)] = woke
    assert reply_sent is True
    assert when - started >= 0.45
