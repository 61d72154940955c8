#!/usr/bin/env python3
"""The demo levels: a taste of the game in six rooms (walking, capsules, a door, a
holographic wall, teleporters, then all of them at once).

    python3 tools/levels/demo.py            # writes assets/Levels/demo/*.json and the index
    python3 tools/levels/demo.py --solve    # also proves each optimum (zelvane-solve --write)
"""

import sys

from level_ascii import Level, main

LEVELS = [
    Level(
        "01_taste01",
        [
            "########",
            "#S.....#",
            "######.#",
            "#%%%%#.#",
            "######.#",
            "#E~....#",
            "########",
        ],
        origin=(-4, -4),
        chapter="01",
        level="01",
        par=14,
        idea="Walk to the exit; at turn 6 your first echo appears at the start.",
    ),
    Level(
        "01_taste02",
        [
            "#########",
            "#c..#..c#",
            "#.#.#.#.#",
            "#S..~..E#",
            "#########",
        ],
        origin=(-5, -2),
        chapter="01",
        level="02",
        par=15,
        idea="Both capsules open the exit; one wait keeps you out of the new echo's sight.",
    ),
    Level(
        "01_taste03",
        [
            "##########",
            "#S..T...E#",
            "#.#.######",
            "#...t%%%%#",
            "##########",
        ],
        origin=(-5, -2),
        chapter="01",
        level="03",
        par=16,
        idea="Stand on the plate long enough that your echo holds the door for you.",
    ),
    Level(
        "01_taste04",
        [
            "###########",
            "#S..t..T.E#",
            "#.####HH###",
            "#..~.%%%###",
            "###########",
        ],
        origin=(-6, -2),
        chapter="01",
        level="04",
        par=12,
        idea="Wait inside the holographic wall while your echo holds the door.",
    ),
    Level(
        "01_taste05",
        [
            "##########",
            "#S...p#.c#",
            "#.##.##..#",
            "#~..%#p..#",
            "#######.##",
            "#E.p...%##",
            "##########",
        ],
        origin=(-5, -3),
        chapter="01",
        level="05",
        par=15,
        idea="Three pads in a ring; take the capsule without meeting the echo that follows you through.",
    ),
    Level(
        "01_taste06",
        [
            "###########",
            "#S.t..#..c#",
            "#.###p#.#.#",
            "#..~..#p.H#",
            "########T##",
            "#E.......%#",
            "###########",
        ],
        origin=(-6, -3),
        chapter="01",
        level="06",
        par=23,
        idea="The second echo holds the door; hide in the glass when the first one comes through the pads.",
    ),
]

# {key: (English, French)}. Level lines: the hero's are shown one per completed loop, "echo:"
# lines on the map's echo tiles ('~'). Chapter 10 is the closing scene's text.
TEXTS = {
    "levels.demo.chapter01-title": ("A Taste of the Loop", "Un avant-goût de la boucle"),
    "levels.demo.chapter01-text": (
        "Doc: One night in Doc M's lab, six rooms to cross.\n\n"
        "Echo: Every six turns, one more of us.",
        "Doc: Une nuit dans le labo du Doc M, six salles à traverser.\n\n"
        "Echo: Tous les six tours, un de nous de plus.",
    ),
    "levels.demo.chapter10-title": ("The Night Is Young", "La nuit ne fait que commencer"),
    "levels.demo.chapter10-text": (
        "Doc: Six rooms, and already a crowd of me behind every door.\n\n"
        "Echo: We are still walking. We will wait for you.\n\n"
        "Doc2: A fine first night, assistant. The real experiment starts in the full lab.\n\n"
        "Doc: The full lab... How many of me will there be?",
        "Doc: Six salles, et déjà une foule de moi derrière chaque porte.\n\n"
        "Echo: Nous marchons encore. Nous vous attendrons.\n\n"
        "Doc2: Une belle première nuit, mon assistant. La vraie expérience commence dans le "
        "labo complet.\n\n"
        "Doc: Le labo complet... Combien de moi y aura-t-il\u00a0?",
    ),
    "levels.demo.01_taste0100": (
        "Six turns... and someone is standing at the start. Me?",
        "Six tours... et quelqu'un se tient au départ. Moi\u00a0?",
    ),
    "levels.demo.01_taste0101": (
        "echo: Walk on. Never walk back.",
        "echo: Avance. Ne reviens jamais sur tes pas.",
    ),
    "levels.demo.01_taste0200": (
        "The exit stays locked until every capsule is taken.",
        "La sortie reste verrouillée tant qu'il reste une capsule.",
    ),
    "levels.demo.01_taste0201": (
        "echo: Each time the loop closes, we look ahead.",
        "echo: À chaque fin de boucle, nous regardons devant nous.",
    ),
    "levels.demo.01_taste0300": (
        "The plate holds the door, but only while someone stands on it.",
        "La plaque tient la porte, mais seulement tant que quelqu'un s'y tient.",
    ),
    "levels.demo.01_taste0301": (
        "Someone like me, six turns ago.",
        "Quelqu'un comme moi, il y a six tours.",
    ),
    "levels.demo.01_taste0400": (
        "Inside the glowing wall, nobody can see me.",
        "Dans le mur lumineux, personne ne me voit.",
    ),
    "levels.demo.01_taste0401": (
        "echo: We saw nothing. We never do, in there.",
        "echo: Nous n'avons rien vu. Là-dedans, jamais.",
    ),
    "levels.demo.01_taste0500": (
        "Three pads in a ring: each one sends me to the next.",
        "Trois plateformes en boucle\u00a0: chacune m'envoie à la suivante.",
    ),
    "levels.demo.01_taste0600": (
        "Two loops from now, another me will stand on that plate.",
        "Dans deux boucles, un autre moi se tiendra sur cette plaque.",
    ),
    "levels.demo.01_taste0601": (
        "echo: When we come through the pads, be somewhere else.",
        "echo: Quand nous passerons par les plateformes, sois ailleurs.",
    ),
}

if __name__ == "__main__":
    sys.exit(main("demo", LEVELS, TEXTS))
