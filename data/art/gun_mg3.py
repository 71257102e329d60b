"""MG3: 7.62x54R gas-operated general-purpose gun, full auto only (no selector is drawn). Riveted
stamped receiver, a skeleton wooden butt, a heavy barrel with long cooling flutes and a wooden
carry handle on it, the gas tube under it, a slotted flash hider, a bipod spread from the gas block
and a tall steel box hanging under the receiver, its belt looping round the front of the box."""

from parts_common import barrel, grain
from parts_gpmg import (ammo_box, belt_round, bipod_legs, bolt_panel, catmull, drag_handle, feed_cover, feed_tray, pistol_grip,
                        receiver_box, slot, trigger_blade, trigger_guard)
from rig import Gun
from svgkit import OUTLINE, rect_d, rpoly

TOP, BOT = 204, 270
CY = 228
PORT = (420, 520)
PORT_Y = (214, 244)
TRIG = (404, 272)
HANDLE = (684, 254)
TRAY = (560, 204)
BARREL = (690, 1204)
GAS = 1020
MUZZLE_X = 1272
BOX = (458, 296, 168, 176)


def stock(d):
    # the hollow butt: a frame of wood round a large cut-out, with a steel butt plate
    outer = rpoly([(336, 208, 3), (60, 206, 20), (24, 200, 6), (18, 208, 3), (18, 346, 3), (28, 352, 6), (110, 326, 40),
                   (336, 268, 3)])
    cut = rpoly([(76, 232, 14), (286, 228, 10), (286, 252, 10), (110, 300, 20), (76, 304, 14)])
    d.path(outer + " " + cut, d.grad("wood"), OUTLINE, 2.2, evenodd=True)
    grain(d, [[(330, 214), (200, 216), (60, 214)], [(330, 262), (220, 286), (120, 318)], [(60, 240), (62, 280), (58, 330)]])
    d.hl([(330, 209), (70, 210), (28, 204)], 2.2, 0.35, "#f0c890")
    d.shade([(80, 306), (112, 302), (286, 254)], 1.6, 0.45)
    d.path(rpoly([(8, 200), (22, 198), (22, 354), (8, 350)], 3), d.grad("steel_h"), OUTLINE, 1.8)
    d.screw(36, 226, 4.5)
    d.screw(36, 326, 4.5, 100)


def receiver(d):
    receiver_box(d, 330, BARREL[0] + 6, TOP, BOT, PORT, PORT_Y)
    for i in range(7):
        d.rivet(344 + i * 52, BOT - 9, 3.2)
    d.rivet(344, TOP + 10, 3.2)
    d.rivet(BARREL[0] - 8, TOP + 10, 3.2)
    d.pin(TRIG[0] - 8, BOT - 22, 3)
    d.pin(TRIG[0] + 36, BOT - 22, 3)
    slot(d, 590, HANDLE[0] + 10, HANDLE[1], 9)
    feed_tray(d, TRAY[0] - 56, TRAY[0] + 56, TOP - 2, 16)
    feed_cover(d, 420, BARREL[0] + 4, TOP - 26, TOP - 2, hinge_at_front=True, ribs=4)
    # the rear sight leaf standing on the cover's front end
    d.path(rpoly([(640, TOP - 26), (680, TOP - 26), (678, TOP - 40), (646, TOP - 36)], 2), d.grad("steel_l"), OUTLINE, 1.6)
    d.pin(672, TOP - 30, 2.4)


def front(d):
    # gas tube under the barrel into the gas block, whose lug carries the bipod
    d.path(rect_d(BARREL[0], CY + 18, GAS - BARREL[0], 16), d.grad("barrel"), OUTLINE, 1.8)
    barrel(d, BARREL[0], MUZZLE_X - 60, CY, 15)
    x = BARREL[0] + 70
    for y in (CY - 8, CY - 1, CY + 6):
        d.line(x, y, BARREL[1] - 90, y, "#0b0d0f", 2, 0.55)
        d.line(x, y + 2, BARREL[1] - 90, y + 2, "#aab2ba", 1, 0.3)
    d.path(rpoly([(GAS - 6, CY - 18), (GAS + 36, CY - 18), (GAS + 36, CY + 44), (GAS - 6, CY + 44)], 4), d.grad("steel"), OUTLINE, 2)
    d.pin(GAS + 15, CY, 3)
    d.pin(GAS + 15, CY + 28, 3)
    # barrel nut with the carry handle: a steel arm up from the barrel and a wooden grip along it
    d.path(rpoly([(BARREL[0] + 6, CY - 20), (BARREL[0] + 40, CY - 20), (BARREL[0] + 40, CY + 20), (BARREL[0] + 6, CY + 20)], 3),
           d.grad("steel"), OUTLINE, 2)
    arm = [(BARREL[0] + 16, CY - 18), (BARREL[0] + 30, CY - 74), (BARREL[0] + 200, CY - 74), (BARREL[0] + 210, CY - 62),
           (BARREL[0] + 46, CY - 62), (BARREL[0] + 34, CY - 18)]
    d.path(rpoly(arm, 6), d.grad("steel"), OUTLINE, 1.8)
    d.path(rpoly([(BARREL[0] + 52, CY - 98, 10), (BARREL[0] + 196, CY - 98, 10), (BARREL[0] + 196, CY - 70, 6),
                  (BARREL[0] + 52, CY - 70, 6)]), d.grad("wood"), OUTLINE, 2)
    grain(d, [[(BARREL[0] + 60, CY - 88), (BARREL[0] + 120, CY - 86), (BARREL[0] + 190, CY - 88)]], op=0.3)
    d.hl([(BARREL[0] + 58, CY - 95), (BARREL[0] + 190, CY - 95)], 1.8, 0.4, "#f0c890")
    d.screw(BARREL[0] + 60, CY - 66, 3.5)
    d.screw(BARREL[0] + 188, CY - 66, 3.5, 100)
    # front sight on its base, then the long slotted flash hider
    fs = MUZZLE_X - 110
    d.path(rpoly([(fs - 4, CY - 18), (fs + 40, CY - 18), (fs + 40, CY + 18), (fs - 4, CY + 18)], 3), d.grad("steel"), OUTLINE, 2)
    d.path(rpoly([(fs + 6, CY - 16), (fs + 12, CY - 52), (fs + 28, CY - 52), (fs + 34, CY - 16)], 4), d.grad("steel"), OUTLINE, 1.8)
    d.path(rect_d(fs + 17, CY - 48, 6, 20), "#0c0d0f", None, 0)
    hx = MUZZLE_X - 62
    d.path(rpoly([(hx, CY - 15), (MUZZLE_X, CY - 14), (MUZZLE_X, CY + 14), (hx, CY + 15)], 3), d.grad("barrel"), OUTLINE, 2)
    for i in range(3):
        xx = hx + 14 + i * 14
        d.path(rpoly([(xx, CY - 10), (xx + 7, CY - 10), (xx + 7, CY + 10), (xx, CY + 10)], 3), "#07080a", None, 0, 0.9)


def box_mouth(d):
    """The mouth on the box's front face that the belt leaves by, low down."""
    x = BOX[0] + BOX[2]
    d.path(rpoly([(x - 8, BOX[1] + 94), (x + 6, BOX[1] + 94), (x + 6, BOX[1] + 148), (x - 8, BOX[1] + 148)], 3), "#070808", OUTLINE, 1.6)


def build(root):
    g = Gun("MG3")
    body = g.part("body", 0, None)
    front(body)
    stock(body)
    receiver(body)
    pistol_grip(body, TRIG[0] - 14, BOT, "wood", 134, 40)
    trigger_guard(body, TRIG[0] + 40, TRIG[0] - 30, BOT, 50)

    mount = g.part("mount", -3, (GAS + 15, CY + 40))
    bipod_legs(mount, (GAS + 15, CY + 40), 196, (-24, 16))

    trig = g.part("trigger", -1, TRIG, pull_angle=-14.0)
    trigger_blade(trig, *TRIG)

    handle = g.part("handle", 2, HANDLE, travel=[-130.0, 0.0])
    drag_handle(handle, *HANDLE, stem=12, knob=11)

    rel = g.part("rel_panel", -2, (PORT[0], PORT_Y[0]), travel=[-100.0, 0.0])
    bolt_panel(rel, PORT, PORT_Y, 100, 14, 104)

    bx, by, bw, bh = BOX
    box = g.part("belt_box", 2, (bx + bw / 2, by), out_offset=[0.0, -300.0], out_angle=10.0)
    ammo_box(box, bx, by, bw, bh, "park", mouth=None)
    box_mouth(box)

    # round 1 in the tray; the belt drops past the handle, hangs in a loop and goes into the box's front
    rnd = g.belt(1, catmull([(TRAY[0], TRAY[1] + 8), (TRAY[0] + 10, 262), (TRAY[0] + 40, 322), (bx + bw + 28, 392),
                             (bx + bw + 44, 452), (bx + bw + 22, 494), (bx + bw - 10, 484), (bx + bw - 30, by + 150)]))
    belt_round(rnd, 88, 13, rim=True)

    g.point("muzzle", (MUZZLE_X, CY))
    g.point("ejection_port", ((PORT[0] + PORT[1]) / 2, (PORT_Y[0] + PORT_Y[1]) / 2))
    g.point("eject_dir", [-0.2, 0.6])
    g.point("link_port", (TRAY[0] - 50, TOP + 8))
    g.point("link_dir", [-0.6, -0.8])
    g.hit("trigger", TRIG[0] - 104, BOT - 4, TRIG[0] + 44, BOT + 136)
    g.hit("handle", HANDLE[0] - 24, HANDLE[1] - 12, HANDLE[0] + 24, HANDLE[1] + 38)
    g.hit("belt_box", bx - 4, by - 12, bx + bw + 4, by + bh + 4)
    return g.build(root)
