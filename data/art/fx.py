"""Shot effects: muzzle flashes, smoke, cases, rounds, belt link, dust and spark."""

import math
import os

from parts_common import round_side
from svgkit import OUTLINE, Doc, poly, rpoly


def star(cx, cy, spikes, r_out, r_in, start=0.0, stretch=(1.0, 1.0), jitter=None, back=0.35):
    """Star points; the half behind the muzzle (x < cx) is squashed to `back` of the forward reach."""
    pts = []
    for i in range(spikes * 2):
        a = start + math.pi * i / spikes
        r = r_out if i % 2 == 0 else r_in
        if jitter and i % 2 == 0:
            r *= jitter[(i // 2) % len(jitter)]
        c = math.cos(a)
        sx = stretch[0] if c > 0 else back
        pts.append((cx + c * r * sx, cy + math.sin(a) * r * stretch[1]))
    return pts


def flash(path, variant):
    d = Doc()
    w, h = 200, 120
    cy = h / 2
    glow = d.rad_ellipse([(0, "#ffe9a0", 0.75), (0.45, "#ff9a2a", 0.35), (1, "#ff6a00", 0)], 72, cy, 70, 50)
    d.ellipse(72, cy, 70, 50, glow)
    if variant == 1:
        # a long forward cone with short side spikes and a hot core at the muzzle
        outer = star(22, cy, 9, 66, 22, 0, (2.7, 0.85), [1.0, 0.55, 0.85, 0.6, 0.75, 0.75, 0.6, 0.85, 0.55])
        mid = star(20, cy, 9, 52, 16, 0.12, (2.4, 0.7), [1.0, 0.5, 0.7, 0.55, 0.7, 0.7, 0.55, 0.7, 0.5])
    else:
        # a rounder bloom split by a brake: three forward tongues and two side jets
        outer = star(26, cy, 7, 64, 24, 0, (2.1, 0.9), [1.0, 0.8, 0.5, 0.95, 0.95, 0.5, 0.8], back=0.4)
        mid = star(24, cy, 7, 50, 18, 0.2, (1.9, 0.75), [1.0, 0.7, 0.45, 0.9, 0.9, 0.45, 0.7], back=0.4)
    outer = [(max(2, min(w - 2, x)), max(2, min(h - 2, y))) for x, y in outer]
    mid = [(max(3, min(w - 3, x)), max(3, min(h - 3, y))) for x, y in mid]
    d.path(rpoly(outer, 4), d.rad([(0, "#ffd040"), (0.6, "#ff9426"), (1, "#ff5a0a", 0.85)], 0.3, 0.5, 0.7), "#ff7a14", 1.5, 0.95)
    d.path(rpoly(mid, 3), d.rad([(0, "#fffbe8"), (0.5, "#fff0a0"), (1, "#ffc830")], 0.25, 0.5, 0.75), None, 0)
    d.ellipse(24, cy, 24, 15, d.rad_ellipse([(0, "#ffffff"), (0.6, "#fffbe0", 0.9), (1, "#fff0b0", 0)], 24, cy, 24, 15))
    d.save(path, (0, 0, w, h))


def smoke(path):
    d = Doc()
    s = 128
    puffs = [(64, 64, 58, 0.55), (46, 56, 34, 0.35), (80, 52, 30, 0.3), (70, 80, 32, 0.3), (50, 78, 26, 0.25)]
    for cx, cy, r, a in puffs:
        g = d.rad([(0, "#d8d8d6", a), (0.55, "#b4b4b2", a * 0.6), (1, "#9a9a98", 0)], 0.5, 0.5, 0.5)
        d.circle(cx, cy, r, g, None, 0)
    d.save(path, (0, 0, s, s))


def case(d, x, y, length, dia, shoulder=0.78, neck_dia=0.62, taper=0.9, mat="brass"):
    """A fired case lying horizontally, head at x, mouth to the right."""
    r = dia / 2
    sh = x + length * shoulder
    nk = x + length * (shoulder + 0.06)
    body = poly([(x + 3, y - r), (sh, y - r * taper), (nk, y - r * neck_dia), (x + length, y - r * neck_dia),
                 (x + length, y + r * neck_dia), (nk, y + r * neck_dia), (sh, y + r * taper), (x + 3, y + r)])
    d.path(body, d.grad(mat), OUTLINE, 1.2)
    # extractor groove and rim at the head, the dark mouth
    d.path(rpoly([(x, y - r), (x + 3.2, y - r), (x + 3.2, y + r), (x, y + r)], 1), d.grad(mat), OUTLINE, 1)
    d.path(poly([(x + 3.2, y - r * 0.82), (x + 5.5, y - r * 0.82), (x + 5.5, y + r * 0.82), (x + 3.2, y + r * 0.82)]), "#7a5a1a", None, 0)
    d.ellipse(x + length - 0.6, y, 1, r * neck_dia * 0.85, "#3a2a08", None, 0)
    d.hl([(x + 6, y - r * 0.5), (sh - 1, y - r * taper * 0.5)], 1.1, 0.6, "#fff6d0")


def shells(root):
    d = Doc()
    case(d, 1, 6, 38, 10.5, shoulder=0.72, neck_dia=0.74, taper=0.86)
    d.save(os.path.join(root, "fx", "shell.svg"), (0, 0, 40, 12))
    d = Doc()
    case(d, 1, 9, 62, 16, shoulder=0.74, neck_dia=0.62, taper=0.92)
    d.save(os.path.join(root, "fx", "shell_big.svg"), (0, 0, 64, 18))
    d = Doc()
    round_side(d, 1, 6, 54, 10.5, bullet_frac=0.36)
    d.save(os.path.join(root, "fx", "round.svg"), (0, 0, 56, 12))


def link(path):
    """A belt link seen from the side: a split loop that holds the round and a finger that
    hooks the next one."""
    d = Doc()
    w, h = 28, 22
    loop = ("M6 4 Q2 4 2 11 Q2 18 6 18 L20 18 Q26 18 26 11 Q26 4 20 4 Z "
            "M8 7.5 Q5.5 7.5 5.5 11 Q5.5 14.5 8 14.5 L19 14.5 Q22.5 14.5 22.5 11 Q22.5 7.5 19 7.5 Z")
    d.path(loop, d.grad("steel"), OUTLINE, 1.2, evenodd=True)
    d.path(rpoly([(10, 18), (18, 18), (18, 21), (10, 21)], 1), d.grad("steel_d"), OUTLINE, 1)
    d.hl([(7, 5.6), (20, 5.6)], 1, 0.6)
    d.save(path, (0, 0, w, h))


def dust(path):
    d = Doc()
    d.circle(8, 8, 7.5, d.rad([(0, "#d9cdb4", 0.9), (0.5, "#bfb296", 0.5), (1, "#a89a7e", 0)], 0.5, 0.5, 0.5), None, 0)
    d.save(path, (0, 0, 16, 16))


def spark(path):
    d = Doc()
    w, h = 32, 10
    d.ellipse(16, 5, 15.5, 4.5, d.rad_ellipse([(0, "#ffd860", 0.8), (1, "#ff7a10", 0)], 16, 5, 15.5, 4.5))
    d.path(poly([(2, 5), (16, 3.2), (30, 5), (16, 6.8)]), d.lin([(0, "#ff9a20", 0), (0.6, "#fff2b0"), (1, "#ffffff")], 0, 0, 1, 0), None, 0)
    d.save(path, (0, 0, w, h))


def build(root):
    fx = os.path.join(root, "fx")
    flash(os.path.join(fx, "flash.svg"), 1)
    flash(os.path.join(fx, "flash2.svg"), 2)
    smoke(os.path.join(fx, "smoke.svg"))
    shells(root)
    link(os.path.join(fx, "link.svg"))
    dust(os.path.join(fx, "dust.svg"))
    spark(os.path.join(fx, "spark.svg"))
