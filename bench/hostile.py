"""How the core stands up to input built against it, from the benchmarks of
bench/hostile_input_bench.cpp and the unhandled-reply family.

Growth: each sized family runs at sizes N over a wide range (a factor of 64
or more); the exponent k of the least-squares fit of log(CPU time) against
log(N) says the cost grows as N^k. A family is held to k <= 1.5: a cost
linear in the input fits about 1 (a little above, as larger inputs leave the
caches), one that grows with the square of it fits about 2.

Colliding keys: a JSON object whose keys share one std::hash value is held to
a few times the cost of one of random keys.

Each figure is the best of a few repetitions.

    hostile.py build/test/bench/pelk_bench
"""

import collections
import json
import math
import subprocess
import sys

from figures import exit_status, report

BENCHMARKS = "^BM_Hostile|^BM_UnhandledReply"
GROWTH_LIMIT = 1.5
COLLIDING_KEYS_LIMIT = 4.0
MICROSECONDS_PER = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}


def best_cpu_times(bench_binary):
    """{family: {argument: best CPU time in microseconds}} of the benchmarks'
    runs."""
    out = subprocess.run([bench_binary, f"--benchmark_filter={BENCHMARKS}", "--benchmark_format=json",
                          "--benchmark_repetitions=3"], check=True, capture_output=True, text=True).stdout
    times = collections.defaultdict(dict)
    for run in json.loads(out)["benchmarks"]:
        if run["run_type"] != "iteration":
            continue
        family, argument = run["run_name"].split("/")[:2]
        cpu_time = run["cpu_time"] * MICROSECONDS_PER[run["time_unit"]]
        times[family][argument] = min(times[family].get(argument, math.inf), cpu_time)
    return times


def exponent(times):
    """The slope of the least-squares line through (log N, log time)."""
    points = [(math.log(int(n)), math.log(t)) for n, t in times.items()]
    mean_x = sum(x for x, _ in points) / len(points)
    mean_y = sum(y for _, y in points) / len(points)
    return (sum((x - mean_x) * (y - mean_y) for x, y in points) /
            sum((x - mean_x) ** 2 for x, _ in points))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    times = best_cpu_times(sys.argv[1])
    keys = times.pop("BM_HostileObjectKeys")
    print("growth of the cost with the input, as N^k (the fitted k):")
    for family, sized in sorted(times.items()):
        report(f"  {family} (N {min(map(int, sized))}..{max(map(int, sized))})", exponent(sized),
               GROWTH_LIMIT, unit="  ")
    print("a JSON object of 16,384 members:")
    report("  keys that share one std::hash value", keys["colliding"])
    report("  random keys of the same length", keys["random"])
    report("  ratio", keys["colliding"] / keys["random"], COLLIDING_KEYS_LIMIT, unit="x")
    sys.exit(exit_status())


if __name__ == "__main__":
    main()
