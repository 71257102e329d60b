"""MG1: 12.7x99 six-barrel rotary gun on a pedestal mount: a short gun housing with the drive
motor under it and the feeder on top, a ribbed rotor drum, the barrel cluster held by a mid and a
muzzle clamp, a rear grip with its trigger, a tap-operated cocking knob on the side, and a tall
100-round box carried off the pedestal behind the grip, at the gunner's hip, with the belt sagging
from it down and up to the feeder. The box hangs high enough that neither it nor the belt reaches
down to the round counter at the screen's lower left, seated or dropped open."""

from parts_common import barrel, round_side
from parts_heavy import BELT_SIZE, ammo_box, belt_points, belt_round, box_bracket, cocking_knob, feed_cover
from rig import Gun, rotate_pts
from svgkit import OUTLINE, poly, rect_d, rpoly

CY = 300                 # rotor axis
HX0, HX1 = 214, 400      # gun housing
TOP, BOT = 240, 368
DRUM = (400, 560)
SPREAD = 26              # barrel centres sit this far off the axis
MUZZLE_X = 1244
FEEDER = (292, 404, 196)  # feeder cover: x0, x1, top
TRAY = (346, 238)
PORT = (420, 520)
PORT_Y = (326, 352)
KNOB = (262, 300)
KNOB_TRAVEL = 44.0
TRIG = (186, 324)
SWITCH = (236, 346)      # arming switch on the housing's rear corner
SWITCH_AUTO = -40.0
POST_X = 440
BOX = (-150, 396, 236, 176)  # x, y, width, height: behind the grip, clear of it


def barrels(d):
    x0, x1 = DRUM[1] - 6, MUZZLE_X
    d.path(rect_d(x0, CY - SPREAD - 4, x1 - x0 - 8, 2 * SPREAD + 8), "#0c0e10", None, 0)
    # the far pair first, then top and bottom seen edge-on, the near pair brightest
    for dy in (-13, 13):
        barrel(d, x0, x1 - 8, CY + dy - 3, 6.5, "steel_d")
    for dy in (-SPREAD, SPREAD):
        barrel(d, x0, x1 - 4, CY + dy, 7, "steel_d")
    for dy in (-13, 13):
        barrel(d, x0, x1, CY + dy + 3, 7.5)
        d.path(rect_d(x1 - 3, CY + dy - 2, 3, 10), "#07080a", None, 0)
    for cx, w, h in ((780, 34, 48), (1170, 26, 44)):
        d.path(rpoly([(cx - w / 2, CY - h, 8), (cx + w / 2, CY - h, 8), (cx + w / 2, CY + h, 8), (cx - w / 2, CY + h, 8)]), d.grad("steel"),
               OUTLINE, 2.2)
        d.hl([(cx - w / 2 + 4, CY - h + 6), (cx - w / 2 + 4, CY + h - 6)], 1.6, 0.45)
        d.screw(cx, CY - h + 10, 4)
        d.screw(cx, CY + h - 10, 4, 120)


def drum(d):
    x0, x1 = DRUM
    px0, px1 = PORT
    py0, py1 = PORT_Y
    outer = rpoly([(x0, TOP - 6, 10), (x1, TOP + 4, 16), (x1, BOT - 4, 16), (x0, BOT + 6, 10)])
    hole = rpoly([(px0, py0, 4), (px1, py0, 4), (px1, py1, 4), (px0, py1, 4)])
    d.path(outer + " " + hole, d.grad("steel"), OUTLINE, 2.4, evenodd=True)
    d.hl([(x0 + 8, TOP - 2), (x1 - 14, TOP + 7)], 2, 0.5)
    for x in (x0 + 16, x0 + 86, x1 - 16):
        d.shade([(x, TOP), (x, BOT)], 2.4, 0.45)
        d.hl([(x + 3, TOP + 2), (x + 3, BOT - 2)], 1.4, 0.3)
    d.shade([(px0 + 2, py0 + 1.5), (px1 - 2, py0 + 1.5)], 2.2, 0.6)
    d.hl([(px0 + 4, py1 + 2.5), (px1 - 4, py1 + 2.5)], 1.6, 0.45)
    # the cam track window above the port, bolts' rollers in it
    d.path(rpoly([(x0 + 24, TOP + 26), (x1 - 30, TOP + 40), (x1 - 30, TOP + 52), (x0 + 24, TOP + 38)], 5), "#0d0f11", OUTLINE, 1.4)
    for i in range(3):
        x = x0 + 44 + i * 36
        d.circle(x, TOP + 33 + i * 4.5, 5, d.grad("steel_l"), OUTLINE, 1)


def housing(d):
    d.path(rpoly([(HX0, TOP, 6), (HX1, TOP, 3), (HX1, BOT, 3), (HX0, BOT, 10)]), d.grad("park"), OUTLINE, 2.4)
    d.hl([(HX0 + 8, TOP + 3), (HX1 - 4, TOP + 3)], 1.8, 0.4, "#d8dccc")
    d.path(rpoly([(HX0 + 14, TOP + 16), (HX1 - 16, TOP + 16), (HX1 - 16, BOT - 16), (HX0 + 14, BOT - 16)], 8), None, "#11130f", 1.8, 0.7)
    d.path(rpoly([(HX0 + 16, TOP + 18), (HX1 - 14, TOP + 18), (HX1 - 14, BOT - 14), (HX0 + 16, BOT - 14)], 8), None, "#b9be93", 1, 0.25)
    for x, y in ((HX0 + 8, TOP + 8), (HX1 - 8, TOP + 8), (HX0 + 10, BOT - 10), (HX1 - 8, BOT - 8)):
        d.screw(x, y, 4.5)
    # the knob's short slot, and the arming switch marks: safe white, armed red
    d.path(rpoly([(KNOB[0] - KNOB_TRAVEL - 10, KNOB[1] - 5), (KNOB[0] + 10, KNOB[1] - 5), (KNOB[0] + 10, KNOB[1] + 5),
                  (KNOB[0] - KNOB_TRAVEL - 10, KNOB[1] + 5)], 4), "#0a0b09", OUTLINE, 1.2)
    for a, col in ((0, "#e8e8e0"), (SWITCH_AUTO, "#d8402c")):
        (mx, my), = rotate_pts([(SWITCH[0] + 0, SWITCH[1] - 30)], SWITCH[0], SWITCH[1], a)
        d.circle(mx, my, 3, col, None, 0, 0.9)
    # the feeder's belt entry on the near side under its cover
    d.path(rpoly([(TRAY[0] - 54, TOP - 8), (TRAY[0] + 54, TOP - 8), (TRAY[0] + 50, TOP + 16), (TRAY[0] - 50, TOP + 16)], 4), d.grad("steel"),
           OUTLINE, 1.8)
    d.path(rect_d(TRAY[0] - 44, TOP - 2, 88, 10), d.grad("hole"), None, 0)
    # drive motor slung under the housing, finned, with its cable gland
    mx0, mx1, my0, my1 = HX0 + 20, HX1 - 10, BOT - 4, BOT + 52
    d.path(rpoly([(mx0, my0), (mx1, my0), (mx1, my1), (mx0, my1)], 18), d.grad("blk"), OUTLINE, 2.2)
    for i in range(9):
        x = mx0 + 24 + i * 14
        d.line(x, my0 + 6, x, my1 - 6, "#050506", 2.2, 0.6)
        d.line(x + 2.5, my0 + 6, x + 2.5, my1 - 6, "#8a8e93", 1, 0.3)
    d.path(rpoly([(mx0 - 22, my0 + 14), (mx0 + 2, my0 + 14), (mx0 + 2, my0 + 38), (mx0 - 22, my0 + 38)], 5), d.grad("steel_d"), OUTLINE, 1.6)
    d.path("M%d %d Q%d %d %d %d" % (mx0 - 22, my0 + 26, mx0 - 60, my0 + 30, mx0 - 70, my0 + 70), None, OUTLINE, 9)
    d.path("M%d %d Q%d %d %d %d" % (mx0 - 22, my0 + 26, mx0 - 60, my0 + 30, mx0 - 70, my0 + 70), None, "#2a2c2f", 6)


def rear_grip(d):
    # a bar off the back of the housing carrying the pistol grip, and a sight on a post
    d.path(rpoly([(120, 282), (HX0 + 4, 282), (HX0 + 4, 310), (120, 310)], 6), d.grad("steel_d"), OUTLINE, 2)
    d.hl([(124, 285), (HX0, 285)], 1.4, 0.4)
    gpts = [(124, 296, 8), (174, 296, 8), (172, 330, 14), (162, 430, 12), (116, 434, 12), (112, 380, 24), (118, 320, 8)]
    d.path(rpoly(gpts), d.grad("rubber_h"), OUTLINE, 2.2)
    for i in range(6):
        y = 352 + i * 13
        d.line(118 + i * 0.3, y, 164 - i * 1.2, y - 2, "#050505", 2, 0.6)
    d.hl([(170, 336), (162, 424)], 1.6, 0.25)
    guard = [(HX0 - 2, 330), (HX0 - 4, 376), (176, 380), (172, 340)]
    d.path(rpoly(guard, 10, close=False), None, OUTLINE, 10)
    d.path(rpoly(guard, 10, close=False), None, d.grad("steel_d"), 7)
    d.path(rpoly([(HX0 + 30, TOP - 34), (HX0 + 44, TOP - 34), (HX0 + 44, TOP), (HX0 + 30, TOP)], 3), d.grad("steel"), OUTLINE, 1.6)
    d.path(rpoly([(HX0 + 16, TOP - 56), (HX0 + 58, TOP - 56), (HX0 + 58, TOP - 30), (HX0 + 16, TOP - 30)], 6), d.grad("blk_l"), OUTLINE, 1.8)
    d.circle(HX0 + 37, TOP - 43, 8, "#0a0c10", OUTLINE, 1.4)
    d.circle(HX0 + 34, TOP - 46, 3, "#7fb0d8", None, 0, 0.6)


def pedestal(d):
    """A pintle post on a bolted base plate, a yoke on top holding the gun at its trunnion."""
    top, foot = BOT + 40, 700
    d.path(rpoly([(POST_X - 130, foot, 6), (POST_X + 130, foot, 6), (POST_X + 140, foot + 20, 4), (POST_X - 140, foot + 20, 4)]),
           d.grad("steel"), OUTLINE, 2.2)
    for dx in (-110, -60, 60, 110):
        d.path(rpoly([(POST_X + dx - 9, foot - 8), (POST_X + dx + 9, foot - 8), (POST_X + dx + 9, foot + 2), (POST_X + dx - 9, foot + 2)], 2),
               d.grad("steel_l"), OUTLINE, 1.4)
    d.path(poly([(POST_X - 60, foot), (POST_X - 22, foot - 60), (POST_X + 22, foot - 60), (POST_X + 60, foot)]), d.grad("steel_d"), OUTLINE, 2)
    d.path(rect_d(POST_X - 20, top + 20, 40, foot - top - 60), d.grad("barrel_h"), OUTLINE, 2.2)
    d.path(rpoly([(POST_X - 28, top + 120), (POST_X + 28, top + 120), (POST_X + 28, top + 150), (POST_X - 28, top + 150)], 4), d.grad("steel"),
           OUTLINE, 2)
    d.path(rpoly([(POST_X + 28, top + 128), (POST_X + 96, top + 118), (POST_X + 98, top + 130), (POST_X + 28, top + 142)], 4),
           d.grad("steel_l"), OUTLINE, 1.6)
    d.circle(POST_X + 98, top + 124, 8, d.grad("blk_l"), OUTLINE, 1.4)
    # the yoke: two cheeks rising to the trunnion pin under the housing's front
    yoke = rpoly([(POST_X - 70, top + 30, 10), (POST_X - 60, BOT - 40, 14), (POST_X + 70, BOT - 40, 14), (POST_X + 80, top + 30, 10)])
    d.path(yoke, d.grad("steel_d"), OUTLINE, 2.2)
    d.path(rpoly([(POST_X - 34, top + 22), (POST_X + 34, top + 22), (POST_X + 34, top + 40), (POST_X - 34, top + 40)], 4), d.grad("steel"),
           OUTLINE, 2)
    d.circle(POST_X + 6, BOT - 14, 14, d.grad("steel_l"), OUTLINE, 2)
    d.pin(POST_X + 6, BOT - 14, 5)


def knob(d):
    x, y = KNOB
    cocking_knob(d, x, y)
    return (x, y)


def bolt_panel(d, travel):
    px0, px1 = PORT
    py0, py1 = PORT_Y
    y0, y1 = py0 - 6, py1 + 6
    front = px1 + 6
    d.path(rect_d(px0 - 10, y0, front - px0 + 10, y1 - y0), d.grad("steel_l"), OUTLINE, 1.6)
    d.hl([(px0 - 6, y0 + 4), (front - 2, y0 + 4)], 2, 0.5)
    d.circle(px0 + 24, (y0 + y1) / 2, 7, d.grad("steel"), OUTLINE, 1.2)
    # What lies ahead of the bolt ends inside the drum, so at rest none of it shows past the drum's
    # front; racked, it slides into the port.
    ahead = min(travel + 10, DRUM[1] - 4 - front)
    d.path(rect_d(front, y0, ahead, y1 - y0), d.grad("hole"), None, 0)
    round_side(d, front + 4, (y0 + y1) / 2, ahead - 6, 14)


def trigger(d):
    tx, ty = TRIG
    p = "M%s %s L%s %s L%s %s Q%s %s %s %s Q%s %s %s %s Q%s %s %s %s Z" % tuple(
        "%.1f" % v for v in (tx - 6, ty - 8, tx + 8, ty - 8, tx + 8, ty + 4, tx + 15, ty + 22, tx + 4, ty + 38, tx - 1, ty + 40,
                             tx - 1, ty + 35, tx + 4, ty + 20, tx - 5, ty + 6))
    d.path(p, d.grad("steel_l_h"), OUTLINE, 1.6)


def switch(d):
    x, y = SWITCH
    d.circle(x, y, 10, d.grad("steel_l"), OUTLINE, 1.8)
    d.path(rpoly([(x - 5, y), (x - 4, y - 30), (x + 4, y - 30), (x + 5, y)], 3), d.grad("steel_l_h"), OUTLINE, 1.6)
    d.circle(x, y - 30, 5.5, "#b8281c", OUTLINE, 1.4)
    d.circle(x, y, 3.5, "#121416", OUTLINE, 1)


def build(root):
    g = Gun("MG1")
    body = g.part("body", 0, None)
    barrels(body)
    drum(body)
    rear_grip(body)
    housing(body)

    bx, by, bw, bh = BOX
    mount = g.part("mount", -4, (POST_X, BOT + 40))
    box_bracket(mount, POST_X - 20, by + bh - 34, bx + bw - 40, by + bh - 34)
    pedestal(mount)

    trig = g.part("trigger", -1, TRIG, pull_angle=-14.0)
    trigger(trig)

    handle = g.part("handle", 2, None, travel=[-KNOB_TRAVEL, 0.0])
    g.meta["handle"]["pivot"] = knob(handle)

    rel = g.part("rel_panel", -2, (PORT[0], PORT_Y[0]), travel=[-70.0, 0.0])
    bolt_panel(rel, 70)

    sel = g.part("selector", 3, SWITCH,
                 positions={"safe": {"angle": 0.0, "offset": [0.0, 0.0]},
                            "auto": {"angle": SWITCH_AUTO, "offset": [0.0, 0.0]}},
                 position_order=["safe", "auto"])
    switch(sel)

    cover = g.part("feed_cover", 3, (FEEDER[0] + 10, FEEDER[2] + 14))
    feed_cover(cover, FEEDER[0], FEEDER[1], FEEDER[2], TOP - 6, mat="park")

    box = g.part("belt_box", 4, (bx + bw / 2, by), out_offset=[-30.0, -60.0], out_angle=10.0)
    ammo_box(box, bx, by, bw, bh, mouth="front")

    # down from the feeder past the drum, a shallow loop under the motor, and up into the chute on
    # the box's front wall; the last few rounds lie inside the box
    mouth = (bx + bw + 6, by + 49)
    pts = belt_points([TRAY, (350, 380), (342, 490), (316, 556), (272, 582), (222, 572), (170, 536), (128, 488), (mouth[0] + 8, mouth[1] + 7),
                       (mouth[0] - 32, mouth[1] + 1)], 4)
    belt_round(g.belt(1, pts, BELT_SIZE, [0.5, 0.37]))

    g.point("muzzle", (MUZZLE_X, CY))
    g.point("ejection_port", ((PORT[0] + PORT[1]) / 2, (PORT_Y[0] + PORT_Y[1]) / 2))
    g.point("eject_dir", [0.2, -0.98])
    g.point("link_port", (FEEDER[1] - 6, TOP - 10))
    g.point("link_dir", [0.5, 0.85])
    g.hit("trigger", 104, 286, 216, 440)
    g.hit("handle", KNOB[0] - 28, KNOB[1] - 26, KNOB[0] + 28, KNOB[1] + 28)
    g.hit("belt_box", bx - 6, by - 20, bx + bw + 24, by + bh + 6)
    g.hit("selector", SWITCH[0] - 18, SWITCH[1] - 44, SWITCH[0] + 18, SWITCH[1] + 14)
    return g.build(root)
