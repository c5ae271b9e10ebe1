import pathlib
import sys

import pytest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))

from http_test_server import ServerProcess  # noqa: E402

import pelk  # noqa: E402


@pytest.fixture(scope="session")
def node_server():
    with ServerProcess() as server:
        yield server


@pytest.fixture
def node(node_server):
    """The local test server with no scripts and an empty log; a path without
    a script answers 200 with a JSON echo of the request."""
    node_server.reset()
    return node_server


@pytest.fixture
def client(node):
    return pelk.api.APIClient(node.url)
