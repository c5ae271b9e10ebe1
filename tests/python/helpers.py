import os
import subprocess
import sys
import textwrap

import pelk


def run_python(program, **environment):
    """Runs program in a fresh interpreter that finds this pelk, with the
    variables of environment added; returns its stdout."""
    env = dict(os.environ, PYTHONPATH=os.path.dirname(pelk.__file__), **environment)
    done = subprocess.run([sys.executable, "-c", textwrap.dedent(program)], env=env,
                          capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    return done.stdout
