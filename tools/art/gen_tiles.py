import math, random
from svglib import *
from pal import *

def floor_base(s, tint=None):
    """The common floor plate; with a tint, colours are pre-divided so they survive the multiply."""
    c = (lambda x: divide(x, tint)) if tint else (lambda x: x)
    s.rect(0, 0, 64, 64, fill=c(SEAM))
    s.rect(1, 1, 62, 62, rx=2.5, fill=s.lin(0, 0, 64, 64, [(0, c(FLOOR_HI)), (0.55, c(FLOOR)), (1, c(FLOOR_LO))]))
    # bevel: lit top-left edges, shaded bottom-right edges
    s.path("M2 61 V4 A2 2 0 0 1 4 2 H61", fill="none", stroke=c(BEVEL_HI), stroke_width=1.2, stroke_opacity=0.85,
           stroke_linecap="round")
    s.path("M3 62 H60 A2 2 0 0 0 62 60 V3", fill="none", stroke=c("#04070d"), stroke_width=1.2, stroke_opacity=0.8,
           stroke_linecap="round")
    # machined inner panel, faintly
    s.rect(9.5, 9.5, 45, 45, rx=2, fill="none", stroke=c("#0a101d"), stroke_width=1, stroke_opacity=0.55)
    s.path("M10.5 53 V12 A1.5 1.5 0 0 1 12 10.5 H53", fill="none", stroke=c("#223252"), stroke_width=0.8,
           stroke_opacity=0.35)
    # faint cyan seams: half a seam on every edge; two tiles side by side make one
    s.rect(0.25, 0.25, 63.5, 63.5, fill="none", stroke=c(CYAN), stroke_width=0.5, stroke_opacity=0.16)
    # glints where four tiles meet
    for x, y in ((0, 0), (64, 0), (0, 64), (64, 64)):
        s.circle(x, y, 3.2, fill=s.rad(x, y, 3.2, [(0, c(CYAN), 0.35), (1, c(CYAN), 0)]))

def floor(root):
    s = SVG(); floor_base(s); s.save(root, "tiles/floor.svg")

def floor_b(root):
    s = SVG(); floor_base(s)
    # a vent: a recessed grille with a cold draught of light below it
    s.rect(18, 21, 28, 22, rx=3, fill="#070b14")
    s.rect(18, 21, 28, 22, rx=3, fill=s.rad(32, 33, 16, [(0, CYAN, 0.22), (1, CYAN, 0)], ry=9))
    s.path("M18.6 41 V24 A2.5 2.5 0 0 1 21 21.6 H45", fill="none", stroke="#03050a", stroke_width=1.2)
    s.path("M21 42.4 H43 A2.5 2.5 0 0 0 45.4 40 V24", fill="none", stroke=BEVEL_HI, stroke_width=1, stroke_opacity=0.8)
    for i in range(5):
        y = 24.2 + i * 3.6
        s.rect(20.5, y, 23, 2, rx=1, fill=s.lin(0, y, 0, y + 2, [(0, "#3a4d70"), (1, "#172238")]))
    for x, y in ((14, 17), (50, 17), (14, 47), (50, 47)):
        s.circle(x, y, 1.6, fill="#0a101c")
        s.circle(x - 0.3, y - 0.3, 1.1, fill=s.lin(x - 1, y - 1, x + 1, y + 1, [(0, "#3b4e70"), (1, "#141d30")]))
    s.save(root, "tiles/floor_b.svg")

def floor_c(root):
    s = SVG(); floor_base(s)
    # bolts in the panel corners
    for x, y in ((14, 14), (50, 14), (14, 50), (50, 50)):
        s.circle(x + 0.6, y + 0.6, 2.2, fill="#05080f", fill_opacity=0.8)
        s.circle(x, y, 2, fill=s.lin(x - 2, y - 2, x + 2, y + 2, [(0, "#425677"), (1, "#162036")]))
        s.line(x - 1.1, y + 1.1, x + 1.1, y - 1.1, stroke="#0b1120", stroke_width=0.7)
    # scuffs: a few light scratches where carts pass
    for (x1, y1, x2, y2, o) in ((20, 38, 36, 33, 0.2), (24, 42, 41, 36, 0.14), (30, 44, 44, 40, 0.1),
                                 (33, 26, 40, 23.5, 0.12)):
        s.line(x1, y1, x2, y2, stroke="#7f9cc8", stroke_width=0.7, stroke_opacity=o, stroke_linecap="round")
    s.ellipse(34, 37, 10, 5, fill=s.rad(34, 37, 10, [(0, "#000000", 0.18), (1, "#000000", 0)], ry=5, rot=-18))
    s.save(root, "tiles/floor_c.svg")

def floor_echo(root):
    s = SVG(); floor_base(s)
    # where an echo speaks: a faint ripple of rings around a small emitter
    s.circle(32, 32, 20, fill=s.rad(32, 32, 20, [(0, CYAN, 0.10), (0.7, CYAN, 0.05), (1, CYAN, 0)]))
    for r, o, w in ((19, 0.16, 0.8), (14, 0.24, 0.9), (9, 0.34, 1.0)):
        s.circle(32, 32, r, fill="none", stroke=CYAN_PALE, stroke_width=w, stroke_opacity=o,
                 stroke_dasharray=f"{f(r * 0.55)} {f(r * 0.35)}")
    s.circle(32, 32, 3.4, fill="#0a1220", stroke=CYAN, stroke_width=1, stroke_opacity=0.6)
    s.circle(32, 32, 1.5, fill=CYAN_PALE, fill_opacity=0.55)
    s.save(root, "tiles/floor_echo.svg")

def floor_metal(root):
    """Grating: a walkable metal grid over a dark pit."""
    s = SVG()
    s.rect(0, 0, 64, 64, fill=SEAM)
    s.rect(1, 1, 62, 62, rx=2, fill="#0a0f1a")
    s.rect(1, 1, 62, 62, rx=2, fill=s.rad(32, 32, 40, [(0, CYAN, 0.06), (1, CYAN, 0)]))
    for i in range(8):
        x = 4 + i * 7.6
        s.rect(x, 2, 3, 60, fill=s.lin(x, 0, x + 3, 0, [(0, "#34466a"), (1, "#141d31")]))
    for y in (2, 31, 60):
        s.rect(1.5, y, 61, 2.4, fill=s.lin(0, y, 0, y + 2.4, [(0, "#3a4d72"), (1, "#182238")]))
    s.path("M2 61 V4 A2 2 0 0 1 4 2 H61", fill="none", stroke=BEVEL_HI, stroke_width=1, stroke_opacity=0.7)
    s.rect(0.25, 0.25, 63.5, 63.5, fill="none", stroke=CYAN, stroke_width=0.5, stroke_opacity=0.16)
    s.save(root, "tiles/floor_metal.svg")

def wall_base(s, top=SLATE, hi=SLATE_HI, lo=SLATE_LO):
    s.rect(0, 0, 64, 64, fill=SLATE_RIM)
    b = 5
    s.poly([(1, 1), (63, 1), (63 - b, 1 + b), (1 + b, 1 + b)], fill=lighten(top, 0.32))     # top bevel (lit)
    s.poly([(1, 1), (1 + b, 1 + b), (1 + b, 63 - b), (1, 63)], fill=lighten(top, 0.16))     # left bevel
    s.poly([(1, 63), (1 + b, 63 - b), (63 - b, 63 - b), (63, 63)], fill=darken(top, 0.45))  # bottom bevel
    s.poly([(63, 1), (63, 63), (63 - b, 63 - b), (63 - b, 1 + b)], fill=darken(top, 0.32))  # right bevel
    s.rect(1 + b, 1 + b, 62 - 2 * b, 62 - 2 * b,
           fill=s.lin(6, 6, 58, 58, [(0, lighten(top, 0.1)), (0.5, top), (1, darken(top, 0.12))]))
    s.rect(1 + b, 1 + b, 62 - 2 * b, 62 - 2 * b, fill=s.rad(8, 8, 40, [(0, "#ffffff", 0.10), (1, "#ffffff", 0)]))
    # highlight along the lit edges
    s.path(f"M1.5 62 V1.5 H62", fill="none", stroke=hi, stroke_width=1, stroke_opacity=0.9)
    s.path(f"M{1 + b + 0.5} {62 - b} V{1 + b + 0.5} H{62 - b}", fill="none", stroke=lighten(top, 0.25),
           stroke_width=0.8, stroke_opacity=0.7)
    s.rect(0.5, 0.5, 63, 63, fill="none", stroke="#0b0e15", stroke_width=1)

def wall(root):
    s = SVG(); wall_base(s)
    # a faint inset panel and four rivets
    s.rect(11.5, 11.5, 41, 41, rx=1.5, fill="none", stroke=darken(SLATE, 0.35), stroke_width=1)
    s.path("M12.5 52 V12.5 H52", fill="none", stroke=lighten(SLATE, 0.08), stroke_width=0.6, stroke_opacity=0.6,
           transform="translate(40.5 40.5) rotate(180) translate(-40.5 -40.5) translate(16 16)")
    for x, y in ((10, 10), (54, 10), (10, 54), (54, 54)):
        s.circle(x + 0.5, y + 0.5, 1.5, fill=darken(SLATE, 0.5))
        s.circle(x, y, 1.3, fill=s.lin(x - 1, y - 1, x + 1, y + 1, [(0, lighten(SLATE, 0.45)), (1, darken(SLATE, 0.2))]))
    s.save(root, "tiles/wall.svg")

def wall_b(root):
    s = SVG(); wall_base(s)
    # a recessed service hatch with a dim status light
    s.rect(15, 15, 34, 34, rx=2, fill=darken(SLATE, 0.3))
    s.path("M15.5 48 V16.5 A1 1 0 0 1 16.5 15.5 H48", fill="none", stroke=darken(SLATE, 0.6), stroke_width=1.2)
    s.path("M17 48.6 H47.6 A1 1 0 0 0 48.6 47.6 V17", fill="none", stroke=lighten(SLATE, 0.3), stroke_width=1)
    s.rect(18, 18, 28, 28, rx=1.5, fill=s.lin(18, 18, 46, 46, [(0, lighten(SLATE, 0.05)), (1, darken(SLATE, 0.15))]))
    s.line(19, 45, 45, 19, stroke=darken(SLATE, 0.35), stroke_width=2.2)
    s.line(19.8, 45.8, 45.8, 19.8, stroke=lighten(SLATE, 0.2), stroke_width=0.6, stroke_opacity=0.6)
    s.glow(41, 41, 6, CYAN, 0.35)
    s.circle(41, 41, 1.6, fill=CYAN, fill_opacity=0.9)
    s.circle(40.6, 40.6, 0.6, fill="#ffffff")
    s.save(root, "tiles/wall_b.svg")

def wall_dark(root):
    s = SVG(); wall_base(s, top="#2f3546", hi="#5d6983")
    for i in range(4):
        x = 14 + i * 10
        s.rect(x, 12, 4, 40, rx=2, fill="#262c3a")
        s.rect(x + 0.5, 12.5, 1.2, 39, rx=0.6, fill="#55607a", fill_opacity=0.7)
    s.save(root, "tiles/wall_dark.svg")

def holo(root):
    s = SVG()
    floor_base(s, tint=HOLO_TINT)
    # the field: a translucent veil, brighter towards its rim
    s.rect(0, 0, 64, 64, fill="#ffffff", fill_opacity=0.16)
    for (x1, y1, x2, y2) in ((0, 0, 0, 14), (0, 64, 0, 50), (0, 0, 14, 0), (64, 0, 50, 0)):
        s.rect(0, 0, 64, 64, fill=s.lin(x1, y1, x2, y2, [(0, "#ffffff", 0.32), (1, "#ffffff", 0)]))
    # hexagon lattice (5 x 6 cells of 12.8 x 10.67 repeat exactly on a 64 tile)
    w, rowh = 12.8, 64 / 6
    segs = []
    for row in range(-1, 8):
        for col in range(-1, 7):
            cx = col * w + (w / 2 if row % 2 else 0)
            cy = row * rowh
            sh = rowh * 2 / 3  # vertex distance vertically
            pts = [(cx, cy - sh), (cx + w / 2, cy - sh / 2), (cx + w / 2, cy + sh / 2),
                   (cx, cy + sh), (cx - w / 2, cy + sh / 2), (cx - w / 2, cy - sh / 2)]
            d = pts_path(pts)
            segs.append(d)
    s.path(" ".join(segs), fill="none", stroke="#ffffff", stroke_width=0.7, stroke_opacity=0.38)
    # scanlines
    for i in range(16):
        y = i * 4 + 1
        s.rect(0, y, 64, 1.2, fill="#ffffff", fill_opacity=0.10)
    # a diagonal sheen from the top-left light
    s.poly([(0, 20), (20, 0), (34, 0), (0, 34)], fill="#ffffff", fill_opacity=0.08)
    s.poly([(0, 40), (40, 0), (44, 0), (0, 44)], fill="#ffffff", fill_opacity=0.06)
    s.rect(1, 1, 62, 62, fill="none", stroke="#ffffff", stroke_width=1.2, stroke_opacity=0.7)
    for x, y in ((1, 1), (63, 1), (1, 63), (63, 63)):
        s.circle(x, y, 2.4, fill="#ffffff", fill_opacity=0.85)
    s.save(root, "tiles/holo.svg")

def drop_shadow(s, d, dx=2.5, dy=3, layers=((1.0, 0.16), (0.5, 0.16), (0.0, 0.2))):
    """A soft contact shadow under a shape: a few offset copies at low alpha."""
    for k, a in layers:
        s.g(transform=f"translate({f(dx * (0.5 + k))} {f(dy * (0.5 + k))})")
        s.path(d, fill="#000000", fill_opacity=a)
        s.end()

def decoration(root):
    s = SVG(); floor_base(s, tint=DECO_TINT)
    T = lambda c: c  # decoration art is drawn light; the palette tints it
    body = rrect_path(7, 13, 50, 38, 5)
    drop_shadow(s, body)
    s.path(body, fill=s.lin(7, 13, 57, 51, [(0, "#eef2f7"), (1, "#9aa4b4")]))
    s.path("M8 48 V18 A5 5 0 0 1 12 14 H52", fill="none", stroke="#ffffff", stroke_width=1.2, stroke_opacity=0.8)
    s.path(body, fill="none", stroke=INK, stroke_width=1, stroke_opacity=0.6)
    # screen
    s.rect(11, 17, 27, 18, rx=2, fill="#0b1522")
    s.rect(11, 17, 27, 18, rx=2, fill=s.rad(24, 26, 16, [(0, "#49e6c0", 0.25), (1, "#49e6c0", 0)], ry=10))
    s.polyline([(13, 30), (17, 27), (20, 29), (24, 22), (28, 26), (31, 24), (36, 28)], fill="none",
               stroke="#6dffd2", stroke_width=1.1, stroke_linejoin="round", stroke_linecap="round")
    for i in range(3):
        s.rect(13, 19.5 + i * 2.2, 6 + i * 3, 0.9, fill="#9ee9ff", fill_opacity=0.6)
    s.path("M11.5 34 V19 A1.5 1.5 0 0 1 13 17.5 H24", fill="none", stroke="#ffffff", stroke_width=0.6, stroke_opacity=0.35)
    # dials and buttons
    for i, col in enumerate(("#ff9f43", "#ff5b6e", "#55e3ff")):
        x = 44 + (i % 2) * 7
        y = 21 + (i // 2) * 8 + (i == 2) * 0
        s.circle(x + 0.6, y + 0.7, 2.6, fill="#000000", fill_opacity=0.3)
        s.circle(x, y, 2.6, fill=s.lin(x - 2, y - 2, x + 2, y + 2, [(0, lighten(col, 0.35)), (1, darken(col, 0.25))]))
        s.circle(x - 0.8, y - 0.8, 0.8, fill="#ffffff", fill_opacity=0.8)
    s.rect(42, 33, 12, 3, rx=1.5, fill="#545e70")
    s.rect(46, 32.4, 3, 4.2, rx=1, fill="#e9edf3")
    # keyboard rows
    for r in range(2):
        for k in range(8):
            x = 12 + k * 5.4
            y = 39 + r * 5
            s.rect(x, y, 4.4, 3.8, rx=0.8, fill="#6f798b")
            s.rect(x, y, 4.4, 3.2, rx=0.8, fill=s.lin(x, y, x + 4, y + 3, [(0, "#f5f7fa"), (1, "#c3cad6")]))
    # a cable running off the tile
    s.path("M57 40 C61 41 60 50 64 52", fill="none", stroke="#000000", stroke_width=3, stroke_opacity=0.3)
    s.path("M56 39 C60 40 59 49 64 51", fill="none", stroke="#59637a", stroke_width=2.4, stroke_linecap="round")
    s.path("M56 38.4 C60 39.4 59 48.4 64 50.4", fill="none", stroke="#aeb8c8", stroke_width=0.7)
    s.save(root, "tiles/decoration.svg")

def crate(s, x, y, w, h):
    d = rrect_path(x, y, w, h, 2.5)
    drop_shadow(s, d)
    s.path(d, fill=s.lin(x, y, x + w, y + h, [(0, "#f1f3f6"), (1, "#a2abb9")]))
    i = 4
    s.rect(x + i, y + i, w - 2 * i, h - 2 * i, rx=1, fill=s.lin(x, y, x + w, y + h, [(0, "#c9d0da"), (1, "#8d97a7")]))
    s.line(x + i + 1, y + h - i - 1, x + w - i - 1, y + i + 1, stroke="#e8ecf1", stroke_width=3, stroke_linecap="round")
    s.line(x + i + 1, y + h - i - 1, x + w - i - 1, y + i + 1, stroke="#7b8596", stroke_width=0.8,
           stroke_linecap="round", transform="translate(0.9 0.9)")
    s.path(f"M{x + 0.8} {y + h - 2} V{y + 2.5} A2 2 0 0 1 {x + 2.5} {y + 0.8} H{x + w - 2}", fill="none",
           stroke="#ffffff", stroke_width=1, stroke_opacity=0.9)
    s.path(d, fill="none", stroke=INK, stroke_width=1, stroke_opacity=0.55)
    # a small hazard label
    s.rect(x + w / 2 - 4, y + 1.2, 8, 2.2, fill="#ffb43a")

def decoration_b(root):
    s = SVG(); floor_base(s, tint=DECO_TINT)
    crate(s, 6, 8, 28, 28)
    crate(s, 31, 30, 26, 26)
    # coiled cable
    s.circle(18, 47, 8, fill="none", stroke="#000000", stroke_width=3, stroke_opacity=0.25, transform="translate(1.5 2)")
    for r, c in ((8, "#59637a"), (5.2, "#6b768b")):
        s.circle(18, 47, r, fill="none", stroke=c, stroke_width=2.4)
        s.path(f"M{18 - r} {47} A{r} {r} 0 0 1 {18} {47 - r}", fill="none", stroke="#c4ccd8", stroke_width=0.7)
    s.path("M26 47 C30 47 28 58 34 62", fill="none", stroke="#59637a", stroke_width=2.4, stroke_linecap="round")
    s.save(root, "tiles/decoration_b.svg")

def decoration_c(root):
    s = SVG(); floor_base(s, tint=DECO_TINT)
    # a plant in a pot, seen from above
    s.circle(35, 36.5, 18, fill="#000000", fill_opacity=0.22)
    s.circle(33.5, 34.5, 18, fill="#000000", fill_opacity=0.2)
    s.circle(32, 32, 17, fill=s.lin(15, 15, 49, 49, [(0, "#eef1f5"), (1, "#8d97a7")]))
    s.path("M16 32 A16 16 0 0 1 32 16", fill="none", stroke="#ffffff", stroke_width=1.2, stroke_opacity=0.9)
    s.circle(32, 32, 14, fill="#3a2f2a")
    s.circle(32, 32, 14, fill=s.rad(36, 36, 14, [(0, "#000000", 0), (1, "#000000", 0.45)]))
    random.seed(7)
    leaves = []
    for i in range(9):
        a = i * 40 + random.uniform(-8, 8)
        ln = random.uniform(17, 23)
        leaves.append((a, ln))
    for a, ln in leaves:
        r = math.radians(a)
        tx, ty = 32 + math.cos(r) * ln, 32 + math.sin(r) * ln
        nx, ny = -math.sin(r) * 5, math.cos(r) * 5
        mx, my = 32 + math.cos(r) * ln * 0.5, 32 + math.sin(r) * ln * 0.5
        d = (f"M32 32 Q{f(mx + nx)} {f(my + ny)} {f(tx)} {f(ty)} Q{f(mx - nx)} {f(my - ny)} 32 32 Z")
        shade = 0.5 + 0.5 * math.cos(r - math.radians(225))
        col = mix("#3f9a62", "#b4f0a4", shade * 0.8)
        s.path(d, fill="#000000", fill_opacity=0.25, transform="translate(1.2 1.5)")
        s.path(d, fill=col)
        s.line(32, 32, mx + (tx - mx) * 0.7, my + (ty - my) * 0.7, stroke=darken(col, 0.3), stroke_width=0.6)
    s.circle(32, 32, 2.5, fill="#cdf5b8")
    s.save(root, "tiles/decoration_c.svg")

def shadow_edge(root):
    s = SVG()
    s.rect(0, 0, 64, 24, fill=s.lin(0, 0, 0, 22, [(0, "#000000", 0.45), (0.35, "#000000", 0.22), (0.7, "#000000", 0.06),
                                                  (1, "#000000", 0)]))
    s.save(root, "tiles/shadow_edge.svg")

def build(root):
    for fn in (floor, floor_b, floor_c, floor_echo, floor_metal, wall, wall_b, wall_dark, holo,
               decoration, decoration_b, decoration_c, shadow_edge):
        fn(root)
