"""Printing the benchmarks' figures. A figure held to a limit prints the limit
and "ok" or "OVER"; a script whose figures went over exits with status 1
(exit_status), so that a run of bench/run fails."""

_over = []


def report(name, figure, limit=None, unit="us"):
    """Prints the figure and, for one that is held to a limit, the limit and
    whether the figure keeps to it."""
    verdict = ""
    if limit is not None:
        verdict = f"  limit {limit:g}: " + ("ok" if figure <= limit else "OVER")
        if figure > limit:
            _over.append(name.strip())
    print(f"{name:<62} {figure:10.3f} {unit}{verdict}")


def exit_status():
    """1, after naming them, when a figure went over its limit; else 0."""
    if not _over:
        return 0
    print(f"OVER their limits: {len(_over)} figure(s): " + "; ".join(_over))
    return 1
