#!/usr/bin/env python3
"""The two-hero levels ('S' hero one, '2' hero two; 'E' hero one's exit, 'F' hero two's; no
'F' means both share 'E'). Both heroes move in the same turn and both leave echoes, so the
proofs search 25 move pairs a turn: the levels stay narrow and short.

    python3 tools/levels/multi.py            # writes assets/Levels/multi/*.json and the index
    python3 tools/levels/multi.py --solve    # also proves each optimum (zelvane-solve --write)
"""

import sys

from level_ascii import Level, main

LEVELS = [
    Level(
        "01_duo01",
        [
            "##########",
            "#S...T.u.#",
            "########.#",
            "#2.t~.U.E#",
            "##########",
        ],
        origin=(-5, -2),
        chapter="01",
        level="01",
        par=10,
        idea="Shared exit: hero two holds the first door, then hero one holds the second.",
    ),
    Level(
        "01_duo02",
        [
            "###########",
            "#F#.###.#E#",
            "#.S.....2.#",
            "###########",
        ],
        origin=(-6, -1),
        chapter="01",
        level="02",
        par=11,
        idea="Two exits, one corridor: step aside when the echoes appear and let the other's echo pass.",
    ),
    Level(
        "01_duo03",
        [
            "###########",
            "#S.c#...c.#",
            "#.p.#.###.#",
            "#2..#..p.E#",
            "###########",
        ],
        origin=(-6, -2),
        chapter="01",
        level="03",
        par=12,
        idea="Shared exit: one pad pair for two heroes, a capsule on each side.",
    ),
    Level(
        "01_duo04",
        [
            "###########",
            "#S.H..T..E#",
            "#.##.######",
            "#..H.#..c.#",
            "######.##.#",
            "#2..t....F#",
            "###########",
        ],
        origin=(-6, -3),
        chapter="01",
        level="04",
        par=13,
        idea="Two exits: hero one waits in the glass for hero two's echo to open the door.",
    ),
    Level(
        "01_duo05",
        [
            "###########",
            "#S...T...E#",
            "###.#######",
            "#2..t%%%%%#",
            "###########",
        ],
        origin=(-6, -2),
        chapter="01",
        level="05",
        par=14,
        idea="Shared exit: hero two's echo holds the door for both heroes at once.",
    ),
    Level(
        "01_duo06",
        [
            "###########",
            "#S..t#...F#",
            "####.#H####",
            "#2..T.....#",
            "#######.#E#",
            "###########",
        ],
        origin=(-6, -3),
        chapter="01",
        level="06",
        par=16,
        idea="Two exits: hero one holds the door for hero two, its echo holds it for itself.",
        time_limit=300,
    ),
]

# {key: (English, French)}. Chapter 10 is the closing scene's text.
TEXTS = {
    "levels.multi.chapter01-title": ("Two on the Night Shift", "Deux de garde"),
    "levels.multi.chapter01-text": (
        "Doc: Someone else is on the night shift tonight.\n\n"
        "Echo: Two of you. Twice as many of us.",
        "Doc: Quelqu'un d'autre est de garde cette nuit.\n\n"
        "Echo: Deux de vous. Deux fois plus de nous.",
    ),
    "levels.multi.chapter10-title": ("Side by Side", "Côte à côte"),
    "levels.multi.chapter10-text": (
        "Doc: Two of us, and every step we took still walking behind us.\n\n"
        "Echo: We held the doors. You held your nerve.\n\n"
        "Doc2: Two assistants in one loop! I shall need a bigger notebook.\n\n"
        "Doc: Next time, Doc M, you stand on the plate.",
        "Doc: Nous deux, et chacun de nos pas qui marche encore derrière nous.\n\n"
        "Echo: Nous avons tenu les portes. Vous avez tenu bon.\n\n"
        "Doc2: Deux assistants dans une seule boucle\u00a0! Il me faudra un plus grand "
        "carnet.\n\n"
        "Doc: La prochaine fois, Doc M, c'est vous qui montez sur la plaque.",
    ),
    "levels.multi.01_duo0100": (
        "You take the first plate, I take the second. Then we meet at the exit.",
        "Tu prends la première plaque, je prends la seconde. On se retrouve à la sortie.",
    ),
    "levels.multi.01_duo0200": (
        "One corridor, two of us, and soon four. Someone has to step aside.",
        "Un couloir, nous deux, et bientôt quatre. Il faudra que quelqu'un s'écarte.",
    ),
    "levels.multi.01_duo0300": (
        "One pair of pads for both of us. Mind whose echo comes out of it.",
        "Une seule paire de plateformes pour nous deux. Attention à l'écho qui en sort.",
    ),
    "levels.multi.01_duo0400": (
        "I will wait inside the glowing wall. Your echo knows where the plate is.",
        "J'attends dans le mur lumineux. Ton écho sait où est la plaque.",
    ),
    "levels.multi.01_duo0500": (
        "One echo on the plate, and the door stays open for both of us.",
        "Un écho sur la plaque, et la porte reste ouverte pour nous deux.",
    ),
    "levels.multi.01_duo0600": (
        "I hold the door for you now. Later, my echo holds it for me.",
        "Je te tiens la porte maintenant. Plus tard, mon écho me la tiendra.",
    ),
}

if __name__ == "__main__":
    sys.exit(main("multi", LEVELS, TEXTS))
