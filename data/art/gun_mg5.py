"""MG5: 7.92x57 open-bolt, recoil-operated general-purpose gun. Stamped square receiver, a long
perforated barrel jacket with a cone booster at the muzzle, black bakelite butt and grip, a feed
cover hinged at the rear, a side charging handle, a cross-lever safety, a bipod spread under the
jacket and a short 50-round belt hanging into a steel box forward of the trigger."""

from parts_common import barrel
from parts_gpmg import (ammo_box, belt_round, bipod_legs, bolt_panel, catmull, clamp_band, drag_handle, feed_cover, feed_tray,
                        lever, perforated_jacket, pistol_grip, receiver_box, slot, trigger_blade, trigger_guard)
from rig import Gun
from svgkit import OUTLINE, poly, rpoly

TOP, BOT = 200, 272
CY = 234
PORT = (392, 492)
PORT_Y = (218, 248)
TRIG = (430, 274)
SAFETY = (352, 256)
SAFETY_AUTO = 40.0
HANDLE = (640, 258)
TRAY = (560, 200)
JACKET = (720, 1176)
MUZZLE_X = 1252
BIPOD = (1118, CY + 40)
BOX = (716, 292, 150, 170)  # x, y, w, h


def stock(d):
    # a straight bakelite butt, its underside sloping into the wrist, with the butt plate at the back
    pts = [(300, 204, 2), (80, 212, 20), (28, 206, 6), (20, 212, 3), (20, 330, 3), (30, 336, 6), (90, 318, 30), (300, 262, 2)]
    d.path(rpoly(pts), d.grad("blk"), OUTLINE, 2.2)
    d.hl([(290, 207), (80, 215), (30, 210)], 2.2, 0.35)
    d.shade([(92, 312), (296, 260)], 1.6, 0.45)
    d.path(rpoly([(60, 236), (200, 228), (200, 240), (60, 256)], 6), None, "#050506", 1.4, 0.45)
    d.path(rpoly([(10, 206), (24, 204), (24, 338), (10, 334)], 3), d.grad("steel_h"), OUTLINE, 1.8)
    d.screw(40, 230, 4.5)
    d.screw(40, 312, 4.5, 100)
    d.path(rpoly([(286, 200), (306, 200), (306, 266), (286, 266)], 3), d.grad("steel"), OUTLINE, 1.8)
    d.pin(296, 252, 3)


def receiver(d):
    receiver_box(d, 300, JACKET[0] + 4, TOP, BOT, PORT, PORT_Y)
    # pressed reinforcing rib along the side, the trigger housing pins, the barrel catch at the front
    d.hl([(306, 262), (JACKET[0] - 4, 262)], 1.4, 0.3)
    d.shade([(306, 265), (JACKET[0] - 4, 265)], 1.4, 0.5)
    for x, y in ((318, 212), (318, 258), (520, 212), (700, 212), (700, 258)):
        d.rivet(x, y, 3.5)
    d.pin(TRIG[0] - 6, BOT - 14, 3.2)
    d.pin(TRIG[0] + 40, BOT - 14, 3.2)
    slot(d, 506, HANDLE[0] + 10, HANDLE[1], 9)
    # safe (white) and fire (red) marks beside the safety
    d.circle(SAFETY[0] + 22, SAFETY[1] - 2, 2.6, "#e8e8e0", None, 0, 0.9)
    d.circle(SAFETY[0] + 16, SAFETY[1] - 16, 2.6, "#d8402c", None, 0, 0.9)
    feed_tray(d, TRAY[0] - 50, TRAY[0] + 70, TOP - 2, 16)
    feed_cover(d, 480, JACKET[0] - 2, TOP - 28, TOP - 2, hinge_at_front=False)
    # rear sight on the cover's front, a tangent leaf
    d.path(rpoly([(660, TOP - 28), (700, TOP - 28), (700, TOP - 38), (664, TOP - 34)], 2), d.grad("steel_l"), OUTLINE, 1.6)


def front(d):
    d.path(rpoly([(JACKET[0], CY - 30), (JACKET[1], CY - 30), (JACKET[1], CY + 30), (JACKET[0], CY + 30)], 3), d.grad("hole"), None, 0)
    barrel(d, JACKET[0] - 10, MUZZLE_X - 40, CY, 12)
    perforated_jacket(d, JACKET[0], JACKET[1], CY, 32, 10, 30, 11, rows=(-1, 0, 1))
    # the long barrel-change opening on the right side of the jacket, and its hinged latch
    d.path(rpoly([(JACKET[0] + 4, CY - 36), (JACKET[0] + 30, CY - 36), (JACKET[0] + 30, CY + 36), (JACKET[0] + 4, CY + 36)], 3),
           d.grad("steel"), OUTLINE, 2)
    d.pin(JACKET[0] + 17, CY - 20, 3)
    d.pin(JACKET[0] + 17, CY + 20, 3)
    clamp_band(d, BIPOD[0] - 14, CY, 32, 30)
    # front end: the collar, the recoil booster cone and its muzzle cap, the folding front sight
    x = JACKET[1]
    d.path(rpoly([(x - 6, CY - 34), (x + 18, CY - 30), (x + 18, CY + 30), (x - 6, CY + 34)], 3), d.grad("steel"), OUTLINE, 2)
    d.path(poly([(x + 18, CY - 22), (MUZZLE_X - 22, CY - 15), (MUZZLE_X - 22, CY + 15), (x + 18, CY + 22)]), d.grad("steel_d"), OUTLINE, 2)
    for i in range(3):
        xx = x + 30 + i * 14
        d.line(xx, CY - 19 + i * 1.3, xx, CY + 19 - i * 1.3, "#0d0f11", 1.4, 0.6)
    d.path(rpoly([(MUZZLE_X - 24, CY - 13), (MUZZLE_X, CY - 11), (MUZZLE_X, CY + 11), (MUZZLE_X - 24, CY + 13)], 3), d.grad("barrel"),
           OUTLINE, 2)
    d.hl([(x + 20, CY - 18), (MUZZLE_X - 24, CY - 12)], 1.6, 0.35)
    fs = x - 30
    d.path(rpoly([(fs - 10, CY - 32), (fs - 4, CY - 60), (fs + 6, CY - 62), (fs + 10, CY - 32)], 2), d.grad("steel"), OUTLINE, 1.8)
    d.pin(fs, CY - 40, 2.4)


def build(root):
    g = Gun("MG5")
    body = g.part("body", 0, None)
    front(body)
    stock(body)
    receiver(body)
    pistol_grip(body, TRIG[0] - 14, BOT, "blk", 138, 34)
    trigger_guard(body, TRIG[0] + 44, TRIG[0] - 28, BOT, 52)

    mount = g.part("mount", -3, BIPOD)
    bipod_legs(mount, BIPOD, 200, (-18, 12))

    trig = g.part("trigger", -1, TRIG, pull_angle=-14.0)
    trigger_blade(trig, *TRIG)

    handle = g.part("handle", 2, HANDLE, travel=[-120.0, 0.0])
    drag_handle(handle, *HANDLE, stem=18, knob=11)

    rel = g.part("rel_panel", -2, (PORT[0], PORT_Y[0]), travel=[-100.0, 0.0])
    bolt_panel(rel, PORT, PORT_Y, 100, 15, 110)

    sel = g.part("selector", 3, SAFETY,
                 positions={"safe": {"angle": 0.0, "offset": [0.0, 0.0]}, "auto": {"angle": SAFETY_AUTO, "offset": [0.0, 0.0]}},
                 position_order=["safe", "auto"])
    lever(sel, *SAFETY, 22, 8)

    bx, by, bw, bh = BOX
    box = g.part("belt_box", 2, (bx + bw / 2, by), out_offset=[30.0, -280.0], out_angle=-14.0)
    ammo_box(box, bx, by, bw, bh, "olive", mouth=(bx + 6, bx + 52))

    rnd = g.belt(1, catmull([(TRAY[0], TRAY[1] + 6), (TRAY[0] - 4, 262), (TRAY[0] + 10, 336), (TRAY[0] + 50, 394), (bx - 40, 396),
                             (bx - 10, 340), (bx + 14, by - 6), (bx + 32, by + 24)]))
    belt_round(rnd, 84, 12.5)

    g.point("muzzle", (MUZZLE_X, CY))
    g.point("ejection_port", ((PORT[0] + PORT[1]) / 2, PORT_Y[1] + 20))
    g.point("eject_dir", [0.05, -1.0])
    g.point("link_port", (TRAY[0] + 66, TOP + 10))
    g.point("link_dir", [0.45, -0.9])
    g.hit("trigger", TRIG[0] - 100, BOT - 4, TRIG[0] + 50, BOT + 140)
    g.hit("handle", HANDLE[0] - 24, HANDLE[1] - 12, HANDLE[0] + 24, HANDLE[1] + 46)
    g.hit("belt_box", bx - 4, by - 24, bx + bw + 4, by + bh + 4)
    g.hit("selector", SAFETY[0] - 18, SAFETY[1] - 30, SAFETY[0] + 30, SAFETY[1] + 14)
    return g.build(root)
