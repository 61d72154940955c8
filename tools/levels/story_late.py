"""Story chapters 04 to 07, drawn for story.py (which writes the files, the index and texts).

add(level, texts) is called once by story.py: level(...) takes the same arguments as there,
texts maps a translation key to its (english, french) pair.
"""

UP, RIGHT, LEFT, DOWN = 0, 1, 2, 3
FACING = {"U": UP, "R": RIGHT, "L": LEFT, "D": DOWN}


def picture_origin(rows):
    """Where story.py puts a picture by default: centred on the camera's area."""
    return (-(max(len(r) for r in rows) // 2), -(len(rows) // 2))


def route(rows, stops, offset=0):
    """Doc M's route from picture cells: stops are (column, row, facing letter) or with a
    fourth item "tp" for a teleport segment starting there; rows are counted from the top."""
    ox, oy = picture_origin(rows)
    height = len(rows)
    waypoints = []
    for stop in stops:
        col, row, facing = stop[:3]
        w = (ox + col, oy + height - 1 - row, FACING[facing])
        waypoints.append(w + (1,) if len(stop) > 3 else w)
    return (waypoints, offset)


# In-level lines, by chapter and level: hero lines appear one per completed loop, "doc2:"
# lines follow Doc M's instances. French keeps its narrow spacing before ! ? and :.
LINES = {
    "0401": [
        ("The glowing wall lets me through. Inside it, nobody sees me.",
         "Le mur lumineux me laisse passer. Dedans, personne ne me voit."),
        ("Out in the open, back in the glass.",
         "Aller à découvert, revenir dans le verre."),
    ],
    "0402": [
        ("Just past the corner, a niche of light. Room for one.",
         "Juste après le coin, une niche de lumière. Une place, pas plus."),
    ],
    "0403": [
        ("On the plate, my echo looks straight down the corridor. I'll wait where its eyes "
         "can't reach.",
         "Sur la plaque, mon écho regarde droit dans le couloir. J'attendrai là où ses yeux ne "
         "portent pas."),
        ("echo: We only ever see what you saw.",
         "echo: Nous ne voyons que ce que tu as vu."),
    ],
    "0404": [
        ("A door of glass at the top. Through it, and back again unseen.",
         "Une porte de verre en haut. La traverser, et revenir sans être vu."),
    ],
    "0405": [
        ("My echo keeps the plate down. The glass keeps its eyes off me.",
         "Mon écho maintient la plaque. Le verre détourne son regard."),
    ],
    "0406": [
        ("{0} turns in this lab, and I still bump into my own past.",
         "{0} tours dans ce labo, et je tombe encore sur mon propre passé."),
    ],
    "0501": [
        ("The pad took me apart and put me back. Everything seems to be here.",
         "La plateforme m'a défait puis refait. Tout a l'air d'être là."),
        ("My echo comes through the same pad. Better be gone by then.",
         "Mon écho passera par la même plateforme. Mieux vaut être parti."),
    ],
    "0502": [
        ("Three pads, one ring. Each sends me on to the next.",
         "Trois plateformes, un anneau. Chacune m'envoie à la suivante."),
    ],
    "0503": [
        ("A pad is a head start. My echo gets the same one, six turns late.",
         "Une plateforme, c'est de l'avance. Mon écho a la même, six tours plus tard."),
        ("echo: Wherever the pads take you, we follow.",
         "echo: Où que t'emmènent les plateformes, nous suivons."),
    ],
    "0504": [
        ("In, out, and never the same way twice.",
         "Entrer, sortir, et jamais deux fois par le même chemin."),
    ],
    "0505": [
        ("Two pairs of pads: down to the capsules, up to the exit.",
         "Deux paires de plateformes\u00a0: en bas les capsules, en haut la sortie."),
    ],
    "0506": [
        ("The long way round is the only way round.",
         "Le long détour est le seul chemin."),
    ],
    "0601": [
        ("doc2: Up, down, up, down. Someone has to keep an eye on this shaft.",
         "doc2: En haut, en bas, en haut, en bas. Il faut bien surveiller ce puits."),
        ("If Doc M sees me, the loop breaks. I'll wait for his back.",
         "Si Doc M me voit, la boucle casse. J'attendrai qu'il me tourne le dos."),
    ],
    "0602": [
        ("doc2: I shall stand right here, on this little plate. For science.",
         "doc2: Je vais me tenir ici, sur cette petite plaque. Pour la science."),
        ("While he stands on his plate, my door stays open.",
         "Tant qu'il reste sur sa plaque, ma porte reste ouverte."),
    ],
    "0603": [
        ("doc2: How odd. In the glass I see nothing at all.",
         "doc2: Curieux. Dans le verre, je ne vois plus rien du tout."),
        ("In the glass he is as blind as I am hidden.",
         "Dans le verre, il est aussi aveugle que je suis caché."),
    ],
    "0604": [
        ("doc2: Through the pad, round the block, and off I go. Don't mind me, assistant.",
         "doc2: Par la plateforme, le tour du bloc, et je m'en vais. Ne faites pas attention à "
         "moi, assistant."),
        ("He comes out of the very pad I need. I'll go round the other way.",
         "Il sort justement de la plateforme qu'il me faut. Je passerai par l'autre côté."),
    ],
    "0605": [
        ("doc2: Oh, a capsule! I'll carry it to the exit for you.",
         "doc2: Oh, une capsule\u00a0! Je vous l'apporte à la sortie."),
        ("Or I fetch it myself, if I'm quick.",
         "Ou je vais la chercher moi-même, si je suis rapide."),
        ("echo: He walks his loop. We walk yours.",
         "echo: Il marche sa boucle. Nous marchons la tienne."),
    ],
    "0606": [
        ("doc2: Nearly done, assistant. One last door, and I'll hold it for you.",
         "doc2: Presque fini, assistant. Une dernière porte, et je vous la tiens."),
        ("Pads, glass, doors and a crowd of Doc Ms. What a night.",
         "Des plateformes, du verre, des portes et une foule de Doc M. Quelle nuit."),
    ],
    "0701": [
        ("The machine is taking the capsules back by itself, from the top down.",
         "La machine reprend les capsules toute seule, du haut vers le bas."),
        ("echo: This is the last loop. Walk it well.",
         "echo: C'est la dernière boucle. Marche-la bien."),
    ],
}

# The stored wins, where a wait reads better in a hint than the solver's bump into a wall
# (elsewhere the bump is kept: the facing it gives is what the echoes replay).
ANSWERS = {
    "0402": "RRUUUDDRWLDDDDD",
    "0403": "RRRRRRRDDLLWWWLWWLLLL",
    "0405": "DDDDDDDRRUUWUUUUUUUU",
    "0406": "DDRRRRRRUURRDDDDLLWWWLWWLLLLL",
    "0501": "RRRRLLWRWRRRR",
    "0601": "WWWRRRWRRRRRDDLLLLLLLLD",
    "0602": "RRDDRRRWWURRD",
    "0606": "DDRLLRRRRRRURWLRRR",
}

CHAPTERS = {
    "04": (("Glass Walls", "Murs de verre"), [
        ("Doc: Some walls here only glow. My hand goes straight through them.",
         "Doc: Certains murs ici ne font que briller. Ma main passe au travers."),
        ("Doc2: Holographic walls, assistant! Light without substance. Stand inside one and no "
         "eye can find you.",
         "Doc2: Des murs holographiques, assistant\u00a0! De la lumière sans matière. Entrez "
         "dedans et aucun œil ne vous trouvera."),
        ("Echo: Inside the glass, we are blind too.",
         "Echo: Dans le verre, nous aussi sommes aveugles."),
        ("Doc: So I can hide from myself... for a moment.",
         "Doc: Je peux donc me cacher de moi-même... un instant."),
    ]),
    "05": (("The Disassemblers", "Les désassembleurs"), [
        ("Doc2: Mind the pads, assistant. My molecular disassemblers take you apart here and "
         "put you back together over there.",
         "Doc2: Attention aux plateformes, assistant. Mes désassembleurs moléculaires vous "
         "défont ici et vous refont là-bas."),
        ("Doc: Back together... all of me?",
         "Doc: Refait... en entier\u00a0?"),
        ("Echo: We come through the pads behind you. We always will.",
         "Echo: Nous passons par les plateformes après toi. Toujours."),
        ("Doc: Then I must never linger on the other side.",
         "Doc: Alors je ne dois jamais traîner de l'autre côté."),
    ]),
    "06": (("Doc M's Loop", "La boucle du Doc M"), [
        ("Doc2: Assistant! I seem to have caught myself in the machine. Several of myself, in "
         "fact.",
         "Doc2: Assistant\u00a0! Il semble que je me sois pris dans la machine. Plusieurs fois, "
         "même."),
        ("Doc: Every six turns, another Doc M starts his rounds.",
         "Doc: Tous les six tours, un autre Doc M commence sa ronde."),
        ("Echo: He does not see us. He sees you.",
         "Echo: Il ne nous voit pas. Toi, il te voit."),
        ("Doc2: Whatever happens, don't let me see you. I would never forgive myself. Any of "
         "me.",
         "Doc2: Quoi qu'il arrive, ne me laissez pas vous voir. Je ne me le pardonnerais "
         "jamais. Aucun de moi."),
    ]),
    "07": (("The Last Loop", "La dernière boucle"), [
        ("Doc2: Assistant, the machine is winding down. It is gathering its capsules, the "
         "highest first.",
         "Doc2: Assistant, la machine s'arrête. Elle rassemble ses capsules, les plus hautes "
         "d'abord."),
        ("Doc: Then I only have to get out before the night closes over me.",
         "Doc: Alors je n'ai plus qu'à sortir avant que la nuit ne se referme sur moi."),
        ("Echo: We will follow you out. One last time.",
         "Echo: Nous te suivrons dehors. Une dernière fois."),
    ]),
}


def add(level, texts):
    for chapter, ((title_en, title_fr), paragraphs) in CHAPTERS.items():
        key = "levels.story.chapter" + chapter
        texts[key + "-title"] = (title_en, title_fr)
        texts[key + "-text"] = tuple("\n\n".join(p[i] for p in paragraphs) for i in (0, 1))

    def put(chapter, number, name, **kwargs):
        level(chapter, number, name, lines=LINES.get(chapter + number, ()),
              answer=ANSWERS.get(chapter + number), **kwargs)

    # Chapter 04: holographic walls. Walkers can stand in them and nobody sees in or out.

    # Out along the corridor, back through the glass beside it: your echo never sees you pass.
    put("04", "01", "glass", rows=[
        "###########",
        "#S.......c#",
        "#.HHHHHHH.#",
        "#E#########",
        "###########",
    ])

    # A dead end and a glass niche just past the corner: step in, let your echo go by.
    put("04", "02", "glass", rows=[
        "#######",
        "###c###",
        "###.###",
        "###.H##",
        "#S..###",
        "###.###",
        "##k.###",
        "###.###",
        "###E###",
        "#######",
    ])

    # On the plate your echo looks straight at the doorway: wait for it inside the glass.
    put("04", "03", "glass", rows=[
        "##########",
        "#S~.c....#",
        "#%######.#",
        "#E..THt..#",
        "#######k.#",
        "##########",
    ])

    # One capsule each side of the glass door at the top, and the start in between.
    put("04", "04", "glass", rows=[
        "###########",
        "#c...H...c#",
        "#.#.###.#.#",
        "#.#..S..#.#",
        "#.##...##.#",
        "#...#E#...#",
        "###########",
    ])

    # The same plate turned on its side: down past the capsule, up to the plate, the glass
    # between it and the door.
    put("04", "05", "glass", rows=[
        "#####",
        "#S%E#",
        "#.#.#",
        "#.#T#",
        "#c#.#",
        "#.#H#",
        "#.#t#",
        "#.#.#",
        "#...#",
        "#####",
    ])

    # The capsule in the loop, the long way down, and the plate's glass at the end.
    put("04", "06", "glass", rows=[
        "###########",
        "#S....#...#",
        "#.###.#.#.#",
        "#...c...#.#",
        "#########.#",
        "#E...THt..#",
        "###########",
    ])

    # Chapter 05: teleporters. A pad sends whoever ends a move on it to the next pad of its
    # group; your echoes come through six turns after you.

    # In and out again: the capsule sits beside the far pad, and your echo is on its way.
    put("05", "01", "pads", rows=[
        "##########",
        "#.%.k#####",
        "#S...p..E#",
        "##########",
        "#....c.p.#",
        "##########",
    ])

    # Three pads in a ring: each capsule room is left by the pad you arrived on.
    put("05", "02", "pads", rows=[
        "###########",
        "#S.....p.E#",
        "###########",
        "#..c.p#p.c#",
        "#k....#...#",
        "###########",
    ])

    # The pad takes you ahead of your echo; the long way back must not meet it.
    put("05", "03", "pads", rows=[
        "###########",
        "#S...p#..c#",
        "#.###.#.#.#",
        "#.~.#.#.#.#",
        "###.....p.#",
        "#E..#######",
        "###########",
    ])

    # Two pads on the left side, one room between them with the capsule.
    put("05", "04", "pads", rows=[
        "###########",
        "#S..p#.p..#",
        "#.###k.##.#",
        "#.#c####..#",
        "#...p#..#.#",
        "######E...#",
        "###########",
    ])

    # Two groups: one pair down to the capsules, the other one up to the exit.
    put("05", "05", "pads", rows=[
        "###########",
        "#S..p#q..E#",
        "###########",
        "#c..p#q..c#",
        "#.........#",
        "###########",
    ])

    # Capsules on both sides of the pads, and a long walk round.
    put("05", "06", "pads", rows=[
        "###########",
        "#S..%..p#c#",
        "#.#####.#.#",
        "#.#c..#...#",
        "#.#.#.###.#",
        "#...#p..E.#",
        "###########",
    ])

    # Chapter 06: Doc M walks his own loop, and the earlier ideas come back around him.

    # Doc M paces up and down the shaft that both corridors cross.
    rows = [
        "###########",
        "#####M#####",
        "#S........#",
        "#####.###.#",
        "#.........#",
        "#E#########",
        "###########",
    ]
    put("06", "01", "docm", rows=rows,
        docm=route(rows, [(5, 1, "D"), (5, 4, "U"), (5, 1, "U")]))

    # In his room behind the wall, Doc M stands on the plate three turns in six.
    rows = [
        "###########",
        "##M...t.###",
        "###########",
        "#S.....#.k#",
        "#.#.##.T..#",
        "#.#c...#E.#",
        "###########",
    ]
    put("06", "02", "docm", rows=rows,
        docm=route(rows, [(2, 1, "R"), (6, 1, "R"), (6, 1, "R"), (6, 1, "L"), (2, 1, "L")]))

    # His shaft again, but both crossings are glass: inside, nobody sees anybody.
    rows = [
        "###########",
        "#####M#####",
        "#S...H...k#",
        "#####.###.#",
        "#....H....#",
        "#E#########",
        "###########",
    ]
    put("06", "03", "docm", rows=rows,
        docm=route(rows, [(5, 1, "D"), (5, 4, "U"), (5, 1, "U")]))

    # Doc M comes through the pads into your side and walks round it: go in and out behind him.
    rows = [
        "###########",
        "#S..##..c.#",
        "#.#.##.##.#",
        "#..p##p.M.#",
        "#E#######.#",
        "###########",
    ]
    put("06", "04", "docm", rows=rows,
        docm=route(rows, [(8, 3, "L"), (7, 3, "L", "tp"), (3, 3, "U"), (3, 1, "L"), (1, 1, "L")]))

    # The capsule lies on Doc M's beat: fetch it, or let him bring it in for you.
    rows = [
        "###########",
        "#S....#...#",
        "#.###.#.#.#",
        "#.#c..M.#E#",
        "#.#####.#.#",
        "#...~...#.#",
        "###########",
    ]
    put("06", "05", "docm", rows=rows,
        docm=route(rows, [(6, 3, "L"), (3, 3, "R"), (6, 3, "R")]))

    # Everything at once: the pad to the capsule room, the glass by the pad, Doc M's door.
    rows = [
        "###########",
        "##M...t.###",
        "###########",
        "#S..%..#..#",
        "#.####.T.E#",
        "#Hp....#.k#",
        "###########",
        "#..c.p#####",
        "###########",
    ]
    put("06", "06", "docm", rows=rows,
        docm=route(rows, [(2, 1, "R"), (6, 1, "R"), (6, 1, "R"), (6, 1, "L"), (2, 1, "L")]))

    # Chapter 07: the end of the night. While you play, the machine takes the capsules back
    # one by one from the top (the play scene's final sequence); taking them yourself is
    # quicker, and the stored win does.
    put("07", "01", "final", rows=[
        "###########",
        "##..c...%##",
        "##.####.###",
        "#%..c...###",
        "###.###.###",
        "#%....c...#",
        "##.#####.##",
        "#S..%...E.#",
        "###########",
    ])
