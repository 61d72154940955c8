import math
from svglib import *
from pal import *

DIRS = ("up", "right", "left", "down")

def sh(s, x0, y0, x1, y1, light, dark, mid=None):
    """Top-left lit shading over a box, always in absolute coordinates (one light for every facing)."""
    stops = [(0, light), (1, dark)] if mid is None else [(0, light), (0.5, mid), (1, dark)]
    return s.lin(x0, y0, x1, y1, stops)

class Theme:
    def __init__(self, **kw):
        self.__dict__.update(kw)

def suit_theme(main, light, dark, accent):
    return Theme(suit=main, suit_hi=light, suit_lo=dark, accent=accent, shell="#f2f5fa", shell_lo="#9aa5b8",
                 visor="#0c1d36", visor_lo="#1f4e80", glint=CYAN_PALE, boot="#2c3242", boot_hi="#566079",
                 pack="#aab4c5", pack_lo="#5d677b", glove="#e3e8f0", glove_lo="#9aa4b4", outline=INK, ghost=False)

def ghost_theme(base, light, deep):
    return Theme(suit=base, suit_hi=light, suit_lo=mix(base, deep, 0.45), accent="#ffffff",
                 shell=lighten(light, 0.4), shell_lo=mix(base, deep, 0.3), visor=mix(deep, "#ffffff", 0.1),
                 visor_lo=mix(base, deep, 0.5), glint="#ffffff", boot=mix(base, deep, 0.6), boot_hi=base,
                 pack=lighten(base, 0.2), pack_lo=mix(base, deep, 0.5), glove=lighten(light, 0.3),
                 glove_lo=base, outline=light, ghost=True, glow=base)

THEMES = {
    "hero": suit_theme("#ff8a2a", "#ffb766", "#c4520f", CYAN),
    "hero2": suit_theme("#1fc4ae", "#6cead6", "#0e7f73", AMBER),
    "echo": ghost_theme("#8ee9ff", "#d9fbff", "#1f6f9a"),
    "echo2": ghost_theme("#8fffc0", "#dcffe9", "#1f8a58"),
}

def pose(view, frame, moving):
    """Walk cycle: contact, passing, contact (other foot), passing."""
    if not moving:
        return dict(bob=0, lift=(0, 0), swing=0, stride=0)
    bob = (0, -1.1, 0, -1.1)[frame]
    if view == "side":
        return dict(bob=bob, stride=(4.2, 0, -4.2, 0)[frame], lift=((0, 0), (0, 2.2), (0, 0), (2.2, 0))[frame],
                    swing=(-1, 0, 1, 0)[frame])
    return dict(bob=bob, stride=0, lift=((2.2, 0), (0, 0), (0, 2.2), (0, 0))[frame], swing=(1, 0, -1, 0)[frame])

def ol(t, w=0.9):
    return dict(stroke=t.outline, stroke_width=w, stroke_opacity=0.9 if t.ghost else 0.85, stroke_linejoin="round")

def ghost_open(s, t, b):
    if t.ghost:
        s.glow(32, 32 + b, 26, t.glow, 0.35, mid=0.4)
        s.g(opacity=0.78)

def ghost_close(s, t):
    if t.ghost:
        s.end()

# ------------------------------------------------------------------ explorer (hero, echoes)
def helmet(s, t, cx, cy, view, d):
    s.circle(cx, cy, 12, fill=sh(s, cx - 12, cy - 12, cx + 12, cy + 12, t.shell, t.shell_lo), **ol(t, 1))
    if view == "down":
        s.ellipse(cx, cy + 1.8, 8.8, 6.8, fill=s.lin(0, cy - 5, 0, cy + 8.6, [(0, t.visor), (1, t.visor_lo)]),
                  stroke=mix(t.shell_lo, "#000000", 0.35), stroke_width=1.3)
        s.path(f"M{f(cx - 6.5)} {f(cy + 0.5)} A7 5.2 0 0 1 {f(cx - 1)} {f(cy - 3.6)}", fill="none", stroke="#ffffff",
               stroke_width=1.4, stroke_opacity=0.75, stroke_linecap="round")
        s.circle(cx + 4.5, cy + 4.5, 1.1, fill=t.glint, fill_opacity=0.8)
    elif view == "up":
        # back of the helmet: a suit-coloured band and a small vent
        s.path(f"M{f(cx - 11.6)} {f(cy + 3)} A12 12 0 0 0 {f(cx + 11.6)} {f(cy + 3)} L{f(cx + 11)} {f(cy + 6)} "
               f"A12 12 0 0 1 {f(cx - 11)} {f(cy + 6)} Z", fill=t.suit)
        for k in range(3):
            s.rect(cx - 3.5, cy - 3 + k * 2.2, 7, 1.1, rx=0.55, fill=t.shell_lo)
    else:
        vx = cx + d * 5.6
        s.ellipse(vx, cy + 1.5, 5.4, 6.8, fill=s.lin(0, cy - 5, 0, cy + 8, [(0, t.visor), (1, t.visor_lo)]),
                  stroke=mix(t.shell_lo, "#000000", 0.35), stroke_width=1.2)
        s.path(f"M{f(vx - 2.8)} {f(cy - 1.5)} A4 5 0 0 1 {f(vx + 0.5)} {f(cy - 4.2)}", fill="none", stroke="#ffffff",
               stroke_width=1.2, stroke_opacity=0.75, stroke_linecap="round")
    # the same specular spot for every facing: the light does not turn with the hero
    s.ellipse(cx - 5.5, cy - 6.5, 3.2, 2, fill="#ffffff", fill_opacity=0.85, transform=f"rotate(-35 {f(cx - 5.5)} {f(cy - 6.5)})")
    ax = cx + (5 if view in ("down", "up") else -d * 6)
    s.line(ax, cy - 10.5, ax + (1.5 if view in ("down", "up") else -d * 1.8), cy - 15, stroke=t.shell_lo, stroke_width=1.2,
           stroke_linecap="round")
    s.glow(ax + (1.5 if view in ("down", "up") else -d * 1.8), cy - 15.2, 3.5, t.accent, 0.7)
    s.circle(ax + (1.5 if view in ("down", "up") else -d * 1.8), cy - 15.2, 1.3, fill=t.accent)

def boot(s, t, x, y, w=7.2, h=5):
    s.rect(x - w / 2, y, w, h, rx=2.2, fill=sh(s, x - w / 2, y, x + w / 2, y + h, t.boot_hi, t.boot), **ol(t, 0.8))

def arm(s, t, x, y, h=10, far=False, angle=0, pivot=None):
    if angle:
        s.g(transform=f"rotate({f(angle)} {f(pivot[0])} {f(pivot[1])})")
    hi, lo = (t.suit, t.suit_lo) if not far else (t.suit_lo, darken(t.suit_lo, 0.25))
    s.rect(x - 2.8, y, 5.6, h, rx=2.8, fill=sh(s, x - 3, y, x + 3, y + h, hi, lo), **ol(t, 0.8))
    gl, gd = (t.glove, t.glove_lo) if not far else (t.glove_lo, darken(t.glove_lo, 0.2))
    s.circle(x, y + h, 3, fill=sh(s, x - 3, y + h - 3, x + 3, y + h + 3, gl, gd), **ol(t, 0.8))
    if angle:
        s.end()

def explorer(s, t, view, frame, moving):
    vw = "side" if view in ("left", "right") else "front"
    p = pose(vw, frame, moving)
    b = p["bob"]
    d = 1 if view == "right" else -1
    ghost_open(s, t, b)
    if vw == "front":
        for side, lift in ((-1, p["lift"][0]), (1, p["lift"][1])):
            x = 32 + side * 4.6
            s.rect(x - 3, 40 + b, 6, 8 - lift, fill=sh(s, x - 3, 40, x + 3, 48, t.suit, t.suit_lo), **ol(t, 0.8))
            boot(s, t, x, 46.5 - lift)
        for side in (-1, 1):
            sw = p["swing"] * side * 1.6
            arm(s, t, 32 + side * 12, 31 + b + sw, h=9.5 - sw * 0.4)
        s.rect(21.5, 28.5 + b, 21, 15.5, rx=6.5, fill=sh(s, 21.5, 28.5, 42.5, 44, t.suit_hi, t.suit_lo, t.suit),
               **ol(t, 1))
        s.rect(22, 39.5 + b, 20, 2.6, fill=mix(t.suit_lo, "#000000", 0.35))
        if view == "down":
            s.rect(27, 31.5 + b, 10, 7, rx=2, fill=sh(s, 27, 31, 37, 38, lighten(t.suit_hi, 0.35), t.suit))
            s.glow(32, 35 + b, 5, t.accent, 0.6)
            s.circle(32, 35 + b, 1.7, fill=t.accent)
            s.circle(31.5, 34.5 + b, 0.6, fill="#ffffff")
            s.rect(30, 39.6 + b, 4, 2.4, rx=0.6, fill=t.shell_lo)
        else:
            s.rect(24.5, 28 + b, 15, 13, rx=3.5, fill=sh(s, 24.5, 28, 39.5, 41, t.pack, t.pack_lo), **ol(t, 0.9))
            for x in (28.5, 35.5):
                s.rect(x - 2.3, 29.5 + b, 4.6, 9.5, rx=2.3, fill=sh(s, x - 2.3, 29.5, x + 2.3, 39, lighten(t.pack, 0.4),
                                                                  t.pack_lo))
            s.glow(32, 39.5 + b, 3.5, t.accent, 0.6)
            s.circle(32, 39.5 + b, 1.1, fill=t.accent)
        s.ellipse(32, 29.5 + b, 7.5, 2.4, fill=t.pack_lo, **ol(t, 0.7))
        helmet(s, t, 32, 19.5 + b, view, d)
    else:
        st = p["stride"]
        far_lift, near_lift = p["lift"]
        # far leg and arm, in shade
        fx = 32 - d * st * 0.8 - d * 0.8
        s.rect(fx - 2.8, 40 + b, 5.6, 7.5 - far_lift, fill=t.suit_lo, **ol(t, 0.8))
        boot(s, t, fx + d * 0.8, 46.5 - far_lift, w=7.6)
        arm(s, t, 32 - d * 1.5, 31 + b, h=9.5, far=True, angle=-p["swing"] * 26 * d, pivot=(32 - d * 1.5, 32 + b))
        # backpack on the back side
        px = 32 - d * 9.5
        s.rect(px - 3.5, 28.5 + b, 7, 13, rx=2.5, fill=sh(s, px - 3.5, 28.5, px + 3.5, 41.5, t.pack, t.pack_lo), **ol(t, 0.9))
        s.rect(24.5, 28.5 + b, 15, 15.5, rx=6, fill=sh(s, 24.5, 28.5, 39.5, 44, t.suit_hi, t.suit_lo, t.suit), **ol(t, 1))
        s.rect(25, 39.5 + b, 14, 2.6, fill=mix(t.suit_lo, "#000000", 0.35))
        s.glow(32 + d * 5, 34 + b, 3.5, t.accent, 0.5)
        s.circle(32 + d * 5.2, 34 + b, 1.2, fill=t.accent)
        nx = 32 + d * st * 0.8 + d * 0.8
        s.rect(nx - 2.8, 40 + b, 5.6, 7.5 - near_lift, fill=sh(s, nx - 3, 40, nx + 3, 48, t.suit, t.suit_lo), **ol(t, 0.8))
        boot(s, t, nx + d * 0.8, 46.5 - near_lift, w=7.6)
        s.ellipse(32, 29.5 + b, 6.5, 2.3, fill=t.pack_lo, **ol(t, 0.7))
        helmet(s, t, 32, 19.5 + b, view, d)
        arm(s, t, 32 + d * 0.5, 31 + b, h=9.5, angle=p["swing"] * 26 * d, pivot=(32 + d * 0.5, 32 + b))
    ghost_close(s, t)

# ------------------------------------------------------------------ Doc M
COAT, COAT_HI, COAT_LO = "#7b4bd3", "#a883f2", "#44237f"
SKIN, SKIN_LO = "#f3c9a6", "#c88d6c"
HAIR, HAIR_LO = "#f5f7fc", "#aeb6c7"
TROUSERS, SHOES = "#2a2d3d", "#171922"
BRASS = "#d9b15a"

def puff(s, cx, cy, r):
    s.circle(cx, cy, r, fill=sh(s, cx - r, cy - r, cx + r, cy + r, HAIR, HAIR_LO), stroke=INK, stroke_width=0.8,
             stroke_opacity=0.8)

def goggle(s, cx, cy, rx, ry):
    s.ellipse(cx, cy, rx + 1, ry + 1, fill=sh(s, cx - rx, cy - ry, cx + rx, cy + ry, "#f6dc98", "#8a6322"), stroke=INK,
              stroke_width=0.8)
    s.ellipse(cx, cy, rx, ry, fill=s.lin(cx - rx, cy - ry, cx + rx, cy + ry, [(0, "#e3fbff"), (0.4, CYAN), (1, "#137a9a")]))
    s.ellipse(cx - rx * 0.35, cy - ry * 0.35, rx * 0.35, ry * 0.3, fill="#ffffff", fill_opacity=0.9)

def coat_body(s, x0, x1, hx0, hx1, y0, y1, b):
    d = (f"M{f(x0 + 3)} {f(y0 + b)} H{f(x1 - 3)} Q{f(x1 + 0.5)} {f(y0 + b)} {f(x1 + 0.5)} {f(y0 + 4 + b)} "
         f"L{f(hx1)} {f(y1)} Q{f((hx0 + hx1) / 2)} {f(y1 + 1.6)} {f(hx0)} {f(y1)} L{f(x0 - 0.5)} {f(y0 + 4 + b)} "
         f"Q{f(x0 - 0.5)} {f(y0 + b)} {f(x0 + 3)} {f(y0 + b)} Z")
    s.path(d, fill=sh(s, min(x0, hx0), y0, max(x1, hx1), y1, COAT_HI, COAT_LO, COAT), stroke=INK, stroke_width=1,
           stroke_linejoin="round")

def sleeve(s, x, y, h=10, far=False, angle=0, pivot=None):
    if angle:
        s.g(transform=f"rotate({f(angle)} {f(pivot[0])} {f(pivot[1])})")
    hi, lo = (COAT, COAT_LO) if not far else (COAT_LO, darken(COAT_LO, 0.3))
    s.rect(x - 2.8, y, 5.6, h, rx=2.6, fill=sh(s, x - 3, y, x + 3, y + h, hi, lo), stroke=INK, stroke_width=0.8)
    s.circle(x, y + h + 0.5, 2.5, fill=sh(s, x - 2.5, y + h - 2, x + 2.5, y + h + 3, SKIN, SKIN_LO), stroke=INK,
             stroke_width=0.7)
    if angle:
        s.end()

def shoe(s, x, y, dx=0, w=6.5):
    s.rect(x - w / 2 + dx, y, w, 3.8, rx=1.9, fill=sh(s, x - w / 2, y, x + w / 2, y + 4, "#4a4f63", SHOES), stroke=INK,
           stroke_width=0.7)

def docm(s, view, frame, moving):
    vw = "side" if view in ("left", "right") else "front"
    p = pose(vw, frame, moving)
    b = p["bob"]
    d = 1 if view == "right" else -1
    if vw == "front":
        sway = p["swing"] * 0.8
        for side, lift in ((-1, p["lift"][0]), (1, p["lift"][1])):
            x = 32 + side * 4.2
            s.rect(x - 2.3, 44 + b, 4.6, 6.5 - lift, fill=TROUSERS, stroke=INK, stroke_width=0.7)
            shoe(s, x, 49.5 - lift)
        coat_body(s, 22, 42, 19.5 + sway, 44.5 + sway, 28, 49 + b * 0.5, b)
        for side in (-1, 1):
            sw = p["swing"] * side * 1.6
            sleeve(s, 32 + side * 11, 30 + b + sw, h=11 - sw * 0.4)
        if view == "down":
            s.poly([(28.5, 28.5 + b), (35.5, 28.5 + b), (32, 40 + b)], fill="#eef2f8", stroke=INK, stroke_width=0.7)
            s.poly([(31.2, 30 + b), (32.8, 30 + b), (33.3, 36 + b), (32, 38 + b), (30.7, 36 + b)], fill=CYAN,
                   stroke="#0b5b72", stroke_width=0.5)
            s.polyline([(27, 28.8 + b), (32, 41 + b), (37, 28.8 + b)], fill="none", stroke=COAT_LO, stroke_width=1.4)
            s.line(32, 41 + b, 32 + sway * 0.5, 48.5 + b * 0.5, stroke=COAT_LO, stroke_width=1)
            for y in (42.5, 45.5):
                s.circle(33.6, y + b, 0.8, fill=COAT_HI)
            s.rect(23.5, 41 + b, 5, 1, fill=COAT_LO)
            s.rect(36, 33 + b, 4, 1, fill=COAT_LO)
            s.rect(37, 31.5 + b, 0.9, 2.6, fill="#ffd35a")
        else:
            s.line(32, 38 + b, 32 + sway * 0.5, 48.5 + b * 0.5, stroke=COAT_LO, stroke_width=1.2)
            s.rect(26.5, 36.5 + b, 11, 2.2, rx=1, fill=COAT_LO)
            for x in (27.8, 36.2):
                s.circle(x, 37.6 + b, 0.8, fill=COAT_HI)
            s.path(f"M25 29 Q32 {f(31.5 + b)} 39 29", fill="none", stroke=COAT_LO, stroke_width=1.1)
        # head
        hy = 20 + b
        if view == "down":
            for side in (-1, 1):
                s.circle(32 + side * 8.3, hy + 1.5, 2, fill=SKIN_LO, stroke=INK, stroke_width=0.7)
            s.circle(32, hy, 8.5, fill=sh(s, 23.5, hy - 8.5, 40.5, hy + 8.5, SKIN, SKIN_LO), stroke=INK, stroke_width=1)
        else:
            # the back of his head: white hair all round a bald crown
            s.circle(32, hy, 8.5, fill=sh(s, 23.5, hy - 8.5, 40.5, hy + 8.5, HAIR, HAIR_LO), stroke=INK, stroke_width=1)
            s.ellipse(32, hy - 3.6, 5.6, 4.2, fill=sh(s, 26, hy - 8, 38, hy, SKIN, SKIN_LO))
            for k in range(5):
                s.path(f"M{f(27 + k * 2.5)} {f(hy + 1)} q0.6 3 -0.4 6", fill="none", stroke=HAIR_LO, stroke_width=0.7)
        for side in (-1, 1):
            puff(s, 32 + side * 9.3, hy - 2, 3.6)
            puff(s, 32 + side * 9.8, hy + 2.8, 3.1)
            puff(s, 32 + side * 7.4, hy - 6.2, 2.9)
        puff(s, 30.5, hy - 9, 2.4); puff(s, 34.2, hy - 9.6, 2)
        s.ellipse(29, hy - 5, 2.6, 1.5, fill="#ffffff", fill_opacity=0.6, transform=f"rotate(-30 29 {f(hy - 5)})")
        s.rect(23.6, hy - 2.5, 16.8, 2.6, rx=1.2, fill="#2b2536")
        if view == "down":
            goggle(s, 28.4, hy - 0.5, 3.1, 3.1)
            goggle(s, 35.6, hy - 0.5, 3.1, 3.1)
            s.circle(32, hy + 3.4, 1.3, fill=SKIN_LO)
            s.path(f"M27.8 {f(hy + 5.8)} Q30 {f(hy + 4)} 32 {f(hy + 5.2)} Q34 {f(hy + 4)} 36.2 {f(hy + 5.8)} "
                   f"Q34 {f(hy + 7.2)} 32 {f(hy + 6.2)} Q30 {f(hy + 7.2)} 27.8 {f(hy + 5.8)} Z", fill=HAIR, stroke=INK,
                   stroke_width=0.6)
    else:
        st = p["stride"]
        far_lift, near_lift = p["lift"]
        fx = 32 - d * st * 0.5
        s.rect(fx - 2.2, 43 + b, 4.4, 7 - far_lift, fill=darken(TROUSERS, 0.3), stroke=INK, stroke_width=0.7)
        shoe(s, fx, 49.5 - far_lift, dx=d * 1.2, w=7)
        sleeve(s, 32 - d * 1.2, 30 + b, h=10.5, far=True, angle=-p["swing"] * 24 * d, pivot=(32 - d * 1.2, 31 + b))
        nx = 32 + d * st * 0.5
        s.rect(nx - 2.2, 43 + b, 4.4, 7 - near_lift, fill=TROUSERS, stroke=INK, stroke_width=0.7)
        shoe(s, nx, 49.5 - near_lift, dx=d * 1.2, w=7)
        tail = -d * (1.5 + abs(st) * 0.35)
        if d > 0:
            coat_body(s, 25, 39, 23 + tail, 40.5, 28, 48.5 + b * 0.5, b)
        else:
            coat_body(s, 25, 39, 23.5, 41 + tail, 28, 48.5 + b * 0.5, b)
        s.line(32 + d * 5.5, 30 + b, 32 + d * 6.5, 47 + b * 0.5, stroke=COAT_LO, stroke_width=1.1)
        s.rect(32 + (d * 2 if d > 0 else -6), 40.5 + b, 4, 1, fill=COAT_LO)
        hy = 20 + b
        hx = 32 + d * 0.5
        s.circle(hx, hy, 8.5, fill=sh(s, hx - 8.5, hy - 8.5, hx + 8.5, hy + 8.5, SKIN, SKIN_LO), stroke=INK, stroke_width=1)
        s.circle(hx + d * 8.6, hy + 2.2, 1.9, fill=SKIN, stroke=INK, stroke_width=0.7)
        puff(s, hx - d * 7.5, hy - 3, 3.8); puff(s, hx - d * 8.4, hy + 2, 3.6); puff(s, hx - d * 6, hy + 6, 3)
        puff(s, hx - d * 2.5, hy - 8.2, 2.8); puff(s, hx + d * 1.5, hy - 9.4, 2)
        s.ellipse(hx - 2.5, hy - 5, 2.5, 1.5, fill="#ffffff", fill_opacity=0.6, transform=f"rotate(-30 {f(hx - 2.5)} {f(hy - 5)})")
        s.circle(hx - d * 1.5, hy + 1.2, 1.8, fill=SKIN_LO, stroke=INK, stroke_width=0.6)
        x0 = hx - 8.3 if d > 0 else hx - 4
        s.rect(x0, hy - 2.5, 12.3, 2.6, rx=1.2, fill="#2b2536")
        goggle(s, hx + d * 5.6, hy - 0.6, 2.2, 3.1)
        s.path(f"M{f(hx + d * 4.5)} {f(hy + 5.2)} Q{f(hx + d * 7)} {f(hy + 4)} {f(hx + d * 9)} {f(hy + 5.4)} "
               f"Q{f(hx + d * 7)} {f(hy + 7)} {f(hx + d * 4.5)} {f(hy + 5.2)} Z", fill=HAIR, stroke=INK, stroke_width=0.6)
        sleeve(s, 32 + d * 0.5, 30 + b, h=10.5, angle=p["swing"] * 24 * d, pivot=(32 + d * 0.5, 31 + b))

# ------------------------------------------------------------------ light and shadow
def torch(root):
    s = SVG()
    warm = "#fff1d0"
    cone = s.rad(32, 34, 36, [(0, warm, 0.55), (0.25, warm, 0.32), (0.7, warm, 0.1), (1, warm, 0)])
    for half, _ in ((27, 0), (21, 0), (15, 0), (9, 0)):
        s.poly([(32, 34), (32 - half, -2), (32 + half, -2)], fill=cone)
    s.glow(32, 33, 9, warm, 0.5)
    s.save(root, "characters/torch.svg")

def shadow(root):
    s = SVG()
    s.rect(0, 0, 64, 64, fill=s.rad(32, 32, 26, [(0, "#000000", 0.55), (0.45, "#000000", 0.42), (0.75, "#000000", 0.15),
                                                  (1, "#000000", 0)], ry=13))
    s.save(root, "characters/shadow.svg")

# Chapter panel portraits: the speaker facing the player in a lit round frame, two moods
# (backdrop tints) each, so the panel can vary them.
PORTRAITS = {"doc": ("hero", ("#3a2a1e", "#ff8a2a")), "echo": ("echo", ("#10283a", "#8ee9ff")),
             "doc2": ("docm", ("#2a1e3a", "#c9a6ff"))}

def portraits(root):
    for name, (who, (deep, rim)) in PORTRAITS.items():
        for mood in range(2):
            s = SVG()
            back = s.rad(26 + 12 * mood, 22, 40, [(0, lighten(deep, 0.35), 1), (1, deep, 1)])
            s.circle(32, 32, 31, fill=back, stroke=rim, stroke_width=2)
            if who == "docm":
                docm(s, "down", 0, False)
            else:
                explorer(s, THEMES[who], "down", 0, False)
            s.save(root, f"portraits/{name}_{mood}.svg")

def build(root):
    portraits(root)
    for name in ("hero", "hero2", "echo", "echo2", "docm"):
        for view in DIRS:
            for frame in range(4):
                s = SVG()
                if name == "docm":
                    docm(s, view, frame, True)
                else:
                    explorer(s, THEMES[name], view, frame, True)
                s.save(root, f"characters/{name}/move_{view}_{frame}.svg")
            s = SVG()
            if name == "docm":
                docm(s, view, 0, False)
            else:
                explorer(s, THEMES[name], view, 0, False)
            s.save(root, f"characters/{name}/stop_{view}.svg")
    torch(root); shadow(root)
