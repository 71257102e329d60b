"""M60: 7.62x51 general-purpose gun, gas operated from an open bolt, full auto only. Parkerised
receiver with the hinged feed cover on top, the 100-round box hung under the left side with the
belt climbing out of it into the feed tray, quick-change barrel with its carrying handle, ribbed
forearm, bipod folded under the gas cylinder, and a straight fibreglass butt that folds under."""

from parts_common import barrel, round_side, strip
from rig import Gun
from svgkit import OUTLINE, poly, rect_d, rpoly

X0, X1 = 330, 770          # receiver, rear and front
TOP, BOT = 210, 302        # receiver side under the feed cover
CY = 252                   # bore line
PORT, PORT_Y = (560, 652), (258, 284)
TRIG = (500, BOT)
HANDLE_REST = (712, 292)   # the handle's knob at the front of its slot
HANDLE_TRAVEL = 150.0
BOX = (584, 376, 764, 516)  # belt box, left top right bottom
HINGE = (336, 292)         # the butt's hinge at the receiver's lower rear
MUZZLE_X = 1366
BOLT_TRAVEL = 96
ROUND = (86, 14)           # a 7.62x51 round at this gun's scale: length, diameter


def receiver(d):
    px0, px1 = PORT
    py0, py1 = PORT_Y
    outer = rpoly([(X0, TOP, 4), (X1, TOP, 3), (X1, BOT, 3), (X0 + 40, BOT, 6), (X0, BOT - 14, 6)])
    hole = rpoly([(px0, py0, 3), (px1, py0, 3), (px1, py1, 3), (px0, py1, 3)])
    d.path(outer + " " + hole, d.grad("park"), OUTLINE, 2.4, evenodd=True)
    d.hl([(X0 + 6, TOP + 3), (X1 - 4, TOP + 3)], 2, 0.35, "#c8ccbf")
    # stamped reinforcing ribs, the trunnion block and its rivets
    d.shade([(X0 + 12, BOT - 10), (X1 - 8, BOT - 10)], 1.6, 0.5)
    d.hl([(X0 + 12, BOT - 12), (X1 - 8, BOT - 12)], 1.2, 0.25, "#c8ccbf")
    d.path(rpoly([(X1 - 64, TOP + 6), (X1 - 6, TOP + 6), (X1 - 6, BOT - 16), (X1 - 64, BOT - 16)], 4), d.grad("steel_d"),
           OUTLINE, 1.6, 0.9)
    for x, y in ((X1 - 52, TOP + 18), (X1 - 18, TOP + 18), (X1 - 52, BOT - 28), (X1 - 18, BOT - 28),
                 (X0 + 22, TOP + 20), (X0 + 22, BOT - 30), (X0 + 150, BOT - 22)):
        d.rivet(x, y, 3.6)
    # port lips: the shadowed top lip and the lit lower one give the cut its depth
    d.shade([(px0 + 2, py0 + 1.5), (px1 - 2, py0 + 1.5)], 2.2, 0.6)
    d.hl([(px0 + 3, py1 + 2.5), (px1 - 3, py1 + 2.5)], 1.6, 0.5, "#c8ccbf")
    # the slot the charging handle runs back in
    hx, hy = HANDLE_REST
    d.path(rpoly([(hx - HANDLE_TRAVEL - 14, hy - 4), (hx + 14, hy - 4), (hx + 14, hy + 4), (hx - HANDLE_TRAVEL - 14, hy + 4)], 4),
           "#0a0b09", OUTLINE, 1.2)
    # the buffer's rear cap where the butt seats, and its latch button
    d.path(rpoly([(X0 - 10, TOP + 8), (X0 + 6, TOP + 4), (X0 + 6, BOT - 10), (X0 - 10, BOT - 14)], 4), d.grad("steel_d"), OUTLINE, 1.8)
    d.circle(X0 - 2, TOP + 24, 5, d.grad("steel_l"), OUTLINE, 1.2)


def feed_cover(d):
    """The cover over the feed tray, hinged at the front with its latch at the rear, and the rear
    sight leaf folded down behind it."""
    c0, c1 = 430, 668
    cover = rpoly([(c0, TOP + 2, 3), (c0 + 6, TOP - 22, 8), (c1 - 30, TOP - 26, 12), (c1, TOP - 12, 10), (c1, TOP + 2, 3)])
    d.path(cover, d.grad("park"), OUTLINE, 2.2)
    d.hl([(c0 + 10, TOP - 19), (c1 - 34, TOP - 23)], 2, 0.45, "#c8ccbf")
    d.shade([(c0 + 4, TOP - 1), (c1 - 4, TOP - 1)], 1.6, 0.6)
    # the belt guide's pawl bump, the hinge knuckle, the rear latch
    d.path(rpoly([(c0 + 70, TOP - 24), (c0 + 150, TOP - 27), (c0 + 150, TOP - 12), (c0 + 70, TOP - 10)], 4), None, "#141512", 1.4, 0.6)
    d.circle(c1 - 10, TOP - 6, 7, d.grad("steel_d"), OUTLINE, 1.4)
    d.pin(c1 - 10, TOP - 6, 2.4)
    d.path(rpoly([(c0 - 12, TOP - 14), (c0 + 8, TOP - 18), (c0 + 10, TOP + 2), (c0 - 12, TOP + 2)], 3), d.grad("steel_l"), OUTLINE, 1.6)
    d.line(c0 - 6, TOP - 10, c0 + 4, TOP - 12, "#0d0e0c", 1.2, 0.6)
    # rear sight: base on the receiver, leaf folded forward
    sx = X0 + 40
    d.path(rpoly([(sx, TOP + 2, 2), (sx + 4, TOP - 12, 4), (sx + 56, TOP - 12, 4), (sx + 60, TOP + 2, 2)]), d.grad("steel_d"), OUTLINE, 1.8)
    d.path(poly([(sx + 8, TOP - 12), (sx + 58, TOP - 20), (sx + 58, TOP - 14), (sx + 8, TOP - 8)]), d.grad("steel_l"), OUTLINE, 1.4)
    d.screw(sx + 14, TOP - 4, 3.6, 70)


def barrel_group(d):
    """Barrel with the carrying handle and front sight, the gas cylinder under it, the flash hider."""
    barrel(d, X1 - 4, MUZZLE_X - 70, CY, 13)
    # barrel extension collar at the trunnion, the handle's clamp and the sight block
    d.path(rpoly([(X1 - 6, CY - 20), (X1 + 22, CY - 20), (X1 + 22, CY + 20), (X1 - 6, CY + 20)], 4), d.grad("steel_d"), OUTLINE, 2)
    gx0, gx1 = 1000, 1218
    d.path(rpoly([(gx0, CY + 22), (gx1, CY + 22), (gx1, CY + 42), (gx0, CY + 42)], 8), d.grad("park"), OUTLINE, 1.8)
    d.hl([(gx0 + 8, CY + 26), (gx1 - 8, CY + 26)], 1.4, 0.35, "#c8ccbf")
    d.path(rpoly([(gx1 - 10, CY - 16), (gx1 + 22, CY - 16), (gx1 + 22, CY + 46), (gx1 - 10, CY + 46)], 4), d.grad("steel_d"), OUTLINE, 2)
    d.pin(gx1 + 6, CY + 32, 3)
    fs = 1282
    d.path(rpoly([(fs - 14, CY - 14), (fs + 14, CY - 14), (fs + 10, CY - 26), (fs - 10, CY - 26)], 3), d.grad("steel_d"), OUTLINE, 1.6)
    d.path(rpoly([(fs - 4, CY - 50), (fs + 4, CY - 50), (fs + 6, CY - 24), (fs - 6, CY - 24)], 2), d.grad("steel_d_h"), OUTLINE, 1.6)
    # slotted flash hider
    hx = MUZZLE_X - 72
    d.path(rpoly([(hx, CY - 15), (MUZZLE_X, CY - 15), (MUZZLE_X, CY + 15), (hx, CY + 15)], 4), d.grad("barrel"), OUTLINE, 2)
    for i in range(3):
        x = hx + 18 + i * 16
        d.path(rpoly([(x, CY - 12), (x + 8, CY - 12), (x + 8, CY + 12), (x, CY + 12)], 3), "#08090a", None, 0, 0.85)
    d.line(hx + 8, CY - 14, hx + 8, CY + 14, "#0d0f11", 1.4, 0.6)
    carrying_handle(d)


def carrying_handle(d):
    """The barrel's own handle: a clamp on the barrel and a bar arched over the forearm."""
    cx = 1010
    d.path(rpoly([(cx - 16, CY - 18), (cx + 16, CY - 18), (cx + 16, CY + 16), (cx - 16, CY + 16)], 4), d.grad("steel_d"), OUTLINE, 1.8)
    arm = [(cx - 8, CY - 16), (cx - 24, CY - 52), (cx - 60, CY - 74), (cx - 170, CY - 74), (cx - 192, CY - 44), (cx - 194, CY - 28)]
    strip(d, [(x, y) for x, y in arm], 10, "blk")
    d.path(rpoly([(cx - 186, CY - 82), (cx - 56, CY - 82), (cx - 52, CY - 66), (cx - 190, CY - 66)], 7), d.grad("blk"), OUTLINE, 2)
    d.hl([(cx - 180, CY - 79), (cx - 60, CY - 79)], 1.6, 0.35)
    for i in range(7):
        x = cx - 170 + i * 16
        d.line(x, CY - 80, x, CY - 68, "#050506", 1.4, 0.5)
    d.screw(cx, CY - 2, 5, 20)


def forearm(d):
    """Ribbed forearm round the gas tube, with the heat shield's cut-outs along its top."""
    f0, f1 = X1 + 18, 990
    body = rpoly([(f0, CY - 26, 6), (f1 - 10, CY - 24, 10), (f1, CY - 12, 10), (f1, CY + 36, 10), (f1 - 16, CY + 50, 12),
                  (f0 + 20, CY + 54, 16), (f0, CY + 40, 6)])
    d.path(body, d.grad("blk"), OUTLINE, 2.2)
    d.hl([(f0 + 6, CY - 23), (f1 - 14, CY - 21)], 2, 0.35)
    for i in range(9):
        x = f0 + 22 + i * 20
        d.path(rpoly([(x, CY + 6), (x + 8, CY + 6), (x + 8, CY + 44), (x, CY + 46)], 4), d.grad("blk_l_h"), OUTLINE, 1.2)
    for i in range(5):
        x = f0 + 26 + i * 38
        d.path(rpoly([(x, CY - 18), (x + 24, CY - 18), (x + 24, CY - 6), (x, CY - 6)], 5), "#08090a", None, 0, 0.85)


def bipod(d):
    """Legs folded back under the gas cylinder, the far one peeking out above the near one."""
    hx, hy = 1206, CY + 58
    for off, mat in ((-8, "steel_d"), (0, "park")):
        leg = rpoly([(hx + 6, hy - 8 + off, 6), (1030, hy - 4 + off, 5), (1030, hy + 8 + off, 5), (hx + 6, hy + 8 + off, 6)])
        d.path(leg, d.grad(mat), OUTLINE, 1.8)
    d.hl([(hx, hy - 2), (1036, hy + 1)], 1.4, 0.35, "#c8ccbf")
    # inner extension tube, foot, hinge yoke
    d.path(rpoly([(1080, hy - 1), (1130, hy - 1), (1130, hy + 5), (1080, hy + 5)], 2), d.grad("steel_l"), OUTLINE, 1.2)
    d.path(rpoly([(1000, hy - 6), (1034, hy - 10), (1040, hy + 14), (1004, hy + 16)], 5), d.grad("steel_d"), OUTLINE, 1.8)
    d.path(rpoly([(hx - 18, CY + 36), (hx + 20, CY + 36), (hx + 20, hy + 10), (hx - 18, hy + 10)], 5), d.grad("steel_d"), OUTLINE, 1.8)
    d.circle(hx + 2, hy, 9, d.grad("steel_l"), OUTLINE, 1.6)
    d.pin(hx + 2, hy, 3)


def grip_and_guard(d):
    tx = TRIG[0]
    strip(d, [(tx - 50, BOT - 2), (tx - 50, BOT + 40), (tx - 30, BOT + 60), (tx + 52, BOT + 60), (tx + 70, BOT + 40),
              (tx + 70, BOT - 2)], 7, "park")
    # the trigger housing under the receiver, the grip raked back
    d.path(rpoly([(tx - 96, BOT - 6), (tx + 80, BOT - 6), (tx + 80, BOT + 14), (tx - 96, BOT + 14)], 4), d.grad("park"), OUTLINE, 2)
    d.pin(tx - 70, BOT + 4, 3.2)
    d.pin(tx + 62, BOT + 4, 3.2)
    pts = [(tx - 92, BOT + 10, 6), (tx - 44, BOT + 10, 6), (tx - 48, BOT + 40, 24), (tx - 70, BOT + 150, 10), (tx - 82, BOT + 156, 10),
           (tx - 132, BOT + 152, 12), (tx - 122, BOT + 70, 30), (tx - 104, BOT + 18, 8)]
    d.path(rpoly(pts), d.grad("blk_h"), OUTLINE, 2.2)
    for i in range(6):
        y = BOT + 52 + i * 16
        d.line(tx - 118 + i * 2.6, y, tx - 60 - i * 2.4, y - 2, "#050506", 2, 0.55)
    d.hl([(tx - 50, BOT + 20), (tx - 72, BOT + 146)], 1.8, 0.3)
    d.screw(tx - 96, BOT + 128, 4, 60)


def trigger(d):
    tx, ty = TRIG
    p = "M%s %s L%s %s L%s %s Q%s %s %s %s Q%s %s %s %s Q%s %s %s %s Z" % tuple(
        "%.1f" % v for v in (tx - 7, ty + 4, tx + 8, ty + 4, tx + 9, ty + 16, tx + 16, ty + 34, tx + 5, ty + 48, tx, ty + 50,
                             tx, ty + 45, tx + 4, ty + 32, tx - 6, ty + 18))
    d.path(p, d.grad("steel_l_h"), OUTLINE, 1.6)


def charging_handle(d):
    x, y = HANDLE_REST
    d.path(rpoly([(x - 16, y - 5), (x + 10, y - 5), (x + 10, y + 5), (x - 16, y + 5)], 3), d.grad("steel_l"), OUTLINE, 1.4)
    knob = rpoly([(x + 2, y - 12, 5), (x + 30, y - 10, 8), (x + 34, y + 14, 8), (x + 6, y + 16, 5)])
    d.path(knob, d.grad("park"), OUTLINE, 2)
    for i in range(3):
        d.line(x + 12 + i * 6, y - 6, x + 13 + i * 6, y + 11, "#050506", 1.4, 0.6)
    d.hl([(x + 6, y - 9), (x + 28, y - 7)], 1.4, 0.45, "#c8ccbf")
    return (x, y)


def bolt_panel(d):
    """The operating rod and bolt seen through the port; ahead of the bolt face the chamber with
    the round the belt has pulled down, shown once the bolt runs back."""
    px0, px1 = PORT
    py0, py1 = PORT_Y
    y0, y1 = py0 - 6, py1 + 6
    front = px1 + 6
    d.path(rect_d(px0 - 10, y0, front - px0 + 10, y1 - y0), d.grad("steel_l"), OUTLINE, 1.6)
    d.path(rpoly([(px0 + 4, y0 + 9), (px0 + 40, y0 + 9), (px0 + 50, y0 + 18), (px0 + 50, y1 - 10), (px0 + 4, y1 - 10)], 4),
           "#23272b", OUTLINE, 1.2, 0.8)
    d.hl([(px0 - 6, y0 + 4), (front - 2, y0 + 4)], 2, 0.5)
    bx = px1 - 34
    d.path(rpoly([(bx, y0 + 11), (front, y0 + 11), (front, y1 - 8), (bx, y1 - 8)], 3), d.grad("steel"), OUTLINE, 1.4)
    d.circle(bx + 12, y0 + 20, 4, d.grad("steel_l"), OUTLINE, 1)
    d.line(bx + 22, y0 + 20, front - 2, y0 + 20, "#0d0f11", 1.4, 0.7)
    d.path(rect_d(front, y0, BOLT_TRAVEL + 10, y1 - y0), d.grad("hole"), None, 0)
    round_side(d, front + 4, y1 - 12, min(BOLT_TRAVEL - 4, ROUND[0]), ROUND[1])
    return (front, y0, front + BOLT_TRAVEL + 10, y1)


def belt_round(d, x, y):
    """One round of the belt as it climbs to the tray, lying along the bore, its link's loops."""
    round_side(d, x, y, ROUND[0], ROUND[1])
    for lx in (x + 10, x + 38):
        d.path(rpoly([(lx, y - 8.5), (lx + 7, y - 8.5), (lx + 7, y + 8.5), (lx, y + 8.5)], 2), d.grad("steel_d_h"), OUTLINE, 1)


def belt_box(d):
    """The 100-round box: canvas-grey steel, a hinged lid with its catch, a carrying strap, and
    the belt leaving its mouth for the feed tray (it goes with the box when the box comes off)."""
    x0, y0, x1, y1 = BOX
    # the top round tucks behind the receiver; the belt leans a little as it climbs
    for i in range(5):
        belt_round(d, x0 + 22 - i * 3, BOT + 2 + i * 15)
    d.path(rpoly([(x0, y0, 6), (x1, y0, 6), (x1, y1, 8), (x0, y1, 8)]), d.grad("olive"), OUTLINE, 2.4)
    d.hl([(x0 + 6, y0 + 4), (x1 - 6, y0 + 4)], 2, 0.45, "#e4e8c8")
    # lid with the mouth the belt leaves through
    d.path(rpoly([(x0 - 4, y0 - 6), (x1 + 4, y0 - 6), (x1 + 4, y0 + 16), (x0 - 4, y0 + 16)], 4), d.grad("olive_d"), OUTLINE, 2)
    d.path(rpoly([(x0 + 8, y0 - 8), (x0 + 104, y0 - 8), (x0 + 104, y0 + 2), (x0 + 8, y0 + 2)], 3), "#12130c", OUTLINE, 1.2)
    d.path(rpoly([(x1 - 30, y0 + 8), (x1 - 8, y0 + 8), (x1 - 8, y0 + 40), (x1 - 30, y0 + 40)], 4), d.grad("steel_d"), OUTLINE, 1.6)
    d.pin(x1 - 19, y0 + 30, 3)
    # stiffening ribs, stencil bars, the strap with its buckle
    for y in (y0 + 46, y1 - 22):
        d.shade([(x0 + 6, y), (x1 - 6, y)], 2, 0.5)
        d.hl([(x0 + 6, y + 2), (x1 - 6, y + 2)], 1.2, 0.3, "#e4e8c8")
    for i, w in enumerate((70, 96, 52)):
        d.path(rect_d(x0 + 24, y0 + 62 + i * 14, w, 6), "#d9d6b8", None, 0, 0.55)
    d.path(rpoly([(x0 + 126, y0 + 14), (x0 + 146, y0 + 14), (x0 + 146, y1 + 2), (x0 + 126, y1 + 2)], 3), d.grad("tan_h"), OUTLINE, 1.6)
    d.path(rpoly([(x0 + 122, y0 + 70), (x0 + 150, y0 + 70), (x0 + 150, y0 + 88), (x0 + 122, y0 + 88)], 3), d.grad("steel_l"), OUTLINE, 1.4)


def folding_butt(d):
    """The butt, drawn open: a straight-line fibreglass stock on a hinge under the buffer, kept
    above the hinge's line so that folded it lies under the gun rather than across the receiver."""
    hx, hy = HINGE
    pts = [(X0 - 8, TOP + 6, 4), (220, TOP + 10, 40), (44, TOP + 12, 8), (30, TOP + 18, 4), (30, hy + 2, 4),
           (44, hy + 4, 8), (150, hy + 2, 30), (X0 - 8, hy - 2, 4)]
    d.path(rpoly(pts), d.grad("blk"), OUTLINE, 2.2)
    d.hl([(X0 - 14, TOP + 9), (220, TOP + 13), (50, TOP + 15)], 2.2, 0.35)
    d.shade([(X0 - 14, hy - 6), (150, hy - 3), (50, hy - 1)], 1.8, 0.5)
    # the moulding's recess where the cheek rests, the buttplate and the folding shoulder rest
    d.path(rpoly([(300, TOP + 20), (110, TOP + 28), (104, TOP + 60), (290, TOP + 56)], 16), None, "#050506", 1.6, 0.45)
    d.path(rpoly([(16, TOP + 12), (32, TOP + 14), (32, hy + 6), (16, hy + 10)], 4), d.grad("rubber_h"), OUTLINE, 2)
    for i in range(5):
        d.line(19, TOP + 26 + i * 16, 29, TOP + 28 + i * 16, "#050505", 1.6, 0.6)
    d.path(rpoly([(34, TOP + 62), (60, TOP + 60), (60, TOP + 72), (34, TOP + 74)], 3), d.grad("steel_d"), OUTLINE, 1.6)
    d.pin(54, TOP + 66, 2.6)
    # sling swivel and the hinge knuckle with its latch
    d.pin(180, hy - 10, 3)
    d.circle(hx, hy, 11, d.grad("steel_l"), OUTLINE, 1.8)
    d.pin(hx, hy, 3.6)
    d.path(rpoly([(X0 - 26, TOP + 10), (X0 - 8, TOP + 10), (X0 - 8, TOP + 28), (X0 - 26, TOP + 28)], 3), d.grad("steel_l"), OUTLINE, 1.6)


def build(root):
    g = Gun("M60")
    body = g.part("body", 0, None)
    bipod(body)
    barrel_group(body)
    forearm(body)
    receiver(body)
    feed_cover(body)
    grip_and_guard(body)

    trig = g.part("trigger", -1, TRIG, pull_angle=-14.0)
    trigger(trig)

    handle = g.part("handle", 2, None, travel=[-HANDLE_TRAVEL, 0.0])
    g.meta["handle"]["pivot"] = charging_handle(handle)

    rel = g.part("rel_panel", -2, (PORT[0], PORT_Y[0]), travel=[-float(BOLT_TRAVEL), 0.0])
    g.chamber("rel_panel", bolt_panel(rel))

    box_top = ((BOX[0] + BOX[2]) / 2, BOX[1])
    box = g.part("belt_box", -1, box_top, out_offset=[0.0, -320.0], out_angle=0.0)
    belt_box(box)

    stock = g.part("stock", 4, HINGE, fold_angle=180.0)
    folding_butt(stock)

    g.point("muzzle", (MUZZLE_X, CY))
    g.point("ejection_port", ((PORT[0] + PORT[1]) / 2, (PORT_Y[0] + PORT_Y[1]) / 2))
    g.point("eject_dir", [0.25, 0.97])
    g.hit("trigger", TRIG[0] - 140, BOT - 4, TRIG[0] + 72, BOT + 160)
    g.hit("handle", HANDLE_REST[0] - 30, HANDLE_REST[1] - 26, HANDLE_REST[0] + 44, HANDLE_REST[1] + 26)
    g.hit("belt_box", BOX[0] - 6, BOX[1] - 12, BOX[2] + 6, BOX[3] + 6)
    g.hit("stock", 16, TOP + 6, X0 - 14, HINGE[1] + 10)
    return g.build(root)
