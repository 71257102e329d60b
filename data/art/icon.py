"""The program's icon: a gun in profile firing, on a dark range-plate badge. Written at 256 x 256;
the build rasterises the PNG sizes the desktop asks for from it."""

import math

from svgkit import Doc, OUTLINE, poly, rpoly

S = 256


def badge(d):
    d.rect(8, 8, 240, 240, d.lin([(0, "#3a4652"), (0.5, "#232b33"), (1, "#12171c")], 0, 0, 0, 1), "#0b0e11", 4, 44)
    d.rect(14, 14, 228, 228, None, "#dfe6ec", 2.5, 39, op=0.5)
    # the range's ground line under the gun
    d.rect(24, 176, 208, 6, "#0b0e11", None, 0, 3, op=0.55)


def flash(d):
    """A star of flame at the muzzle, hot at its centre."""
    pts = []
    for i in range(14):
        a = math.pi * 2 * i / 14
        r = 34 if i % 2 == 0 else 13
        if i % 4 == 2:
            r = 24
        pts.append((206 + math.cos(a) * r * 1.15, 98 + math.sin(a) * r * 0.8))
    d.path(poly(pts), d.rad([(0, "#fffbe0"), (0.35, "#ffd45a"), (1, "#ff6a1e")], 0.5, 0.5, 0.6), "#b8410c", 1.5)
    d.circle(206, 98, 7, "#fffef4", None, 0)


def gun(d):
    # barrel and its jacket
    d.rect(120, 92, 74, 12, d.grad("barrel"), OUTLINE, 2.5, 3)
    d.rect(116, 86, 46, 24, d.grad("steel_d"), OUTLINE, 2.5, 4)
    for x in (124, 134, 144, 154):
        d.circle(x, 98, 3, "#07080a", None, 0)
    # receiver, stock and grip
    d.path(rpoly([(52, 84), (120, 84), (120, 118), (96, 118), (84, 124), (52, 124)], 5), d.grad("steel"), OUTLINE, 3)
    d.path(rpoly([(22, 92), (56, 88), (56, 122), (24, 140), (18, 132)], 6), d.grad("wood"), OUTLINE, 3)
    d.path(rpoly([(84, 118), (100, 118), (96, 152), (80, 152)], 4), d.grad("blk"), OUTLINE, 3)
    # the magazine, curved forward, and the trigger guard
    d.path(rpoly([(100, 122), (118, 122), (126, 166), (108, 170)], 4), d.grad("blk_l"), OUTLINE, 3)
    d.path("M70 124 Q70 140 82 140", None, OUTLINE, 3.5)
    d.hl([(56, 88), (118, 88)], 2.5, 0.5)
    d.rect(64, 78, 36, 8, d.grad("blk"), OUTLINE, 2, 2)


def shells(d):
    for x, y in ((98, 56), (118, 38)):
        d.rect(x, y, 9, 18, d.grad("brass"), "#5a3d10", 1.5, 2)


def build(path):
    d = Doc()
    badge(d)
    gun(d)
    flash(d)
    shells(d)
    d.save(path, (0, 0, S, S))
