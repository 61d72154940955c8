#!/usr/bin/env python3
"""Times zelvane-solve on every level of assets/index.json and prints a Markdown table: the
proved shortest win, the positions searched and the time, one level per row.

    python3 tools/levels/solve_times.py [--solver PATH] [--threads N] [--jobs N]

Use a release build of the solver (build/release/bin/zelvane-solve by default). Each level gets
`--threads` threads (default: the machine's cores), `--jobs` levels at a time (default 1).
"""

import argparse
import json
import os
import subprocess
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def solve(solver, path, threads):
    # The solver's own table (it grows as needed, up to 64 MB): a bigger one searches about
    # as many positions and misses the cache more.
    args = [solver, os.path.join(ROOT, "assets", path), "--json", "--time-limit", "600",
            "--threads", str(threads)]
    out = subprocess.run(args, capture_output=True, text=True, check=False)
    try:
        return json.loads(out.stdout.strip().splitlines()[-1])
    except (ValueError, IndexError):
        return {"solved": False, "error": out.stderr.strip()}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--solver",
                        default=os.path.join(ROOT, "build/release/bin/zelvane-solve"))
    parser.add_argument("--threads", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--jobs", type=int, default=1)
    args = parser.parse_args()
    with open(os.path.join(ROOT, "assets", "index.json"), encoding="utf-8") as f:
        levels = json.load(f)["levels"]
    with ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(lambda p: solve(args.solver, p, args.threads), levels))
    print("| level | shortest win | proved | positions searched | seconds |")
    print("|---|---|---|---|---|")
    for path, r in zip(levels, results):
        name = path[len("Levels/"):-len(".json")]
        if not r.get("solved"):
            print("| `%s` | none found | | | %s |" % (name, r.get("error", "")))
            continue
        print("| `%s` | %d | %s | %s | %.2f |" % (name, r["turns"], "yes" if r["optimal"] else "no",
                                               format(r["nodes"], ","), r["seconds"]))


if __name__ == "__main__":
    main()
