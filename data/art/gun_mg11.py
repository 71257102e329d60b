"""MG11: 12.7x99 twin-barrel gas-operated gun: a tall receiver with one barrel over the other, each
with its gas cylinder, finned cooling sleeve and boxy muzzle brake, a bracket that ties the barrels
and carries a deployed bipod, a skeleton butt with a monopod, a pistol grip, a tap-operated
cocking knob on the side, and a box slung under the receiver's front with the belt sagging into it."""

from parts_common import barrel, round_side
from parts_heavy import BELT_SIZE, ammo_box, belt_points, belt_round, box_bracket, cocking_knob, feed_cover, leg
from rig import Gun, rotate_pts
from svgkit import OUTLINE, poly, rect_d, rpoly

RX0, RX1 = 330, 640      # receiver
TOP, BOT = 222, 366
CY1, CY2 = 258, 330      # upper and lower bores
MUZZLE_X = 1268
COVER = (372, 612, 192)
TRAY = (498, 224)
PORT = (420, 520)
PORT_Y = (280, 308)
KNOB = (590, 294)
KNOB_TRAVEL = 56.0
TRIG = (384, 372)
LEVER = (352, 344)
LEVER_AUTO = -40.0
BRACKET_X = 930
BOX = (630, 430, 210, 130)


def twin_barrels(d):
    for cy, gas_dy in ((CY1, -26), (CY2, 26)):
        # gas cylinder alongside each barrel, its regulator block near the bracket
        gy = cy + gas_dy
        barrel(d, RX1, BRACKET_X - 20, gy, 7, "steel_d")
        d.path(rpoly([(BRACKET_X - 60, gy - 11), (BRACKET_X - 20, gy - 11), (BRACKET_X - 20, gy + 11), (BRACKET_X - 60, gy + 11)], 3),
               d.grad("steel"), OUTLINE, 1.8)
        d.pin(BRACKET_X - 40, gy, 3)
        barrel(d, RX1, MUZZLE_X - 56, cy, 13)
        # finned cooling sleeve on the chamber end
        d.path(rect_d(RX1, cy - 18, 190, 36), d.grad("steel_d"), OUTLINE, 2)
        for i in range(16):
            x = RX1 + 8 + i * 11.5
            d.path(rpoly([(x, cy - 22), (x + 6, cy - 22), (x + 6, cy + 22), (x, cy + 22)], 2), d.grad("steel"), OUTLINE, 1.2)
            d.hl([(x + 1.5, cy - 19), (x + 1.5, cy + 19)], 1, 0.4)
        # muzzle brake: a block with three side ports
        bx = MUZZLE_X - 58
        d.path(rpoly([(bx, cy - 17), (MUZZLE_X, cy - 17), (MUZZLE_X, cy + 17), (bx, cy + 17)], 4), d.grad("barrel"), OUTLINE, 2.2)
        for i in range(3):
            x = bx + 10 + i * 16
            d.path(rpoly([(x, cy - 11), (x + 9, cy - 11), (x + 9, cy + 11), (x, cy + 11)], 3), "#07080a", None, 0)
        d.path(rect_d(MUZZLE_X - 4, cy - 9, 4, 18), "#0c0d0f", None, 0)
    # the bracket that ties the barrels, with the front sight on it
    bx = BRACKET_X
    d.path(rpoly([(bx - 18, CY1 - 40), (bx + 18, CY1 - 40), (bx + 22, CY2 + 44), (bx - 22, CY2 + 44)], 8), d.grad("park"), OUTLINE, 2.4)
    d.hl([(bx - 14, CY1 - 36), (bx - 16, CY2 + 38)], 1.6, 0.4, "#d8dccc")
    for y in (CY1, CY2):
        d.screw(bx, y, 5)
    d.path(poly([(bx - 8, CY1 - 40), (bx - 4, CY1 - 74), (bx + 6, CY1 - 74), (bx + 10, CY1 - 40)]), d.grad("steel_l_h"), OUTLINE, 1.6)


def receiver(d):
    px0, px1 = PORT
    py0, py1 = PORT_Y
    outer = rpoly([(RX0, TOP, 4), (RX1, TOP, 3), (RX1 + 6, TOP + 20, 3), (RX1 + 6, BOT - 20, 3), (RX1, BOT, 3), (RX0, BOT, 10)])
    hole = rpoly([(px0, py0, 4), (px1, py0, 4), (px1, py1, 4), (px0, py1, 4)])
    d.path(outer + " " + hole, d.grad("steel_d"), OUTLINE, 2.4, evenodd=True)
    d.hl([(RX0 + 6, TOP + 3), (RX1 - 4, TOP + 3)], 1.8, 0.45)
    d.shade([(RX0 + 8, BOT - 3), (RX1 - 4, BOT - 3)], 2.2, 0.6)
    # the two bolt carriers' guide ribs, one per barrel, and the side plate screws
    for y in (CY1 - 6, CY2 + 6):
        d.path(rpoly([(RX0 + 30, y - 6), (px0 - 14, y - 6), (px0 - 14, y + 6), (RX0 + 30, y + 6)], 5), d.grad("steel"), OUTLINE, 1.4)
    d.shade([(px0 + 2, py0 + 1.5), (px1 - 2, py0 + 1.5)], 2.2, 0.6)
    d.hl([(px0 + 4, py1 + 2.5), (px1 - 4, py1 + 2.5)], 1.6, 0.45)
    for x in (RX0 + 14, RX1 - 14):
        for y in (TOP + 14, (TOP + BOT) / 2, BOT - 14):
            d.screw(x, y, 4.5, 20 + x % 90)
    d.path(rpoly([(KNOB[0] - KNOB_TRAVEL - 10, KNOB[1] - 5), (KNOB[0] + 10, KNOB[1] - 5), (KNOB[0] + 10, KNOB[1] + 5),
                  (KNOB[0] - KNOB_TRAVEL - 10, KNOB[1] + 5)], 4), "#0a0b0c", OUTLINE, 1.2)
    for a, col in ((0, "#e8e8e0"), (LEVER_AUTO, "#d8402c")):
        (mx, my), = rotate_pts([(LEVER[0] + 38, LEVER[1])], LEVER[0], LEVER[1], a)
        d.circle(mx, my, 3, col, None, 0, 0.9)
    # feed tray's near-side mouth under the cover, and the box's hanger rail under the front
    d.path(rpoly([(TRAY[0] - 54, TOP - 6), (TRAY[0] + 54, TOP - 6), (TRAY[0] + 50, TOP + 18), (TRAY[0] - 50, TOP + 18)], 4), d.grad("steel"),
           OUTLINE, 1.8)
    d.path(rect_d(TRAY[0] - 44, TOP, 88, 10), d.grad("hole"), None, 0)
    d.path(rpoly([(RX1 - 80, BOT - 2), (RX1 + 6, BOT - 2), (RX1 + 6, BOT + 14), (RX1 - 80, BOT + 14)], 3), d.grad("steel"), OUTLINE, 1.8)


def butt_and_grip(d):
    # skeleton butt: two tubes from the receiver to a padded butt plate
    for y0, y1 in ((250, 246), (344, 364)):
        d.path(rpoly([(RX0 + 2, y0 - 9), (60, y1 - 9), (60, y1 + 9), (RX0 + 2, y0 + 9)], 5), d.grad("barrel"), OUTLINE, 2)
    d.path(rpoly([(110, 240), (250, 236), (256, 262), (110, 266)], 10), d.grad("rubber"), OUTLINE, 2)
    d.path(rpoly([(34, 220, 8), (70, 224, 6), (70, 390, 6), (34, 396, 8), (26, 310, 20)]), d.grad("steel_d_h"), OUTLINE, 2.2)
    d.path(rpoly([(18, 226, 6), (36, 224, 4), (36, 394, 4), (18, 392, 6)]), d.grad("rubber_h"), OUTLINE, 2)
    for i in range(9):
        d.line(20, 240 + i * 17, 34, 241 + i * 17, "#050505", 1.6, 0.6)
    # monopod folded down from the lower tube
    d.path(rpoly([(150, 360), (172, 360), (172, 380), (150, 380)], 4), d.grad("steel"), OUTLINE, 1.8)
    # pistol grip and guard
    gx = RX0 + 30
    pts = [(gx - 14, BOT - 4, 6), (gx + 36, BOT - 4, 6), (gx + 30, BOT + 30, 16), (gx + 14, BOT + 120, 12), (gx - 34, BOT + 118, 12),
           (gx - 26, BOT + 50, 26)]
    d.path(rpoly(pts), d.grad("blk_h"), OUTLINE, 2.2)
    for i in range(6):
        y = BOT + 40 + i * 13
        d.line(gx - 26 + i * 0.6, y, gx + 22 - i * 1.8, y - 2, "#050506", 2, 0.55)
    guard = [(gx + 34, BOT + 10), (gx + 30, BOT + 48), (gx + 86, BOT + 50), (gx + 100, BOT - 2)]
    d.path(rpoly(guard, 12, close=False), None, OUTLINE, 10)
    d.path(rpoly(guard, 12, close=False), None, d.grad("steel_d"), 7)


def mounts(d):
    """A deployed bipod from the barrel bracket, and the butt's monopod."""
    hx, hy = BRACKET_X, CY2 + 40
    leg(d, (hx - 4, hy), (860, 696), 20, "steel_d", far=True)
    leg(d, (hx + 4, hy), (1010, 700), 22, "steel")
    d.circle(hx, hy, 14, d.grad("steel_l"), OUTLINE, 2)
    d.pin(hx, hy, 4)
    d.path(rect_d(155, 372, 14, 230), d.grad("barrel_h"), OUTLINE, 2)
    d.path(rpoly([(150, 470), (174, 470), (174, 490), (150, 490)], 4), d.grad("steel"), OUTLINE, 1.6)
    leg(d, (162, 590), (162, 690), 18, "steel")


def knob(d):
    cocking_knob(d, *KNOB, r=14)
    return KNOB


def bolt_panel(d, travel):
    px0, px1 = PORT
    py0, py1 = PORT_Y
    y0, y1 = py0 - 6, py1 + 6
    front = px1 + 6
    d.path(rect_d(px0 - 10, y0, front - px0 + 10, y1 - y0), d.grad("steel_l"), OUTLINE, 1.6)
    d.hl([(px0 - 6, y0 + 4), (front - 2, y0 + 4)], 2, 0.5)
    d.path(rpoly([(px0 + 6, y0 + 9), (px0 + 40, y0 + 9), (px0 + 40, y1 - 9), (px0 + 6, y1 - 9)], 4), "#2a2e33", OUTLINE, 1.2, 0.8)
    d.path(rect_d(front, y0, travel + 10, y1 - y0), d.grad("hole"), None, 0)
    round_side(d, front + 4, (y0 + y1) / 2, min(travel + 4, 90), 14)


def lever(d):
    px, py = LEVER
    d.circle(px, py, 10, d.grad("steel_l"), OUTLINE, 1.8)
    d.path(rpoly([(px, py - 6, 4), (px + 32, py - 5, 3), (px + 38, py, 5), (px + 32, py + 5, 3), (px, py + 6, 4)]), d.grad("steel_l"), OUTLINE, 1.6)
    d.circle(px, py, 4, "#121416", OUTLINE, 1)


def trigger(d):
    tx, ty = TRIG
    p = "M%s %s L%s %s L%s %s Q%s %s %s %s Q%s %s %s %s Q%s %s %s %s Z" % tuple(
        "%.1f" % v for v in (tx - 6, ty - 8, tx + 8, ty - 8, tx + 8, ty + 4, tx + 15, ty + 22, tx + 4, ty + 38, tx - 1, ty + 40,
                             tx - 1, ty + 35, tx + 4, ty + 20, tx - 5, ty + 6))
    d.path(p, d.grad("steel_l_h"), OUTLINE, 1.6)


def build(root):
    g = Gun("MG11")
    body = g.part("body", 0, None)
    twin_barrels(body)
    butt_and_grip(body)
    receiver(body)

    mount = g.part("mount", -4, (BRACKET_X, CY2 + 40))
    mounts(mount)

    trig = g.part("trigger", -1, TRIG, pull_angle=-14.0)
    trigger(trig)

    handle = g.part("handle", 2, None, travel=[-KNOB_TRAVEL, 0.0])
    g.meta["handle"]["pivot"] = knob(handle)

    rel = g.part("rel_panel", -2, (PORT[0], PORT_Y[0]), travel=[-70.0, 0.0])
    bolt_panel(rel, 70)

    sel = g.part("selector", 3, LEVER,
                 positions={"safe": {"angle": 0.0, "offset": [0.0, 0.0]},
                            "auto": {"angle": LEVER_AUTO, "offset": [0.0, 0.0]}},
                 position_order=["safe", "auto"])
    lever(sel)

    cover = g.part("feed_cover", 3, (COVER[0] + 10, COVER[2] + 14))
    feed_cover(cover, COVER[0], COVER[1], COVER[2], TOP, mat="steel_d")

    bx, by, bw, bh = BOX
    box = g.part("belt_box", 4, (bx + bw / 2, by), out_offset=[20.0, -80.0], out_angle=-10.0)
    box_bracket(box, RX1 - 30, BOT + 8, bx + 60, by + 4)
    ammo_box(box, bx, by, bw, bh, mat="steel", mouth="rear", handle=False)

    pts = belt_points([TRAY, (502, 380), (510, 530), (540, 620), (590, 640), (624, 600), (644, 520), (660, 498), (690, 494)], 4)
    belt_round(g.belt(1, pts, BELT_SIZE, [0.5, 0.37]))

    g.point("muzzle", (MUZZLE_X, CY1))
    g.point("muzzle2", (MUZZLE_X, CY2))
    g.point("ejection_port", ((PORT[0] + PORT[1]) / 2, (PORT_Y[0] + PORT_Y[1]) / 2))
    g.point("eject_dir", [-0.2, -0.98])
    g.point("link_port", (COVER[1] - 10, TOP + 8))
    g.point("link_dir", [0.45, 0.9])
    g.hit("trigger", RX0 - 20, BOT - 4, RX0 + 140, BOT + 124)
    g.hit("handle", KNOB[0] - 28, KNOB[1] - 26, KNOB[0] + 28, KNOB[1] + 30)
    g.hit("belt_box", bx - 24, by - 14, bx + bw + 16, by + bh + 6)
    g.hit("selector", LEVER[0] - 20, LEVER[1] - 44, LEVER[0] + 48, LEVER[1] + 18)
    return g.build(root)
