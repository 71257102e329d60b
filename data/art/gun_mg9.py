"""MG9: the older 7.92x57 heavy gun. A tall brass-trimmed receiver with spade grips and a thumb
trigger at the back, a fat corrugated water jacket with its filler cap and drain, a muzzle cone,
a safety lever between the grips, a tripod under it and a wooden ammunition box on the ground
that the belt rises out of into the feed block."""

from parts_common import barrel, grain
from parts_gpmg import belt_round, bolt_panel, catmull, drag_handle, lever, receiver_box, slot, trigger_blade
from rig import Gun
from svgkit import OUTLINE, poly, rect_d, rpoly

TOP, BOT = 180, 300
CY = 232
PORT = (300, 400)
PORT_Y = (214, 244)
TRIG = (150, 236)       # thumb trigger between the grips
SAFETY = (176, 200)
SAFETY_AUTO = -40.0
HANDLE = (470, 272)
FEED = (520, 232)
JACKET = (560, 1130)
MUZZLE_X = 1220
TRIPOD = (420, 320)
BOX = (610, 430, 190, 130)


def grips(d):
    # two spade grips on a bracket at the back of the receiver
    d.path(rpoly([(150, 186), (204, 186), (204, 290), (150, 290)], 6), d.grad("steel_h"), OUTLINE, 2)
    for y0 in (180, 266):
        d.path(rpoly([(60, y0 - 4, 12), (150, y0 - 4, 4), (150, y0 + 30, 4), (60, y0 + 30, 12)]), d.grad("wood"), OUTLINE, 2.2)
        grain(d, [[(70, y0 + 6), (110, y0 + 8), (146, y0 + 6)], [(70, y0 + 18), (110, y0 + 20), (146, y0 + 18)]], op=0.3)
        d.hl([(66, y0), (146, y0)], 2, 0.35, "#f0c890")
        d.path(rpoly([(50, y0 - 8), (64, y0 - 8), (64, y0 + 34), (50, y0 + 34)], 4), d.grad("steel"), OUTLINE, 1.8)
    d.screw(190, 200, 4.5)
    d.screw(190, 276, 4.5, 100)


def receiver(d):
    receiver_box(d, 200, JACKET[0] + 6, TOP, BOT, PORT, PORT_Y)
    # brass side plates and rivet rows, the fusee spring case on the side, the feed block
    d.path(rpoly([(210, BOT - 40), (JACKET[0] - 6, BOT - 40), (JACKET[0] - 6, BOT - 10), (210, BOT - 10)], 3), d.grad("brass"),
           OUTLINE, 1.6, 0.85)
    for i in range(8):
        d.rivet(220 + i * 44, BOT - 25, 3.2)
        d.rivet(220 + i * 44, TOP + 12, 3.2)
    d.path(rpoly([(420, 204), (470, 204), (470, 256), (420, 256)], 8), d.grad("steel_l"), OUTLINE, 1.8)
    d.screw(445, 230, 6)
    slot(d, 340, HANDLE[0] + 10, HANDLE[1], 9)
    d.path(rpoly([(FEED[0] - 26, 196), (FEED[0] + 30, 196), (FEED[0] + 30, 270), (FEED[0] - 26, 270)], 4), d.grad("steel"), OUTLINE, 2)
    d.path(rect_d(FEED[0] - 18, FEED[1] - 10, 40, 20), "#07080a", None, 0)
    d.pin(FEED[0] - 16, 204, 2.6)
    d.pin(FEED[0] + 20, 262, 2.6)
    d.circle(SAFETY[0] + 4, SAFETY[1] + 22, 2.4, "#e8e8e0", None, 0, 0.9)
    d.circle(SAFETY[0] + 20, SAFETY[1] + 14, 2.4, "#d8402c", None, 0, 0.9)
    # the rear sight leaf on top
    d.path(rpoly([(440, TOP - 2), (500, TOP - 2), (496, TOP - 16), (446, TOP - 12)], 2), d.grad("steel_l"), OUTLINE, 1.6)


def jacket(d):
    x0, x1 = JACKET
    r = 56
    d.path(rpoly([(x0, CY - r, 6), (x1, CY - r, 10), (x1, CY + r, 10), (x0, CY + r, 6)]), d.grad("steel_l"), OUTLINE, 2.4)
    # corrugations: lit and shaded bands round the jacket
    x = x0 + 40
    while x < x1 - 40:
        d.line(x, CY - r + 4, x, CY + r - 4, "#16191c", 3, 0.45)
        d.line(x + 4, CY - r + 4, x + 4, CY + r - 4, "#dfe6ec", 1.6, 0.35)
        x += 26
    d.hl([(x0 + 8, CY - r + 6), (x1 - 8, CY - r + 6)], 2.4, 0.5)
    d.shade([(x0 + 8, CY + r - 5), (x1 - 8, CY + r - 5)], 2, 0.5)
    for xx in (x0, x1 - 24):
        d.path(rpoly([(xx - 4, CY - r - 4), (xx + 28, CY - r - 4), (xx + 28, CY + r + 4), (xx - 4, CY + r + 4)], 6), d.grad("brass"),
               OUTLINE, 2)
    # filler cap on top, drain plug below, the steam tube's outlet
    d.path(rpoly([(x0 + 60, CY - r - 18), (x0 + 100, CY - r - 18), (x0 + 100, CY - r + 2), (x0 + 60, CY - r + 2)], 5), d.grad("brass"),
           OUTLINE, 1.8)
    d.path(rpoly([(x1 - 110, CY + r - 2), (x1 - 80, CY + r - 2), (x1 - 80, CY + r + 14), (x1 - 110, CY + r + 14)], 4), d.grad("brass"),
           OUTLINE, 1.8)
    # front sight on the jacket's front
    d.path(rpoly([(x1 - 50, CY - r - 2), (x1 - 44, CY - r - 36), (x1 - 32, CY - r - 36), (x1 - 26, CY - r - 2)], 3), d.grad("steel"),
           OUTLINE, 1.8)


def muzzle(d):
    barrel(d, JACKET[1], MUZZLE_X - 20, CY, 11)
    x = JACKET[1] + 4
    d.path(poly([(x, CY - 30), (MUZZLE_X - 20, CY - 18), (MUZZLE_X - 20, CY + 18), (x, CY + 30)]), d.grad("steel"), OUTLINE, 2)
    d.path(rpoly([(MUZZLE_X - 22, CY - 14), (MUZZLE_X, CY - 12), (MUZZLE_X, CY + 12), (MUZZLE_X - 22, CY + 14)], 3), d.grad("barrel"),
           OUTLINE, 2)
    d.hl([(x + 4, CY - 24), (MUZZLE_X - 22, CY - 15)], 1.6, 0.4)


def tripod(d):
    """A heavy tripod: a cradle under the receiver, a long front leg and the two rear legs."""
    hx, hy = TRIPOD
    for (fx, fy), mat, w in (((180, 600), "steel_d_h", 9), ((960, 610), "steel_d_h", 10), ((300, 624), "steel_h", 11)):
        d.path(rpoly([(hx - w, hy), (hx + w, hy), (fx + w * 0.7, fy), (fx - w * 0.7, fy)], 4), d.grad(mat), OUTLINE, 2)
        d.path(poly([(fx - 18, fy - 4), (fx + 18, fy - 4), (fx + 6, fy + 16), (fx - 6, fy + 16)]), d.grad("steel_d"), OUTLINE, 1.6)
    d.path(rpoly([(hx - 90, hy - 24), (hx + 110, hy - 24), (hx + 90, hy + 16), (hx - 70, hy + 16)], 6), d.grad("steel"), OUTLINE, 2.2)
    d.hl([(hx - 84, hy - 21), (hx + 104, hy - 21)], 1.6, 0.45)
    d.circle(hx, hy, 14, d.grad("steel_l"), OUTLINE, 1.8)
    d.pin(hx, hy, 4)
    # elevating screw wheel
    d.circle(hx + 70, hy + 30, 16, d.grad("steel"), OUTLINE, 1.8)
    d.screw(hx + 70, hy + 30, 5)


def wooden_box(d):
    x0, y0, w, h = BOX
    x1, y1 = x0 + w, y0 + h
    d.path(rpoly([(x0, y0 + 8, 3), (x1, y0 + 8, 3), (x1, y1, 3), (x0, y1, 3)]), d.grad("wood"), OUTLINE, 2.4)
    grain(d, [[(x0 + 8, y0 + 40), (x0 + w / 2, y0 + 44), (x1 - 8, y0 + 40)], [(x0 + 8, y0 + 84), (x0 + w / 2, y0 + 90), (x1 - 8, y0 + 86)]])
    for xx in (x0 + 2, x1 - 22):
        d.path(rpoly([(xx, y0 + 10), (xx + 20, y0 + 10), (xx + 20, y1 - 2), (xx, y1 - 2)], 2), d.grad("steel_h"), OUTLINE, 1.6)
        d.rivet(xx + 10, y0 + 24, 3)
        d.rivet(xx + 10, y1 - 16, 3)
    # lid with the belt's slot at its front, rope handle on the side
    d.path(rpoly([(x0 - 4, y0 + 12), (x0 - 4, y0), (x1 + 4, y0), (x1 + 4, y0 + 12)], 3), d.grad("wood_d"), OUTLINE, 2)
    d.path(rpoly([(x1 - 80, y0 - 2), (x1 - 28, y0 - 2), (x1 - 28, y0 + 8), (x1 - 80, y0 + 8)], 3), "#070808", OUTLINE, 1.4)
    d.path(rpoly([(x0 + 60, y0 + 60), (x0 + 70, y0 + 50), (x1 - 70, y0 + 50), (x1 - 60, y0 + 60)], 6, close=False), None, "#7a6440", 5)


def build(root):
    g = Gun("MG9")
    body = g.part("body", 0, None)
    muzzle(body)
    jacket(body)
    grips(body)
    receiver(body)

    mount = g.part("mount", -3, TRIPOD)
    tripod(mount)

    trig = g.part("trigger", 1, TRIG, pull_angle=14.0)
    trig.path(rpoly([(TRIG[0] - 8, TRIG[1] - 26), (TRIG[0] + 8, TRIG[1] - 26), (TRIG[0] + 10, TRIG[1] + 26), (TRIG[0] - 10, TRIG[1] + 26)],
                    6), trig.grad("brass_h"), OUTLINE, 1.8)
    trig.pin(TRIG[0], TRIG[1] - 18, 3)

    handle = g.part("handle", 2, HANDLE, travel=[-110.0, 0.0])
    drag_handle(handle, *HANDLE, stem=14, knob=13)

    rel = g.part("rel_panel", -2, (PORT[0], PORT_Y[0]), travel=[-100.0, 0.0])
    bolt_panel(rel, PORT, PORT_Y, 100, 15, 104)

    sel = g.part("selector", 3, SAFETY,
                 positions={"safe": {"angle": 0.0, "offset": [0.0, 0.0]}, "auto": {"angle": SAFETY_AUTO, "offset": [0.0, 0.0]}},
                 position_order=["safe", "auto"])
    lever(sel, *SAFETY, 24, 8, angle=-10.0)

    bx, by, bw, bh = BOX
    box = g.part("belt_box", 2, (bx + bw / 2, by), out_offset=[40.0, -120.0], out_angle=-8.0)
    wooden_box(box)

    # round 1 in the feed block; the belt sags forward under the jacket and drops into the lid's slot
    rnd = g.belt(1, catmull([(FEED[0] + 8, FEED[1]), (FEED[0] + 30, 300), (FEED[0] + 60, 370), (FEED[0] + 120, 412),
                             (bx + bw - 60, 400), (bx + bw - 50, by + 20)]))
    belt_round(rnd, 84, 13)

    g.point("muzzle", (MUZZLE_X, CY))
    g.point("ejection_port", ((PORT[0] + PORT[1]) / 2, BOT + 4))
    g.point("eject_dir", [0.1, -1.0])
    g.point("link_port", (FEED[0], 196))
    g.point("link_dir", [-0.3, 0.95])
    g.hit("trigger", 60, 212, 164, 262)
    g.hit("handle", HANDLE[0] - 26, HANDLE[1] - 12, HANDLE[0] + 26, HANDLE[1] + 42)
    g.hit("belt_box", bx - 6, by - 6, bx + bw + 6, by + bh + 6)
    g.hit("selector", SAFETY[0] - 16, 160, SAFETY[0] + 40, SAFETY[1] + 10)
    return g.build(root)
