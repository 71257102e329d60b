"""Small SVG writer for the sprite generators.

Everything it writes stays inside what the game's rasteriser (nanosvg inside SDL2_image) draws
faithfully: paths and basic shapes, fill/stroke, linear and radial gradients, plain opacity and one
translate per file. Shapes are drawn in a shared "design" space (for a gun: the whole gun), and each
file is cut out of that space by the bounds of what was drawn into it, so parts drawn together line
up exactly when the rig places them back.
"""

import math
import os
import re

OUTLINE = "#0b0d0f"

# Vertical gradients, top to bottom, per shape (objectBoundingBox), for the volume of each material.
PALETTE = {
    "steel": [(0, "#7f878e"), (0.1, "#5e656c"), (0.5, "#3d4248"), (1, "#23262a")],
    "steel_d": [(0, "#626970"), (0.45, "#3a3f45"), (1, "#1f2226")],
    "steel_l": [(0, "#a4acb3"), (0.3, "#7a8289"), (0.7, "#535a60"), (1, "#33373c")],
    "park": [(0, "#55584f"), (0.12, "#43463f"), (0.6, "#2c2e29"), (1, "#1b1c19")],
    "barrel": [(0, "#2a2e33"), (0.22, "#7a828a"), (0.4, "#5a6168"), (0.75, "#30353a"), (1, "#1a1d20")],
    "blk": [(0, "#5a5d61"), (0.12, "#3c3e42"), (0.7, "#26282b"), (1, "#18191b")],
    "blk_l": [(0, "#6c7075"), (0.3, "#4a4d51"), (1, "#2a2c2f")],
    "wood": [(0, "#b06a33"), (0.12, "#9a5524"), (0.6, "#7d4019"), (1, "#5a2b0e")],
    "wood_d": [(0, "#8f4f23"), (0.5, "#6c3415"), (1, "#4a220b")],
    "lam": [(0, "#b0603e"), (0.14, "#97492f"), (0.6, "#753624"), (1, "#4f2013")],
    "plum": [(0, "#9a4630"), (0.2, "#7c3322"), (0.7, "#5c2316"), (1, "#3f160c")],
    "olive": [(0, "#7b7f5c"), (0.12, "#676b4b"), (0.65, "#4d5137"), (1, "#363924")],
    "olive_d": [(0, "#5d6145"), (0.5, "#474a33"), (1, "#2f3121")],
    "brass": [(0, "#fff2b8"), (0.22, "#eac667"), (0.6, "#b98a30"), (1, "#7a5519")],
    "copper": [(0, "#ffd0a0"), (0.25, "#e08a4c"), (0.65, "#a8552a"), (1, "#6e3214")],
    "tan": [(0, "#cdb68f"), (0.12, "#b59d75"), (0.6, "#977f5a"), (1, "#6b583b")],
    "tan_l": [(0, "#dcc7a3"), (0.4, "#bba47e"), (1, "#8a7452")],
    "rubber": [(0, "#3a3a3a"), (0.5, "#222"), (1, "#121212")],
    "hole": [(0, "#030304"), (0.6, "#0d0e10"), (1, "#1a1c1f")],
}

# The same materials as horizontal gradients (left to right), for upright parts.
PALETTE_H = {k + "_h": v for k, v in PALETTE.items()}


def f(v):
    s = "%.1f" % v
    if s.endswith(".0"):
        s = s[:-2]
    return "0" if s in ("-0", "-0.0") else s


def g(v):
    """Gradient geometry keeps more digits: bounding-box units run from 0 to 1."""
    return "%.4g" % v


def pc(v):
    """Bounding-box gradient geometry as percentages: nanosvg reads bare numbers there as pixels."""
    return "%.4g%%" % (v * 100)


class BBox:
    def __init__(self):
        self.x0 = self.y0 = math.inf
        self.x1 = self.y1 = -math.inf

    def add(self, x, y, pad=0.0):
        self.x0 = min(self.x0, x - pad)
        self.y0 = min(self.y0, y - pad)
        self.x1 = max(self.x1, x + pad)
        self.y1 = max(self.y1, y + pad)

    def empty(self):
        return self.x0 == math.inf


_TOKEN = re.compile(r"[A-Za-z]|-?\d*\.?\d+(?:e-?\d+)?")


def path_points(d):
    """Control points of an absolute path: curves lie inside their hull, so these bound it."""
    toks = _TOKEN.findall(d)
    pts, i, cmd, cur = [], 0, None, (0.0, 0.0)
    arity = {"M": 2, "L": 2, "T": 2, "H": 1, "V": 1, "C": 6, "S": 4, "Q": 4, "A": 7, "Z": 0}
    while i < len(toks):
        t = toks[i]
        if t.isalpha():
            if t.islower() and t != "z":
                raise ValueError("relative path command %r in %r" % (t, d[:60]))
            cmd = t.upper()
            i += 1
            if cmd == "Z":
                continue
        n = arity[cmd]
        vals = [float(v) for v in toks[i:i + n]]
        i += n
        if cmd == "H":
            cur = (vals[0], cur[1])
            pts.append(cur)
        elif cmd == "V":
            cur = (cur[0], vals[0])
            pts.append(cur)
        elif cmd == "A":
            r = max(vals[0], vals[1])
            cur = (vals[5], vals[6])
            pts += [(cur[0] - r, cur[1] - r), (cur[0] + r, cur[1] + r)]
        else:
            for k in range(0, n, 2):
                pts.append((vals[k], vals[k + 1]))
            cur = pts[-1]
        if cmd == "M":
            cmd = "L"
    return pts


def poly(pts, close=True):
    s = "M" + " L".join("%s %s" % (f(p[0]), f(p[1])) for p in pts)
    return s + (" Z" if close else "")


def rpoly(pts, r=6.0, close=True):
    """Polygon with rounded corners; a point may carry its own radius as a third value."""
    n = len(pts)
    out = []
    for i in range(n):
        x, y = pts[i][0], pts[i][1]
        rad = pts[i][2] if len(pts[i]) > 2 else r
        if not close and (i == 0 or i == n - 1) or rad <= 0:
            out.append(("P", x, y))
            continue
        px, py = pts[i - 1][0], pts[i - 1][1]
        nx, ny = pts[(i + 1) % n][0], pts[(i + 1) % n][1]
        d1 = math.hypot(px - x, py - y)
        d2 = math.hypot(nx - x, ny - y)
        k = min(rad, d1 / 2, d2 / 2)
        a = (x + (px - x) * k / d1, y + (py - y) * k / d1)
        b = (x + (nx - x) * k / d2, y + (ny - y) * k / d2)
        out.append(("Q", a, (x, y), b))
    s = []
    for j, o in enumerate(out):
        if o[0] == "P":
            s.append(("M" if j == 0 else "L") + "%s %s" % (f(o[1]), f(o[2])))
        else:
            a, c, b = o[1], o[2], o[3]
            s.append(("M" if j == 0 else "L") + "%s %s" % (f(a[0]), f(a[1])))
            s.append("Q%s %s %s %s" % (f(c[0]), f(c[1]), f(b[0]), f(b[1])))
    return " ".join(s) + (" Z" if close else "")


def rect_d(x, y, w, h):
    return poly([(x, y), (x + w, y), (x + w, y + h), (x, y + h)])


def circle_d(cx, cy, r):
    """A circle as a path (for holes cut with even-odd fill)."""
    k = 0.5523 * r
    return ("M%s %s C%s %s %s %s %s %s C%s %s %s %s %s %s C%s %s %s %s %s %s C%s %s %s %s %s %s Z" % tuple(
        f(v) for v in (cx + r, cy,
                       cx + r, cy + k, cx + k, cy + r, cx, cy + r,
                       cx - k, cy + r, cx - r, cy + k, cx - r, cy,
                       cx - r, cy - k, cx - k, cy - r, cx, cy - r,
                       cx + k, cy - r, cx + r, cy - k, cx + r, cy)))


class Doc:
    """One SVG file being drawn in design space."""

    def __init__(self):
        self.items = []
        self.defs = []
        self.bb = BBox()
        self._grad_ids = {}

    # ---- paint
    def grad(self, name):
        """A palette material: "steel" runs top to bottom, "steel_h" left to right."""
        if name in self._grad_ids:
            return "url(#%s)" % self._grad_ids[name]
        if name in PALETTE:
            return self.lin(PALETTE[name], 0, 0, 0, 1, key=name)
        if name in PALETTE_H:
            return self.lin(PALETTE_H[name], 0, 0, 1, 0, key=name)
        raise KeyError(name)

    def lin(self, stops, x1, y1, x2, y2, user=False, key=None):
        gid = "g%d" % (len(self.defs) + 1)
        units = ' gradientUnits="userSpaceOnUse"' if user else ""
        c = g if user else pc
        self.defs.append('<linearGradient id="%s" x1="%s" y1="%s" x2="%s" y2="%s"%s>%s</linearGradient>' % (
            gid, c(x1), c(y1), c(x2), c(y2), units, _stops(stops)))
        if key:
            self._grad_ids[key] = gid
        return "url(#%s)" % gid

    def rad(self, stops, cx, cy, r, fx=None, fy=None, user=False, transform=None):
        gid = "g%d" % (len(self.defs) + 1)
        extra = ' gradientUnits="userSpaceOnUse"' if user else ""
        c = g if user else pc
        if fx is not None:
            extra += ' fx="%s" fy="%s"' % (c(fx), c(fy))
        if transform:
            extra += ' gradientTransform="%s"' % transform
        self.defs.append('<radialGradient id="%s" cx="%s" cy="%s" r="%s"%s>%s</radialGradient>' % (
            gid, c(cx), c(cy), c(r), extra, _stops(stops)))
        return "url(#%s)" % gid

    def rad_ellipse(self, stops, cx, cy, rx, ry):
        """A radial gradient that fills an ellipse exactly: bounding-box radial gradients in nanosvg
        stay circular, so a wide ellipse would show a hard edge."""
        return self.rad(stops, 0, 0, 1, user=True, transform="matrix(%s 0 0 %s %s %s)" % (g(rx), g(ry), g(cx), g(cy)))

    # ---- shapes
    def _paint(self, fill, stroke, sw, op, extra):
        a = ['fill="%s"' % (fill or "none")]
        if stroke:
            a.append('stroke="%s" stroke-width="%s" stroke-linejoin="round" stroke-linecap="round"' % (stroke, f(sw)))
        if op is not None and op < 1:
            a.append('opacity="%s"' % ("%.3g" % op))
        if extra:
            a.append(extra)
        return " ".join(a)

    def path(self, d, fill=None, stroke=OUTLINE, sw=2.0, op=None, evenodd=False, extra=""):
        pad = (sw / 2 if stroke else 0) + 0.5
        for x, y in path_points(d):
            self.bb.add(x, y, pad)
        if evenodd:
            extra = (extra + ' fill-rule="evenodd"').strip()
        self.items.append('<path d="%s" %s/>' % (d, self._paint(fill, stroke, sw, op, extra)))

    def line(self, x1, y1, x2, y2, stroke, sw=2.0, op=None):
        self.path("M%s %s L%s %s" % (f(x1), f(y1), f(x2), f(y2)), None, stroke, sw, op)

    def polyline(self, pts, stroke, sw=2.0, op=None):
        self.path(poly(pts, close=False), None, stroke, sw, op)

    def circle(self, cx, cy, r, fill=None, stroke=OUTLINE, sw=1.5, op=None):
        pad = r + (sw / 2 if stroke else 0) + 0.5
        self.bb.add(cx, cy, pad)
        self.items.append('<circle cx="%s" cy="%s" r="%s" %s/>' % (f(cx), f(cy), f(r),
                                                                   self._paint(fill, stroke, sw, op, "")))

    def ellipse(self, cx, cy, rx, ry, fill=None, stroke=None, sw=1.5, op=None):
        pad = (sw / 2 if stroke else 0) + 0.5
        self.bb.add(cx - rx, cy - ry, pad)
        self.bb.add(cx + rx, cy + ry, pad)
        self.items.append('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" %s/>' % (
            f(cx), f(cy), f(rx), f(ry), self._paint(fill, stroke, sw, op, "")))

    def rect(self, x, y, w, h, fill=None, stroke=OUTLINE, sw=2.0, rx=0, op=None):
        pad = (sw / 2 if stroke else 0) + 0.5
        self.bb.add(x, y, pad)
        self.bb.add(x + w, y + h, pad)
        r = ' rx="%s"' % f(rx) if rx else ""
        self.items.append('<rect x="%s" y="%s" width="%s" height="%s"%s %s/>' % (
            f(x), f(y), f(w), f(h), r, self._paint(fill, stroke, sw, op, "")))

    # ---- details shared by every gun
    def rivet(self, x, y, r=4.0):
        self.circle(x, y, r, self.rad([(0, "#aab2ba"), (0.5, "#5a6168"), (1, "#23272b")], 0.35, 0.3, 0.75),
                    OUTLINE, 1.2)

    def screw(self, x, y, r=5.0, angle=30):
        self.circle(x, y, r, self.rad([(0, "#9ca4ac"), (0.6, "#4a5057"), (1, "#1d2024")], 0.4, 0.35, 0.7),
                    OUTLINE, 1.2)
        a = math.radians(angle)
        dx, dy = math.cos(a) * r * 0.75, math.sin(a) * r * 0.75
        self.line(x - dx, y - dy, x + dx, y + dy, "#101214", 1.4)

    def pin(self, x, y, r=3.0):
        self.circle(x, y, r, "#1a1d20", "#07080a", 1.0)
        self.circle(x - r * 0.25, y - r * 0.25, r * 0.45, "#7d858d", None, 0, 0.8)

    def hl(self, pts, sw=2.0, op=0.45, color="#c9d1d8"):
        """An edge highlight along a line of points."""
        self.polyline(pts, color, sw, op)

    def shade(self, pts, sw=2.0, op=0.5, color="#050607"):
        self.polyline(pts, color, sw, op)

    # ---- output
    def box(self, pad=2):
        if self.bb.empty():
            raise ValueError("nothing drawn")
        return (math.floor(self.bb.x0) - pad, math.floor(self.bb.y0) - pad,
                math.ceil(self.bb.x1) + pad, math.ceil(self.bb.y1) + pad)

    def svg(self, box=None, raster_scale=None):
        """The document; `raster_scale` (0..1] lets the game rasterise a soft picture at that
        fraction of its drawn size and scale it up."""
        x0, y0, x1, y1 = box or self.box()
        w, h = x1 - x0, y1 - y0
        hint = ' data-raster-scale="%g"' % raster_scale if raster_scale else ""
        out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d"%s>' % (w, h, w, h, hint)]
        if self.defs:
            out.append("<defs>" + "".join(self.defs) + "</defs>")
        out.append('<g transform="translate(%s %s)">' % (f(-x0), f(-y0)))
        out += self.items
        out.append("</g></svg>\n")
        return "\n".join(out)

    def save(self, filename, box=None, raster_scale=None):
        os.makedirs(os.path.dirname(filename), exist_ok=True)
        with open(filename, "w") as fh:
            fh.write(self.svg(box, raster_scale))
        return box or self.box()


def _stops(stops):
    s = []
    for st in stops:
        off, col = st[0], st[1]
        op = st[2] if len(st) > 2 else None
        o = ' stop-opacity="%s"' % ("%.3g" % op) if op is not None else ""
        s.append('<stop offset="%s" stop-color="%s"%s/>' % ("%.3g" % off, col, o))
    return "".join(s)
