#!/usr/bin/env python3
"""The contact sheet of the shipped levels: docs/levels.md and one picture per level.

For every level of assets/index.json, in index order and grouped by mode and chapter, it
draws the level with zelvane-render into docs/levels/<level id>.png (optimised with optipng
when that is installed) and lists its mechanics, its par (bestScore) and whether the stored
solution is proved the shortest. Pictures of levels that are no longer listed are removed.
Run it again whenever levels change:

    python3 tools/levels/contact_sheet.py [--render PATH] [--size 220x180]

The mechanics are read off the level file; the one-line idea comes from the level sources
(tools/levels/multi.py, demo.py, challenges.py, and any other mode script whose levels carry
an `idea`).
"""

from __future__ import annotations

import argparse
import glob
import importlib
import json
import os
import shutil
import subprocess
import sys
from collections import OrderedDict

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
ASSETS = os.path.join(ROOT, "assets")
DOCS = os.path.join(ROOT, "docs")
PICTURES = os.path.join(DOCS, "levels")
MODES = ["story", "multi", "demo", "challenges"]


def level_id(path: str) -> str:
    """The game's id of a level path: Levels/story/debut.json -> levels.story.debut."""
    stem = path[: -len(".json")] if path.endswith(".json") else path
    return stem.replace("/", ".").replace("\\", ".").lower()


def mode_of(path: str) -> str:
    for m in MODES:
        if m in path:
            return m
    return "other"


def ideas() -> dict:
    """{level id: idea} from the mode scripts that describe their levels."""
    found = {}
    sys.dont_write_bytecode = True  # no __pycache__ beside the sources
    sys.path.insert(0, HERE)
    for script in sorted(glob.glob(os.path.join(HERE, "*.py"))):
        name = os.path.splitext(os.path.basename(script))[0]
        if name in ("contact_sheet", "level_ascii"):
            continue
        try:
            module = importlib.import_module(name)
        except (Exception, SystemExit) as e:  # a script being edited must not stop the sheet
            print(f"contact sheet: {name}.py not read ({e})", file=sys.stderr)
            continue
        for lv in getattr(module, "LEVELS", []) or []:
            idea = getattr(lv, "idea", "")
            if idea:
                lid = getattr(lv, "id", None) or f"levels.{name}.{lv.name}"
                found[lid.lower()] = idea
    return found


def mechanics(data: dict) -> list:
    """What a level holds, as short phrases."""
    out = []
    two = data.get("start2", {}).get("x", 0) != 0 or data.get("start2", {}).get("y", 0) != 0
    if two:
        second_exit = data.get("end2", {}).get("x", 0) != 0 or data.get("end2", {}).get("y", 0) != 0
        out.append("two heroes, " + ("two exits" if second_exit else "one shared exit"))

    def count(n, one, many):
        if n:
            out.append(one if n == 1 else f"{n} {many}")

    count(len(data.get("collectibles", [])), "a capsule", "capsules")
    count(len(data.get("doors", [])), "a door", "doors")
    if "holo" in data.get("tileTypes", []):
        holo = data["tileTypes"].index("holo")
        if holo in data.get("tiles", []):
            out.append("holographic walls")
    count(len(data.get("molecularDisassemblers", [])), "teleporter pads", "pad groups")
    if data.get("docM", {}).get("path"):
        out.append("Doc M")
    count(len(data.get("keys", [])), "a key", "keys")
    return out or ["echoes alone"]


def render(tool: str, level_file: str, picture: str, size: str) -> bool:
    r = subprocess.run([tool, level_file, picture, "--size", size, "--assets", ASSETS],
                       capture_output=True, text=True, check=False)
    if r.returncode != 0:
        print(f"contact sheet: {level_file}: {r.stderr.strip()}", file=sys.stderr)
        return False
    if shutil.which("optipng"):
        subprocess.run(["optipng", "-quiet", "-o2", "-strip", "all", picture], check=False)
    return True


def default_render() -> str:
    """A built zelvane-render: the release or dev preset's, else the newest other build's."""
    for build in ("release", "dev"):
        p = os.path.join(ROOT, "build", build, "bin", "zelvane-render")
        if os.path.exists(p):
            return p
    built = glob.glob(os.path.join(ROOT, "build", "*", "bin", "zelvane-render"))
    plain = [p for p in built if "asan" not in p] or built  # sanitizer builds are slow
    if plain:
        return max(plain, key=os.path.getmtime)
    return shutil.which("zelvane-render") or "zelvane-render"


def cell(text: str) -> str:
    return text.replace("|", "\\|")


def main(argv=None) -> int:
    ap = argparse.ArgumentParser(description="Writes docs/levels.md and docs/levels/*.png.")
    ap.add_argument("--render", default=default_render(), help="the zelvane-render program")
    ap.add_argument("--size", default="220x180", help="picture size (default 220x180)")
    args = ap.parse_args(argv)

    with open(os.path.join(ASSETS, "index.json"), encoding="utf-8") as f:
        paths = json.load(f)["levels"]
    known = ideas()
    with open(os.path.join(ASSETS, "Lang", "en.json"), encoding="utf-8") as f:
        english = {item["key"]: item["value"] for item in json.load(f)["data"]}
    os.makedirs(PICTURES, exist_ok=True)

    # mode -> chapter -> rows
    groups = OrderedDict((m, OrderedDict()) for m in MODES)
    failures = 0
    wanted = set()
    for path in paths:
        file = os.path.join(ASSETS, path)
        with open(file, encoding="utf-8") as f:
            data = json.load(f)
        lid = level_id(path)
        picture = os.path.join(PICTURES, lid + ".png")
        wanted.add(os.path.basename(picture))
        if not render(args.render, file, picture, args.size):
            failures += 1
        solution_file = file[: -len(".json")] + ".solution.json"
        proved = "no solution"
        if os.path.exists(solution_file):
            with open(solution_file, encoding="utf-8") as f:
                proved = "yes" if json.load(f).get("optimal") else "**no**"
        things = ", ".join(mechanics(data))
        idea = known.get(lid, "")
        row = (
            f"| ![{lid}](levels/{lid}.png) | {data.get('chapter', '')}-{data.get('level', '')}"
            f"<br>`{os.path.basename(path)}` | {cell(things)}"
            + (f"<br>{cell(idea)}" if idea else "")
            + f" | {data.get('bestScore', 0)} | {proved} |"
        )
        chapters = groups.setdefault(mode_of(path), OrderedDict())
        chapters.setdefault(data.get("chapter", "") or "--", []).append(row)

    for name in os.listdir(PICTURES):
        if name.endswith(".png") and name not in wanted:
            os.remove(os.path.join(PICTURES, name))

    lines = [
        "# The shipped levels",
        "",
        "Every level of `assets/index.json`, in play order, grouped by mode and chapter: its",
        "picture (drawn by `zelvane-render`), what it holds, its par (`bestScore`, the shortest",
        "win found by `zelvane-solve`) and whether that win is proved the shortest. This page and",
        "`docs/levels/` are written by `python3 tools/levels/contact_sheet.py`: run it again after",
        "changing levels (it needs a built `zelvane-render`; `optipng` makes the pictures smaller).",
        "",
    ]
    total = 0
    for mode, chapters in groups.items():
        if not chapters:
            continue
        count = sum(len(rows) for rows in chapters.values())
        total += count
        lines += [f"## {mode} ({count} levels)", ""]
        for chapter, rows in chapters.items():
            title = english.get(f"levels.{mode}.chapter{chapter}-title", "")
            lines += [
                f"### Chapter {chapter}" + (f": {title}" if title else ""),
                "",
                "| picture | chapter-level, file | mechanics | par | proved |",
                "|---|---|---|---|---|",
                *rows,
                "",
            ]
    with open(os.path.join(DOCS, "levels.md"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    size = sum(os.path.getsize(os.path.join(PICTURES, n)) for n in os.listdir(PICTURES))
    print(f"contact sheet: {total} levels, pictures {size // 1024} KB, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
