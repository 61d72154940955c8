#!/usr/bin/env python3
"""The story mode's levels and texts, as readable sources.

Every story level is drawn here as ASCII (the legend of engine/level/ascii_level.h) with its
options; this script turns them into assets/Levels/story/<chapter>_<name><level>.json exactly
as levelFromAscii would, lists them in assets/index.json (story entries only, other modes'
lines untouched) and writes the story texts (levels.story.*) into assets/Lang/en.json and
fr.json (story keys only; every other key is left as it is).

    tools/levels/story.py                # write the levels, the index and the texts
    tools/levels/story.py --solve        # ... then solve the changed or unsolved levels
    tools/levels/story.py --solve-all    # ... then solve every level again
    tools/levels/story.py --show         # print the pictures (--only NAME... for a few)
    tools/levels/story.py --keys         # what taking each key costs
    tools/levels/story.py --self-test    # the encoding against the C++ reader's fixture
    tools/levels/story.py --only 02_capsule03 --solve   # one level (file name, no .json)

A level's `answer` is the win stored for it when it is as short as the proved optimum and
the real game plays it to a win (a hint that waits reads better than one that bumps).

A level whose file is unchanged apart from bestScore keeps its bestScore; a changed one gets
bestScore 0 until it is solved again (zelvane-solve --write, which also writes the solution).
The index lists a story level once it is solved; files that no level here draws are removed.
debut.json is drawn here for reference only and never written.
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ASSETS = os.path.join(ROOT, "assets")
STORY = os.path.join(ASSETS, "Levels", "story")
SOLVER_TIME = 120

UP, RIGHT, LEFT, DOWN = 0, 1, 2, 3


class Level:
    """One level: a picture, its place in the story and, with an 'M', Doc M's route.

    docm: (waypoints, offset); each waypoint is (x, y, facing) or (x, y, facing, 1) for the
    start of a teleport segment, in world cells.
    """

    def __init__(self, chapter, level, name, rows, origin=None, docm=None, file=None, lines=(),
                 answer=None):
        self.chapter, self.level, self.name = chapter, level, name
        width = max(len(r) for r in rows)
        # Centred on the camera's area, x in [-6, 6) and y in [-5, 5).
        self.origin = origin or (-(width // 2), -(len(rows) // 2))
        self.rows, self.docm = rows, docm
        self.file = file or "%s_%s%s.json" % (chapter, name, level)
        self.lines = lines  # in-level dialog: (english, french) pairs, in order
        # The win to store when it is as short as the proved optimum (a cleaner hint than the
        # solver's own, which may bump into walls where a wait reads better).
        self.answer = answer

    @property
    def path(self):
        return "Levels/story/" + self.file

    @property
    def id(self):
        return self.path[: -len(".json")].replace("/", ".").lower()


# --- the levels ---------------------------------------------------------------------------

LEVELS = []


def level(*args, **kwargs):
    LEVELS.append(Level(*args, **kwargs))


# Chapter 01: walking, and the loop. Echoes see two cells ahead, over crates but not through
# walls; a crate in front of you is a promise that your echo will look past it.

level("01", "01", "debut", file="debut.json", rows=[
    "##########",
    "#S......%#",
    "#.######.#",
    "#.#~....##",
    "#...##..E#",
    "##########",
])

# The fork at the start: towards the crate, your first echo sees you past it; the way below
# is as short. The key waits on the crate's side, one wait away.
level("01", "02", "loop", rows=[
    "##########",
    "###.k.####",
    "###.#.#%##",
    "##S.%..E##",
    "##.##.####",
    "#%.~..####",
    "##########",
])

# The same trap in the middle of the way: at the corner, step down before you turn.
level("01", "03", "loop", rows=[
    "###########",
    "#S...##..E#",
    "####..%.###",
    "####..#.###",
    "#####~..###",
    "###########",
])

# Two forks: left at turn 5 and down at turn 17 walk into your echo's sight.
level("01", "04", "loop", rows=[
    "############",
    "#########S##",
    "#########.##",
    "##.....##.##",
    "#...##.##.##",
    "#.#%##.%..##",
    "#...##.#..##",
    "###E##...###",
    "############",
])

# Down at turn 3 is a dead end. Further on, the way comes back to look at the start over a
# crate: the echo that set out at turn 12 stands behind it at turn 15. Let one turn pass
# after the fork, and you cross its gaze a turn after it has turned away.
level("01", "05", "loop", answer="RRURRRUUUULLDWDLLLUU", rows=[
    "##########",
    "##E##...##",
    "##.##.#.##",
    "##....#.##",
    "####%##.##",
    "####....##",
    "##S..#####",
    "####~#####",
    "##########",
])

# Two crates, two glances of the first echo: it looks over the lower one at turn 9 and over
# the upper one at turn 13 or 14. One wait, at turn 9 and nowhere else, slips past both (a
# wait keeps the echo looking where it looked). The key is a step aside instead of the wait.
level("01", "06", "loop", answer="RRURRUULWLUURRRRR", rows=[
    "##########",
    "###..~..E#",
    "###.#%####",
    "###...k###",
    "###%#.####",
    "###...####",
    "#S..######",
    "##########",
])


# Chapter 02: capsules. The exit stays locked until every capsule is taken, and going back
# the way you came walks you into your own echo: a route is a loop, not a dead end.

# The capsule beside the way: fetched and back, your echo sees you; the top way takes it.
level("02", "01", "capsule", rows=[
    "##########",
    "#...c...%#",
    "#.##.##.##",
    "#S.....~E#",
    "##########",
])

# Two capsules, two loops: one order walks through. The key asks for a third loop.
level("02", "02", "capsule", rows=[
    "##########",
    "#..c#..k.#",
    "#.#.#.##.#",
    "#S#...c#.#",
    "#.#.#.##.#",
    "#...#...E#",
    "##########",
])

# A capsule in a corner: one step in and out is all an echo allows.
level("02", "03", "capsule", rows=[
    "##########",
    "#c....#..#",
    "#.##.~#.##",
    "#.#%....c#",
    "#S.#.##.##",
    "##...#..E#",
    "##########",
])

# The small room: in, round and out again takes six turns, and six turns after you came in
# your echo comes in too. Waiting before the room changes nothing; one wait inside does.
# The key is a step off the way out.
level("02", "04", "capsule", answer="RRRRRURLWLDDDRRR", rows=[
    "##########",
    "#####..c##",
    "#S......%#",
    "#%###.####",
    "####k.~.E#",
    "##########",
])

# Three capsules: the room again (with its wait), then a long way round the lower rooms.
level("02", "05", "capsule", answer="RRRRRULLWDDDDLLLDDRRRURRRLLD", rows=[
    "##########",
    "####..c###",
    "#S.....%##",
    "####.#####",
    "####.#####",
    "#c.....%##",
    "#.##...c##",
    "#.~..E####",
    "##########",
])

# The ring: the exit is a step away, the capsules at the far corners. The key waits in the
# middle room, where the echoes cross.
level("02", "06", "capsule", rows=[
    "###########",
    "#c...#...c#",
    "#.##...##.#",
    "#.#k.S..#.#",
    "#.##...##.#",
    "#....E....#",
    "###########",
])


# Chapter 03: doors. A door is open while someone stands on its trigger, and the someone is
# your echo six turns later; stand there as long as you need the door.

# The first door: stand on the plate, then wait by the door for your echo to hold it.
level("03", "01", "door", answer="RDWWWWRWRRRRR", rows=[
    "##########",
    "#S..#....#",
    "#.t.T..~E#",
    "#...#....#",
    "##########",
])

# The echo on the plate faces where you stepped on it: from the left it watches the door.
level("03", "02", "door", answer="RRDDWWWRRWRRR", rows=[
    "##########",
    "#S..######",
    "#.#.#%####",
    "#..t..T.E#",
    "##########",
])

# Two plates: the first echo holds both, one after the other. Step off the first plate before
# your echo gets there (it would find you on it), and back on from above, so that it faces
# away from the door.
level("03", "03", "door", answer="RDWWUDRWRURRRWWWRDWDD", rows=[
    "##########",
    "#S.#...u.#",
    "#.t.T.##.#",
    "#..##.##U#",
    "##%#.k.#E#",
    "##########",
])

# The far door is too far for the first echo: the second one holds it.
level("03", "04", "door", answer="RRWWDWWWRRDDDRRUU", rows=[
    "###########",
    "#S.t#..k..#",
    "#...T.###.#",
    "#.~.#.#E#.#",
    "#%###.#T#.#",
    "#####.....#",
    "###########",
])

# A capsule between two plates, and the same dance on the first one.
level("03", "05", "door", answer="RDWWUDRWRRURRRWWWRDWDD", rows=[
    "###########",
    "#S..#c..u.#",
    "#.t.T.###.#",
    "#...#.#..U#",
    "###%#...#E#",
    "###########",
])

# One plate, two doors: the first echo lets you in, the second one out.
level("03", "06", "door", answer="RRDWWWWLLLLULDDDDRRRRRR", rows=[
    "##########",
    "#c.#S..%##",
    "#..T..t###",
    "#.##.~.###",
    "#.########",
    "#.T....E##",
    "##########",
])


# Chapters 04 to 06 (holographic walls, teleporters, Doc M) are drawn in story_late.py.
import story_late  # noqa: E402  (after level(): it adds its levels and texts through it)

story_late.add(level, TEXTS_LATE := {})


# --- ASCII to the level file --------------------------------------------------------------

TILE = {" ": None, "#": "wall", "H": "holo", "%": "decoration", "~": "echo"}


def centre(cell):
    return {"x": cell[0] + 0.5, "y": cell[1] + 0.5, "z": 0.0}


def build(lv, best=0):
    """The level file's object for lv, in levelFromAscii's encoding."""
    height = len(lv.rows)
    ox, oy = lv.origin
    tiles = {}
    single = {}
    capsules, keys, triggers, leaves, pads = [], [], {}, [], {}
    for row, text in enumerate(lv.rows):
        for col, c in enumerate(text):
            cell = (ox + col, oy + height - 1 - row)
            if c not in " .#H%~S2EFckMtuvwTUVWpqr":
                raise ValueError("%s: row %d, column %d: unknown '%s'" % (lv.file, row, col, c))
            tile = TILE.get(c, "floor")
            if tile:
                tiles[cell] = tile
            if c in "S2EFM":
                if c in single:
                    raise ValueError("%s: a second '%s'" % (lv.file, c))
                single[c] = cell
            elif c == "c":
                capsules.append(centre(cell))
            elif c == "k":
                keys.append(centre(cell))
            elif c in "tuvw":
                triggers.setdefault(c, []).append(cell)
            elif c in "TUVW":
                leaves.append((c.lower(), cell))
            elif c in "pqr":
                pads.setdefault(c, []).append(cell)
    for letter, _ in leaves:
        if letter not in triggers:
            raise ValueError("%s: door %s has no trigger" % (lv.file, letter.upper()))
    for letter in triggers:
        if letter not in [l for l, _ in leaves]:
            raise ValueError("%s: trigger %s has no door" % (lv.file, letter))
    for letter, cells in pads.items():
        if len(cells) < 2:
            raise ValueError("%s: pad group %s has a single pad" % (lv.file, letter))
    if "S" not in single or "E" not in single:
        raise ValueError("%s: needs an 'S' and an 'E'" % lv.file)
    none = {"x": 0.0, "y": 0.0, "z": 0.0}
    docm = {"path": [], "orientations": [], "offset": 0}
    if ("M" in single) != (lv.docm is not None):
        raise ValueError("%s: an 'M' goes with a Doc M route" % lv.file)
    if lv.docm:
        waypoints, offset = lv.docm
        if tuple(waypoints[0][:2]) != single["M"]:
            raise ValueError("%s: Doc M's route must start on the 'M'" % lv.file)
        for w in waypoints:
            p = centre(w[:2])
            p["z"] = float(w[3]) if len(w) > 3 else 0.0
            docm["path"].append(p)
            docm["orientations"].append(w[2])
        docm["offset"] = offset
    xs = [c[0] for c in tiles]
    ys = [c[1] for c in tiles]
    lo = (min(xs), min(ys))
    size = (max(xs) - lo[0] + 1, max(ys) - lo[1] + 1)
    types, grid = [], []
    for y in range(lo[1], lo[1] + size[1]):
        for x in range(lo[0], lo[0] + size[0]):
            name = tiles.get((x, y))
            if name is None:
                grid.append(-1)
                continue
            if name not in types:
                types.append(name)
            grid.append(types.index(name))
    return {
        "version": 1,
        "chapter": lv.chapter,
        "level": lv.level,
        "bestScore": best,
        "designTags": 0,
        "bounds": {
            "m_Position": {"x": lo[0], "y": lo[1], "z": 0},
            "m_Size": {"x": size[0], "y": size[1], "z": 1},
        },
        "tileTypes": types,
        "start": centre(single["S"]) if "S" in single else none,
        "start2": centre(single["2"]) if "2" in single else none,
        "end": centre(single["E"]) if "E" in single else none,
        "end2": centre(single["F"]) if "F" in single else none,
        "tiles": grid,
        "collectibles": capsules,
        "keys": keys,
        "doors": [
            {"door": centre(cell), "trigger": centre(triggers[letter][0])}
            for letter, cell in leaves
        ],
        "molecularDisassemblers": [
            {"list": [centre(c) for c in pads[letter]]} for letter in sorted(pads)
        ],
        "docM": docm,
        "path": "",
        "id": "",
    }


def dump(obj):
    return json.dumps(obj, indent=4, ensure_ascii=False) + "\n"


def write_levels(only=None):
    """Writes every level file; returns the levels whose file changed."""
    changed = []
    for lv in LEVELS:
        if lv.file == "debut.json" or (only and lv.id not in only):
            continue
        target = os.path.join(STORY, lv.file)
        fresh = build(lv)
        if os.path.exists(target):
            with open(target, encoding="utf-8") as f:
                old = json.load(f)
            fresh["bestScore"] = old.get("bestScore", 0)
            if old == fresh:
                continue
            fresh["bestScore"] = 0
        with open(target, "w", encoding="utf-8") as f:
            f.write(dump(fresh))
        changed.append(lv)
    return changed


def remove_stale():
    wanted = {lv.file for lv in LEVELS}
    for name in sorted(os.listdir(STORY)):
        base = name.replace(".solution.json", ".json")
        if name.endswith(".json") and base not in wanted:
            os.remove(os.path.join(STORY, name))
            print("removed", name)


def write_index():
    """Puts the story levels, in order, where the story lines of the index were."""
    path = os.path.join(ASSETS, "index.json")
    with open(path, encoding="utf-8") as f:
        index = json.load(f)
    levels = index["levels"]
    at = next((i for i, p in enumerate(levels) if "story" in p), 0)
    others = [p for p in levels if "story" not in p]
    # Only levels written and solved: a level still being drawn waits outside the index, so
    # that the packaged content always has a stored win for every level it lists.
    others[at:at] = [lv.path for lv in LEVELS
                     if os.path.exists(os.path.join(STORY, lv.file)) and not unsolved(lv)]
    if others != levels:
        index["levels"] = others
        with open(path, "w", encoding="utf-8") as f:
            f.write(dump(index))


# --- texts ----------------------------------------------------------------------------------

# key -> (english, french), besides the in-level lines. Chapter introductions are paragraphs
# "Speaker: text" separated by an empty line; the speakers are Doc (the hero), Doc2 (Doc M)
# and Echo. French puts a no-break space before : ; ? and !.
TEXTS = {
    "levels.story.chapter01-title": ("The Night Shift", "La garde de nuit"),
    "levels.story.chapter01-text": (
        "Doc: Midnight, and the lab is finally quiet. Only the big machine keeps humming.\n\n"
        "Doc2: There you are, assistant. Step onto the platform, would you? A tiny test, "
        "nothing more.\n\n"
        "Echo: Don't trust the platform.\n\n"
        "Doc: Who said that? There is nobody here... except me.",
        "Doc: Minuit, et le labo est enfin calme. Seule la grande machine continue de "
        "ronronner.\n\n"
        "Doc2: Ah, vous voilà, mon assistant. Montez donc sur la plateforme. Un tout petit "
        "essai, rien de plus.\n\n"
        "Echo: Ne faites pas confiance à la plateforme.\n\n"
        "Doc: Qui a parlé\u00a0? Il n'y a personne ici... à part moi.",
    ),
    "levels.story.chapter02-title": ("Loose Capsules", "Capsules en vrac"),
    "levels.story.chapter02-text": (
        "Doc: The exit is locked, and its panel blinks: capsules missing.\n\n"
        "Doc2: Ah, my energy capsules! I dropped a few during the test. Pick them all up, "
        "would you? The doors won't open without them.\n\n"
        "Echo: Never walk back into us.\n\n"
        "Doc: Right. Every six turns another me sets off behind me. If I turn back, I walk "
        "straight into myself.",
        "Doc: La sortie est verrouillée, et son panneau clignote\u00a0: capsules manquantes.\n\n"
        "Doc2: Ah, mes capsules d'énergie\u00a0! J'en ai semé quelques-unes pendant l'essai. "
        "Ramassez-les toutes, voulez-vous\u00a0? Les portes ne s'ouvriront pas sans elles.\n\n"
        "Echo: Ne reviens jamais sur nous.\n\n"
        "Doc: D'accord. Tous les six tours, un autre moi part derrière moi. Si je fais "
        "demi-tour, je tombe nez à nez avec moi-même.",
    ),
    "levels.story.chapter03-title": ("Hold the Door", "Tenir la porte"),
    "levels.story.chapter03-text": (
        "Doc: A door with a pressure plate. It opens while I stand on the plate, and shuts "
        "the moment I step off.\n\n"
        "Doc2: Those plates are meant for two people, assistant. Luckily, tonight you are "
        "never alone.\n\n"
        "Echo: We will hold it for you. Six turns late, as always.\n\n"
        "Doc: Then I'll stand on the plate for as long as I need the door, and wait for "
        "myself.",
        "Doc: Une porte et sa plaque de pression. Elle s'ouvre tant que je me tiens sur la "
        "plaque, et se referme dès que j'en descends.\n\n"
        "Doc2: Ces plaques sont prévues pour deux personnes, mon assistant. Par chance, "
        "cette nuit, vous n'êtes jamais seul.\n\n"
        "Echo: Nous la tiendrons pour toi. Avec six tours de retard, comme toujours.\n\n"
        "Doc: Alors je resterai sur la plaque aussi longtemps que j'aurai besoin de la porte, "
        "et je m'attendrai.",
    ),
    # The closing scene, after the last story level.
    "levels.story.chapter10-title": ("Out of the Loop", "Hors de la boucle"),
    "levels.story.chapter10-text": (
        "Doc: The machine is silent. For the first time tonight, nobody walks behind me.\n\n"
        "Echo: Thank you for letting us rest. All of us.\n\n"
        "Doc2: Extraordinary work, assistant. Capsules, doors, even my own little walks: "
        "you untangled them all. Same time tomorrow?\n\n"
        "Doc: Not a chance. Tomorrow I take the day shift.",
        "Doc: La machine s'est tue. Pour la première fois cette nuit, personne ne marche "
        "derrière moi.\n\n"
        "Echo: Merci de nous laisser enfin nous reposer. Tous autant que nous sommes.\n\n"
        "Doc2: Un travail extraordinaire, mon assistant. Les capsules, les portes, et même "
        "mes petites promenades\u00a0: vous avez tout démêlé. Même heure demain\u00a0?\n\n"
        "Doc: Sûrement pas. Demain, je prends la garde de jour.",
    ),
}

# In-level lines by level file name (without ".json"), in order: the hero's lines show one
# per completed loop; "echo:" lines sit on the level's echo tiles ('~'), "doc2:" lines on
# Doc M. "{0}" is the player's lifetime turn count.
LINES = {
    "debut": [
        ("Wait... is that me, back at the start? An echo of me?",
         "Attendez... c'est moi, là-bas, au départ\u00a0? Un écho de moi\u00a0?"),
        ("echo: Keep going. Never turn back.", "echo: Continue. Ne te retourne jamais."),
    ],
    "01_loop02": [
        ("A crate won't stop my echo from seeing me. That key is a bonus, if I can reach it.",
         "Une caisse n'empêchera pas mon écho de me voir. Cette clé est un bonus, si je l'atteins."),
        ("echo: Over the crates, we see everything.",
         "echo: Par-dessus les caisses, nous voyons tout."),
    ],
    "01_loop03": [
        ("It walks where I walked, six turns behind.",
         "Il marche là où j'ai marché, six tours plus tard."),
        ("echo: Step down before you turn.", "echo: Descends avant de tourner."),
    ],
    "01_loop04": [
        ("Two of them now, each one a loop older.",
         "Ils sont deux maintenant, chacun d'une boucle plus vieux."),
        ("No shortcuts. They would see me coming.",
         "Pas de raccourci. Ils me verraient arriver."),
        ("Three... This lab is getting crowded.", "Trois... Ce labo devient bondé."),
    ],
    "01_loop05": [
        ("The way winds back towards the start. Towards them.",
         "Le chemin revient vers le départ. Vers eux."),
        ("Sometimes the best move is no move at all.",
         "Parfois, le meilleur pas, c'est de ne pas en faire."),
        ("echo: Nothing down there. We checked.", "echo: Rien, là-dessous. Nous avons vérifié."),
    ],
    "01_loop06": [
        ("echo: Wait once. Only once, and at the right place.",
         "echo: Attends une fois. Une seule, et au bon endroit."),
        ("They look where I looked. When I stop, they stop.",
         "Ils regardent là où j'ai regardé. Quand je m'arrête, ils s'arrêtent."),
        ("{0} turns in this lab, and I still surprise myself.",
         "{0} tours dans ce labo, et je me surprends encore moi-même."),
    ],
    "02_capsule01": [
        ("One capsule, and the exit unlocks.", "Une capsule, et la sortie se déverrouille."),
        ("echo: Never back the way you came.", "echo: Jamais par le chemin de l'aller."),
    ],
    "02_capsule02": [
        ("Two capsules, two loops. Choose the order, then never turn round.",
         "Deux capsules, deux boucles. Choisir l'ordre, puis ne jamais faire demi-tour."),
    ],
    "02_capsule03": [
        ("Into a corner and out again: one step, no more.",
         "Entrer dans un coin et en ressortir\u00a0: un pas, pas plus."),
        ("echo: We are right behind you.", "echo: Nous sommes juste derrière toi."),
    ],
    "02_capsule04": [
        ("Round the room and back in six turns: just when my echo walks in.",
         "Le tour de la salle et retour en six tours : pile quand mon écho y entre."),
        ("echo: Take your time. One turn is enough.",
         "echo: Prends ton temps. Un tour suffit."),
    ],
    "02_capsule05": [
        ("Three capsules, three rooms, and everyone in them is me.",
         "Trois capsules, trois salles, et tous ceux qui y passent, c'est moi."),
        ("Doc M calls this tidying up. I call it a night shift.",
         "Doc M appelle ça ranger. Moi, j'appelle ça une garde de nuit."),
    ],
    "02_capsule06": [
        ("The exit is right below me, and the capsules are as far from it as they can be.",
         "La sortie est juste sous mes pieds, et les capsules aussi loin que possible."),
        ("Doc M must have thrown them.", "Doc M a dû les lancer."),
        ("They all cross the middle room. Better be gone before they do.",
         "Ils traversent tous la salle du milieu. Mieux vaut en être parti avant eux."),
    ],
    "03_door01": [
        ("The plate holds the door open, but only while someone stands on it.",
         "La plaque garde la porte ouverte, mais seulement tant que quelqu'un se tient dessus."),
        ("Someone... like me, a few turns ago.", "Quelqu'un... comme moi, il y a quelques tours."),
        ("echo: We hold. You go.", "echo: Nous tenons. Toi, tu passes."),
    ],
    "03_door02": [
        ("My echo faces the way I stepped onto the plate.",
         "Mon écho regarde dans le sens où je suis monté sur la plaque."),
        ("From the side, it would stare right at the door.",
         "Par le côté, il fixerait la porte."),
    ],
    "03_door03": [
        ("Two plates. One echo can hold both, one after the other.",
         "Deux plaques. Un seul écho peut tenir les deux, l'une après l'autre."),
        ("It only needs me to lead the way.", "Il suffit que je lui montre le chemin."),
    ],
    "03_door04": [
        ("That door is too far. The first echo will have left the plate by the time I get there.",
         "Cette porte est trop loin. Le premier écho aura quitté la plaque quand j'y serai."),
        ("echo: The second of us will hold it.", "echo: Le deuxième d'entre nous la tiendra."),
    ],
    "03_door05": [
        ("A capsule between two doors. Doc M really drops them everywhere.",
         "Une capsule entre deux portes. Doc M les sème vraiment partout."),
        ("Stand on the plate, then step off before I catch up with myself.",
         "Monter sur la plaque, puis en descendre avant de me rattraper."),
    ],
    "03_door06": [
        ("One plate, two doors: one echo to let me in, the next one to let me out.",
         "Une plaque, deux portes\u00a0: un écho pour me faire entrer, le suivant pour me faire "
         "sortir."),
        ("echo: We always come back.", "echo: Nous revenons toujours."),
        ("{0} turns on the clock tonight. Nobody pays overtime for time loops.",
         "{0} tours au compteur cette nuit. Personne ne paie les heures sup' des boucles."),
    ],
}


def story_texts():
    """Every story text: the chapters' in chapter order, then each level's lines in play
    order. Two levels' lines under one key, or a line of a level nobody draws, is a mistake
    of the sources."""
    both = dict(TEXTS)
    both.update(TEXTS_LATE)
    texts = {k: both[k] for k in sorted(k for k in both if ".chapter" in k)}
    texts.update((k, v) for k, v in both.items() if ".chapter" not in k)
    files = {lv.file[: -len(".json")] for lv in LEVELS}
    for name in LINES:
        if name not in files:
            raise ValueError("lines for %s, which no level draws" % name)
    for lv in LEVELS:
        for i, (en, fr) in enumerate(list(lv.lines) + LINES.get(lv.file[: -len(".json")], [])):
            texts["%s%02d" % (lv.id, i)] = (en, fr)
    return texts


def write_texts():
    """Replaces every levels.story.* entry of both translation files by ours, in one write
    each, from a copy read right before."""
    texts = story_texts()
    for lang, column in (("en", 0), ("fr", 1)):
        path = os.path.join(ASSETS, "Lang", lang + ".json")
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
        entries = data["data"]
        at = next((i for i, e in enumerate(entries) if e["key"].startswith("levels.story.")),
                  len(entries))
        kept = [e for e in entries if not e["key"].startswith("levels.story.")]
        ours = [{"key": k, "value": v[column]} for k, v in texts.items()]
        at = min(at, len(kept))
        fresh = kept[:at] + ours + kept[at:]
        if fresh != entries:
            data["data"] = fresh
            with open(path, "w", encoding="utf-8") as f:
                f.write(dump(data))


# --- tools ----------------------------------------------------------------------------------


def tool(name):
    """A program of the first build folder that has it."""
    for build_dir in ("story", "release", "dev"):
        exe = os.path.join(ROOT, "build", build_dir, "bin", name)
        if os.path.exists(exe):
            return exe
    sys.exit("%s not built (cmake --build build/<dir> --target %s)" % (name, name))


def solve(lv, write=True, path=None):
    args = [tool("zelvane-solve"), path or os.path.join(STORY, lv.file), "--json",
            "--time-limit", str(SOLVER_TIME)]
    if write:
        args.append("--write")
    out = subprocess.run(args, capture_output=True, text=True).stdout.strip().splitlines()
    r = json.loads(out[-1]) if out else {}
    if write and lv.answer and r.get("solved"):
        store_answer(lv, r)
    return r


def store_answer(lv, r):
    """Replaces the stored win by the level's own answer when it wins in as many turns."""
    moves = lv.answer.replace(" ", "")
    if len(moves) != r["turns"]:
        print("%s: the answer takes %d turns, the shortest win %d" % (lv.id, len(moves),
                                                                        r["turns"]))
        return
    played = subprocess.run([tool("zelvane"), "--headless", "--level",
                             os.path.join(STORY, lv.file), "--moves", moves],
                            capture_output=True, text=True).stdout.strip().splitlines()
    outcome = json.loads(played[-1]) if played else {}
    if outcome.get("outcome") != "won" or outcome.get("turns") != r["turns"]:
        print("%s: the answer does not win: %s" % (lv.id, outcome))
        return
    target = os.path.join(STORY, lv.file[: -len(".json")] + ".solution.json")
    with open(target, "w", encoding="utf-8") as f:
        f.write(dump({"moves": moves, "moves2": "", "turns": r["turns"],
                      "optimal": bool(r.get("optimal"))}))
    r["moves"] = moves


def keys_check(levels):
    """The shortest win that also takes every key (the keys drawn as capsules), against the
    level's best: what the key costs."""
    for lv in levels:
        if not any("k" in r for r in lv.rows):
            continue
        variant = Level(lv.chapter, lv.level, lv.name, [r.replace("k", "c") for r in lv.rows],
                        lv.origin, lv.docm, lv.file)
        with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as f:
            f.write(dump(build(variant)))
        r = solve(variant, write=False, path=f.name)
        os.remove(f.name)
        with open(os.path.join(STORY, lv.file), encoding="utf-8") as f:
            best = json.load(f).get("bestScore", 0)
        print("%-28s best %s, with the key %s%s %s" % (
            lv.id, best, r.get("turns"), "" if r.get("optimal") else " (not proved)",
            r.get("moves")))


def self_test():
    """build() against the C++ picture reader: tests/level/pictures.h draws the fixture
    tests/fixtures/levels/every_object.json (every legend symbol, Doc M with a teleport)."""
    rows = ["#########", "#S..c..E#", "#.##H##.#", "#t.T.U.u#", "#%.k.p.p#", "#~.M.2.F#",
            "#q.pT.qq#", "#########"]
    route = [(0, 4, RIGHT), (3, 4, UP, 1), (-2, 8, DOWN)]
    mine = build(Level("02", "07", "every", rows, origin=(-3, 2), docm=(route, 3)))
    with open(os.path.join(ROOT, "tests", "fixtures", "levels", "every_object.json"),
              encoding="utf-8") as f:
        theirs = json.load(f)
    for member in ("bestScore", "designTags", "path", "id"):
        mine[member] = theirs[member]
    differ = [k for k in theirs if mine.get(k) != theirs[k]]
    print("self-test:", "the same level file" if not differ else "differs in %s" % differ)
    return not differ


def show(levels):
    for lv in levels:
        print("%s  chapter %s level %s  %s" % (lv.id, lv.chapter, lv.level, lv.path))
        for row in lv.rows:
            print("    " + row)


def unsolved(lv):
    """Whether the level has no stored win or no best score yet."""
    base = os.path.join(STORY, lv.file[: -len(".json")])
    if not os.path.exists(base + ".solution.json"):
        return True
    with open(base + ".json", encoding="utf-8") as f:
        return json.load(f).get("bestScore", 0) <= 0


def main():
    ap = argparse.ArgumentParser(description="Writes the story levels, index and texts.")
    ap.add_argument("--solve", action="store_true", help="solve the changed or unsolved levels")
    ap.add_argument("--solve-all", action="store_true", help="solve every level again")
    ap.add_argument("--keys", action="store_true", help="what each key costs")
    ap.add_argument("--show", action="store_true", help="print the pictures")
    ap.add_argument("--self-test", action="store_true",
                    help="check the picture encoding against the C++ reader's fixture")
    ap.add_argument("--only", nargs="*", help="level file names without .json")
    ap.add_argument("--jobs", type=int, default=3, help="solvers run at once")
    a = ap.parse_args()
    only = set("levels.story." + o for o in a.only) if a.only else None
    chosen = [lv for lv in LEVELS if not only or lv.id in only]
    if a.self_test:
        sys.exit(0 if self_test() else 1)
    if a.show:
        show(chosen)
        return
    changed = write_levels(only)
    remove_stale()
    write_texts()
    todo = [lv for lv in chosen if lv.file != "debut.json"]
    if not a.solve_all:
        todo = [lv for lv in todo if lv in changed or unsolved(lv)] if a.solve else []

    def one(lv):
        r = solve(lv)
        print("%-28s %s %s%s" % (lv.id, r.get("turns"), r.get("moves"),
                                 "" if r.get("optimal") else " (NOT PROVED)"), flush=True)

    with ThreadPoolExecutor(max(1, a.jobs)) as pool:
        list(pool.map(one, todo))
    write_index()
    if a.keys:
        keys_check(chosen)


if __name__ == "__main__":
    main()
