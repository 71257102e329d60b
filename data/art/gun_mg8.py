"""MG8: light 7.62x39 squad belt gun. A slim receiver with a wooden butt and handguard, a long thin
barrel with the gas cylinder under it, a bipod spread near the muzzle, a lever safety over the grip,
a short belt and a small round belt drum hung under the front of the receiver."""

from parts_common import barrel, grain
from parts_gpmg import (belt_round, bipod_legs, bolt_panel, catmull, drag_handle, drum, feed_cover, feed_tray, lever, pistol_grip,
                        receiver_box, slot, trigger_blade, trigger_guard)
from rig import Gun
from svgkit import OUTLINE, rect_d, rpoly

TOP, BOT = 210, 262
CY = 232
PORT = (400, 480)
PORT_Y = (222, 246)
TRIG = (420, 264)
SAFETY = (360, 250)
SAFETY_AUTO = 35.0
HANDLE = (726, 250)
TRAY = (560, 210)
DRUM = (630, 338, 66)
MUZZLE_X = 1300
BIPOD = (1170, CY + 24)


def stock(d):
    pts = [(330, 214, 3), (240, 222, 30), (60, 222, 20), (24, 214, 6), (18, 220, 3), (18, 330, 3), (28, 338, 6), (80, 330, 30),
           (200, 292, 40), (330, 258, 3)]
    d.path(rpoly(pts), d.grad("wood"), OUTLINE, 2.2)
    grain(d, [[(320, 222), (200, 232), (40, 232)], [(320, 250), (200, 276), (60, 312)], [(230, 250), (120, 270), (40, 282)]])
    d.hl([(320, 217), (240, 225), (60, 225)], 2.2, 0.35, "#f0c890")
    d.path(rpoly([(8, 212), (22, 210), (22, 340), (8, 336)], 3), d.grad("steel_h"), OUTLINE, 1.8)
    d.screw(36, 236, 4.5)
    d.screw(36, 318, 4.5, 100)
    d.circle(180, 296, 6, "#16181a", OUTLINE, 1.4)


def receiver(d):
    receiver_box(d, 326, 740, TOP, BOT, PORT, PORT_Y)
    for x, y in ((338, 222), (338, 250), (728, 222), (728, 250), (520, 250)):
        d.rivet(x, y, 3.2)
    d.pin(TRIG[0] - 6, BOT - 12, 3)
    d.pin(TRIG[0] + 34, BOT - 12, 3)
    slot(d, 630, HANDLE[0] + 10, HANDLE[1], 8)
    d.circle(SAFETY[0] + 20, SAFETY[1] - 2, 2.4, "#e8e8e0", None, 0, 0.9)
    d.circle(SAFETY[0] + 14, SAFETY[1] - 14, 2.4, "#d8402c", None, 0, 0.9)
    feed_tray(d, TRAY[0] - 44, TRAY[0] + 44, TOP - 2, 14)
    feed_cover(d, 470, 690, TOP - 24, TOP - 2, hinge_at_front=True, ribs=3)
    # the rear sight: a leaf on the cover's rear block
    d.path(rpoly([(440, TOP - 16), (472, TOP - 16), (472, TOP - 2), (440, TOP - 2)], 3), d.grad("steel"), OUTLINE, 1.8)
    d.path(rpoly([(444, TOP - 18), (470, TOP - 26), (470, TOP - 20), (446, TOP - 14)], 2), d.grad("steel_l"), OUTLINE, 1.4)


def front(d):
    barrel(d, 740, MUZZLE_X - 24, CY, 10)
    # gas cylinder under the barrel, with its regulator at the front
    d.path(rect_d(740, CY + 14, 330, 14), d.grad("barrel"), OUTLINE, 1.6)
    d.path(rpoly([(1060, CY - 12), (1096, CY - 12), (1096, CY + 32), (1060, CY + 32)], 4), d.grad("steel"), OUTLINE, 2)
    d.pin(1078, CY + 20, 3)
    # wooden handguard round the barrel's rear, held by a steel band
    hg = rpoly([(744, CY - 20, 4), (960, CY - 18, 14), (966, CY + 6, 6), (960, CY + 34, 10), (744, CY + 36, 4)])
    d.path(hg, d.grad("wood"), OUTLINE, 2.2)
    grain(d, [[(752, CY - 10), (850, CY - 8), (950, CY - 10)], [(752, CY + 22), (850, CY + 24), (950, CY + 22)]], op=0.3)
    d.hl([(750, CY - 16), (950, CY - 14)], 2, 0.35, "#f0c890")
    d.path(rpoly([(744, CY - 22), (760, CY - 22), (760, CY + 38), (744, CY + 38)], 3), d.grad("steel"), OUTLINE, 1.8)
    # front sight with its ring guard, a plain muzzle
    fs = MUZZLE_X - 70
    d.path(rpoly([(fs, CY - 14), (fs + 34, CY - 14), (fs + 34, CY + 14), (fs, CY + 14)], 3), d.grad("steel"), OUTLINE, 1.8)
    d.path(rpoly([(fs + 4, CY - 12), (fs + 8, CY - 50), (fs + 26, CY - 50), (fs + 30, CY - 12)], 8), d.grad("steel"), OUTLINE, 1.8)
    d.path(rpoly([(fs + 11, CY - 44), (fs + 23, CY - 44), (fs + 23, CY - 20), (fs + 11, CY - 20)], 4), "#101214", None, 0)
    d.path(rect_d(fs + 15, CY - 42, 4, 18), d.grad("steel_l_h"), OUTLINE, 1)
    d.path(rpoly([(MUZZLE_X - 26, CY - 12), (MUZZLE_X, CY - 11), (MUZZLE_X, CY + 11), (MUZZLE_X - 26, CY + 12)], 2), d.grad("barrel"),
           OUTLINE, 1.8)
    d.path(rpoly([(BIPOD[0] - 16, CY - 14), (BIPOD[0] + 16, CY - 14), (BIPOD[0] + 16, CY + 20), (BIPOD[0] - 16, CY + 20)], 3),
           d.grad("steel"), OUTLINE, 1.8)


def build(root):
    g = Gun("MG8")
    body = g.part("body", 0, None)
    front(body)
    stock(body)
    receiver(body)
    pistol_grip(body, TRIG[0] - 14, BOT, "wood", 128, 36)
    trigger_guard(body, TRIG[0] + 40, TRIG[0] - 28, BOT, 48)

    mount = g.part("mount", -3, BIPOD)
    bipod_legs(mount, BIPOD, 176, (-20, 14))

    trig = g.part("trigger", -1, TRIG, pull_angle=-14.0)
    trigger_blade(trig, *TRIG, 40)

    handle = g.part("handle", 2, HANDLE, travel=[-100.0, 0.0])
    drag_handle(handle, *HANDLE, stem=12, knob=10)

    rel = g.part("rel_panel", -2, (PORT[0], PORT_Y[0]), travel=[-80.0, 0.0])
    bolt_panel(rel, PORT, PORT_Y, 80, 11, 62)

    sel = g.part("selector", 3, SAFETY,
                 positions={"safe": {"angle": 0.0, "offset": [0.0, 0.0]}, "auto": {"angle": SAFETY_AUTO, "offset": [0.0, 0.0]}},
                 position_order=["safe", "auto"])
    lever(sel, *SAFETY, 20, 7)

    cx, cy, r = DRUM
    box = g.part("belt_box", 2, (cx, cy - r), out_offset=[0.0, -260.0], out_angle=-20.0)
    # the drum's hanger up to the receiver, then the drum itself
    box.path(rpoly([(cx - 16, BOT - 4), (cx + 16, BOT - 4), (cx + 12, cy - r + 6), (cx - 12, cy - r + 6)], 3), box.grad("steel"),
             OUTLINE, 1.8)
    box.pin(cx, BOT + 10, 3)
    mouth = drum(box, cx, cy, r, mouth_angle=250.0)

    # round 1 in the tray; the short belt drops between the guard and the drum and curls up into the
    # mouth under the drum
    rnd = g.belt(1, catmull([(TRAY[0] - 10, TRAY[1] + 6), (TRAY[0] - 24, 280), (TRAY[0] - 30, 350), (TRAY[0] - 12, 416),
                             (TRAY[0] + 30, 442), mouth]))
    belt_round(rnd, 62, 11)

    g.point("muzzle", (MUZZLE_X, CY))
    g.point("ejection_port", ((PORT[0] + PORT[1]) / 2, PORT_Y[1] + 16))
    g.point("eject_dir", [-0.1, -1.0])
    g.point("link_port", (TRAY[0] + 44, TOP + 6))
    g.point("link_dir", [0.5, -0.85])
    g.hit("trigger", TRIG[0] - 96, BOT - 4, TRIG[0] + 44, BOT + 130)
    g.hit("handle", HANDLE[0] - 22, HANDLE[1] - 12, HANDLE[0] + 22, HANDLE[1] + 34)
    g.hit("belt_box", cx - r - 6, BOT + 2, cx + r + 6, cy + r + 6)
    g.hit("selector", SAFETY[0] - 18, SAFETY[1] - 28, SAFETY[0] + 28, SAFETY[1] + 10)
    return g.build(root)
