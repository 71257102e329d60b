"""The weapon chooser's pictures: each gun put together from its own part files as its rig places
them at rest, so the picture always matches the gun on the gun side.

Every picture shares one canvas and one scale (the gun side's 100 pixels per unit), so the guns
keep their sizes against each other; a gun too big for the canvas is shrunk to fit. A gun whose
rig is not there yet is skipped with a message and picked up once its rig exists.
"""

import glob
import json
import math
import os
import re

CANVAS = (1500, 750)
MARGIN = 30
BELT_ROUNDS = 50

_SVG_HEAD = re.compile(r'<svg[^>]*width="(\d+)" height="(\d+)"')
_DEFS = re.compile(r"<defs>(.*?)</defs>", re.S)
_BODY = re.compile(r'(<g transform="translate\([^)]*\)">.*</g>)</svg>', re.S)


class Sprite:
    """One part file, its gradient ids made unique so several files can share a picture."""

    def __init__(self, path, prefix):
        with open(path) as fh:
            text = fh.read()
        text = re.sub(r'id="(g\d+)"', lambda m: 'id="%s_%s"' % (prefix, m.group(1)), text)
        text = re.sub(r"url\(#(g\d+)\)", lambda m: "url(#%s_%s)" % (prefix, m.group(1)), text)
        head = _SVG_HEAD.search(text)
        body = _BODY.search(text)
        if not head or not body:
            raise ValueError("%s: not a sprite file as the art scripts write them" % path)
        self.size = (int(head.group(1)), int(head.group(2)))
        defs = _DEFS.search(text)
        self.defs = defs.group(1) if defs else ""
        self.body = body.group(1)
        self.prefix = prefix

    def shaded(self, k, prefix):
        """The same sprite with every colour scaled by k, as a sprite renderer's tint draws it."""
        out = Sprite.__new__(Sprite)
        out.size, out.prefix = self.size, prefix

        def tint(m):
            h = m.group(1)
            if len(h) == 3:
                h = "".join(c * 2 for c in h)
            return "#" + "".join("%02x" % round(int(h[i:i + 2], 16) * k) for i in (0, 2, 4))

        def redo(text):
            text = re.sub(r"#%s_(g\d+)" % self.prefix, lambda m: "#%s_%s" % (prefix, m.group(1)), text)
            text = re.sub(r'id="%s_(g\d+)"' % self.prefix, lambda m: 'id="%s_%s"' % (prefix, m.group(1)), text)
            return re.sub(r'(?<=")#([0-9a-fA-F]{6}|[0-9a-fA-F]{3})(?=")', tint, text)

        out.defs, out.body = redo(self.defs), redo(self.body)
        return out


def placed(sprite, pos, pivot, angle=0.0):
    """The sprite's pivot at pos (gun frame, y up), turned by angle (counter-clockwise on screen):
    the transform into the picture's space (y down) and the corners it covers there."""
    w, h = sprite.size
    px, py = pivot[0] * w, (1 - pivot[1]) * h
    a = math.radians(angle)
    c, s = math.cos(a), math.sin(a)
    corners = []
    for x, y in ((0, 0), (w, 0), (0, h), (w, h)):
        dx, dy = x - px, y - py  # y down
        corners.append((pos[0] + dx * c + dy * s, -pos[1] - dx * s + dy * c))
    xf = "translate(%.1f %.1f)" % (pos[0], -pos[1])
    if angle:
        xf += " rotate(%.2f)" % -angle
    xf += " translate(%.1f %.1f)" % (-px, -py)
    return xf, corners


def cluster_copies(part):
    """A rotary cluster's barrels at rest: one copy per barrel on the ellipse round the axis, the
    nearest at the part's order and each farther one order_step lower, each darkened toward
    far_shade as it goes round the back."""
    cl = part["cluster"]
    barrels = []
    for i in range(cl["count"]):
        t = math.radians(cl["rest_angle"] + 360.0 * i / cl["count"])
        barrels.append((math.sin(t), [part["pos"][0], part["pos"][1] + cl["half_height"] * math.cos(t)]))
    barrels.sort(key=lambda b: b[0])
    far, step, last = cl.get("far_shade", 1.0), cl.get("order_step", 1), len(barrels) - 1
    return [(part["order"] - step * (last - rank), pos, 1 - (1 - far) * (1 - depth) / 2)
            for rank, (depth, pos) in enumerate(barrels)]


def belt_copies(belt, n=BELT_ROUNDS):
    """Rounds evenly along the belt's line, each turned to run along it toward the last round."""
    pts = belt["points"]
    lengths = [math.dist(pts[i], pts[i + 1]) for i in range(len(pts) - 1)]
    total = sum(lengths)
    out = []
    for i in range(n):
        d = total * i / (n - 1)
        seg = 0
        while seg < len(lengths) - 1 and d > lengths[seg]:
            d -= lengths[seg]
            seg += 1
        a, b = pts[seg], pts[seg + 1]
        f = d / lengths[seg] if lengths[seg] else 0.0
        at = [a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f]
        out.append((at, math.degrees(math.atan2(b[1] - a[1], b[0] - a[0]))))
    return out


def compose(rig, sprites_root):
    """Every drawn piece of the gun as (order, transform, sprite), plus the bounds they cover."""
    pieces = []

    def load(res, prefix):
        return Sprite(os.path.join(sprites_root, res + ".svg"), prefix)

    for name, part in rig["parts"].items():
        sp = load(part["sprite"], name)
        if "cluster" in part:
            for k, (order, pos, shade) in enumerate(cluster_copies(part)):
                copy = sp.shaded(shade, "%s%d" % (name, k))
                pieces.append((order, placed(copy, pos, part["pivot"]), copy))
        else:
            pieces.append((part["order"], placed(sp, part["pos"], part["pivot"]), sp))
    belt = rig.get("belt")
    if belt:
        sp = load(belt["sprite"], "belt")
        for at, angle in belt_copies(belt):
            pieces.append((belt["order"], placed(sp, at, belt["pivot"], angle), sp))
    pieces.sort(key=lambda p: p[0])  # stable: equal orders keep the rig's order
    xs = [x for _, (_, cs), _ in pieces for x, _ in cs]
    ys = [y for _, (_, cs), _ in pieces for _, y in cs]
    return pieces, (min(xs), min(ys), max(xs), max(ys))


def picture(pieces, bounds):
    x0, y0, x1, y1 = bounds
    w, h = CANVAS
    scale = min(1.0, (w - 2 * MARGIN) / (x1 - x0), (h - 2 * MARGIN) / (y1 - y0))
    ox = w / 2 - (x0 + x1) / 2 * scale
    oy = h / 2 - (y0 + y1) / 2 * scale
    defs, seen, body = [], set(), []
    for _, (xf, _), sp in pieces:
        if id(sp) not in seen:
            seen.add(id(sp))
            defs.append(sp.defs)
        body.append('<g transform="%s">%s</g>' % (xf, sp.body))
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">' % (w, h, w, h),
           "<defs>" + "".join(defs) + "</defs>",
           '<g transform="translate(%.1f %.1f) scale(%.4g)">' % (ox, oy, scale)]
    out += body
    out.append("</g></svg>\n")
    return "\n".join(out)


def build(root):
    out_dir = os.path.join(root, "chooser")
    os.makedirs(out_dir, exist_ok=True)
    # One picture for every gun drawn so far, "chooser/<GUN>.svg".
    for rig_path in sorted(glob.glob(os.path.join(root, "guns", "*", "rig.json"))):
        gun = os.path.basename(os.path.dirname(rig_path))
        with open(rig_path) as fh:
            rig = json.load(fh)
        pieces, bounds = compose(rig, root)
        with open(os.path.join(out_dir, gun + ".svg"), "w") as fh:
            fh.write(picture(pieces, bounds))
