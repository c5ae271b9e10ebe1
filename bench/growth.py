"""How the cost of the core's hostile-input benchmarks grows with their input.

Each family runs at sizes N over a wide range (a factor of 64 or more); the
exponent k of the least-squares fit of log(CPU time) against log(N) says the
cost grows as N^k. A family is held to k <= 1.5: a cost linear in the input
fits about 1 (a little above, as larger inputs leave the caches), one that
grows with the square of it fits about 2. The families are those whose names
match FAMILIES; each is the best of a few repetitions.

    growth.py build/test/bench/pelk_bench
"""

import collections
import json
import math
import subprocess
import sys

from figures import exit_status, report

FAMILIES = "^BM_Hostile|^BM_UnhandledReply"
LIMIT = 1.5


def best_cpu_times(bench_binary):
    """{family: {N: best CPU time}} of the families' runs."""
    out = subprocess.run([bench_binary, f"--benchmark_filter={FAMILIES}", "--benchmark_format=json",
                          "--benchmark_repetitions=3"], check=True, capture_output=True, text=True).stdout
    times = collections.defaultdict(dict)
    for run in json.loads(out)["benchmarks"]:
        if run["run_type"] != "iteration":
            continue
        family, size = run["run_name"].rsplit("/", 1)
        n = int(size)
        times[family][n] = min(times[family].get(n, math.inf), run["cpu_time"])
    return times


def exponent(times):
    """The slope of the least-squares line through (log N, log time)."""
    points = [(math.log(n), math.log(t)) for n, t in times.items()]
    mean_x = sum(x for x, _ in points) / len(points)
    mean_y = sum(y for _, y in points) / len(points)
    return (sum((x - mean_x) * (y - mean_y) for x, y in points) /
            sum((x - mean_x) ** 2 for x, _ in points))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    print("growth of the cost with the input, as N^k (the fitted k):")
    for family, times in sorted(best_cpu_times(sys.argv[1]).items()):
        report(f"  {family} (N {min(times)}..{max(times)})", exponent(times), LIMIT, unit="  ")
    sys.exit(exit_status())


if __name__ == "__main__":
    main()
