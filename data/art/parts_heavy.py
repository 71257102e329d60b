"""Pieces the 12.7x99 mm heavies share (MG1, MG2, MG11): the belt round with its link, the belt
path, the steel ammunition box, the heavy tripod, the feed cover and the cocking knob."""

import math

from svgkit import OUTLINE, poly, rect_d, rpoly

ROUND_DIA = 14      # belt pitch equals the case diameter: the links touch, as on a real belt
ROUND_LEN = 96
LINK_W = 20         # the link loops stand out past the case, so neighbours overlap
BELT_SIZE = (LINK_W + 2, ROUND_LEN + 6)


def belt_round(d):
    """One 12.7 mm cartridge in its link, lying across the belt: the belt runs along x, the bullet
    points up (+y), the link loops wrap the case below the shoulder and above the rim."""
    w, h = BELT_SIZE
    cx, r = w / 2, ROUND_DIA / 2
    base, tip = h - 3, 3
    shoulder = base - ROUND_LEN * 0.56
    neck = shoulder - ROUND_LEN * 0.06
    mouth = base - ROUND_LEN * 0.72
    case = poly([(cx - r, base), (cx - r * 0.94, shoulder), (cx - r * 0.6, neck), (cx - r * 0.6, mouth),
                 (cx + r * 0.6, mouth), (cx + r * 0.6, neck), (cx + r * 0.94, shoulder), (cx + r, base)])
    d.path(case, d.grad("brass_h"), OUTLINE, 1.1)
    ogive = "M%s %s C%s %s %s %s %s %s C%s %s %s %s %s %s Z" % tuple(
        "%.1f" % v for v in (cx - r * 0.6, mouth + 1, cx - r * 0.6, mouth - 14, cx - 1.6, tip + 6, cx, tip,
                             cx + 1.6, tip + 6, cx + r * 0.6, mouth - 14, cx + r * 0.6, mouth + 1))
    d.path(ogive, d.grad("copper_h"), OUTLINE, 1.1)
    d.path("M%s %s Q%s %s %s %s Q%s %s %s %s Z" % tuple(
        "%.1f" % v for v in (cx - 2.4, tip + 8, cx - 1.2, tip + 1.5, cx, tip, cx + 1.2, tip + 1.5, cx + 2.4, tip + 8)),
        "#1a1c1e", None, 0)  # black armour-piercing tip
    d.path(rect_d(cx - r, base - 4, 2 * r, 4), d.grad("brass_h"), OUTLINE, 1)
    d.line(cx - r + 1, base - 5.5, cx + r - 1, base - 5.5, "#6a4a14", 1.2, 0.8)
    d.hl([(cx - r * 0.45, base - 8), (cx - r * 0.42, shoulder + 2)], 1.4, 0.55, "#fff4c8")
    # link loops and the strip that joins them, steel over the brass
    for y0, hh in ((base - 22, 9), (shoulder - 2, 9)):
        d.path(rpoly([(1, y0), (w - 1, y0), (w - 1, y0 + hh), (1, y0 + hh)], 2), d.grad("steel_d"), OUTLINE, 1)
        d.hl([(2.5, y0 + 2), (w - 2.5, y0 + 2)], 1, 0.45)
    d.path(rect_d(cx + r - 3, shoulder + 7, 3, base - 22 - shoulder - 7), d.grad("steel_d_h"), OUTLINE, 0.8)


def belt_points(pts, steps=10):
    """A smooth belt path: a Catmull-Rom curve through a few design-space points."""
    out = [pts[0]]
    for i in range(len(pts) - 1):
        p0 = pts[max(i - 1, 0)]
        p1, p2 = pts[i], pts[i + 1]
        p3 = pts[min(i + 2, len(pts) - 1)]
        for k in range(1, steps + 1):
            t = k / steps
            t2, t3 = t * t, t * t * t
            out.append(tuple(0.5 * ((2 * p1[j]) + (-p0[j] + p2[j]) * t + (2 * p0[j] - 5 * p1[j] + 4 * p2[j] - p3[j]) * t2 +
                                    (-p0[j] + 3 * p1[j] - 3 * p2[j] + p3[j]) * t3) for j in (0, 1)))
    return out


def path_length(pts):
    return sum(math.hypot(b[0] - a[0], b[1] - a[1]) for a, b in zip(pts, pts[1:]))


def ammo_box(d, x, y, w, h, mat="olive", mouth=None, handle=True):
    """A steel ammunition box seen from the side: ribbed body, lid with its latch and carry
    handle, and the mouth the belt leaves through: (x0, x1) along the top, or "rear" / "front" for
    a chute on that end wall."""
    d.path(rpoly([(x, y + 14), (x + w, y + 14), (x + w, y + h), (x, y + h)], 6), d.grad(mat), OUTLINE, 2.4)
    d.hl([(x + 6, y + 18), (x + w - 6, y + 18)], 1.8, 0.35, "#e8ecd0")
    # pressed stiffening ribs and the stencil band
    for i in range(3):
        yy = y + 40 + i * (h - 64) / 2
        d.path(rpoly([(x + 14, yy), (x + w - 14, yy), (x + w - 14, yy + 8), (x + 14, yy + 8)], 4), d.grad(mat + "_d"), OUTLINE, 1.2, 0.9)
        d.hl([(x + 16, yy + 9.5), (x + w - 16, yy + 9.5)], 1.2, 0.3, "#e8ecd0")
    sy = y + h * 0.5
    for i, ln in enumerate((0.5, 0.3, 0.42)):
        d.rect(x + 26, sy - 6 + i * 9, (w - 52) * ln, 4, "#e3dcb4", None, 0, 1, 0.55)
    d.path(rpoly([(x + w - 70, sy - 10), (x + w - 28, sy - 10), (x + w - 28, sy + 16), (x + w - 70, sy + 16)], 3), None, "#e3dcb4",
           2, 0.45)
    d.shade([(x + 4, y + h - 4), (x + w - 4, y + h - 4)], 2.4, 0.6)
    # lid: a flanged top plate with the hinge at the rear and the latch at the front
    d.path(rpoly([(x - 4, y + 2), (x + w + 4, y + 2), (x + w + 4, y + 18), (x - 4, y + 18)], 4), d.grad(mat), OUTLINE, 2)
    d.hl([(x, y + 5), (x + w, y + 5)], 1.6, 0.45, "#eef0d8")
    d.path(rpoly([(x - 8, y + 4), (x + 6, y + 4), (x + 6, y + 20), (x - 8, y + 20)], 5), d.grad(mat + "_d"), OUTLINE, 1.6)
    d.pin(x - 1, y + 12, 3)
    latch = rpoly([(x + w - 10, y), (x + w + 10, y + 2), (x + w + 12, y + 46), (x + w - 4, y + 48), (x + w - 6, y + 18)], 4)
    d.path(latch, d.grad(mat + "_d"), OUTLINE, 1.8)
    d.pin(x + w + 2, y + 40, 2.6)
    if handle:
        hx = x + w * 0.5
        d.path(rpoly([(hx - 40, y + 2), (hx - 32, y - 16), (hx + 32, y - 16), (hx + 40, y + 2)], 8, close=False), None, OUTLINE, 8)
        d.path(rpoly([(hx - 40, y + 2), (hx - 32, y - 16), (hx + 32, y - 16), (hx + 40, y + 2)], 8, close=False), None,
               d.grad("steel_d"), 5)
    if mouth in ("rear", "front"):
        # a feed chute on an end wall: the belt comes in from the side, under its hood
        m0, m1 = y + 22, y + 76
        if mouth == "front":
            x += w + 6
        d.path(rpoly([(x - 18, m0 - 6), (x + 8, m0 - 6), (x + 8, m1 + 6), (x - 18, m1 + 6)], 4), d.grad(mat + "_d"), OUTLINE, 2)
        d.path(rpoly([(x - 12, m0), (x + 2, m0), (x + 2, m1), (x - 12, m1)], 3), d.grad("hole_h"), OUTLINE, 1.4)
        d.path(rpoly([(x - 24, m0 - 12), (x + 10, m0 - 12), (x + 10, m0 - 2), (x - 24, m0 - 2)], 3), d.grad("steel"), OUTLINE, 1.6)
        d.hl([(x - 20, m0 - 10), (x + 6, m0 - 10)], 1.2, 0.5)
    elif mouth:
        m0, m1 = mouth
        # the open feed mouth: a dark throat framed by a chute lip the belt runs over
        d.path(rpoly([(m0, y - 8), (m1, y - 8), (m1 - 4, y + 16), (m0 + 4, y + 16)], 3), d.grad("hole"), OUTLINE, 1.8)
        d.path(rpoly([(m0 - 6, y - 14), (m1 + 6, y - 14), (m1 + 6, y - 6), (m0 - 6, y - 6)], 3), d.grad("steel"), OUTLINE, 1.6)
        d.hl([(m0 - 3, y - 12), (m1 + 3, y - 12)], 1.2, 0.5)


def box_bracket(d, x0, y0, x1, y1):
    """The arm that carries the box off the cradle."""
    d.path(rpoly([(x0, y0 - 8), (x1, y1 - 8), (x1, y1 + 8), (x0, y0 + 8)], 4), d.grad("steel_d"), OUTLINE, 1.8)
    d.pin(x0 + 8, y0, 3.2)
    d.pin(x1 - 8, y1, 3.2)


def leg(d, a, b, width, mat, far=False):
    """A tubular tripod leg from a to b with a clamp collar and a spiked foot pad."""
    ang = math.atan2(b[1] - a[1], b[0] - a[0])
    nx, ny = -math.sin(ang) * width / 2, math.cos(ang) * width / 2
    body = [(a[0] + nx, a[1] + ny), (b[0] + nx * 0.8, b[1] + ny * 0.8), (b[0] - nx * 0.8, b[1] - ny * 0.8), (a[0] - nx, a[1] - ny)]
    d.path(poly(body), d.grad(mat), OUTLINE, 2)
    if not far:
        d.hl([(a[0] + nx * 0.5, a[1] + ny * 0.5), (b[0] + nx * 0.4, b[1] + ny * 0.4)], 1.6, 0.35)
    cx, cy = a[0] + (b[0] - a[0]) * 0.45, a[1] + (b[1] - a[1]) * 0.45
    ex, ey = math.cos(ang) * 9, math.sin(ang) * 9
    d.path(poly([(cx - ex + nx * 1.4, cy - ey + ny * 1.4), (cx + ex + nx * 1.4, cy + ey + ny * 1.4),
                 (cx + ex - nx * 1.4, cy + ey - ny * 1.4), (cx - ex - nx * 1.4, cy - ey - ny * 1.4)]),
           d.grad("steel_d"), OUTLINE, 1.6)
    # foot: a flat shoe with a spike under it
    fx, fy = b
    d.path(poly([(fx - 8, fy + 8), (fx - 2, fy + 26), (fx + 2, fy + 26), (fx + 8, fy + 8)]), d.grad("steel_d"), OUTLINE, 1.4)
    d.path(rpoly([(fx - 26, fy - 4), (fx + 26, fy - 4), (fx + 30, fy + 10), (fx - 30, fy + 10)], 4), d.grad("steel_d" if far else "steel"),
           OUTLINE, 1.8)


def heavy_tripod(d, head, front_foot, rear_foot, far_rear_foot, tie=None):
    """A low heavy tripod: the head with its pintle socket under the cradle, a long front leg, two
    splayed rear legs (the far one darker), and the traverse bar between the rear legs; tie is where
    the elevating screw meets the gun."""
    hx, hy = head
    leg(d, (hx - 10, hy + 12), far_rear_foot, 24, "steel_d", far=True)
    leg(d, (hx + 16, hy + 10), front_foot, 28, "steel")
    # traverse bar, cut between the rear legs, with its clamp and scale
    t0 = (hx + (rear_foot[0] - hx) * 0.55, hy + (rear_foot[1] - hy) * 0.55)
    t1 = (hx + (far_rear_foot[0] - hx) * 0.55, hy + (far_rear_foot[1] - hy) * 0.55)
    d.path(rpoly([(t0[0], t0[1] - 7), (t1[0], t1[1] - 7), (t1[0], t1[1] + 7), (t0[0], t0[1] + 7)], 4), d.grad("steel_d"), OUTLINE, 1.8)
    for i in range(1, 8):
        x = t0[0] + (t1[0] - t0[0]) * i / 8
        y = t0[1] + (t1[1] - t0[1]) * i / 8
        d.line(x, y - 6, x, y - 1, "#c9d1d8", 1.1, 0.5)
    if tie:
        # elevating screw: a threaded column from the bar up to the gun's rear, with its handwheel
        mx, my = (t0[0] + t1[0]) / 2, (t0[1] + t1[1]) / 2
        tx, ty = tie
        d.path(rpoly([(mx - 9, my), (tx - 7, ty), (tx + 7, ty), (mx + 9, my)], 3), d.grad("steel_h"), OUTLINE, 1.8)
        for i in range(1, 9):
            yy = my + (ty - my) * i / 10
            xx = mx + (tx - mx) * i / 10
            d.line(xx - 7, yy, xx + 7, yy - 3, "#0b0d0f", 1.2, 0.55)
        wy = my + (ty - my) * 0.35
        wx = mx + (tx - mx) * 0.35
        d.path(rpoly([(wx - 30, wy - 6), (wx + 30, wy - 6), (wx + 30, wy + 6), (wx - 30, wy + 6)], 6), d.grad("steel_l"), OUTLINE, 1.6)
        d.circle(wx + 30, wy, 6, d.grad("blk_l"), OUTLINE, 1.4)
        d.path(rpoly([(tx - 16, ty - 12), (tx + 16, ty - 12), (tx + 16, ty + 8), (tx - 16, ty + 8)], 4), d.grad("steel"), OUTLINE, 1.8)
        d.pin(tx, ty - 2, 3.4)
    leg(d, (hx - 4, hy + 14), rear_foot, 28, "steel")
    # tripod head: a cast block with the pintle socket and its locking lever
    d.path(rpoly([(hx - 34, hy - 4, 8), (hx + 34, hy - 4, 8), (hx + 42, hy + 30, 10), (hx - 42, hy + 30, 10)]), d.grad("steel"), OUTLINE, 2.2)
    d.hl([(hx - 30, hy), (hx + 30, hy)], 1.6, 0.45)
    d.path(rpoly([(hx - 14, hy - 22), (hx + 14, hy - 22), (hx + 14, hy - 2), (hx - 14, hy - 2)], 3), d.grad("steel_l_h"), OUTLINE, 1.8)
    d.screw(hx - 24, hy + 14, 4.5)
    d.screw(hx + 24, hy + 14, 4.5, 100)
    d.path(rpoly([(hx + 14, hy - 16), (hx + 50, hy - 26), (hx + 54, hy - 18), (hx + 16, hy - 6)], 4), d.grad("steel_l"), OUTLINE, 1.6)
    d.circle(hx + 54, hy - 22, 6, d.grad("blk_l"), OUTLINE, 1.4)


def feed_cover(d, x0, x1, top, bot, latch=True, mat="steel"):
    """The hinged top cover over the feed tray: a raised plate with ribs, the hinge pin at the
    rear and a latch at the front; the belt guide lip hangs under its front."""
    pts = [(x0, bot, 2), (x0, top + 10, 10), (x0 + 16, top, 6), (x1 - 20, top, 8), (x1, top + 14, 6), (x1, bot, 2)]
    d.path(rpoly(pts), d.grad(mat), OUTLINE, 2.2)
    d.hl([(x0 + 16, top + 3.5), (x1 - 22, top + 3.5)], 2, 0.55)
    d.shade([(x0 + 4, bot - 3), (x1 - 4, bot - 3)], 1.6, 0.5)
    for i in range(5):
        x = x0 + 40 + i * (x1 - x0 - 80) / 4
        d.hl([(x, top + 8), (x, bot - 6)], 1.8, 0.3)
        d.shade([(x + 3, top + 8), (x + 3, bot - 6)], 1.8, 0.45)
    d.circle(x0 + 10, top + 14, 8, d.grad("steel_l"), OUTLINE, 1.6)
    d.pin(x0 + 10, top + 14, 3)
    if latch:
        d.path(rpoly([(x1 - 14, top - 6), (x1 + 8, top - 2), (x1 + 10, bot - 2), (x1 - 6, bot)], 4), d.grad("steel_l_h"), OUTLINE, 1.6)


def cocking_knob(d, x, y, r=15):
    """A round cocking knob on a short stem, knurled rim, seen from the side."""
    d.path(rpoly([(x - 6, y - 4), (x + 6, y - 4), (x + 6, y + 22), (x - 6, y + 22)], 2), d.grad("steel_l_h"), OUTLINE, 1.4)
    d.circle(x, y, r, d.rad([(0, "#8f979f"), (0.55, "#43494f"), (1, "#1a1d20")], 0.38, 0.32, 0.72), OUTLINE, 1.8)
    for i in range(12):
        a = math.pi * 2 * i / 12
        d.line(x + math.cos(a) * (r - 4), y + math.sin(a) * (r - 4), x + math.cos(a) * (r - 0.5), y + math.sin(a) * (r - 0.5),
               "#0b0d0f", 1.2, 0.55)
    d.circle(x - r * 0.3, y - r * 0.3, r * 0.3, "#c9d1d8", None, 0, 0.35)
