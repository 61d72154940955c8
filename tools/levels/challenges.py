#!/usr/bin/env python3
"""The challenge levels: two chapters of four hard rooms, opened with keys.

Chapter 01 is about plates and doors held by your own echoes: plates in dead ends, a capsule
behind a door that must be crossed twice, two plates in a row. The answers lean on the finer
rules: echoes walk through closed doors, and a step into a wall still turns you (and so
turns your echoes). Chapter 02 brings Doc M, who walks his own round and gains one more of
himself every loop: walk behind him, wait in a doorway (a hero left there is held until the
plate is pressed again), take a pad into his ring, then cross a hall full of him.

    python3 tools/levels/challenges.py            # writes the levels, the index and the texts
    python3 tools/levels/challenges.py --solve    # also proves each optimum (zelvane-solve)
"""

import sys

from level_ascii import DocM, Level, main


def room(name, rows, **options):
    """A level centred on the camera's area, its chapter and number read off its name."""
    width, height = max(len(r) for r in rows), len(rows)
    options.setdefault("origin", (-(width // 2), -(height // 2)))
    return Level(name, rows, chapter=name[:2], level=name[-2:], **options)


LEVELS = [
    # --- chapter 01: plates, doors and echoes -------------------------------------------
    room(
        "01_hard01",
        [
            "##########",
            "#S..#...c#",
            "#.#.T.##.#",
            "#t#.#..H.#",
            "#...#.##.#",
            "###.U....#",
            "#u.~#.#E##",
            "##########",
        ],
        par=20,
        idea="Two doors, two plates in dead ends: stand on each long enough for your echo to take over.",
    ),
    room(
        "01_hard02",
        [
            "###########",
            "#S.t#c...k#",
            "#.#.#.###.#",
            "#.#.T.#.#.#",
            "#.........#",
            "###.#######",
            "#E..~%%%%%#",
            "###########",
        ],
        par=24,
        idea="The capsule is behind the door: cross it twice, and come back past your own echoes (the key in the far corner costs five turns).",
    ),
    room(
        "01_hard03",
        [
            "###########",
            "#S...t#..u#",
            "#.###.#.#.#",
            "#.....T.#U#",
            "#########.#",
            "#%%%%%%~#E#",
            "###########",
        ],
        par=25,
        idea="Two plates in a row: your echo walks through the closed door to the second plate; face the wall so it does not see you.",
    ),
    room(
        "01_hard04",
        [
            "############",
            "#S...t#...u#",
            "#.###.#.##.#",
            "#.....T.#c.#",
            "#########U##",
            "#%%%%%%~#.E#",
            "############",
        ],
        par=26,
        idea="Two plates in a row again, with a capsule between the second plate and its door.",
    ),
    # --- chapter 02: Doc M's round --------------------------------------------------------
    room(
        "02_hard01",
        [
            "###########",
            "#S...#...c#",
            "#.##.#.#.##",
            "#..H...#.~#",
            "##.###.##.#",
            "#M.......E#",
            "###########",
        ],
        docm=DocM([(1, 5), (6, 5), (6, 3), (4, 3)], "RULL"),
        par=25,
        idea="Doc M walks the lower corridor, then turns up: walk right behind his back.",
    ),
    room(
        "02_hard02",
        [
            "###########",
            "#S...#...c#",
            "#.##.#.#.##",
            "#t.H...#.~#",
            "##.###.##T#",
            "#M.......E#",
            "###########",
        ],
        docm=DocM([(1, 5), (6, 5), (6, 3), (4, 3)], "RULL"),
        par=27,
        idea="The same round, and a door before the exit: an echo on the plate by the start, a wait in the doorway.",
    ),
    room(
        "02_hard03",
        [
            "############",
            "#S.p#.....c#",
            "#.#.#.###.##",
            "#k..#.#M..##",
            "#####.#.####",
            "#E..p.H....#",
            "############",
        ],
        docm=DocM([(7, 3), (9, 3), (9, 1), (5, 1), (5, 5), (9, 5)], "RULDRR"),
        par=30,
        idea="A pad to Doc M's ring: go round it behind him for the capsule, and back to the pad (the key by the start costs two turns).",
        time_limit=180,
    ),
    room(
        "02_hard04",
        [
            "############",
            "#S...H....E#",
            "#.##.##.####",
            "#.%#......c#",
            "#.##.##.##.#",
            "#.....~...M#",
            "############",
        ],
        docm=DocM([(10, 5), (4, 5), (4, 3), (6, 3)], "LURR"),
        par=28,
        idea="A hall that fills with Doc M, one more every loop: cross behind them, hide in a side passage, and back.",
        time_limit=300,
    ),
]

# {key: (English, French)}. The challenge chooser shows each chapter's title and text; the
# hero's lines are shown one per completed loop.
TEXTS = {
    "levels.challenges.chapter01-title": ("Echo Drill", "Exercice d'écho"),
    "levels.challenges.chapter01-text": (
        "Doc: Four locked rooms. Doc M calls them exercises.\n\n"
        "Echo: Stand on the plate. Walk away. We will stand there for you.",
        "Doc: Quatre salles verrouillées. Le Doc M appelle ça des exercices.\n\n"
        "Echo: Monte sur la plaque. Pars. Nous y monterons pour toi.",
    ),
    "levels.challenges.chapter02-title": ("Doc M's Round", "La ronde du Doc M"),
    "levels.challenges.chapter02-text": (
        "Doc2: I make my round of the lab every night. Several times, it seems.\n\n"
        "Doc: Every loop there is one more of him. Stay out of his sight.",
        "Doc2: Je fais ma ronde du labo chaque nuit. Plusieurs fois, semble-t-il.\n\n"
        "Doc: À chaque boucle, il y en a un de plus. Reste hors de sa vue.",
    ),
    "levels.challenges.01_hard0100": (
        "One plate for each door. I cannot stand on both.",
        "Une plaque pour chaque porte. Je ne peux pas me tenir sur les deux.",
    ),
    "levels.challenges.01_hard0200": (
        "Through the door, take the capsule, and back through it again.",
        "Passer la porte, prendre la capsule, et la repasser.",
    ),
    "levels.challenges.01_hard0300": (
        "My echo walks straight through the closed door. Doors mean nothing to it.",
        "Mon écho traverse la porte fermée. Les portes ne comptent pas pour lui.",
    ),
    "levels.challenges.01_hard0301": (
        "echo: Turn your back to us, and we will never see you.",
        "echo: Tourne-nous le dos, et nous ne te verrons jamais.",
    ),
    "levels.challenges.01_hard0400": (
        "The capsule sits between the plate and its door. Of course it does.",
        "La capsule est entre la plaque et sa porte. Évidemment.",
    ),
    "levels.challenges.02_hard0100": (
        "Doc M never looks back. I hope.",
        "Le Doc M ne se retourne jamais. J'espère.",
    ),
    "levels.challenges.02_hard0101": (
        "echo: We walked behind him too. Closer.",
        "echo: Nous aussi, nous avons marché derrière lui. De plus près.",
    ),
    "levels.challenges.02_hard0200": (
        "Stuck in the doorway, and the plate is far behind me.",
        "Coincé dans l'embrasure, et la plaque est loin derrière moi.",
    ),
    "levels.challenges.02_hard0300": (
        "He walks in circles. So do I, it seems.",
        "Il tourne en rond. Moi aussi, on dirait.",
    ),
    "levels.challenges.02_hard0400": (
        "One Doc M was enough. Now he fills the hall.",
        "Un Doc M suffisait. Maintenant, il remplit la salle.",
    ),
    "levels.challenges.02_hard0401": (
        "echo: Between two of him there is always room for one of us.",
        "echo: Entre deux de lui, il y a toujours de la place pour l'un de nous.",
    ),
}

if __name__ == "__main__":
    sys.exit(main("challenges", LEVELS, TEXTS))
