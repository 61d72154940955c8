"""Small helpers to write plain SVG 1.1 that nanosvg renders faithfully."""
import math, os

def f(v):
    if isinstance(v, float):
        s = f"{v:.2f}".rstrip("0").rstrip(".")
        return "0" if s in ("-0", "") else s
    return str(v)

def hx(c):
    c = c.lstrip("#")
    if len(c) == 3:
        c = "".join(ch * 2 for ch in c)
    return tuple(int(c[i:i + 2], 16) for i in (0, 2, 4))

def rgb(t):
    return "#%02x%02x%02x" % tuple(max(0, min(255, int(round(v)))) for v in t)

def mix(a, b, t):
    A, B = hx(a), hx(b)
    return rgb(tuple(A[i] + (B[i] - A[i]) * t for i in range(3)))

def lighten(c, t): return mix(c, "#ffffff", t)
def darken(c, t): return mix(c, "#000000", t)

def divide(c, tint):
    """Colour that becomes c after a multiply by tint (clamped)."""
    C, T = hx(c), hx(tint)
    return rgb(tuple(min(255, C[i] * 255.0 / max(1, T[i])) for i in range(3)))

def attrs(kw):
    out = []
    for k, v in kw.items():
        if v is None:
            continue
        k = k.rstrip("_").replace("_", "-")
        if k == "xlink-href":
            k = "xlink:href"
        out.append(f'{k}="{f(v)}"')
    return " ".join(out)

class SVG:
    def __init__(self, w=64, h=64, name="s"):
        self.w, self.h = w, h
        self.defs, self.body = [], []
        self.n = 0
        self.name = name
        self.stack = []

    def _id(self, p):
        self.n += 1
        return f"{p}{self.n}"

    def _stops(self, stops):
        out = []
        for s in stops:
            off, col = s[0], s[1]
            op = s[2] if len(s) > 2 else 1
            out.append(f'<stop offset="{f(float(off))}" stop-color="{col}" stop-opacity="{f(float(op))}"/>')
        return "".join(out)

    def lin(self, x1, y1, x2, y2, stops):
        i = self._id("l")
        self.defs.append(f'<linearGradient id="{i}" gradientUnits="userSpaceOnUse" x1="{f(float(x1))}" '
                         f'y1="{f(float(y1))}" x2="{f(float(x2))}" y2="{f(float(y2))}">{self._stops(stops)}</linearGradient>')
        return f"url(#{i})"

    def rad(self, cx, cy, r, stops, ry=None, rot=0):
        """Radial gradient, elliptical when ry is given (rotated by rot degrees)."""
        i = self._id("r")
        if ry is None or ry == r and rot == 0:
            self.defs.append(f'<radialGradient id="{i}" gradientUnits="userSpaceOnUse" cx="{f(float(cx))}" '
                             f'cy="{f(float(cy))}" r="{f(float(r))}">{self._stops(stops)}</radialGradient>')
        else:
            tr = f"translate({f(float(cx))} {f(float(cy))})"
            if rot:
                tr += f" rotate({f(float(rot))})"
            tr += f" scale({f(float(r))} {f(float(ry))})"
            self.defs.append(f'<radialGradient id="{i}" gradientUnits="userSpaceOnUse" cx="0" cy="0" r="1" '
                             f'gradientTransform="{tr}">{self._stops(stops)}</radialGradient>')
        return f"url(#{i})"

    def el(self, tag, **kw):
        self.body.append(f"<{tag} {attrs(kw)}/>")

    def rect(self, x, y, w, h, rx=None, **kw):
        self.el("rect", x=float(x), y=float(y), width=float(w), height=float(h),
                rx=None if rx is None else float(rx), **kw)

    def circle(self, cx, cy, r, **kw):
        self.el("circle", cx=float(cx), cy=float(cy), r=float(r), **kw)

    def ellipse(self, cx, cy, rx, ry, **kw):
        self.el("ellipse", cx=float(cx), cy=float(cy), rx=float(rx), ry=float(ry), **kw)

    def path(self, d, **kw):
        self.el("path", d=d, **kw)

    def poly(self, pts, **kw):
        self.el("polygon", points=" ".join(f"{f(float(x))},{f(float(y))}" for x, y in pts), **kw)

    def polyline(self, pts, **kw):
        self.el("polyline", points=" ".join(f"{f(float(x))},{f(float(y))}" for x, y in pts), **kw)

    def line(self, x1, y1, x2, y2, **kw):
        self.el("line", x1=float(x1), y1=float(y1), x2=float(x2), y2=float(y2), **kw)

    def g(self, **kw):
        self.body.append(f"<g {attrs(kw)}>")
        return self

    def end(self):
        self.body.append("</g>")

    def glow(self, cx, cy, r, color, a=0.6, ry=None, mid=0.35):
        """Soft light: a radial gradient fading to nothing (the stand-in for blur)."""
        fill = self.rad(cx, cy, r, [(0, color, a), (mid, color, a * 0.45), (1, color, 0)], ry=ry)
        rr = max(r, ry or r)
        self.rect(cx - rr, cy - rr, 2 * rr, 2 * rr, fill=fill)

    def text(self):
        head = (f'<svg xmlns="http://www.w3.org/2000/svg" version="1.1" viewBox="0 0 {self.w} {self.h}" '
                f'width="{self.w}" height="{self.h}">')
        defs = "<defs>" + "".join(self.defs) + "</defs>" if self.defs else ""
        return head + "\n" + defs + "\n" + "\n".join(self.body) + "\n</svg>\n"

    def save(self, root, rel):
        p = os.path.join(root, rel)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        with open(p, "w") as fh:
            fh.write(self.text())
        return rel

def pts_path(pts, close=True):
    d = "M" + " L".join(f"{f(float(x))} {f(float(y))}" for x, y in pts)
    return d + (" Z" if close else "")

def rrect_path(x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    return (f"M{f(x + r)} {f(y)} H{f(x + w - r)} A{f(r)} {f(r)} 0 0 1 {f(x + w)} {f(y + r)} "
            f"V{f(y + h - r)} A{f(r)} {f(r)} 0 0 1 {f(x + w - r)} {f(y + h)} H{f(x + r)} "
            f"A{f(r)} {f(r)} 0 0 1 {f(x)} {f(y + h - r)} V{f(y + r)} A{f(r)} {f(r)} 0 0 1 {f(x + r)} {f(y)} Z")

def circle_path(cx, cy, r, ccw=False):
    s = 0 if ccw else 1
    return (f"M{f(cx - r)} {f(cy)} A{f(r)} {f(r)} 0 1 {s} {f(cx + r)} {f(cy)} "
            f"A{f(r)} {f(r)} 0 1 {s} {f(cx - r)} {f(cy)} Z")

def rot(pts, ang, cx, cy):
    a = math.radians(ang)
    c, s = math.cos(a), math.sin(a)
    return [(cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c) for x, y in pts]
