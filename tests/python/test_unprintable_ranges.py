import importlib.util
import pathlib
import unicodedata

import pytest

GENERATOR = pathlib.Path(__file__).resolve().parents[2] / "core" / "tools" / "unprintable_ranges.py"


def load_generator():
    spec = importlib.util.spec_from_file_location("unprintable_ranges", GENERATOR)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def test_the_checked_in_table_is_what_its_generator_makes():
    generator = load_generator()
    if unicodedata.unidata_version != generator.UNICODE_VERSION:
        pytest.skip(f"this Python has Unicode {unicodedata.unidata_version}, "
                    f"the table {generator.UNICODE_VERSION}")
    assert generator.OUTPUT.read_text() == generator.render()
