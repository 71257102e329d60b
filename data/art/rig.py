"""A gun as separately drawn parts plus the rig file that puts them back together.

Every part is drawn in the gun's design space (pixels, y down, as in SVG). On build each part's
file is cut to the bounds of what it holds; the gun frame of the rig has its origin at the centre
of the body's file, x right and y up, and everything in the rig is converted to it. A gun whose
body is far off the middle of the whole gun (a long barrel cluster ahead of a short housing) can
centre the frame on all of its parts instead, so the game centres the whole gun on screen. Angles are
degrees, positive counter-clockwise on screen.
"""

import json
import math
import os
import re

from svgkit import Doc


def rotate_pts(pts, cx, cy, deg):
    """Rotate design-space points (y down) by deg counter-clockwise as seen on screen."""
    a = math.radians(-deg)
    c, s = math.cos(a), math.sin(a)
    out = []
    for p in pts:
        x, y = p[0] - cx, p[1] - cy
        q = (cx + x * c - y * s, cy + x * s + y * c)
        out.append(q + tuple(p[2:]))
    return out


class Gun:
    def __init__(self, name, centre_on_parts=False):
        self.name = name
        self.centre_on_parts = centre_on_parts
        self.docs = {}
        self.meta = {}
        self.points = {}
        self.hits = {}
        self.chambers = {}
        self.belt_doc = None

    def part(self, name, order, pivot, **motion):
        """A new part file; pivot is the design-space point the part turns or slides about."""
        d = Doc()
        self.docs[name] = d
        self.meta[name] = {"order": order, "pivot": pivot, "motion": motion}
        return d

    def belt(self, order, points, size=None, pivot=None):
        """The belt: one round's file that the template repeats along points, a design-space
        polyline from round 1 at the feed tray to the last round at the box mouth. With a size and
        pivot the round is drawn in a box of its own of that size; without, it is drawn about the
        design origin (the belt running along x) and its box and pivot are what it draws."""
        self.belt_doc = (Doc(), size, pivot, order, points)
        return self.belt_doc[0]

    def point(self, name, xy):
        self.points[name] = xy

    def hit(self, name, x0, y0, x1, y1):
        self.hits[name] = (x0, y0, x1, y1)

    def chamber(self, name, rect):
        """The chamber a part shows once its front half is uncovered: design-space x0, y0, x1, y1."""
        self.chambers[name] = rect

    def build(self, sprites_root):
        out_dir = os.path.join(sprites_root, "guns", self.name)
        boxes = {n: d.box() for n, d in self.docs.items()}
        bx0, by0, bx1, by1 = boxes["body"]
        if self.centre_on_parts:
            bx0, by0 = min(b[0] for b in boxes.values()), min(b[1] for b in boxes.values())
            bx1, by1 = max(b[2] for b in boxes.values()), max(b[3] for b in boxes.values())
        cx, cy = (bx0 + bx1) / 2, (by0 + by1) / 2
        body_centre = ((boxes["body"][0] + boxes["body"][2]) / 2, (boxes["body"][1] + boxes["body"][3]) / 2)

        def frame(p):
            return [round(p[0] - cx, 1), round(cy - p[1], 1)]

        parts = {}
        for name, d in self.docs.items():
            x0, y0, x1, y1 = boxes[name]
            d.save(os.path.join(out_dir, name + ".svg"), boxes[name])
            m = self.meta[name]
            px, py = m["pivot"] if name != "body" else body_centre
            entry = {
                "sprite": "guns/%s/%s" % (self.name, name),
                "size": [x1 - x0, y1 - y0],
                "pos": frame((px, py)),
                "pivot": [round((px - x0) / (x1 - x0), 4), round((y1 - py) / (y1 - y0), 4)],
                "order": m["order"],
            }
            entry.update(m["motion"])
            if name in self.chambers:
                c0, c1, c2, c3 = self.chambers[name]
                entry["chamber"] = {"rect": [c0 - x0, y1 - c3, c2 - c0, c3 - c1]}
            parts[name] = entry
        belt = self._build_belt(out_dir, frame) if self.belt_doc else None
        hits = {}
        for name, (x0, y0, x1, y1) in self.hits.items():
            c = frame(((x0 + x1) / 2, (y0 + y1) / 2))
            hits[name] = {"center": c, "size": [round(x1 - x0, 1), round(y1 - y0, 1)]}
        rig = {
            "gun": self.name,
            "units": "pixels, 100 per world unit; gun frame origin at the %s, x right, "
                     % ("centre of all the parts" if self.centre_on_parts else "body sprite's centre") +
                     "y up; angles in degrees, counter-clockwise positive; pivot is normalised inside "
                     "the part's sprite, y up from its bottom; order: body 0, lower behind it",
            "pixels_per_unit": 100,
            "parts": parts,
        }
        if belt:
            rig["belt"] = belt
        rig["points"] = {k: (v if k.endswith("_dir") else frame(v)) for k, v in self.points.items()}
        rig["hit_rects"] = hits
        text = json.dumps(rig, indent=2)
        # short lists of numbers or names on one line keep the file readable
        text = re.sub(r"\[\s+([^\[\]{}]*?)\s+\]", lambda m: "[" + ", ".join(x.strip() for x in m.group(1).split(",")) + "]", text)
        with open(os.path.join(out_dir, "rig.json"), "w") as fh:
            fh.write(text + "\n")
        return rig

    def _build_belt(self, out_dir, frame):
        d, size, pivot, order, pts = self.belt_doc
        if size is None:
            x0, y0, x1, y1 = box = d.box()
            size = [x1 - x0, y1 - y0]
            pivot = [round(-x0 / (x1 - x0), 4), round(y1 / (y1 - y0), 4)]
        else:
            box = (0, 0, size[0], size[1])
        d.save(os.path.join(out_dir, "belt_round.svg"), box)
        return {"sprite": "guns/%s/belt_round" % self.name, "size": list(size), "pivot": list(pivot), "order": order,
                "points": [frame(p) for p in pts]}
