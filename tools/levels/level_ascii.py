"""Levels drawn as text, written as level files.

The same picture conventions as engine/level/ascii_level.h (levelFromAscii), so that a level
source reads like the test fixtures:

    ' ' no tile    '.' floor    '#' wall    'H' holo    '%' decoration    '~' echo
    on a floor tile:
    'S' start   '2' second start   'E' exit   'F' second exit   'c' capsule   'k' key
    'M' Doc M's first waypoint (the route comes with the level's options)
    't' 'u' 'v' 'w' door triggers, 'T' 'U' 'V' 'W' door leaves of the same letter
    'p' 'q' 'r' teleport pads, one disassembler per letter

Rows are listed top to bottom; the last row is y = origin.y and column 0 is x = origin.x.
The output is the level file as the editor writes it (members in order, indented by 4).

Used by the mode scripts (multi.py, demo.py, challenges.py): each lists its levels as
`Level` records and calls `main(mode, levels)`, which writes the files and, with --solve,
runs zelvane-solve on each (it stores the proved optimum as bestScore and the solution file).
"""

from __future__ import annotations

import argparse
import json
import os
import subprocess
import sys
from dataclasses import dataclass, field
from typing import Optional

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
LEVELS = os.path.join(ROOT, "assets", "Levels")

TILES = {" ": None, "#": "wall", "H": "holo", "%": "decoration", "~": "echo"}
LEGEND = " .#H%~S2EFckMtuvwTUVWpqr"
FACING = {"U": 0, "R": 1, "L": 2, "D": 3, "N": 4}


@dataclass
class DocM:
    """Doc M's route: waypoints as (column, row) of the picture, the first on the 'M'.

    `facings` holds one letter per waypoint (U R D L): the facing while walking the segment
    that starts there (the last one: where he looks at the end). `teleports` lists the
    indices of waypoints whose segment to the next one is a teleport.
    """

    waypoints: list
    facings: str
    offset: int = 0
    teleports: tuple = ()


@dataclass
class Level:
    name: str  # file name without ".json", e.g. "01_duo01"
    rows: list
    origin: tuple = (-5, -4)
    chapter: str = ""
    level: str = ""
    par: int = 0  # the proved optimum, kept in sync by --solve
    docm: Optional[DocM] = None
    idea: str = ""  # what the level is about, one line (for the contact sheet)
    time_limit: int = 120
    table_mb: int = 64  # the most the solver's table of searched positions may grow to


def centre(cell):
    return {"x": cell[0] + 0.5, "y": cell[1] + 0.5, "z": 0.0}


def build(lv: Level) -> dict:
    """The level file's content for a picture, as levelFromAscii builds it."""
    rows = lv.rows
    height = len(rows)
    ox, oy = lv.origin

    def cell_at(r, c):
        return (ox + c, oy + height - 1 - r)

    tile_at = {}
    singles = {}
    capsules, keys, leaves = [], [], []
    triggers, pads = {}, {}
    for r, row in enumerate(rows):
        for c, ch in enumerate(row):
            if ch not in LEGEND:
                raise ValueError(f"{lv.name}: row {r}, column {c}: unknown character {ch!r}")
            cell = cell_at(r, c)
            tile = TILES.get(ch, "floor")
            if tile:
                tile_at[cell] = tile
            if ch in "S2EFM":
                if ch in singles:
                    raise ValueError(f"{lv.name}: a second {ch!r}")
                singles[ch] = cell
            elif ch == "c":
                capsules.append(cell)
            elif ch == "k":
                keys.append(cell)
            elif ch in "tuvw":
                triggers.setdefault(ch, []).append(cell)
            elif ch in "TUVW":
                leaves.append((ch.lower(), cell))
            elif ch in "pqr":
                pads.setdefault(ch, []).append(cell)
    for letter, _ in leaves:
        if letter not in triggers:
            raise ValueError(f"{lv.name}: door {letter.upper()!r} has no trigger")
    for letter in triggers:
        if not any(l == letter for l, _ in leaves):
            raise ValueError(f"{lv.name}: trigger {letter!r} has no door")
    for letter, cells in pads.items():
        if len(cells) < 2:
            raise ValueError(f"{lv.name}: pad group {letter!r} has a single pad")
    if "S" not in singles or "E" not in singles:
        raise ValueError(f"{lv.name}: needs an 'S' and an 'E'")

    zero = {"x": 0.0, "y": 0.0, "z": 0.0}
    docm = {"path": [], "orientations": [], "offset": 0}
    if ("M" in singles) != (lv.docm is not None):
        raise ValueError(f"{lv.name}: an 'M' goes with a Doc M route")
    if lv.docm:
        d = lv.docm
        if len(d.facings) != len(d.waypoints):
            raise ValueError(f"{lv.name}: one facing per waypoint")
        path = []
        for i, (c, r) in enumerate(d.waypoints):
            p = centre(cell_at(r, c))
            if i in d.teleports:
                p["z"] = 1.0
            path.append(p)
        first = cell_at(d.waypoints[0][1], d.waypoints[0][0])
        if first != singles["M"]:
            raise ValueError(f"{lv.name}: Doc M's route must start on the 'M'")
        docm = {"path": path, "orientations": [FACING[f] for f in d.facings], "offset": d.offset}

    xs = [c[0] for c in tile_at]
    ys = [c[1] for c in tile_at]
    lo = (min(xs), min(ys))
    size = (max(xs) - lo[0] + 1, max(ys) - lo[1] + 1)
    types, tiles = [], []
    for y in range(lo[1], lo[1] + size[1]):
        for x in range(lo[0], lo[0] + size[0]):
            t = tile_at.get((x, y))
            if t is None:
                tiles.append(-1)
                continue
            if t not in types:
                types.append(t)
            tiles.append(types.index(t))

    return {
        "version": 1,
        "chapter": lv.chapter,
        "level": lv.level,
        "bestScore": lv.par,
        "designTags": 0,
        "bounds": {
            "m_Position": {"x": lo[0], "y": lo[1], "z": 0},
            "m_Size": {"x": size[0], "y": size[1], "z": 1},
        },
        "tileTypes": types,
        "start": centre(singles["S"]),
        "start2": centre(singles["2"]) if "2" in singles else zero,
        "end": centre(singles["E"]),
        "end2": centre(singles["F"]) if "F" in singles else zero,
        "tiles": tiles,
        "collectibles": [centre(c) for c in capsules],
        "keys": [centre(c) for c in keys],
        "doors": [
            {"door": centre(cell), "trigger": centre(triggers[letter][0])} for letter, cell in leaves
        ],
        "molecularDisassemblers": [
            {"list": [centre(c) for c in pads[letter]]} for letter in sorted(pads)
        ],
        "docM": docm,
        "path": "",
        "id": "",
    }


def level_path(mode: str, lv: Level) -> str:
    return os.path.join(LEVELS, mode, lv.name + ".json")


def write(mode: str, lv: Level) -> str:
    path = level_path(mode, lv)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(build(lv), f, indent=4, ensure_ascii=False)
        f.write("\n")
    return path


def solve(solver: str, path: str, time_limit: int, table_mb: int = 64) -> dict:
    """Runs zelvane-solve --write on a level file; its one-line JSON answer."""
    out = subprocess.run(
        [solver, path, "--write", "--json", "--time-limit", str(time_limit),
         "--table-mb", str(table_mb)],
        capture_output=True,
        text=True,
        check=False,
    )
    try:
        return json.loads(out.stdout.strip().splitlines()[-1])
    except (ValueError, IndexError):
        return {"solved": False, "error": out.stderr.strip()}


def update_index(mode: str, levels: list) -> None:
    """Puts this mode's levels into assets/index.json in the given order, after every other
    entry; the other modes' entries stay as they are (the file is re-read right before)."""
    path = os.path.join(ROOT, "assets", "index.json")
    with open(path, encoding="utf-8") as f:
        index = json.load(f)
    marker = f"Levels/{mode}/"
    kept = [p for p in index["levels"] if marker not in p]
    mine = [f"Levels/{mode}/{lv.name}.json" for lv in levels]
    # The modes keep their order in the list: story, multi, demo, challenges.
    order = ["story", "multi", "demo", "challenges"]
    rank = {m: i for i, m in enumerate(order)}

    def mode_of(p):
        for m in order:
            if f"Levels/{m}/" in p:
                return rank[m]
        return len(order)

    merged = kept + mine
    merged.sort(key=mode_of)  # stable: each mode's own order is kept
    index["levels"] = merged
    with open(path, "w", encoding="utf-8") as f:
        json.dump(index, f, indent=4, ensure_ascii=False)
        f.write("\n")


def remove_stale(mode: str, levels: list) -> None:
    """Deletes level and solution files of the mode's folder that no source lists."""
    folder = os.path.join(LEVELS, mode)
    wanted = {lv.name for lv in levels}
    for name in os.listdir(folder):
        stem = name[: -len(".solution.json")] if name.endswith(".solution.json") else name[:-5]
        if name.endswith(".json") and stem not in wanted:
            os.remove(os.path.join(folder, name))


def update_texts(mode: str, texts: dict) -> None:
    """Makes the translation files hold exactly `texts` among the keys "levels.<mode>.*":
    {key: (English, French)}. Each file is read right before it is written (someone else may
    be editing other keys of the same file), and other keys keep their place."""
    prefix = f"levels.{mode}."
    for lang, column in (("en", 0), ("fr", 1)):
        path = os.path.join(ROOT, "assets", "Lang", f"{lang}.json")
        with open(path, encoding="utf-8") as f:
            doc = json.load(f)
        data = doc["data"]
        present = set()
        kept = []
        for item in data:
            key = item["key"]
            if key.startswith(prefix) and key not in texts:
                continue  # a text of this mode that no longer exists
            if key in texts:
                item = {"key": key, "value": texts[key][column]}
                present.add(key)
            kept.append(item)
        for key in sorted(texts):
            if key not in present:
                kept.append({"key": key, "value": texts[key][column]})
        doc["data"] = kept
        with open(path, "w", encoding="utf-8") as f:
            json.dump(doc, f, indent=4, ensure_ascii=False)
            f.write("\n")


def default_solver() -> str:
    for build in ("other", "release", "dev"):
        p = os.path.join(ROOT, "build", build, "bin", "zelvane-solve")
        if os.path.exists(p):
            return p
    return "zelvane-solve"


def main(mode: str, levels: list, texts: Optional[dict] = None, argv=None) -> int:
    ap = argparse.ArgumentParser(description=f"Writes the {mode} levels from their pictures.")
    ap.add_argument("--solve", action="store_true", help="run zelvane-solve --write on each")
    ap.add_argument("--solver", default=default_solver())
    ap.add_argument("--only", nargs="*", help="level names to write (default: all)")
    ap.add_argument("--no-index", action="store_true", help="leave assets/index.json alone")
    ap.add_argument("--no-texts", action="store_true", help="leave the translation files alone")
    args = ap.parse_args(argv)
    chosen = [lv for lv in levels if not args.only or lv.name in args.only]
    status = 0
    for lv in chosen:
        path = write(mode, lv)
        if not args.solve:
            print(f"{mode}/{lv.name}: written (par {lv.par})")
            continue
        r = solve(args.solver, path, lv.time_limit, lv.table_mb)
        if not r.get("solved"):
            print(f"{mode}/{lv.name}: NOT SOLVED {r}")
            status = 1
            continue
        note = "" if r["turns"] == lv.par else f"  <- par in the source is {lv.par}"
        proof = "proved" if r["optimal"] else "NOT PROVED"
        print(f"{mode}/{lv.name}: {r['turns']} turns, {proof}, {r['seconds']:.1f} s  "
              f"{r['moves']} {r.get('moves2', '')}{note}")
        if r["turns"] != lv.par or not r["optimal"]:
            status = 1
    if not args.only:
        remove_stale(mode, levels)
    if not args.no_index:
        update_index(mode, levels)
    if texts is not None and not args.no_texts:
        update_texts(mode, texts)
    return status


if __name__ == "__main__":
    sys.exit("run multi.py, demo.py or challenges.py")
