import math
from svglib import *
from pal import *
from gen_objects import polar, key_path, star

def icon_fill(s):
    return s.lin(0, 8, 0, 56, [(0, "#ffffff"), (1, "#d9dfe8")])

def icon(s, d, rule="nonzero", extra=None):
    """A white glyph with a soft drop shadow, so it reads on any ground and tints cleanly."""
    for (dx, dy, a) in ((1.6, 2.2, 0.22), (0.8, 1.2, 0.25)):
        s.path(d, fill="#000000", fill_opacity=a, fill_rule=rule, transform=f"translate({dx} {dy})")
    s.path(d, fill=icon_fill(s), fill_rule=rule)

def stroke_icon(s, d, w, cap="round"):
    for (dx, dy, a) in ((1.6, 2.2, 0.22), (0.8, 1.2, 0.25)):
        s.path(d, fill="none", stroke="#000000", stroke_opacity=a, stroke_width=w, stroke_linecap=cap,
               stroke_linejoin="round", transform=f"translate({dx} {dy})")
    s.path(d, fill="none", stroke=icon_fill(s), stroke_width=w, stroke_linecap=cap, stroke_linejoin="round")

def ui_icons(root):
    s = SVG()
    s.g(transform="translate(32 32) rotate(-38) scale(1.05) translate(-35 -33)")
    icon(s, key_path(), "evenodd")
    s.end()
    s.save(root, "ui/icon_key.svg")

    s = SVG()
    icon(s, circle_path(32, 32, 23) + " " + circle_path(32, 32, 18.5, ccw=True), "evenodd")
    stroke_icon(s, "M32 32 V18 M32 32 L41 37", 4.2)
    for a in (0, 90, 180, 270):
        p1, p2 = polar(32, 32, 13.5, a), polar(32, 32, 16, a)
        s.line(*p1, *p2, stroke="#ffffff", stroke_width=2.2, stroke_linecap="round")
    s.circle(32, 32, 2.6, fill="#ffffff")
    s.save(root, "ui/icon_clock.svg")

    s = SVG()
    def foot(cx, cy, ang, mirror):
        m = -1 if mirror else 1
        ts = [i * math.pi / 14 for i in range(28)]
        sole = [(cx + 7 * math.cos(t) * m - 0.8 * m * math.sin(t), cy - 4 + 10.5 * math.sin(t)) for t in ts]
        heel = [(cx + 0.8 * m + 5.2 * math.cos(t), cy + 12.5 + 5 * math.sin(t)) for t in ts]
        return pts_path(rot(sole, ang, cx, cy)) + " " + pts_path(rot(heel, ang, cx, cy))
    icon(s, foot(22, 22, -14, False) + " " + foot(42, 34, 14, True))
    s.save(root, "ui/icon_turns.svg")

    s = SVG()
    pts = []
    for i in range(10):
        r = 23 if i % 2 == 0 else 10.5
        pts.append(polar(32, 34, r, -90 + i * 36))
    d = pts_path(pts)
    for (dx, dy, a) in ((1.6, 2.2, 0.22), (0.8, 1.2, 0.25)):
        s.path(d, fill="#000000", fill_opacity=a, stroke="#000000", stroke_opacity=a, stroke_width=3,
               stroke_linejoin="round", transform=f"translate({dx} {dy})")
    s.path(d, fill=icon_fill(s), stroke=icon_fill(s), stroke_width=3, stroke_linejoin="round")
    s.path(pts_path([pts[9], pts[0], (32, 34)]), fill="#ffffff")
    s.save(root, "ui/icon_star.svg")

    s = SVG()
    a0, a1 = -55, 225
    p0, p1 = polar(32, 33, 17, a0), polar(32, 33, 17, a1)
    stroke_icon(s, f"M{f(p0[0])} {f(p0[1])} A17 17 0 1 1 {f(p1[0])} {f(p1[1])}", 6.5, cap="round")
    t = math.radians(a1)
    tx, ty = -math.sin(t), math.cos(t)   # clockwise tangent
    nx, ny = math.cos(t), math.sin(t)    # outward normal
    tip = (p1[0] + tx * 9, p1[1] + ty * 9)
    icon(s, pts_path([tip, (p1[0] + nx * 8.5 - tx * 1.5, p1[1] + ny * 8.5 - ty * 1.5),
                      (p1[0] - nx * 8.5 - tx * 1.5, p1[1] - ny * 8.5 - ty * 1.5)]))
    s.save(root, "ui/icon_retry.svg")

    s = SVG()
    d = pts_path([(18, 17), (43, 32), (18, 47)])
    for (dx, dy, a) in ((1.6, 2.2, 0.22), (0.8, 1.2, 0.25)):
        s.path(d, fill="#000000", fill_opacity=a, stroke="#000000", stroke_opacity=a, stroke_width=5, stroke_linejoin="round",
               transform=f"translate({dx} {dy})")
        s.rect(44 + dx, 16 + dy, 6, 32, rx=3, fill="#000000", fill_opacity=a)
    s.path(d, fill=icon_fill(s), stroke=icon_fill(s), stroke_width=5, stroke_linejoin="round")
    s.rect(44, 16, 6, 32, rx=3, fill=icon_fill(s))
    s.save(root, "ui/icon_next.svg")

    s = SVG()
    icon(s, " ".join(rrect_path(13, y, 38, 6.5, 3.25) for y in (17, 29, 41)))
    s.save(root, "ui/icon_menu.svg")

    spk = pts_path([(12, 25), (21, 25), (33, 14), (33, 50), (21, 39), (12, 39)])
    s = SVG()
    icon(s, spk)
    stroke_icon(s, "M39 24.5 A10 10 0 0 1 39 39.5 M44.5 18 A18 18 0 0 1 44.5 46", 4)
    s.save(root, "ui/icon_sound_on.svg")
    s = SVG()
    icon(s, spk)
    stroke_icon(s, "M40 25 L53 38 M53 25 L40 38", 4.4)
    s.save(root, "ui/icon_sound_off.svg")

    s = SVG()
    icon(s, rrect_path(18, 15, 10, 34, 3) + " " + rrect_path(36, 15, 10, 34, 3))
    s.save(root, "ui/icon_pause.svg")

    # Undo: a hook that turns back to the left, its head pointing back.
    s = SVG()
    stroke_icon(s, "M23 24 H36 A12.5 12.5 0 0 1 36 49 H25", 6.5)
    icon(s, pts_path([(9, 24), (24, 12.5), (24, 35.5)]))
    s.save(root, "ui/icon_undo.svg")

def joystick(root):
    arrow = pts_path([(32, 9), (50, 29), (50, 33), (41, 33), (41, 52), (23, 52), (23, 33), (14, 33), (14, 29)])
    # a soft rounded petal: a stroke with round joins does the rounding
    s = SVG()
    s.path(arrow, fill="#ffffff", fill_opacity=0.12, stroke="#ffffff", stroke_opacity=0.75, stroke_width=2.6,
           stroke_linejoin="round")
    s.path(pts_path([(32, 16), (43, 28)], close=False), fill="none", stroke="#ffffff", stroke_opacity=0.35, stroke_width=1.2,
           stroke_linecap="round")
    s.save(root, "ui/joystick_arrow.svg")
    s = SVG()
    s.rect(0, 0, 64, 64, fill=s.rad(32, 32, 32, [(0, "#ffffff", 0.55), (0.5, "#ffffff", 0.22), (1, "#ffffff", 0)]))
    s.path(arrow, fill="#000000", fill_opacity=0.25, stroke="#000000", stroke_opacity=0.25, stroke_width=3.2,
           stroke_linejoin="round", transform="translate(1 1.6)")
    s.path(arrow, fill=s.lin(0, 9, 0, 52, [(0, "#ffffff"), (1, "#d3dae5")]), stroke="#ffffff", stroke_width=3.2,
           stroke_linejoin="round")
    s.path(pts_path([(32, 15), (44, 28)], close=False), fill="none", stroke="#ffffff", stroke_width=1.4,
           stroke_linecap="round")
    s.path(pts_path([(24.5, 50), (39.5, 50)], close=False), fill="none", stroke="#9aa5b8", stroke_width=1.2,
           stroke_linecap="round")
    s.save(root, "ui/joystick_arrow_active.svg")

    s = SVG()
    s.circle(32, 32, 20, fill="#ffffff", fill_opacity=0.1, stroke="#ffffff", stroke_opacity=0.75, stroke_width=2.4)
    s.circle(32, 32, 13.5, fill="none", stroke="#ffffff", stroke_opacity=0.35, stroke_width=1.2, stroke_dasharray="3 2.6")
    s.circle(32, 32, 4, fill="#ffffff", fill_opacity=0.6)
    s.save(root, "ui/joystick_inside.svg")
    s = SVG()
    s.rect(0, 0, 64, 64, fill=s.rad(32, 32, 32, [(0, "#ffffff", 0.6), (0.55, "#ffffff", 0.25), (1, "#ffffff", 0)]))
    s.circle(33, 33.6, 20, fill="#000000", fill_opacity=0.25)
    s.circle(32, 32, 20, fill=s.lin(12, 12, 52, 52, [(0, "#ffffff"), (1, "#cfd6e1")]), stroke="#ffffff", stroke_width=2.4)
    s.circle(32, 32, 13.5, fill="none", stroke="#9aa5b8", stroke_width=1.2, stroke_dasharray="3 2.6")
    s.circle(32, 32, 4.5, fill="#8a95a8")
    s.path("M15 28 A17.5 17.5 0 0 1 28 15", fill="none", stroke="#ffffff", stroke_width=2, stroke_linecap="round")
    s.save(root, "ui/joystick_inside_active.svg")

def panels(root):
    s = SVG()
    s.rect(2, 3, 60, 60, rx=9, fill="#000000", fill_opacity=0.35)
    s.rect(2, 2, 60, 60, rx=9, fill=s.lin(0, 2, 0, 62, [(0, "#16223a", 0.92), (1, "#0a1120", 0.94)]))
    s.rect(2, 2, 60, 60, rx=9, fill=s.lin(0, 2, 0, 30, [(0, "#ffffff", 0.09), (1, "#ffffff", 0)]))
    s.rect(2.5, 2.5, 59, 59, rx=8.5, fill="none", stroke=s.lin(2, 2, 62, 62, [(0, "#bfe9ff", 0.8), (0.5, "#5c86a8", 0.45),
                                                                              (1, "#2b4260", 0.6)]), stroke_width=1)
    s.rect(4.5, 4.5, 55, 55, rx=6.5, fill="none", stroke="#ffffff", stroke_opacity=0.06, stroke_width=1)
    s.save(root, "ui/panel.svg")

    s = SVG()
    s.rect(3, 6, 58, 54, rx=12, fill="#000000", fill_opacity=0.35)
    s.rect(3, 4, 58, 54, rx=12, fill=s.lin(0, 4, 0, 58, [(0, "#ffffff"), (0.55, "#e4e9f0"), (1, "#b6bfcd")]))
    s.rect(3, 4, 58, 54, rx=12, fill="none", stroke="#6d7889", stroke_width=1)
    s.path("M9 10 Q11 8 16 8 H48 Q53 8 55 10", fill="none", stroke="#ffffff", stroke_width=1.6, stroke_linecap="round")
    s.rect(6, 46, 52, 9, rx=4.5, fill="#000000", fill_opacity=0.06)
    s.save(root, "ui/button.svg")

    # The keyboard and controller focus: a glowing outline drawn just around a button or row.
    s = SVG()
    s.rect(2.5, 2.5, 59, 59, rx=13, fill="none", stroke=CYAN, stroke_opacity=0.28, stroke_width=4)
    s.rect(3.5, 3.5, 57, 57, rx=12, fill="none", stroke=CYAN_PALE, stroke_opacity=0.95, stroke_width=1.8)
    s.save(root, "ui/focus_ring.svg")

    s = SVG(256, 64)
    shape = pts_path([(30, 8), (226, 8), (238, 32), (226, 56), (30, 56), (18, 32)])
    tails = [pts_path([(0, 18), (22, 18), (22, 46), (0, 46), (7, 32)]), pts_path([(256, 18), (234, 18), (234, 46), (256, 46), (249, 32)])]
    for sx in (1, -1):
        x = 128 - sx * 128
        for k, o in ((0, 0.8), (6, 0.45)):
            s.polyline([(x + sx * (11 - k + 5), 24), (x + sx * (5 - k + 5), 32), (x + sx * (11 - k + 5), 40)], fill="none",
                       stroke=CYAN, stroke_opacity=o, stroke_width=1.6, stroke_linecap="round", stroke_linejoin="round")
    s.path(shape, fill="#000000", fill_opacity=0.35, transform="translate(0 2.5)")
    s.path(shape, fill=s.lin(0, 8, 0, 56, [(0, "#1b2a47", 0.96), (1, "#0b1222", 0.96)]))
    s.rect(0, 0, 256, 64, fill=s.rad(128, 32, 120, [(0, CYAN, 0.16), (1, CYAN, 0)], ry=22))
    s.path(shape, fill="none", stroke=s.lin(0, 0, 256, 0, [(0, CYAN, 0.35), (0.5, CYAN_PALE, 0.95), (1, CYAN, 0.35)]),
           stroke_width=1.4, stroke_linejoin="round")
    s.line(34, 12.5, 222, 12.5, stroke="#ffffff", stroke_opacity=0.12, stroke_width=1)
    for x in (31, 225):
        s.circle(x, 32, 2, fill=CYAN_PALE)
    s.save(root, "ui/banner.svg")

def clock(root):
    s = SVG()
    s.circle(33, 34, 29, fill="#000000", fill_opacity=0.35)
    s.circle(32, 32, 29, fill=s.lin(3, 3, 61, 61, [(0, "#8a98b3"), (0.5, "#3b4459"), (1, "#1b2030")]))
    s.circle(32, 32, 28.4, fill="none", stroke=s.lin(4, 4, 60, 60, [(0, "#e4eefc"), (0.5, "#6f7d99"), (1, "#20263a")]),
             stroke_width=1.2)
    s.circle(32, 32, 25, fill=s.rad(32, 32, 25, [(0, "#172540"), (0.85, "#0e1628"), (1, "#070b14")]))
    s.circle(32, 32, 22.5, fill="none", stroke=CYAN, stroke_width=0.8, stroke_opacity=0.3)
    for i in range(12):
        a = -90 + i * 30
        big = i % 2 == 0
        p1, p2 = polar(32, 32, 18 if big else 19.5, a), polar(32, 32, 22, a)
        s.line(*p1, *p2, stroke=CYAN_PALE if big else "#6f8fb8", stroke_width=2 if big else 1.1, stroke_linecap="round",
               stroke_opacity=0.95 if big else 0.7)
    s.path("M12 22 A22 22 0 0 1 26 10.6", fill="none", stroke="#ffffff", stroke_width=1.4, stroke_opacity=0.25,
           stroke_linecap="round")
    s.save(root, "ui/clock_face.svg")

    # The elapsed part of the loop: a warm disc just inside the face's ticks, shown as a pie
    # (the game fills it clockwise from the top).
    s = SVG()
    s.circle(32, 32, 22, fill=s.rad(32, 32, 22, [(0, AMBER, 0.15), (0.7, AMBER, 0.38), (1, AMBER_HI, 0.6)]))
    s.save(root, "ui/clock_fill.svg")

    s = SVG()
    s.glow(32, 14, 8, AMBER, 0.45)
    d = pts_path([(32, 7), (34.4, 30), (33.2, 38), (30.8, 38), (29.6, 30)])
    s.path(d, fill="#000000", fill_opacity=0.35, transform="translate(1 1.5)")
    s.path(d, fill=s.lin(29, 0, 35, 0, [(0, "#ffffff"), (1, "#ffd79a")]), stroke="#5a3208", stroke_width=0.6)
    s.circle(32, 32, 3.6, fill=s.lin(28.4, 28.4, 35.6, 35.6, [(0, "#ffffff"), (1, STEEL)]), stroke=INK, stroke_width=0.8)
    s.circle(32, 32, 1.2, fill=AMBER)
    s.save(root, "ui/clock_hand.svg")

    s = SVG()
    n, ro, ri = 8, 25, 19.5
    pts = []
    for i in range(n):
        a = i * 360 / n
        for da, r in ((-13, ri), (-8.5, ro), (8.5, ro), (13, ri)):
            pts.append(polar(32, 32, r, a + da))
        for k in range(1, 4):
            pts.append(polar(32, 32, ri, a + 13 + k * (360 / n - 26) / 4))
    icon(s, pts_path(pts) + " " + circle_path(32, 32, 8, ccw=True), "evenodd")
    s.circle(32, 32, 13.5, fill="none", stroke="#aab3c2", stroke_width=1.2, stroke_opacity=0.6)
    s.save(root, "ui/gear.svg")

def bubble(root):
    s = SVG(128, 64)
    r = 13
    d = (f"M{2 + r} 2 H{126 - r} A{r} {r} 0 0 1 126 {2 + r} V{49 - r} A{r} {r} 0 0 1 {126 - r} 49 H46 "
         f"L30 62 L33 49 H{2 + r} A{r} {r} 0 0 1 2 {49 - r} V{2 + r} A{r} {r} 0 0 1 {2 + r} 2 Z")
    s.path(d, fill="#000000", fill_opacity=0.3, transform="translate(1.5 2)")
    s.path(d, fill=s.lin(0, 2, 0, 60, [(0, "#ffffff"), (1, "#dce3ee")]), stroke="#27344d", stroke_width=1.4,
           stroke_linejoin="round")
    s.path(f"M6 {2 + r} A{r - 4} {r - 4} 0 0 1 {2 + r} 6 H60", fill="none", stroke="#ffffff", stroke_width=1.6,
           stroke_linecap="round")
    s.save(root, "ui/speech_bubble.svg")

def paradox(root):
    s = SVG()
    MAG, VIO = "#ff3d6e", "#8a3cff"
    s.rect(0, 0, 64, 64, fill=s.rad(32, 32, 32, [(0, MAG, 0.55), (0.4, VIO, 0.3), (1, VIO, 0)]))
    # a broken clock ring behind
    for a0, a1 in ((-80, 20), (35, 150), (168, 255)):
        p0, p1 = polar(32, 32, 26, a0), polar(32, 32, 26, a1)
        s.path(f"M{f(p0[0])} {f(p0[1])} A26 26 0 0 1 {f(p1[0])} {f(p1[1])}", fill="none", stroke="#ffc2d2",
               stroke_width=2.2, stroke_linecap="round", stroke_opacity=0.85)
    for i in range(12):
        a = i * 30
        if 20 < a < 35 or 150 < a < 168 or 255 < a < 280:
            continue
        p1, p2 = polar(32, 32, 22, a), polar(32, 32, 24, a)
        s.line(*p1, *p2, stroke="#ffd6e0", stroke_width=1.2, stroke_opacity=0.7)
    # hourglass
    s.g(transform="rotate(-14 32 32)")
    glass_t = "M22 15 H42 C42 24 35 28 33.2 32 H30.8 C29 28 22 24 22 15 Z"
    glass_b = "M30.8 32 H33.2 C35 36 42 40 42 49 H22 C22 40 29 36 30.8 32 Z"
    for d in (glass_t, glass_b):
        s.path(d, fill=s.lin(22, 15, 42, 49, [(0, "#ffffff", 0.5), (1, "#ffd0e0", 0.18)]), stroke="#ffe6ee", stroke_width=1.2)
    s.path("M25.5 41 C28 38 30 37 32 35 C34 37 36 38 38.5 41 C40 43 41 45 41.2 48 H22.8 C23 45 24 43 25.5 41 Z",
           fill=s.lin(0, 35, 0, 48, [(0, "#ffd36b"), (1, "#ff8a2a")]))
    s.path("M26 19 C27 23 30 25.5 32 27 C34 25.5 37 23 38 19 Z", fill=s.lin(0, 19, 0, 27, [(0, "#ffd36b"), (1, "#ff8a2a")]))
    for y in (12, 49):
        s.rect(19, y, 26, 3.6, rx=1.6, fill=s.lin(19, y, 45, y + 3.6, [(0, "#fff0c4"), (1, "#b4760f")]), stroke="#3a1a10",
               stroke_width=0.7)
    s.path("M23 25 L26 20", stroke="#ffffff", stroke_width=1.2, stroke_linecap="round", fill="none", stroke_opacity=0.8)
    # the crack, white hot
    crack = [(36.5, 16), (33, 22), (37, 26), (31.5, 31), (34, 36), (29, 42), (31, 47)]
    s.polyline(crack, fill="none", stroke=MAG, stroke_width=3.2, stroke_linejoin="round", stroke_linecap="round",
               stroke_opacity=0.6)
    s.polyline(crack, fill="none", stroke="#ffffff", stroke_width=1.3, stroke_linejoin="round", stroke_linecap="round")
    s.end()
    # shards flung out
    for (x, y, a, sz) in ((50, 18, 20, 3.2), (13, 22, -40, 2.6), (52, 44, 70, 2.4), (11, 46, 130, 3), (44, 55, 10, 2)):
        pts = rot([(x - sz, y), (x + sz * 0.4, y - sz * 0.9), (x + sz, y + sz * 0.5)], a, x, y)
        s.poly(pts, fill="#ffe6ee", fill_opacity=0.9, stroke=MAG, stroke_width=0.6)
    star(s, 35, 24, 3.4, "#ffd6e0")
    s.save(root, "ui/paradox.svg")

def vignette(root):
    s = SVG()
    s.rect(0, 0, 64, 64, fill=s.rad(32, 32, 45.3, [(0, "#000000", 0), (0.5, "#000000", 0), (0.72, "#000000", 0.3),
                                                    (0.88, "#000000", 0.6), (1, "#000000", 0.8)]))
    s.save(root, "ui/vignette.svg")

def fade(root):
    # The screen fade: the night ground, opaque; the game animates its alpha.
    s = SVG()
    s.rect(0, 0, 64, 64, fill="#04070f")
    s.save(root, "ui/fade.svg")

def editor_icons(root):
    """The level editor's tools and buttons, in the same white glyph style."""
    # Move: a cross of four arrows.
    s = SVG()
    stroke_icon(s, "M32 14 V50 M14 32 H50", 5)
    for (tip, a, b) in (((32, 8), (24, 17), (40, 17)), ((32, 56), (24, 47), (40, 47)),
                        ((8, 32), (17, 24), (17, 40)), ((56, 32), (47, 24), (47, 40))):
        icon(s, pts_path([tip, a, b]))
    s.save(root, "ui/icon_move.svg")

    # Remove: a bin.
    s = SVG()
    icon(s, rrect_path(14, 15, 36, 6, 3) + " " + rrect_path(26, 10, 12, 6, 2))
    icon(s, pts_path([(18, 24), (46, 24), (43, 54), (21, 54)]) + " " +
         " ".join(rrect_path(x, 29, 3.4, 20, 1.7) for x in (25.3, 30.3, 35.3)), "evenodd")
    s.save(root, "ui/icon_remove.svg")

    # Save: an arrow down into a tray.
    s = SVG()
    stroke_icon(s, "M32 10 V36", 6)
    icon(s, pts_path([(20, 30), (44, 30), (32, 43)]))
    stroke_icon(s, "M12 40 V52 H52 V40", 5.5)
    s.save(root, "ui/icon_save.svg")

    # Open: a folder.
    s = SVG()
    icon(s, pts_path([(9, 18), (25, 18), (30, 23), (55, 23), (55, 51), (9, 51)]))
    s.save(root, "ui/icon_open.svg")

    # Edit: a pencil.
    s = SVG()
    body = rot([(16, 41), (44, 13), (51, 20), (23, 48)], 0, 32, 32)
    icon(s, pts_path(body) + " " + pts_path([(14, 43), (21, 50), (11, 53)]))
    s.save(root, "ui/icon_edit.svg")

    # Play: a triangle.
    s = SVG()
    d = pts_path([(20, 14), (50, 32), (20, 50)])
    for (dx, dy, a) in ((1.6, 2.2, 0.22), (0.8, 1.2, 0.25)):
        s.path(d, fill="#000000", fill_opacity=a, stroke="#000000", stroke_opacity=a, stroke_width=5,
               stroke_linejoin="round", transform=f"translate({dx} {dy})")
    s.path(d, fill=icon_fill(s), stroke=icon_fill(s), stroke_width=5, stroke_linejoin="round")
    s.save(root, "ui/icon_play.svg")

    # Plus and minus (zoom, pads added and removed).
    s = SVG()
    stroke_icon(s, "M32 14 V50 M14 32 H50", 7)
    s.save(root, "ui/icon_plus.svg")
    s = SVG()
    stroke_icon(s, "M14 32 H50", 7)
    s.save(root, "ui/icon_minus.svg")

def menu(root):
    """The spiral menu: an entry's glass disc (white, tinted by the game), a locked disc and the
    halo that marks the selected place."""
    s = SVG()
    s.circle(32, 33.5, 29, fill="#000000", fill_opacity=0.35)
    s.circle(32, 32, 29, fill=s.rad(26, 22, 34, [(0, "#ffffff", 0.30), (0.6, "#9fd8ff", 0.16), (1, "#4a7fb0", 0.22)]))
    s.circle(32, 32, 28.2, fill="none", stroke=s.lin(6, 6, 58, 58, [(0, "#ffffff", 0.95), (0.5, "#9fe6ff", 0.55), (1, "#5f8fc0", 0.8)]),
             stroke_width=1.8)
    s.circle(32, 32, 23.5, fill="none", stroke="#ffffff", stroke_opacity=0.12, stroke_width=1)
    s.path("M14 22 Q22 11 36 10", fill="none", stroke="#ffffff", stroke_opacity=0.45, stroke_width=2.2, stroke_linecap="round")
    s.save(root, "ui/menu_circle.svg")

    s = SVG()
    s.circle(32, 33.5, 29, fill="#000000", fill_opacity=0.35)
    s.circle(32, 32, 29, fill=s.lin(0, 3, 0, 61, [(0, "#2a3550", 0.85), (1, "#121a2c", 0.9)]))
    s.circle(32, 32, 28.2, fill="none", stroke="#7f8ba8", stroke_opacity=0.7, stroke_width=1.6, stroke_dasharray="4 3")
    s.save(root, "ui/menu_circle_locked.svg")

    s = SVG()
    s.circle(32, 32, 31, fill=s.rad(32, 32, 31, [(0, CYAN, 0), (0.72, CYAN, 0), (0.84, CYAN, 0.35), (1, CYAN, 0)]))
    s.circle(32, 32, 26.5, fill="none", stroke=CYAN_PALE, stroke_opacity=0.95, stroke_width=1.8)
    for a in (0, 90, 180, 270):
        p1, p2 = polar(32, 32, 28.5, a), polar(32, 32, 31.5, a)
        s.line(*p1, *p2, stroke=CYAN_PALE, stroke_width=2, stroke_linecap="round")
    s.save(root, "ui/menu_halo.svg")

def build(root):
    editor_icons(root); ui_icons(root); joystick(root); panels(root); clock(root); bubble(root); paradox(root); vignette(root)
    fade(root); menu(root)
