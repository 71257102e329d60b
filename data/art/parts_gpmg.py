"""Pieces the rifle-calibre belt guns (MG3, MG5, MG8, MG9) share: the belt round with its link and
the belt's hanging line, receivers with a port, feed covers, jackets, boxes, drums, bipods."""

import math

from parts_common import barrel, round_side
from svgkit import OUTLINE, PALETTE, poly, rect_d, rpoly


# ---- the belt

def belt_round(d, length, dia, rim=False, link="#3a3f45"):
    """One belted cartridge about the origin, pointing up (-y); the belt runs along x, so the link
    reaches a little past the case to either side where it hooks into its neighbours."""
    r = dia / 2
    base, tip = length * 0.5, -length * 0.5
    shoulder = base - length * 0.62
    neck = shoulder - length * 0.06
    mouth = neck - length * 0.07
    nr = r * 0.66
    case = [(-r, base), (-r * 0.97, shoulder), (-nr, neck), (-nr, mouth), (nr, mouth), (nr, neck), (r * 0.97, shoulder), (r, base)]
    bullet = "M%s %s C%s %s %s %s 0 %s C%s %s %s %s %s %s Z" % tuple(
        "%.1f" % v for v in (-nr * 0.98, mouth + 1, -nr * 0.95, mouth - length * 0.2, -1.5, tip + 3, tip,
                             1.5, tip + 3, nr * 0.95, mouth - length * 0.2, nr * 0.98, mouth + 1))
    d.path(bullet, d.grad("copper_h"), OUTLINE, 1.1)
    d.path(poly(case), d.grad("brass_h"), OUTLINE, 1.1)
    d.line(-r * 0.45, base - 3, -r * 0.45, neck + 2, "#fff6cf", 1.2, 0.55)
    # head: a rim wider than the case, or an extraction groove under a rimless head
    if rim:
        d.path(rpoly([(-r - 1.5, base - 2), (r + 1.5, base - 2), (r + 1.5, base + 2), (-r - 1.5, base + 2)], 1),
               d.grad("brass_h"), OUTLINE, 1)
    else:
        d.path(rect_d(-r * 0.86, base - 5, r * 1.72, 2.2), "#6a4a14", None, 0)
        d.path(rect_d(-r, base - 3, 2 * r, 3), d.grad("brass_h"), OUTLINE, 0.9)
    # the link: two spring loops round the case body joined by the strip that carries the next round
    half = r + 2.4
    for y in (base - length * 0.14, shoulder + length * 0.05):
        d.path(rpoly([(-half, y - 2.6), (half, y - 2.6), (half, y + 2.6), (-half, y + 2.6)], 1.5), link, OUTLINE, 1)
        d.line(-half + 1.5, y - 1.3, half - 1.5, y - 1.3, "#b8c0c8", 0.9, 0.45)
    d.path(rpoly([(half - 1.5, base - length * 0.17), (half + 2, base - length * 0.17), (half + 2, shoulder + length * 0.08),
                  (half - 1.5, shoulder + length * 0.08)], 1), link, OUTLINE, 0.9)


def catmull(pts, steps=10):
    """A smooth line through the given points (Catmull-Rom), as a dense polyline."""
    out = []
    ext = [pts[0]] + list(pts) + [pts[-1]]
    for i in range(1, len(ext) - 2):
        p0, p1, p2, p3 = ext[i - 1], ext[i], ext[i + 1], ext[i + 2]
        for s in range(steps):
            t = s / steps
            t2, t3 = t * t, t * t * t
            out.append(tuple(0.5 * (2 * p1[k] + (-p0[k] + p2[k]) * t + (2 * p0[k] - 5 * p1[k] + 4 * p2[k] - p3[k]) * t2 +
                                    (-p0[k] + 3 * p1[k] - 3 * p2[k] + p3[k]) * t3) for k in (0, 1)))
    out.append(tuple(pts[-1]))
    return [(round(x, 1), round(y, 1)) for x, y in out]


def length_of(pts):
    return sum(math.hypot(b[0] - a[0], b[1] - a[1]) for a, b in zip(pts, pts[1:]))


# ---- receiver pieces

def receiver_box(d, x0, x1, top, bot, port, port_y, mat="steel", r=4):
    """A plain receiver side with its port cut through (the bolt panel shows behind it)."""
    outer = rpoly([(x0, top, r), (x1, top, r), (x1, bot, r), (x0, bot, r)])
    hole = rpoly([(port[0], port_y[0], 3), (port[1], port_y[0], 3), (port[1], port_y[1], 3), (port[0], port_y[1], 3)])
    d.path(outer + " " + hole, d.grad(mat), OUTLINE, 2.2, evenodd=True)
    d.hl([(x0 + 4, top + 3), (x1 - 4, top + 3)], 1.8, 0.5)
    d.shade([(x0 + 4, bot - 3), (x1 - 4, bot - 3)], 1.6, 0.5)
    d.shade([(port[0] + 2, port_y[0] + 1.5), (port[1] - 2, port_y[0] + 1.5)], 2.2, 0.6)
    d.hl([(port[0] + 3, port_y[1] + 2.5), (port[1] - 3, port_y[1] + 2.5)], 1.6, 0.5)


def bolt_panel(d, port, port_y, travel, dia=16, length=112):
    """The bolt seen through the port, with the empty chamber and the next round ahead of it."""
    px0, px1 = port
    y0, y1 = port_y[0] - 6, port_y[1] + 6
    front = px1 + 6
    d.path(rect_d(px0 - 10, y0, front - px0 + 10, y1 - y0), d.grad("steel_l"), OUTLINE, 1.6)
    d.path(rpoly([(px0 + 6, y0 + 9), (px0 + 56, y0 + 9), (px0 + 66, y0 + 19), (px0 + 66, y1 - 10), (px0 + 6, y1 - 10)], 4),
           "#23272b", OUTLINE, 1.2, 0.8)
    bx = px1 - 40
    d.path(rpoly([(bx, y0 + 11), (front, y0 + 11), (front, y1 - 8), (bx, y1 - 8)], 3), d.grad("steel"), OUTLINE, 1.4)
    d.circle(bx + 14, y0 + 19, 4, d.grad("steel_l"), OUTLINE, 1)
    d.line(bx + 24, y1 - 12, front - 2, y1 - 12, "#0d0f11", 1.4, 0.7)
    d.hl([(px0 - 6, y0 + 4), (front - 2, y0 + 4)], 2, 0.5)
    d.path(rect_d(front, y0, travel + 10, y1 - y0), d.grad("hole"), None, 0)
    round_side(d, front + 4, (y0 + y1) / 2 + 2, min(travel + 2, length), dia)


def feed_cover(d, x0, x1, top, bot, hinge_at_front=True, mat="steel", ribs=3):
    """The hinged top cover over the feed tray: pressed ribs, the latch at one end, the hinge at the
    other."""
    body = rpoly([(x0, bot, 2), (x0 + 8, top + 4, 8), (x0 + 24, top, 6), (x1 - 24, top, 6), (x1 - 8, top + 4, 8), (x1, bot, 2)])
    d.path(body, d.grad(mat), OUTLINE, 2.2)
    d.hl([(x0 + 26, top + 3), (x1 - 26, top + 3)], 2, 0.55)
    d.shade([(x0 + 6, bot - 2.5), (x1 - 6, bot - 2.5)], 1.6, 0.5)
    step = (x1 - x0) / (ribs + 1)
    for i in range(ribs):
        x = x0 + step * (i + 1)
        d.hl([(x - 10, top + 7), (x + 10, top + 7)], 1.6, 0.35)
        d.path(rpoly([(x - 12, top + 6), (x + 12, top + 6), (x + 12, bot - 6), (x - 12, bot - 6)], 4), None, "#0d0f11", 1.2, 0.5)
    hx, lx = (x1 - 10, x0 + 4) if hinge_at_front else (x0 + 10, x1 - 4)
    d.circle(hx, bot - 6, 7, d.grad("steel_l"), OUTLINE, 1.6)
    d.pin(hx, bot - 6, 2.4)
    d.path(rpoly([(lx - 8, top + 2), (lx + 8, top + 2), (lx + 8, bot + 2), (lx - 8, bot + 2)], 3), d.grad("steel_l"), OUTLINE, 1.6)
    d.line(lx - 4, top + 8, lx + 4, top + 8, "#0d0f11", 1.2, 0.6)


def feed_tray(d, x0, x1, y, depth=14):
    """The tray lip the belt rides into, on the receiver side under the cover."""
    d.path(rpoly([(x0, y), (x1, y), (x1 - 6, y + depth), (x0 + 6, y + depth)], 3), d.grad("steel_d"), OUTLINE, 1.6)
    d.path(rect_d(x0 + 10, y + 3, x1 - x0 - 20, depth - 7), "#08090a", None, 0, 0.85)
    d.hl([(x0 + 4, y + 1.5), (x1 - 4, y + 1.5)], 1.2, 0.5)


def perforated_jacket(d, x0, x1, cy, r, holes, hole_w=34, hole_h=None, mat="steel_d", rows=(0,)):
    """A cooling jacket over the barrel with rows of long holes through which the barrel shows."""
    hole_h = hole_h or r * 0.7
    outer = rpoly([(x0, cy - r, 3), (x1, cy - r, 3), (x1, cy + r, 3), (x0, cy + r, 3)])
    cuts = []
    pitch = (x1 - x0 - 20) / holes
    for row in rows:
        for i in range(holes):
            hx = x0 + 10 + pitch * i + (pitch - hole_w) / 2 + (pitch / 2 if row % 2 else 0)
            if hx + hole_w > x1 - 8:
                continue
            hy = cy + row * (hole_h + 6) - hole_h / 2
            cuts.append(rpoly([(hx, hy), (hx + hole_w, hy), (hx + hole_w, hy + hole_h), (hx, hy + hole_h)], hole_h / 2))
    d.path(" ".join([outer] + cuts), d.grad(mat), OUTLINE, 2.2, evenodd=True)
    d.hl([(x0 + 4, cy - r + 3), (x1 - 4, cy - r + 3)], 2, 0.45)
    d.shade([(x0 + 4, cy + r - 3), (x1 - 4, cy + r - 3)], 1.8, 0.5)


def finned_barrel(d, x0, x1, cy, r, pitch=9, mat="barrel"):
    """A barrel with cooling rings turned into it along its length."""
    barrel(d, x0, x1, cy, r, mat)
    x = x0 + pitch
    while x < x1 - pitch / 2:
        d.path(rpoly([(x - 2.5, cy - r - 3), (x + 2.5, cy - r - 3), (x + 2.5, cy + r + 3), (x - 2.5, cy + r + 3)], 1.5),
               d.grad(mat), OUTLINE, 1.1)
        x += pitch


def pistol_grip(d, x, bot, mat="wood", height=140, lean=40):
    """A grip hanging back under the receiver from its front top corner at (x, bot)."""
    pts = [(x + 4, bot - 4, 4), (x - 58, bot - 4, 4), (x - 64 - lean * 0.2, bot + 40, 24), (x - 62 - lean, bot + height, 12),
           (x - 14 - lean, bot + height + 4, 10), (x - 10 - lean * 0.6, bot + 60, 30), (x + 2, bot + 14, 8)]
    d.path(rpoly(pts), d.grad(mat + "_h"), OUTLINE, 2.2)
    for i in range(6):
        y = bot + 34 + i * 16
        sh = lean * (y - bot) / height
        d.line(x - 56 - sh * 0.95, y + 2, x - 16 - sh * 0.95, y, "#1a0804", 2, 0.35)
    d.hl([(x - 60, bot + 30), (x - 58 - lean, bot + height - 6)], 2, 0.3, "#f0c890" if mat == "wood" else "#c9d1d8")
    d.screw(x - 36 - lean * 0.5, bot + height * 0.55, 4.5)


def trigger_guard(d, front_x, back_x, bot, depth=50, mat="steel"):
    pts = [(front_x, bot - 2), (front_x, bot + depth * 0.6), (front_x - 14, bot + depth), (back_x + 10, bot + depth),
           (back_x, bot + depth * 0.7), (back_x, bot - 2)]
    d.path(rpoly(pts, 14, close=False), None, OUTLINE, 11)
    d.path(rpoly(pts, 14, close=False), None, d.grad(mat), 7.5)


def trigger_blade(d, tx, ty, reach=42):
    p = "M%s %s L%s %s L%s %s Q%s %s %s %s Q%s %s %s %s Q%s %s %s %s Z" % tuple(
        "%.1f" % v for v in (tx - 7, ty - 8, tx + 8, ty - 8, tx + 9, ty + 6, tx + 16, ty + reach * 0.55, tx + 6,
                             ty + reach, tx + 1, ty + reach + 2, tx + 1, ty + reach - 3, tx + 5, ty + reach * 0.5,
                             tx - 6, ty + 8))
    d.path(p, d.grad("steel_l_h"), OUTLINE, 1.6)
    d.pin(tx, ty - 2, 2.4)


def push_safety(d, x, y, r=10):
    """A cross-bolt safety button; the part slides it across, so the side view shows its head."""
    d.circle(x, y, r + 3, "#15171a", OUTLINE, 1.2)
    d.circle(x, y, r, d.rad([(0, "#b8c0c7"), (0.5, "#5d646b"), (1, "#202327")], 0.38, 0.32, 0.75), OUTLINE, 1.6)
    d.line(x - r * 0.6, y, x + r * 0.6, y, "#101214", 1.6, 0.7)


def lever(d, px, py, length, width=9, angle=0.0, knob=True):
    """A flat lever on a round pivot, its tip ahead of the pivot, drawn at `angle` (ccw, degrees)."""
    a = math.radians(-angle)
    c, s = math.cos(a), math.sin(a)

    def rot(x, y):
        return (px + x * c - y * s, py + x * s + y * c)
    pts = [rot(-4, -width / 2), rot(length, -width * 0.35), rot(length + 8, 0), rot(length, width * 0.35), rot(-4, width / 2)]
    d.path(rpoly(pts, 3), d.grad("steel_l"), OUTLINE, 1.6)
    d.hl([rot(6, -width * 0.25), rot(length - 4, -width * 0.18)], 1.2, 0.5)
    d.circle(px, py, width * 0.95, d.grad("steel"), OUTLINE, 1.6)
    d.circle(px, py, width * 0.35, "#1a1d20", OUTLINE, 1)
    if knob:
        tx, ty = rot(length + 2, 0)
        d.circle(tx, ty, width * 0.6, d.grad("steel_l"), OUTLINE, 1.2)


def drag_handle(d, x, y, stem=26, knob=11):
    """A charging handle: a stem out of its slot and a round knob the finger pulls back."""
    d.path(rpoly([(x - 8, y - 5), (x + 8, y - 5), (x + 8, y + stem), (x - 8, y + stem)], 3), d.grad("steel_l_h"), OUTLINE, 1.6)
    kx, ky = x, y + stem + knob - 2
    d.circle(kx, ky, knob, d.rad([(0, "#b9c1c8"), (0.45, "#5d646b"), (1, "#1d2024")], 0.35, 0.3, 0.8), OUTLINE, 1.8)
    d.circle(kx, ky, knob * 0.4, None, "#0d0f11", 1.2, 0.6)
    return (x, y)


def slot(d, x0, x1, y, h=10):
    d.path(rpoly([(x0, y - h / 2), (x1, y - h / 2), (x1, y + h / 2), (x0, y + h / 2)], h / 2), "#08090a", OUTLINE, 1.2)


# ---- feeds

def ammo_box(d, x0, y0, w, h, mat="olive", mouth=None, handle=True, hook=True):
    """A steel ammunition box: ribbed sides, a hinged lid with its latch, a folding carry handle,
    the mouth the belt leaves by and the hook that hangs it on the gun."""
    x1, y1 = x0 + w, y0 + h
    d.path(rpoly([(x0, y0 + 10, 4), (x1, y0 + 10, 4), (x1, y1, 8), (x0, y1, 8)]), d.grad(mat), OUTLINE, 2.4)
    # pressed stiffening panels
    for px0, px1 in ((x0 + 12, x0 + w * 0.5 - 6), (x0 + w * 0.5 + 6, x1 - 12)):
        d.path(rpoly([(px0, y0 + 34), (px1, y0 + 34), (px1, y1 - 16), (px0, y1 - 16)], 8), None, "#0e0f0a", 1.6, 0.5)
        d.path(rpoly([(px0 + 2, y0 + 36), (px1 - 2, y0 + 36), (px1 - 2, y1 - 18), (px0 + 2, y1 - 18)], 7), None, "#e6e9c8", 1, 0.22)
    # a yellow band round the box: the marking of a loaded ball belt
    d.path(rect_d(x0 + 2, y1 - 46, w - 4, 8), "#c8a42a", None, 0, 0.75)
    d.hl([(x0 + 4, y0 + 14), (x1 - 4, y0 + 14)], 1.8, 0.35, "#e6e9c8")
    # lid, hinge at the rear, latch at the front
    d.path(rpoly([(x0 - 3, y0 + 14, 2), (x0 - 3, y0 + 2, 4), (x1 + 3, y0 + 2, 4), (x1 + 3, y0 + 14, 2)]), d.grad(mat + "_d" if mat + "_d" in PALETTE else "steel_d"), OUTLINE, 2)
    d.hl([(x0 + 2, y0 + 4.5), (x1 - 2, y0 + 4.5)], 1.4, 0.4, "#e6e9c8")
    d.circle(x0 + 6, y0 + 12, 5, d.grad("steel"), OUTLINE, 1.2)
    d.path(rpoly([(x1 - 20, y0 + 6), (x1 - 4, y0 + 6), (x1 - 2, y0 + 34), (x1 - 18, y0 + 34)], 3), d.grad("steel"), OUTLINE, 1.6)
    d.pin(x1 - 11, y0 + 28, 2.4)
    if handle:
        hx0, hx1 = x0 + w * 0.3, x0 + w * 0.7
        d.path(rpoly([(hx0, y0 + 2), (hx0 + 4, y0 - 10), (hx1 - 4, y0 - 10), (hx1, y0 + 2)], 5, close=False), None, OUTLINE, 6)
        d.path(rpoly([(hx0, y0 + 2), (hx0 + 4, y0 - 10), (hx1 - 4, y0 - 10), (hx1, y0 + 2)], 5, close=False), None, d.grad("steel_l"), 3)
    if mouth:
        mx0, mx1 = mouth
        d.path(rpoly([(mx0, y0 - 4), (mx1, y0 - 4), (mx1, y0 + 8), (mx0, y0 + 8)], 3), "#070808", OUTLINE, 1.6)
        d.hl([(mx0 + 2, y0 + 9.5), (mx1 - 2, y0 + 9.5)], 1.2, 0.45)
    if hook:
        hx = x0 + w * 0.5
        d.path(rpoly([(hx - 14, y0 + 4), (hx - 10, y0 - 22), (hx + 14, y0 - 22), (hx + 14, y0 - 12), (hx - 2, y0 - 12), (hx - 2, y0 + 4)], 3),
               d.grad("steel"), OUTLINE, 1.6)
    d.screw(x0 + 14, y1 - 14, 4)
    d.screw(x1 - 14, y1 - 14, 4, 100)


def drum(d, cx, cy, r, mat="steel", mouth_angle=60.0):
    """A round belt drum seen from its side: the rolled rim, the spiral of the wound belt behind
    the pressed face, the centre hub, the catch and the mouth on its rim."""
    d.circle(cx, cy, r, d.rad([(0, "#8b939a"), (0.55, "#4a5057"), (0.9, "#2a2e33"), (1, "#1d2024")], 0.4, 0.35, 0.7), OUTLINE, 2.4)
    d.circle(cx, cy, r - 8, None, "#0d0f11", 2.2, 0.6)
    d.circle(cx, cy, r - 10, None, "#c9d1d8", 1, 0.25)
    # the pressed rings of the face
    for rr in (r * 0.72, r * 0.48):
        d.circle(cx, cy, rr, None, "#0d0f11", 1.6, 0.45)
        d.circle(cx, cy, rr - 2, None, "#c9d1d8", 1, 0.25)
    d.circle(cx, cy, r * 0.18, d.grad("steel_l"), OUTLINE, 1.6)
    d.screw(cx, cy, r * 0.08)
    # the mouth on the rim, where the belt leaves toward the feed
    a = math.radians(mouth_angle)
    mx, my = cx + math.cos(a) * r, cy - math.sin(a) * r
    tx, ty = -math.sin(a), -math.cos(a)
    nx, ny = math.cos(a), -math.sin(a)
    pts = [(mx - tx * 18 - nx * 4, my - ty * 18 - ny * 4), (mx + tx * 18 - nx * 4, my + ty * 18 - ny * 4),
           (mx + tx * 18 + nx * 8, my + ty * 18 + ny * 8), (mx - tx * 18 + nx * 8, my - ty * 18 + ny * 8)]
    d.path(rpoly(pts, 3), d.grad("steel_d"), OUTLINE, 1.6)
    return mx + nx * 6, my + ny * 6


# ---- mounts

def bipod_legs(d, hinge, length, angles, foot=18, far_dark=True):
    """Bipod legs spread out of a hinge: the far leg first, dark, then the near leg; each a tube with
    a sliding extension, a clamp collar and a spiked foot. Angles from straight down, + forward."""
    hx, hy = hinge
    for i, ang in enumerate(angles):
        far = far_dark and i == 0 and len(angles) > 1
        a = math.radians(ang)
        dx, dy = math.sin(a), math.cos(a)
        nx, ny = dy, -dx
        ex, ey = hx + dx * length, hy + dy * length
        w0, w1 = (7.5, 5.5)
        mat = "steel_d_h" if far else "steel_h"
        tube = [(hx + nx * w0, hy + ny * w0), (hx + dx * length * 0.62 + nx * w0, hy + dy * length * 0.62 + ny * w0),
                 (hx + dx * length * 0.62 - nx * w0, hy + dy * length * 0.62 - ny * w0), (hx - nx * w0, hy - ny * w0)]
        d.path(rpoly(tube, 3), d.grad(mat), OUTLINE, 1.8)
        ext = [(hx + dx * length * 0.6 + nx * w1, hy + dy * length * 0.6 + ny * w1), (ex + nx * w1, ey + ny * w1),
               (ex - nx * w1, ey - ny * w1), (hx + dx * length * 0.6 - nx * w1, hy + dy * length * 0.6 - ny * w1)]
        d.path(rpoly(ext, 2), d.grad(mat), OUTLINE, 1.6)
        cx, cy = hx + dx * length * 0.6, hy + dy * length * 0.6
        d.path(rpoly([(cx + nx * 10 - dx * 6, cy + ny * 10 - dy * 6), (cx + nx * 10 + dx * 8, cy + ny * 10 + dy * 8),
                      (cx - nx * 10 + dx * 8, cy - ny * 10 + dy * 8), (cx - nx * 10 - dx * 6, cy - ny * 10 - dy * 6)], 2),
               d.grad("steel_d_h" if far else "steel_l_h"), OUTLINE, 1.4)
        if not far:
            d.hl([(hx + nx * 3.5 + dx * 14, hy + ny * 3.5 + dy * 14), (hx + nx * 3.5 + dx * length * 0.58, hy + ny * 3.5 + dy * length * 0.58)],
                 1.4, 0.4)
        # foot: a spade with a spike
        d.path(poly([(ex - 12 * nx - 2 * dx, ey - 12 * ny - 2 * dy), (ex + 12 * nx - 2 * dx, ey + 12 * ny - 2 * dy),
                     (ex + 4 * nx + foot * dx, ey + 4 * ny + foot * dy), (ex - 4 * nx + foot * dx, ey - 4 * ny + foot * dy)]),
               d.grad("steel_d"), OUTLINE, 1.6)
    d.circle(hx, hy, 10, d.grad("steel_l"), OUTLINE, 1.6)
    d.pin(hx, hy, 3.2)


def clamp_band(d, x, cy, r, w=28):
    d.path(rpoly([(x, cy - r - 4), (x + w, cy - r - 4), (x + w, cy + r + 6), (x, cy + r + 6)], 3), d.grad("steel"), OUTLINE, 2)
    d.line(x + w / 2, cy - r - 2, x + w / 2, cy + r + 2, "#0d0f11", 1.2, 0.6)
    d.screw(x + w / 2, cy + r - 4, 4)
