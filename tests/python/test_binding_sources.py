import pathlib
import re

SOURCES = pathlib.Path(__file__).resolve().parents[2] / "python" / "src"
REFERENCE_COUNTING = re.compile(r"\bPy_(X?INCREF|X?DECREF|CLEAR|SETREF|XSETREF)\b")


def test_reference_counts_change_only_inside_ref():
    # Every owned reference lives in a py::Ref, whose destructor is the one
    # release path; a bare decrement elsewhere is a leak or a double release
    # waiting for an early return.
    offenders = [
        f"{path.relative_to(SOURCES)}:{number}: {line.strip()}"
        for path in sorted(SOURCES.rglob("*.[ch]pp"))
        if path.relative_to(SOURCES).as_posix() != "py/ref.hpp"
        for number, line in enumerate(path.read_text().splitlines(), 1)
        if REFERENCE_COUNTING.search(line)
    ]
    assert offenders == []
