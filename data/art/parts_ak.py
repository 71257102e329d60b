"""The stamped long-stroke receiver family (MG4, MG7): receiver, cover, lever, handle, bolt panel."""

from parts_common import along, barrel, curved_mag_outline, grain, round_side, strip
from rig import rotate_pts
from svgkit import OUTLINE, PALETTE, poly, rect_d, rpoly


class AK:
    """Receiver geometry in design space; every piece below is placed from these numbers."""

    def __init__(self, x0=340, x1=712, top=200, bot=300, port=(590, 695), port_y=(236, 268)):
        self.x0, self.x1, self.top, self.bot = x0, x1, top, bot
        self.cover_bot = top + 34
        self.port = port
        self.port_y = port_y
        self.well = (port[0] - 15, port[0] + 65)  # magazine well, under the port
        self.trig = (self.well[0] - 89, bot)  # trigger pivot
        self.lever_pivot = (x0 + 24, top + 52)


def receiver(d, k, mat="steel", cover_mat="steel"):
    """Receiver side with the ejection port cut through it, dust cover above."""
    px0, px1 = k.port
    py0, py1 = k.port_y
    outer = rpoly([(k.x0, k.cover_bot - 2, 3), (k.x1, k.cover_bot - 2, 2), (k.x1, k.bot, 3), (k.x0, k.bot, 4)])
    hole = rpoly([(px0, py0, 3), (px1, py0, 3), (px1, py1, 3), (px0, py1, 3)])
    d.path(outer + " " + hole, d.grad(mat), OUTLINE, 2.2, evenodd=True)
    # lower rail of the stamping, and the magazine guide dimple
    d.hl([(k.x0 + 6, k.bot - 9), (k.x1 - 6, k.bot - 9)], 1.6, 0.25)
    d.shade([(k.x0 + 6, k.bot - 7), (k.x1 - 6, k.bot - 7)], 1.4, 0.45)
    w0, w1 = k.well
    dim = rpoly([(w0 + 10, py1 + 8), (w1 - 6, py1 + 8), (w1 - 6, k.bot - 14), (w0 + 10, k.bot - 14)], 6)
    d.path(dim, "#1d2024", None, 0, 0.55)
    d.hl([(w0 + 12, k.bot - 14), (w1 - 8, k.bot - 14)], 1.4, 0.35)
    # port edge: a lit lower lip and a shadowed upper lip give the cut its depth
    d.hl([(px0 + 3, py1 + 2.5), (px1 - 3, py1 + 2.5)], 1.6, 0.5)
    d.shade([(px0 + 2, py0 + 1.5), (px1 - 2, py0 + 1.5)], 2.2, 0.6)
    # trunnion rivets, fore and aft; trigger group pins with their retaining spring
    for x, y in ((k.x1 - 10, k.bot - 22), (k.x1 - 10, k.bot - 36), (k.x1 - 26, k.bot - 22),
                 (k.x0 + 10, k.bot - 24), (k.x0 + 24, k.bot - 16)):
        d.rivet(x, y, 3.6)
    tx = k.trig[0]
    d.polyline([(tx - 16, k.bot - 14), (tx + 6, k.bot - 22), (tx + 36, k.bot - 14)], "#15171a", 2.2, 0.9)
    d.pin(tx, k.bot - 14, 3.4)
    d.pin(tx + 34, k.bot - 14, 3.4)
    d.pin(tx + 62, k.bot - 30, 3.0)
    # dust cover: rounded rear hump, ribs, recoil spring button
    cb = k.cover_bot
    cover = rpoly([(k.x0 + 6, cb, 2), (k.x0 + 6, k.top + 14, 12), (k.x0 + 22, k.top, 14), (k.x1 - 8, k.top, 6),
                   (k.x1, k.top + 6, 3), (k.x1, cb, 2)])
    d.path(cover, d.grad(cover_mat), OUTLINE, 2.2)
    d.hl([(k.x0 + 24, k.top + 3.5), (k.x1 - 10, k.top + 3.5)], 2.2, 0.55)
    d.shade([(k.x0 + 10, cb - 3), (k.x1 - 4, cb - 3)], 1.6, 0.5)
    for i in range(4):
        x = k.x0 + 70 + i * 16
        d.hl([(x, k.top + 6), (x, cb - 8)], 2, 0.3)
        d.shade([(x + 3, k.top + 6), (x + 3, cb - 8)], 2, 0.5)
    d.path(rpoly([(k.x0 - 4, k.top + 12), (k.x0 + 8, k.top + 12), (k.x0 + 8, k.top + 26), (k.x0 - 4, k.top + 26)], 3),
           d.grad("steel_l"), OUTLINE, 1.6)
    # the gap the charging handle rides in, forward of the port
    d.shade([(px1 + 2, cb + 1.5), (k.x1 - 2, cb + 1.5)], 2.4, 0.8)


def rear_sight(d, x0, top, length=88):
    base = rpoly([(x0, top + 46, 2), (x0, top + 4, 4), (x0 + length, top + 2, 4), (x0 + length, top + 46, 2)])
    d.path(base, d.grad("steel"), OUTLINE, 2)
    leaf = poly([(x0 + 6, top - 2), (x0 + length - 2, top - 10), (x0 + length - 2, top - 3), (x0 + 6, top + 3)])
    d.path(leaf, d.grad("steel_l"), OUTLINE, 1.6)
    d.path(rpoly([(x0 + 30, top - 12), (x0 + 46, top - 13), (x0 + 46, top + 2), (x0 + 30, top + 3)], 2),
           d.grad("steel"), OUTLINE, 1.6)
    d.hl([(x0 + 4, top + 7), (x0 + length - 4, top + 5)], 1.6, 0.45)
    d.pin(x0 + length - 14, top + 26, 3.2)


def grip_strip_guard(d, k, depth=56):
    """Stamped trigger guard from the magazine release back to the grip."""
    w0 = k.well[0]
    b = k.bot
    pts = [(w0 - 2, b - 2), (w0 - 2, b + depth * 0.45), (w0 - 16, b + depth), (k.trig[0] - 36, b + depth),
           (k.trig[0] - 48, b + depth * 0.7), (k.trig[0] - 50, b - 2)]
    d.path(rpoly(pts, 14, close=False), None, OUTLINE, 11)
    d.path(rpoly(pts, 14, close=False), None, d.grad("steel"), 7.5)
    # magazine release paddle, inside the front of the guard
    d.path(rpoly([(w0 - 16, b - 2), (w0 - 6, b - 2), (w0 - 6, b + 26), (w0 - 20, b + 30)], 3),
           d.grad("steel_d"), OUTLINE, 1.6)


def selector_lever(d, k, drawn_angle=0.0, length=212):
    """The long right-side lever, pivoting at the rear of the receiver, with a finger tab."""
    px, py = k.lever_pivot
    pts = [(px - 4, py - 9), (px + length, py - 5), (px + length + 16, py - 3), (px + length + 26, py + 18),
           (px + length + 18, py + 22), (px + length + 6, py + 4), (px, py + 9)]
    pts = rotate_pts(pts, px, py, drawn_angle)
    d.path(rpoly(pts, 4), d.grad("steel_l"), OUTLINE, 1.8)
    top = rotate_pts([(px + 8, py - 5.5), (px + length, py - 2.5)], px, py, drawn_angle)
    d.hl(top, 1.6, 0.6)
    d.circle(px, py, 11, d.grad("steel"), OUTLINE, 1.8)
    d.circle(px, py, 4.5, "#1a1d20", OUTLINE, 1)
    ribs = [(px + length + 10 + i * 4, py + 2 + i * 4) for i in range(3)]
    for x, y in rotate_pts(ribs, px, py, drawn_angle):
        d.circle(x, y, 1.3, "#0d0f11", None, 0, 0.7)


def charging_handle(d, k):
    """The knob on the bolt carrier's right side, resting at the front of its slot."""
    x = k.port[1] - 6
    y = k.cover_bot + 2
    d.path(rpoly([(x - 6, y - 5), (x + 22, y - 5), (x + 22, y + 6), (x - 6, y + 6)], 3), d.grad("steel_l"), OUTLINE, 1.6)
    d.circle(x + 24, y - 2, 11, d.rad([(0, "#b9c1c8"), (0.45, "#5d646b"), (1, "#1d2024")], 0.35, 0.3, 0.8),
             OUTLINE, 1.8)
    d.circle(x + 24, y - 2, 4.5, None, "#0d0f11", 1.2, 0.6)
    return (x + 8, y)


def bolt_panel(d, k, travel):
    """What the port shows: the carrier and bolt at rest, the chamber and top round ahead of them."""
    px0, px1 = k.port
    py0, py1 = k.port_y
    y0, y1 = py0 - 6, py1 + 6
    front = px1 + 6
    d.path(rect_d(px0 - 8, y0, front - px0 + 8, y1 - y0), d.grad("steel_l"), OUTLINE, 1.6)
    # carrier: cam slot and a polished face; bolt head with its lug and the extractor
    d.path(rpoly([(px0 + 8, y0 + 8), (px0 + 52, y0 + 8), (px0 + 64, y0 + 20), (px0 + 64, y1 - 10), (px0 + 8, y1 - 10)], 4),
           "#23272b", OUTLINE, 1.2, 0.8)
    d.hl([(px0 - 4, y0 + 4), (front - 2, y0 + 4)], 2, 0.5)
    bx = px1 - 38
    d.path(rpoly([(bx, y0 + 12), (front, y0 + 12), (front, y1 - 8), (bx, y1 - 8)], 3), d.grad("steel"), OUTLINE, 1.4)
    d.path(rpoly([(bx + 8, y0 + 14), (bx + 20, y0 + 14), (bx + 20, y0 + 26), (bx + 8, y0 + 26)], 2),
           d.grad("steel_l"), OUTLINE, 1.2)
    d.line(bx + 28, y0 + 20, front - 2, y0 + 20, "#0d0f11", 1.4, 0.7)
    # chamber and magazine top, seen once the carrier has run back
    d.path(rect_d(front, y0, travel + 10, y1 - y0), d.grad("hole"), None, 0)
    round_side(d, front + 4, y1 - 11, min(travel + 2, 86), 14)
    d.hl([(front + 2, y0 + 3), (front + travel + 8, y0 + 3)], 1.2, 0.15)
    return (front, y0, front + travel + 10, y1)  # the chamber, for the rig


def trigger_blade(d, k, reach=40):
    tx, ty = k.trig
    pts = "M%s %s L%s %s L%s %s Q%s %s %s %s Q%s %s %s %s Q%s %s %s %s Z" % tuple(
        "%.1f" % v for v in (tx - 7, ty - 8, tx + 8, ty - 8, tx + 9, ty + 6, tx + 16, ty + reach * 0.55, tx + 6,
                             ty + reach, tx + 1, ty + reach + 2, tx + 1, ty + reach - 3, tx + 5, ty + reach * 0.5,
                             tx - 6, ty + 8))
    d.path(pts, d.grad("steel_l_h"), OUTLINE, 1.6)
    d.pin(tx, ty - 2, 2.4)


def grip(d, k, mat="wood"):
    x = k.trig[0]
    b = k.bot
    pts = [(x - 84, b - 4, 4), (x - 26, b - 4, 4), (x - 30, b + 30, 20), (x - 50, b + 140, 10), (x - 60, b + 146, 10),
           (x - 112, b + 144, 12), (x - 106, b + 60, 30), (x - 92, b + 10, 8)]
    d.path(rpoly(pts), d.grad(mat + "_h"), OUTLINE, 2.2)
    if mat == "wood":
        grain(d, [[(x - 56, b + 6), (x - 66, b + 60), (x - 80, b + 136)], [(x - 78, b + 8), (x - 90, b + 70), (x - 100, b + 136)]],
              op=0.3)
    else:
        for i in range(5):
            yy = b + 40 + i * 18
            d.line(x - 100 + i * 2.5, yy, x - 48 - i * 2.5, yy - 2, "#1a0804", 2.2, 0.45)
    d.hl([(x - 34, b + 30), (x - 52, b + 130)], 2, 0.3, "#f0c890")
    d.screw(x - 82, b + 132, 4.5)


def handguards(d, k, x0, x1, up_x0=800, mat="wood"):
    """Lower handguard with finger swell and steel retainers, upper gas-tube cover."""
    top = k.top
    lo = rpoly([(x0, top + 40, 4), (x1, top + 40, 4), (x1, top + 104, 8), (x0 + 110, top + 112, 40), (x0 + 30, top + 106, 20),
                (x0, top + 104, 4)])
    d.path(lo, d.grad(mat), OUTLINE, 2.2)
    grain(d, [[(x0 + 10, top + 60), (x0 + 80, top + 64), (x1 - 10, top + 58)],
              [(x0 + 12, top + 84), (x0 + 90, top + 92), (x1 - 12, top + 86)]], op=0.3)
    d.hl([(x0 + 6, top + 44), (x1 - 6, top + 44)], 2, 0.35, "#f0c890")
    for xx in (x0 - 4, x1 - 12):
        d.path(rpoly([(xx, top + 38), (xx + 16, top + 38), (xx + 16, top + 106), (xx, top + 106)], 3), d.grad("steel"),
               OUTLINE, 1.8)
    x0 = up_x0
    up = rpoly([(x0 + 14, top + 6, 14), (x1 - 10, top + 6, 14), (x1 - 10, top + 38, 3), (x0 + 14, top + 38, 3)])
    d.path(up, d.grad(mat), OUTLINE, 2.2)
    grain(d, [[(x0 + 30, top + 20), (x0 + 100, top + 18), (x1 - 30, top + 22)]], op=0.3)
    d.hl([(x0 + 26, top + 10), (x1 - 24, top + 10)], 2, 0.4, "#f0c890")


def front_end(d, k, x0, muzzle_x, cy, gb=966, fs=1240, r=17, brake="nut"):
    top = k.top
    barrel(d, x0, muzzle_x - 60, cy, r)
    # gas tube into the gas block
    d.path(rect_d(gb - 30, top + 14, 40, 18), d.grad("barrel"), OUTLINE, 1.6)
    d.path(rpoly([(gb, top + 6, 4), (gb + 32, top + 6, 12), (gb + 40, top + 20, 6), (gb + 40, top + 36, 4), (gb + 28, top + 44, 3),
                  (gb + 28, cy - 19, 2), (gb + 36, cy - 21, 3), (gb + 36, cy + 21, 3), (gb - 2, cy + 21, 3), (gb - 2, cy - 21, 3),
                  (gb + 8, cy - 19, 2), (gb + 8, top + 44, 3), (gb, top + 36, 3)]), d.grad("steel"), OUTLINE, 2)
    d.pin(gb + 18, top + 22, 3.4)
    d.pin(gb + 18, cy + 6, 2.6)
    d.hl([(gb + 6, top + 9), (gb + 30, top + 9)], 1.6, 0.45)
    # front sight tower with its hood ears and the post between them
    d.path(rpoly([(fs - 6, cy - 21, 3), (fs + 50, cy - 21, 3), (fs + 50, cy + 21, 3), (fs - 6, cy + 21, 3)]), d.grad("steel"),
           OUTLINE, 2)
    tower = rpoly([(fs + 2, cy - 19, 2), (fs + 10, top - 20, 8), (fs + 18, top - 34, 6), (fs + 26, top - 34, 3),
                   (fs + 26, top - 6, 3), (fs + 18, top - 6, 3), (fs + 18, cy - 24, 4), (fs + 30, cy - 24, 4), (fs + 30, top - 6, 3),
                   (fs + 22, top - 6, 3), (fs + 22, top - 34, 3), (fs + 30, top - 34, 6), (fs + 38, top - 20, 8),
                   (fs + 44, cy - 19, 2)])
    d.path(tower, d.grad("steel"), OUTLINE, 2)
    d.path(rect_d(fs + 19, top - 16, 10, cy - top - 10), "#0c0d0f", None, 0)
    d.path(rpoly([(fs + 21.5, top - 24), (fs + 26.5, top - 24), (fs + 26.5, cy - 20), (fs + 21.5, cy - 20)], 1.5),
           d.grad("steel_l_h"), OUTLINE, 1.2)
    d.pin(fs + 10, cy, 3)
    d.pin(fs + 40, cy, 3)
    if brake == "nut":
        muzzle_nut(d, muzzle_x, cy)
    else:
        slant_brake(d, muzzle_x, cy)


def muzzle_nut(d, muzzle_x, cy):
    # muzzle nut with slots, slightly larger than the barrel
    mx = muzzle_x - 62
    d.path(rpoly([(mx, cy - 14, 2), (muzzle_x - 6, cy - 14, 2), (muzzle_x, cy - 10, 2), (muzzle_x, cy + 10, 2),
                  (muzzle_x - 6, cy + 14, 2), (mx, cy + 14, 2)]), d.grad("barrel"), OUTLINE, 2)
    for i in range(3):
        d.path(rpoly([(mx + 16 + i * 14, cy - 9), (mx + 24 + i * 14, cy - 9), (mx + 24 + i * 14, cy + 1), (mx + 16 + i * 14, cy + 1)],
                     2), "#08090a", None, 0)
    d.line(mx + 4, cy - 14, mx + 4, cy + 14, "#0d0f11", 1.4, 0.7)


def slant_brake(d, muzzle_x, cy):
    """Muzzle brake with its face cut on the slant, the lower lip reaching further forward."""
    mx = muzzle_x - 60
    d.path(rpoly([(mx, cy - 14, 2), (muzzle_x - 18, cy - 14, 2), (muzzle_x, cy + 14, 2), (mx, cy + 14, 2)]),
           d.grad("barrel"), OUTLINE, 2)
    d.path(poly([(muzzle_x - 19, cy - 13), (muzzle_x - 13, cy - 13), (muzzle_x - 1, cy + 12), (muzzle_x - 6, cy + 12)]), "#121416", None, 0, 0.8)
    d.line(mx + 8, cy - 14, mx + 8, cy + 14, "#0d0f11", 1.4, 0.7)
    d.hl([(mx + 12, cy - 8), (muzzle_x - 22, cy - 8)], 2, 0.35)


def curved_magazine(d, top_cx, top_y, length=392, radius=640, width=84, mat="steel", ribs=True):
    """A curved box magazine: feed lips with the top round, body ribs, locking lug, catch, floorplate."""
    front, rear, c, theta = curved_mag_outline(top_cx, top_y, width, length, radius)
    body = front + list(reversed(rear))
    d.path(poly(body), d.grad(mat + "_h"), OUTLINE, 2.2)
    round_side(d, top_cx - 30, top_y + 1, 78, 15)
    d.path(poly([(rear[0][0] + 2, top_y + 5), (top_cx + 4, top_y + 4), (top_cx + 8, top_y + 11), (rear[0][0] + 2, top_y + 12)]),
           d.grad(mat), OUTLINE, 1.4)
    for off in ((width * 0.3, -width * 0.22) if ribs else ()):
        pts = [along(c, radius, theta * i / 20, off) for i in range(2, 19)]
        d.polyline(pts, "#c6ced6", 2.4, 0.3)
        d.polyline([(x + 3, y) for x, y in pts], "#07080a", 2.0, 0.45)
    # locking lug at the front, catch at the rear, floorplate at the foot
    d.path(rpoly([(front[0][0] - 2, top_y + 4), (front[0][0] + 8, top_y + 4), (front[0][0] + 8, top_y + 22),
                  (front[0][0] - 2, top_y + 26)], 2), d.grad(mat), OUTLINE, 1.6)
    d.path(rpoly([(rear[0][0] - 8, top_y + 30), (rear[0][0] + 2, top_y + 30), (rear[0][0] + 2, top_y + 46), (rear[0][0] - 8, top_y + 42)],
                 2), d.grad(mat), OUTLINE, 1.6)
    a = along(c, radius, theta, -width / 2 - 6)
    b = along(c, radius, theta, width / 2 + 6)
    a2 = along(c, radius, theta - 0.04, -width / 2 - 6)
    b2 = along(c, radius, theta - 0.04, width / 2 + 6)
    d.path(rpoly([a2, b2, b, a], 3), d.grad(mat + "_d" if mat + "_d" in PALETTE else mat), OUTLINE, 2)
    d.hl([along(c, radius, theta * i / 20, width * 0.44) for i in range(1, 20)], 1.6, 0.35)
    return c, theta
