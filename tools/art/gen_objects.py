import math
from svglib import *
from pal import *

def polar(cx, cy, r, a):
    t = math.radians(a)
    return (cx + r * math.cos(t), cy + r * math.sin(t))

def lit(a):
    """How much a surface facing angle a (degrees, SVG axes) faces the top-left light: 0..1."""
    return 0.5 + 0.5 * math.cos(math.radians(a - 225))

def soft_shadow(s, cx, cy, rx, ry, a=0.45):
    s.ellipse(cx, cy, rx, ry, fill=s.rad(cx, cy, rx, [(0, "#000000", a), (0.6, "#000000", a * 0.6), (1, "#000000", 0)], ry=ry))

# ---------------------------------------------------------------- start pad
def start_base(root):
    s = SVG()
    soft_shadow(s, 34, 35, 29, 28, 0.5)
    s.circle(32, 32, 26, fill=s.lin(8, 8, 56, 56, [(0, "#5f6c86"), (0.5, "#333c50"), (1, "#1a1f2c")]))
    s.circle(32, 32, 25.4, fill="none", stroke=s.lin(10, 10, 54, 54, [(0, "#d6e4f5"), (0.5, "#6d7c96"), (1, "#2a3142")]),
             stroke_width=1.2)
    s.circle(32, 32, 21.5, fill="#0c1322")
    s.circle(32, 32, 21.5, fill=s.rad(32, 32, 21.5, [(0, "#16223a"), (0.8, "#0e1628"), (1, "#080d18")]))
    s.path("M12.5 38 A20.5 20.5 0 0 0 38 51.5", fill="none", stroke="#3c4c6c", stroke_width=1, stroke_opacity=0.8)
    s.circle(32, 32, 17, fill="none", stroke=CYAN, stroke_width=0.8, stroke_opacity=0.35)
    for i in range(12):
        a = i * 30
        p1, p2 = polar(32, 32, 19, a), polar(32, 32, 21, a)
        s.line(*p1, *p2, stroke="#7f93b5", stroke_width=1 if i % 3 else 1.8, stroke_opacity=0.7)
    # four chevrons pointing in, where the hero will stand
    for a in (0, 90, 180, 270):
        c = polar(32, 32, 12.5, a)
        pts = rot([(c[0] + 2.2, c[1] - 2.8), (c[0] - 1, c[1]), (c[0] + 2.2, c[1] + 2.8)], a, c[0], c[1])
        s.polyline(pts, fill="none", stroke=CYAN, stroke_width=1.2, stroke_opacity=0.55, stroke_linecap="round",
                   stroke_linejoin="round")
    hexa = [polar(32, 32, 5, 30 + 60 * i) for i in range(6)]
    s.poly(hexa, fill=CYAN, fill_opacity=0.08, stroke=CYAN, stroke_width=0.8, stroke_opacity=0.45)
    s.save(root, "objects/start_base.svg")

def start(root):
    s = SVG()
    s.rect(0, 0, 64, 64, fill=s.rad(32, 32, 31, [(0, "#ffffff", 0.16), (0.45, "#ffffff", 0.05), (0.56, "#ffffff", 0.12),
                                                  (0.69, "#ffffff", 0.75), (0.76, "#ffffff", 0.45), (0.88, "#ffffff", 0.12),
                                                  (1, "#ffffff", 0)]))
    s.circle(32, 32, 21.5, fill="none", stroke="#ffffff", stroke_width=1.8)
    s.circle(32, 32, 17, fill="none", stroke="#ffffff", stroke_width=0.8, stroke_opacity=0.5,
             stroke_dasharray="4 3.1")
    s.save(root, "objects/start.svg")

# ---------------------------------------------------------------- exit
def exit_frame(root):
    s = SVG()
    octo = [polar(32, 32, 31, 22.5 + 45 * i) for i in range(8)]
    soft_shadow(s, 33.5, 34, 30, 29.5, 0.5)
    s.poly(octo, fill=s.lin(4, 4, 60, 60, [(0, "#6c7893"), (0.5, "#3d465b"), (1, "#1f2433")]))
    inner = [polar(32, 32, 27.5, 22.5 + 45 * i) for i in range(8)]
    s.poly(inner, fill=s.lin(8, 8, 56, 56, [(0, "#586480"), (1, "#2a3142")]))
    # lit top-left facets of the outer bevel
    for i in range(8):
        a0, a1 = 22.5 + 45 * i, 22.5 + 45 * (i + 1)
        mid = (a0 + a1) / 2
        l = lit(mid)
        col = mix("#10141e", "#a9b8d2", l)
        s.poly([polar(32, 32, 31, a0), polar(32, 32, 31, a1), polar(32, 32, 27.5, a1), polar(32, 32, 27.5, a0)],
               fill=col, fill_opacity=0.55)
    s.poly(octo, fill="none", stroke="#0a0d14", stroke_width=1)
    # aperture: a recess; its far (bottom-right) wall catches the light
    s.circle(32, 32, 23.5, fill="#04060b")
    s.circle(32, 32, 23.5, fill="none", stroke=s.lin(14, 14, 50, 50, [(0, "#05070c"), (0.55, "#1c2436"), (1, "#566583")]),
             stroke_width=2)
    s.circle(32, 32, 25.2, fill="none", stroke=CYAN, stroke_width=0.9, stroke_opacity=0.55)
    # clamps on the diagonals, lights on the axes
    for a in (45, 135, 225, 315):
        c = polar(32, 32, 27, a)
        pts = rot([(c[0] - 4, c[1] - 2.2), (c[0] + 4, c[1] - 2.2), (c[0] + 4, c[1] + 2.2), (c[0] - 4, c[1] + 2.2)],
                  a + 90, c[0], c[1])
        s.poly([(x + 0.8, y + 0.9) for x, y in pts], fill="#000000", fill_opacity=0.35)
        s.poly(pts, fill=mix("#2a3142", "#9aa9c3", lit(a + 180) * 0.4 + 0.35), stroke="#0b0e16", stroke_width=0.7)
        s.circle(c[0], c[1], 1, fill="#cfd9ea")
    for a in (0, 90, 180, 270):
        c = polar(32, 32, 29, a)
        s.glow(c[0], c[1], 4.5, CYAN, 0.45)
        s.circle(c[0], c[1], 1.3, fill=CYAN_PALE)
    s.save(root, "objects/exit_frame.svg")

def iris(s, R, rin, phase, n=7, twist=70):
    def seam(a, r):
        return polar(32, 32, r, a + twist * (1 - r / R))
    for i in range(n):
        a0 = i * 360 / n + phase
        a1 = a0 + 360 / n
        pts = [polar(32, 32, R, a0 + (a1 - a0) * k / 10) for k in range(11)]
        pts += [seam(a1, R - (R - rin) * k / 12) for k in range(1, 13)]
        if rin > 0.5:
            b1 = a1 + twist * (1 - rin / R)
            b0 = a0 + twist * (1 - rin / R)
            pts += [polar(32, 32, rin, b1 - (b1 - b0) * k / 8) for k in range(1, 8)]
        pts += [seam(a0, rin + (R - rin) * k / 12) for k in range(0, 12)]
        mid = (a0 + a1) / 2 + twist * 0.45
        l = lit(mid + 180)  # blades slope down to the centre: the far side faces the light
        s.poly(pts, fill=s.lin(32 - R, 32 - R, 32 + R, 32 + R, [(0, mix("#8691a5", "#f1f4f8", l)),
                                                                  (1, mix("#59637a", "#c2cad6", l))]),
               stroke="#0d111a", stroke_width=0.8, stroke_linejoin="round")
        # a highlight along each blade's leading seam
        hl = [seam(a0, rin + (R - rin) * k / 10) for k in range(0, 10)]
        s.polyline(hl, fill="none", stroke="#ffffff", stroke_width=0.6, stroke_opacity=0.35 + 0.4 * l)

def portal(s, r, strength):
    s.circle(32, 32, r + 1, fill=s.rad(32, 32, r + 1, [(0, "#ffffff", 0.95 * strength), (0.35, CYAN_PALE, 0.9 * strength),
                                                       (0.75, CYAN, 0.85 * strength), (1, "#0c5a78", 0.9)]))

def exit_gate(root, name, openness):
    s = SVG()
    R = 24
    if openness <= 0:
        iris(s, R, 0, 0)
        s.glow(32, 32, 7, RED, 0.75)
        s.circle(32, 32, 1.8, fill="#ffd0d5")
    else:
        rin = 4 + openness * 16.5
        portal(s, rin, min(1, 0.4 + openness))
        if openness >= 1:
            # a slow swirl inside the open portal and light spilling over the frame
            for k in range(3):
                a = k * 120
                p0, p1, p2 = polar(32, 32, 3, a), polar(32, 32, 11, a + 50), polar(32, 32, 17, a + 120)
                s.path(f"M{f(p0[0])} {f(p0[1])} Q{f(p1[0])} {f(p1[1])} {f(p2[0])} {f(p2[1])}", fill="none",
                       stroke="#ffffff", stroke_width=1.4, stroke_opacity=0.55, stroke_linecap="round")
        iris(s, R, rin, openness * 40)
        if openness >= 1:
            s.rect(0, 0, 64, 64, fill=s.rad(32, 32, 32, [(0, CYAN, 0.0), (0.55, CYAN, 0.0), (0.7, CYAN, 0.35), (1, CYAN, 0)]))
    s.save(root, f"objects/{name}.svg")

# ---------------------------------------------------------------- capsule
def capsule(root, frame):
    s = SVG()
    ph = frame * math.pi / 2
    pulse = 0.5 - 0.5 * math.cos(ph)
    dy = -2.4 * pulse
    soft_shadow(s, 32, 53, 10 - 2 * pulse, 3.2 - 0.5 * pulse, 0.55 - 0.15 * pulse)
    s.glow(32, 31 + dy, 24, AMBER, 0.32 + 0.14 * pulse, mid=0.3)
    s.g(transform=f"translate(0 {f(dy)}) rotate(-14 32 31)")
    # glass tube with the energy inside
    s.rect(24.5, 17, 15, 28, rx=4, fill=s.lin(24.5, 0, 39.5, 0, [(0, AMBER_DK), (0.38, "#ffc45c"), (0.6, AMBER), (1, "#8a3a08")]))
    s.rect(29, 19.5, 6, 23, rx=3, fill=s.lin(29, 0, 35, 0, [(0, AMBER_HI, 0.2), (0.5, "#ffffff", 0.75 + 0.25 * pulse),
                                                            (1, AMBER_HI, 0.2)]))
    for y in (25, 31, 37):
        s.rect(25, y, 14, 0.9, fill="#7a2e05", fill_opacity=0.55)
    s.rect(26, 19, 1.6, 24, rx=0.8, fill="#ffffff", fill_opacity=0.7)
    # metal caps
    for y, h in ((13, 6.5), (43, 6.5)):
        s.rect(23, y, 18, h, rx=2.5, fill=s.lin(23, y, 41, y + h, [(0, STEEL_HI), (0.5, STEEL), (1, "#434b5c")]))
        s.rect(23, y, 18, h, rx=2.5, fill="none", stroke=INK, stroke_width=0.8)
        s.rect(24.5, y + 1, 8, 1, rx=0.5, fill="#ffffff", fill_opacity=0.8)
    s.rect(29, 11, 6, 2.6, rx=1, fill=s.lin(29, 11, 35, 13.6, [(0, STEEL_HI), (1, STEEL_LO)]), stroke=INK, stroke_width=0.6)
    s.rect(24.5, 17, 15, 28, rx=4, fill="none", stroke="#4a1d02", stroke_width=0.8, stroke_opacity=0.9)
    s.end()
    # sparkles drifting around it
    for k in range(2):
        a = frame * 90 + k * 180 + 30
        x, y = polar(32, 30 + dy, 15, a)
        r = 1.8 + 1.2 * math.sin(ph + k * math.pi) ** 2
        star(s, x, y, r, AMBER_HI, 0.9)
    s.save(root, f"objects/capsule_{frame}.svg")

def star(s, x, y, r, col, a=1.0):
    q = r * 0.28
    s.glow(x, y, r * 1.8, col, 0.45 * a)
    s.poly([(x, y - r), (x + q, y - q), (x + r, y), (x + q, y + q), (x, y + r), (x - q, y + q), (x - r, y), (x - q, y - q)],
           fill="#ffffff", fill_opacity=a)

# ---------------------------------------------------------------- key
def key_path():
    bow = circle_path(20, 32, 10)
    hole = circle_path(20, 32, 4.6, ccw=True)
    shaft = pts_path([(28, 29.2), (54, 29.2), (56, 32), (54, 34.8), (51, 34.8), (51, 41), (47, 41), (47, 34.8),
                      (44.5, 34.8), (44.5, 39), (40.5, 39), (40.5, 34.8), (28, 34.8)])
    return f"{bow} {hole} {shaft}"

def key(root, frame):
    s = SVG()
    soft_shadow(s, 34, 50, 17, 4.5, 0.45)
    s.glow(32, 30, 26, GOLD, 0.22, mid=0.3)
    band = [-0.25, 0.25, 0.6, 1.3][frame]
    stops = [(0, GOLD_DK), (0.25, GOLD), (0.5, "#f2b233"), (1, "#c98414")]
    sh = [(max(0, band - 0.12), GOLD, 1), (min(1, max(0, band)), "#fffbe6", 1), (min(1, band + 0.12), GOLD, 1)]
    if 0 < band < 1:
        stops = [(0, GOLD_DK), (max(0.01, band - 0.12), GOLD)] + [(max(0, band), "#fffbe6")] + \
                [(min(0.99, band + 0.12), "#f2b233"), (1, "#c98414")]
    s.g(transform="rotate(-38 32 32) translate(-3 -1)")
    d = key_path()
    s.path(d, fill="#000000", fill_opacity=0.3, transform="translate(1.2 1.4)")
    s.path(d, fill=s.lin(10, 22, 56, 42, stops), fill_rule="evenodd", stroke="#5e3705", stroke_width=1,
           stroke_linejoin="round")
    # bevel light on the upper edges, an engraved line, a cyan gem
    s.path("M11.5 30 A9 9 0 0 1 24 23.6", fill="none", stroke="#fff6cf", stroke_width=1.1, stroke_opacity=0.85,
           stroke_linecap="round")
    s.line(30, 30.3, 53, 30.3, stroke="#fff6cf", stroke_width=0.8, stroke_opacity=0.7)
    s.line(31, 32.4, 43, 32.4, stroke="#7a4a08", stroke_width=0.7, stroke_opacity=0.6)
    s.poly([(33, 29.8), (35.2, 32), (33, 34.2), (30.8, 32)], fill=CYAN, stroke="#0b5b72", stroke_width=0.5)
    s.circle(32.6, 31.3, 0.6, fill="#ffffff")
    s.end()
    if frame == 2:
        star(s, 45, 21, 3.2, GOLD_HI)
    if frame == 1:
        star(s, 16, 24, 2.2, GOLD_HI, 0.8)
    s.save(root, f"objects/key_{frame}.svg")

# ---------------------------------------------------------------- door trigger plate
def plate(root):
    s = SVG()
    s.rect(0, 0, 64, 64, fill=s.rad(32, 32, 32, [(0, "#ffffff", 0.0), (0.5, "#ffffff", 0.0), (0.62, "#ffffff", 0.32),
                                                  (1, "#ffffff", 0)]))
    d = rrect_path(11, 11, 42, 42, 6)
    s.path(d, fill="#000000", fill_opacity=0.45, transform="translate(1.5 2)")
    s.path(d, fill=s.lin(11, 11, 53, 53, [(0, "#e2e7ee"), (0.5, "#a9b2c0"), (1, "#6f7889")]))
    s.path(d, fill="none", stroke="#0b0f18", stroke_width=1)
    s.path("M12 47 V17 A5 5 0 0 1 17 12 H47", fill="none", stroke="#ffffff", stroke_width=1, stroke_opacity=0.9)
    # the pad that sinks when stepped on
    s.rect(16.5, 16.5, 31, 31, rx=4, fill="#596274")
    s.rect(16, 16, 31, 31, rx=4, fill=s.lin(16, 16, 47, 47, [(0, "#ffffff"), (1, "#c6cdd8")]))
    s.circle(31.5, 31.5, 9, fill="none", stroke="#8790a0", stroke_width=1.6)
    s.circle(31.5, 31.5, 9, fill="none", stroke="#ffffff", stroke_width=0.7, transform="translate(0.6 0.7)")
    s.circle(31.5, 31.5, 3.2, fill="#ffffff", stroke="#9aa3b2", stroke_width=1)
    for a in (45, 135, 225, 315):
        c = polar(31.5, 31.5, 17, a)
        s.circle(c[0], c[1], 1.3, fill="#6f7889")
    s.save(root, "objects/plate.svg")

# ---------------------------------------------------------------- door leaf
def hazard(s, x0, x1, y0, y1, flip):
    s.rect(x0, y0, x1 - x0, y1 - y0, fill="#3a4150")
    bw = x1 - x0
    y = y0
    while y + bw <= y1 + 0.01:
        if flip:
            s.poly([(x1, y), (x1, y + 2), (x0, y + bw + 2), (x0, y + bw)], fill="#f4f6f9")
        else:
            s.poly([(x0, y), (x0, y + 2), (x1, y + bw + 2), (x1, y + bw)], fill="#f4f6f9")
        y += 4.4
    s.rect(x0, y0, x1 - x0, y1 - y0, fill="none", stroke="#0b0f18", stroke_width=0.6)

def leaf_half(s, left, w, y0=7, y1=57, tilt=0):
    """One half of the blast door: grows from its housing (x=7 or x=57) towards the middle."""
    if w < 0.6:
        return
    x0 = 7 if left else 57 - w
    x1 = x0 + w
    if tilt:
        s.g(transform=f"rotate({f(tilt)} {f(7 if left else 57)} 32)")
    s.rect(x0, y0, w, y1 - y0, fill=s.lin(x0, y0, x1, y1, [(0, "#f6f8fb"), (0.6, "#c4cbd6"), (1, "#8e98a8")]))
    s.line(x0 + 0.5, y1 - 0.5, x0 + 0.5, y0 + 0.5, stroke="#ffffff", stroke_width=0.8, stroke_opacity=0.8)
    s.line(x0, y0 + 0.5, x1, y0 + 0.5, stroke="#ffffff", stroke_width=0.9, stroke_opacity=0.9)
    s.line(x0, y1 - 0.5, x1, y1 - 0.5, stroke="#5a6374", stroke_width=1)
    if w > 9:
        # a panel groove and an indicator strip that takes the door's colour
        gx = (x0 + 4) if left else (x1 - 5)
        s.rect(gx, y0 + 5, 1.2, y1 - y0 - 10, fill="#7d8797")
        s.rect(gx + 0.6, y0 + 5, 0.6, y1 - y0 - 10, fill="#ffffff", fill_opacity=0.6)
    if w > 5:
        hx0 = x1 - 5 if left else x0
        hazard(s, hx0, hx0 + 5, y0 + 1, y1 - 1, not left)
    if w > 12:
        lx = x1 - 8.5 if left else x0 + 6
        s.rect(lx, 29, 2.5, 6, rx=1, fill="#ffffff")
        s.glow(lx + 1.25, 32, 5, "#ffffff", 0.55)
    s.rect(x0, y0, w, y1 - y0, fill="none", stroke="#0b0f18", stroke_width=1)
    if tilt:
        s.end()

def door_housing(s):
    for x in (1, 57):
        s.rect(x, 4, 6, 56, rx=1.5, fill=s.lin(x, 4, x + 6, 60, [(0, "#8f99aa"), (1, "#3f4757")]), stroke="#0b0f18",
               stroke_width=1)
        s.rect(x + 2.2, 7, 1.6, 50, rx=0.8, fill="#1a1f2b")
    s.line(1.5, 4.8, 6.5, 4.8, stroke="#ffffff", stroke_width=0.8, stroke_opacity=0.7)
    s.line(57.5, 4.8, 62.5, 4.8, stroke="#ffffff", stroke_width=0.8, stroke_opacity=0.7)

def door(root, name, p, jam=None, sparks=()):
    s = SVG()
    s.rect(5, 7, 56, 52, fill="#000000", fill_opacity=0.3, transform="translate(1 2)") if p < 0.05 else None
    door_housing(s)
    full = 25
    if jam:
        (pl, tl), (pr, tr) = jam
        leaf_half(s, True, full * (1 - pl) + 1.2, tilt=tl)
        leaf_half(s, False, full * (1 - pr) + 1.2, tilt=tr)
    else:
        w = full * (1 - p) + (1.2 if p > 0 else 0)
        leaf_half(s, True, w)
        leaf_half(s, False, w)
        if p <= 0:
            s.line(32, 8, 32, 56, stroke="#ffffff", stroke_width=0.8, stroke_opacity=0.6)
    for (x, y, r, rays) in sparks:
        s.glow(x, y, r * 3.2, "#ffe7a0", 0.8)
        for a, ln in rays:
            p1 = polar(x, y, r * 0.6, a)
            p2 = polar(x, y, r * 0.6 + ln, a)
            s.line(*p1, *p2, stroke="#fff6cf", stroke_width=0.9, stroke_linecap="round")
        star(s, x, y, r, "#fff2b8")
    s.save(root, f"objects/{name}.svg")

# ---------------------------------------------------------------- teleporter
def pad(root):
    s = SVG()
    soft_shadow(s, 33.5, 34.5, 29, 28, 0.5)
    s.glow(32, 32, 31, VIOLET, 0.28)
    s.circle(32, 32, 25, fill=s.lin(8, 8, 56, 56, [(0, "#5d6784"), (0.5, "#2f3548"), (1, "#171a26")]))
    s.circle(32, 32, 24.4, fill="none", stroke=s.lin(10, 10, 54, 54, [(0, "#cfd9ee"), (0.5, "#59627c"), (1, "#1c202c")]),
             stroke_width=1.2)
    s.circle(32, 32, 20.5, fill="#0d0a1c")
    # emitter ring: glowing violet segments
    s.circle(32, 32, 17.5, fill="none", stroke=VIOLET, stroke_width=4.5, stroke_opacity=0.25)
    for i in range(10):
        a0 = i * 36 + 4
        a1 = a0 + 28
        p0, p1 = polar(32, 32, 17.5, a0), polar(32, 32, 17.5, a1)
        s.path(f"M{f(p0[0])} {f(p0[1])} A17.5 17.5 0 0 1 {f(p1[0])} {f(p1[1])}", fill="none", stroke=VIOLET_HI,
               stroke_width=2.6, stroke_linecap="round")
    s.circle(32, 32, 14, fill=s.rad(32, 32, 14, [(0, "#ffffff", 1), (0.25, VIOLET_HI, 0.95), (0.6, VIOLET, 0.8),
                                                  (1, VIOLET_DK, 0.9)]))
    hexa = [polar(32, 32, 7.5, 30 + 60 * i) for i in range(6)]
    s.poly(hexa, fill="none", stroke="#ffffff", stroke_width=0.9, stroke_opacity=0.7)
    s.circle(29, 29, 2.2, fill="#ffffff", fill_opacity=0.85)
    s.save(root, "objects/pad.svg")

def pad_glow(root):
    s = SVG()
    s.rect(0, 0, 64, 64, fill=s.rad(32, 32, 32, [(0, VIOLET_HI, 0.75), (0.3, VIOLET, 0.45), (0.65, VIOLET_DK, 0.18),
                                                  (1, VIOLET_DK, 0)]))
    s.save(root, "objects/pad_glow.svg")

def tp_flash(root):
    s = SVG()
    s.rect(0, 0, 64, 64, fill=s.rad(32, 32, 32, [(0, "#ffffff", 1), (0.15, "#ffffff", 0.9), (0.4, VIOLET_HI, 0.5),
                                                  (0.75, VIOLET, 0.15), (1, VIOLET, 0)]))
    for a, ln, w in ((0, 31, 3.2), (90, 31, 3.2), (45, 18, 2), (135, 18, 2)):
        pts = [(32 - ln, 32), (32, 32 - w), (32 + ln, 32), (32, 32 + w)]
        s.poly(rot(pts, a, 32, 32), fill="#ffffff", fill_opacity=0.9)
    s.circle(32, 32, 19, fill="none", stroke="#ffffff", stroke_width=1.4, stroke_opacity=0.55)
    s.circle(32, 32, 6, fill="#ffffff")
    s.save(root, "objects/tp_flash.svg")

def docm_marker(root):
    s = SVG()
    s.rect(0, 0, 64, 64, fill=s.rad(32, 32, 32, [(0, "#e8c8ff", 0.75), (0.25, "#b36bff", 0.5), (0.6, "#6a2bc0", 0.2),
                                                  (1, "#6a2bc0", 0)]))
    s.circle(32, 32, 15, fill="none", stroke="#e3c4ff", stroke_width=1.2, stroke_opacity=0.7, stroke_dasharray="5 3.4")
    s.circle(32, 32, 21, fill="none", stroke="#b98aff", stroke_width=0.8, stroke_opacity=0.4)
    s.circle(32, 32, 4, fill="#ffffff", fill_opacity=0.9)
    s.save(root, "objects/docm_marker.svg")

# ---------------------------------------------------------------- capsule lock
def lock(root):
    s = SVG()
    s.glow(32, 36, 28, AMBER, 0.25)
    s.path("M22.5 30 V23 A9.5 9.5 0 0 1 41.5 23 V30", fill="none", stroke="#000000", stroke_width=6, stroke_opacity=0.3,
           transform="translate(1 1.2)")
    s.path("M22.5 30 V23 A9.5 9.5 0 0 1 41.5 23 V30", fill="none", stroke=INK, stroke_width=6.4)
    s.path("M22.5 30 V23 A9.5 9.5 0 0 1 41.5 23 V30", fill="none",
           stroke=s.lin(20, 12, 44, 30, [(0, STEEL_HI), (0.5, STEEL), (1, STEEL_LO)]), stroke_width=4.4)
    s.path("M22.5 27 V23 A9.5 9.5 0 0 1 30 13.7", fill="none", stroke="#ffffff", stroke_width=1, stroke_opacity=0.8)
    body = rrect_path(16, 28, 32, 25, 5)
    s.path(body, fill="#000000", fill_opacity=0.35, transform="translate(1.2 1.6)")
    s.path(body, fill=s.lin(16, 28, 48, 53, [(0, "#ffd17a"), (0.45, AMBER), (1, AMBER_DK)]), stroke="#4a1d02",
           stroke_width=1)
    s.path("M17.2 48 V33 A4 4 0 0 1 21 29.2 H43", fill="none", stroke="#fff3cf", stroke_width=1, stroke_opacity=0.85)
    s.circle(32, 38.5, 3.4, fill="#3a1602")
    s.poly([(30.4, 39.5), (33.6, 39.5), (34.4, 47), (29.6, 47)], fill="#3a1602")
    s.save(root, "objects/lock.svg")

def lock_pip(root):
    s = SVG()
    s.glow(32, 32, 20, AMBER, 0.5)
    s.circle(32, 32, 9, fill=s.lin(23, 23, 41, 41, [(0, AMBER_HI), (0.45, AMBER), (1, AMBER_DK)]), stroke="#4a1d02",
             stroke_width=1)
    s.circle(29, 29, 2.6, fill="#ffffff", fill_opacity=0.8)
    s.save(root, "objects/lock_pip.svg")

def build(root):
    start_base(root); start(root); exit_frame(root)
    exit_gate(root, "exit_gate_locked", 0)
    for i, o in enumerate((0.2, 0.45, 0.72, 1.0)):
        exit_gate(root, f"exit_gate_open_{i}", o)
    for i in range(4):
        capsule(root, i); key(root, i)
    plate(root)
    door(root, "door_default", 0)
    for i, p in enumerate((0.25, 0.55, 0.8, 1.0)):
        door(root, f"door_opening_{i}", p)
    for i, p in enumerate((0.8, 0.55, 0.25, 0.0)):
        door(root, f"door_closing_{i}", p)
    door(root, "door_stuck_0", 0.5, jam=((0.42, 0), (0.56, 3)),
         sparks=((30.5, 24, 2.6, ((200, 4), (240, 6), (160, 3.5))), (35, 42, 1.6, ((20, 4), (60, 3)))))
    door(root, "door_stuck_1", 0.5, jam=((0.44, -1), (0.56, 4)),
         sparks=((33, 34, 3, ((300, 6), (20, 4), (250, 4), (120, 5))), (29.5, 47, 1.5, ((180, 3),))))
    pad(root); pad_glow(root); tp_flash(root); docm_marker(root); lock(root); lock_pip(root)
