"""Volcano: 7.62x51 six-barrel rotary gun fed from a 50-round drum, with a safe/automatic spin
switch. The barrels are one sprite placed six times round the cluster's axis by the gun's view:
in this side view a barrel at angle t round the axis sits half_height x cos(t) above it and
sin(t) toward the viewer, the nearer ones drawn over the farther. Rear and front clamp plates
stand over every barrel, as discs seen edge-on do."""

import math

from parts_common import knurl, strip
from rig import Gun
from svgkit import OUTLINE, circle_d, poly, rect_d, rpoly

H0, H1 = 222, 620          # rotor housing, rear and front
TOP, BOT = 200, 332
CY = 266                   # the cluster's axis
HALF = 28.0                # barrel centres lie this far from the axis, seen side-on
BARREL_R = 10
REAR_X, FRONT_X = 620, 1240  # barrels' rear ends (inside the rear plate) and muzzles
CLAMP_X = 1140
REST_ANGLE = 0.0           # at rest one barrel is at the top of the cluster
FAR_SHADE = 0.55           # the farthest barrel's brightness; the nearest is 1, linear between
TRIG = (318, BOT + 8)
SWITCH = (300, 244)        # the spin switch's pivot on the housing side
SWITCH_AUTO = -50.0        # from safe (leaning back) to automatic (leaning forward)
DRUM = (486, 430, 76)      # centre and radius of the drum, seen end-on
PLATE_R = HALF + BARREL_R + 8


def housing(d):
    body = rpoly([(H0, TOP + 8, 14), (H0 + 20, TOP, 10), (H1 - 10, TOP, 8), (H1, TOP + 10, 6), (H1, BOT - 8, 6),
                  (H1 - 12, BOT, 8), (H0 + 16, BOT, 12), (H0, BOT - 14, 12)])
    d.path(body, d.grad("blk"), OUTLINE, 2.4)
    d.hl([(H0 + 18, TOP + 4), (H1 - 12, TOP + 4)], 2.2, 0.4)
    # the housing's split line, the feeder's cover plate with its screws, vents over the rotor
    d.line(H0 + 120, TOP + 6, H0 + 120, BOT - 6, "#050506", 2, 0.7)
    d.line(H0 + 123, TOP + 6, H0 + 123, BOT - 6, "#8a9096", 1, 0.3)
    d.path(rpoly([(H0 + 150, TOP + 90), (H1 - 24, TOP + 90), (H1 - 24, BOT - 10), (H0 + 150, BOT - 10)], 6), d.grad("blk_l"), OUTLINE, 1.6)
    for x in (H0 + 162, H1 - 36):
        d.screw(x, TOP + 102, 4, 20)
        d.screw(x, BOT - 22, 4, 120)
    for i in range(6):
        x = H0 + 160 + i * 28
        d.path(rpoly([(x, TOP + 22), (x + 16, TOP + 22), (x + 16, TOP + 70), (x, TOP + 70)], 5), "#070808", None, 0, 0.85)
        d.hl([(x + 1, TOP + 71.5), (x + 15, TOP + 71.5)], 1.2, 0.3)
    # rear cap with the power lead's socket
    d.path(rpoly([(H0 - 22, TOP + 16), (H0 + 4, TOP + 10), (H0 + 4, BOT - 10), (H0 - 22, BOT - 16)], 8), d.grad("steel_d"), OUTLINE, 2)
    d.circle(H0 - 9, TOP + 44, 8, d.grad("steel_l"), OUTLINE, 1.4)
    d.circle(H0 - 9, TOP + 44, 3.5, "#050506", None, 0)
    # the switch's marks: safe behind the lever, automatic ahead of it
    sx, sy = SWITCH
    d.circle(sx - 24, sy - 26, 4, "#e8e8e0", OUTLINE, 1)
    d.circle(sx + 24, sy - 26, 4, "#d8402c", OUTLINE, 1)
    d.circle(sx, sy, 12, d.grad("steel_d"), OUTLINE, 1.6)


def motor(d):
    """The drive motor lying along the top of the housing's rear, finned for cooling."""
    m0, m1 = H0 + 14, H0 + 150
    d.path(rpoly([(m0, TOP - 38), (m1, TOP - 38), (m1, TOP + 2), (m0, TOP + 2)], 10), d.grad("steel_d"), OUTLINE, 2)
    for i in range(8):
        x = m0 + 14 + i * 15
        d.line(x, TOP - 34, x, TOP - 2, "#0a0b0c", 2.4, 0.6)
        d.line(x + 2.5, TOP - 34, x + 2.5, TOP - 2, "#9aa2a9", 1, 0.3)
    d.path(rpoly([(m1 - 2, TOP - 30), (m1 + 12, TOP - 26), (m1 + 12, TOP - 4), (m1 - 2, TOP)], 4), d.grad("steel_l"), OUTLINE, 1.6)


def carry_handle(d):
    strip(d, [(H1 - 150, TOP + 2), (H1 - 140, TOP - 56), (H1 - 20, TOP - 56), (H1 - 10, TOP + 2)], 9, "blk")
    d.path(rpoly([(H1 - 134, TOP - 66), (H1 - 26, TOP - 66), (H1 - 26, TOP - 48), (H1 - 134, TOP - 48)], 8), d.grad("rubber"), OUTLINE, 2)
    knurl(d, H1 - 126, TOP - 64, H1 - 32, TOP - 50, 7)


def grips(d):
    """The rear pistol grip under the switch and trigger, and the forward grip under the feeder."""
    tx = TRIG[0]
    strip(d, [(tx - 18, BOT - 2), (tx - 18, BOT + 44), (tx + 4, BOT + 60), (tx + 56, BOT + 60), (tx + 64, BOT + 30),
              (tx + 64, BOT - 2)], 6, "steel_d")
    rear = [(tx - 80, BOT - 4, 6), (tx - 14, BOT - 4, 6), (tx - 20, BOT + 40, 26), (tx - 40, BOT + 150, 10), (tx - 52, BOT + 156, 10),
            (tx - 102, BOT + 150, 12), (tx - 92, BOT + 70, 30), (tx - 86, BOT + 10, 8)]
    d.path(rpoly(rear), d.grad("rubber_h"), OUTLINE, 2.2)
    fx = H1 - 44
    front = [(fx - 22, BOT - 4, 4), (fx + 24, BOT - 4, 4), (fx + 20, BOT + 118, 10), (fx - 20, BOT + 122, 10)]
    d.path(rpoly(front), d.grad("rubber_h"), OUTLINE, 2.2)
    for grip_x0, grip_x1, y0, slope in ((tx - 90, tx - 30, BOT + 52, 2.2), (fx - 18, fx + 18, BOT + 24, 0.3)):
        for i in range(5):
            y = y0 + i * 18
            d.line(grip_x0 + i * slope, y, grip_x1 - i * slope, y - 2, "#050505", 2, 0.55)


def rear_plate(d):
    """The plate at the front of the housing the barrels' breeches sit in, and the rotor's collar."""
    d.path(rpoly([(H1 - 4, CY - PLATE_R + 6), (H1 + 16, CY - PLATE_R + 6), (H1 + 16, CY + PLATE_R - 6), (H1 - 4, CY + PLATE_R - 6)], 6),
           d.grad("steel_d"), OUTLINE, 2)
    x = H1 + 12
    d.path(rpoly([(x, CY - PLATE_R), (x + 26, CY - PLATE_R), (x + 26, CY + PLATE_R), (x, CY + PLATE_R)], 5), d.grad("steel"), OUTLINE, 2.2)
    d.hl([(x + 4, CY - PLATE_R + 4), (x + 22, CY - PLATE_R + 4)], 1.6, 0.45)
    d.shade([(x + 24, CY - PLATE_R + 4), (x + 24, CY + PLATE_R - 4)], 1.6, 0.5)


def front_clamp(d):
    x = CLAMP_X
    d.path(rpoly([(x, CY - PLATE_R + 4), (x + 22, CY - PLATE_R + 4), (x + 22, CY + PLATE_R - 4), (x, CY + PLATE_R - 4)], 5),
           d.grad("steel"), OUTLINE, 2)
    d.hl([(x + 4, CY - PLATE_R + 8), (x + 18, CY - PLATE_R + 8)], 1.4, 0.45)
    d.line(x + 11, CY - PLATE_R + 8, x + 11, CY + PLATE_R - 8, "#0d0f11", 1.2, 0.45)


def barrel(d):
    """One barrel on the axis, breech to muzzle, with a thicker chamber end and a crowned muzzle."""
    r = BARREL_R
    d.path(rect_d(REAR_X, CY - r, FRONT_X - REAR_X, 2 * r), d.grad("barrel"), OUTLINE, 1.8)
    d.hl([(REAR_X + 30, CY - r * 0.45), (FRONT_X - 16, CY - r * 0.45)], 1.6, 0.35)
    d.path(rpoly([(REAR_X, CY - r - 2), (REAR_X + 90, CY - r - 2), (REAR_X + 100, CY - r), (REAR_X + 100, CY + r),
                  (REAR_X + 90, CY + r + 2), (REAR_X, CY + r + 2)], 2), d.grad("barrel"), OUTLINE, 1.8)
    d.path(rpoly([(FRONT_X - 14, CY - r - 1), (FRONT_X, CY - r + 1), (FRONT_X, CY + r - 1), (FRONT_X - 14, CY + r + 1)], 2),
           d.grad("steel_d"), OUTLINE, 1.6)


def rotor_shaft(d):
    d.path(rect_d(REAR_X, CY - 9, CLAMP_X + 10 - REAR_X, 18), d.grad("steel_d"), OUTLINE, 1.6)
    d.shade([(REAR_X + 4, CY + 5), (CLAMP_X + 6, CY + 5)], 2, 0.5)


def trigger(d):
    tx, ty = TRIG
    p = "M%s %s L%s %s L%s %s Q%s %s %s %s Q%s %s %s %s Q%s %s %s %s Z" % tuple(
        "%.1f" % v for v in (tx - 6, ty - 6, tx + 8, ty - 6, tx + 9, ty + 8, tx + 15, ty + 26, tx + 5, ty + 40, tx, ty + 42,
                             tx, ty + 37, tx + 4, ty + 24, tx - 5, ty + 10))
    d.path(p, d.grad("steel_l_h"), OUTLINE, 1.6)


def spin_switch(d):
    """The switch lever, drawn on safe: leaning back from its pivot."""
    sx, sy = SWITCH
    a = math.radians(25.0)
    tip = (sx - math.sin(a) * 38, sy - math.cos(a) * 38)
    d.path(poly([(sx - 6, sy), (tip[0] - 5, tip[1]), (tip[0] + 5, tip[1] + 1), (sx + 6, sy)]), d.grad("steel_l_h"), OUTLINE, 1.6)
    d.circle(tip[0], tip[1], 7, d.rad([(0, "#e25a3c"), (0.6, "#a82c18"), (1, "#5a1208")], 0.35, 0.3, 0.8), OUTLINE, 1.4)
    d.circle(sx, sy, 7, d.grad("steel_l"), OUTLINE, 1.4)
    d.pin(sx, sy, 2.6)


def drum(d):
    """The 50-round drum seen end-on, its chute curving up into the feeder under the housing."""
    cx, cy, r = DRUM
    chute = [(cx - 30, cy - r + 12), (cx - 24, BOT - 24), (cx + 24, BOT - 24), (cx + 30, cy - r + 12)]
    d.path(rpoly(chute, 6), d.grad("olive_d_h"), OUTLINE, 2)
    for i in range(2):
        y = BOT + 4 + i * 10
        d.line(cx - 22, y, cx + 22, y, "#1a1c10", 1.6, 0.6)
    d.path(circle_d(cx, cy, r), d.rad([(0, "#8a8e6a"), (0.55, "#5a5e40"), (0.9, "#3c3f28"), (1, "#2a2c1c")], 0.4, 0.35, 0.7),
           OUTLINE, 2.4)
    d.path(circle_d(cx, cy, r - 12), None, "#23251a", 2, 0.6)
    d.path(circle_d(cx, cy, r - 14), None, "#b9be93", 1, 0.25)
    # winding key at the hub, the rib ring, a window showing rounds inside
    d.circle(cx, cy, 22, d.grad("steel_d"), OUTLINE, 1.8)
    d.path(rpoly([(cx - 6, cy - 18), (cx + 6, cy - 18), (cx + 6, cy + 18), (cx - 6, cy + 18)], 3), d.grad("steel_l_h"), OUTLINE, 1.4)
    for k in range(5):
        t = math.radians(200 + k * 16)
        x, y = cx + math.cos(t) * (r - 30), cy + math.sin(t) * (r - 30)
        d.circle(x, y, 6, d.grad("brass"), OUTLINE, 1)
    for k in range(8):
        t = math.radians(k * 45 + 22.5)
        d.rivet(cx + math.cos(t) * (r - 6), cy + math.sin(t) * (r - 6), 2.8)


def build(root):
    # the barrels reach three times as far ahead of the housing as it is long: the frame is centred
    # on the whole gun, not on the housing, so the game centres the gun with its muzzles on screen
    g = Gun("Volcano", centre_on_parts=True)
    body = g.part("body", 0, None)
    motor(body)
    carry_handle(body)
    housing(body)
    grips(body)

    rear = g.part("cluster_rear", 1, (H1 + 25, CY))
    rear_plate(rear)
    front = g.part("cluster_front", 1, (CLAMP_X + 11, CY))
    front_clamp(front)

    # the barrel's pivot is the cluster's axis at the breeches: the view moves each copy off it
    brl = g.part("barrel", -2, (REAR_X, CY),
                 cluster={"count": 6, "half_height": HALF, "length": float(FRONT_X - REAR_X), "rest_angle": REST_ANGLE,
                          "far_shade": FAR_SHADE, "order_step": 2})
    barrel(brl)

    # the rotor's shaft on the axis: behind the three nearer barrels, over the three farther ones
    core = g.part("cluster_core", -2 - 5, (REAR_X, CY))
    rotor_shaft(core)

    trig = g.part("trigger", -1, TRIG, pull_angle=-14.0)
    trigger(trig)

    sel = g.part("selector", 3, SWITCH,
                 positions={"safe": {"angle": 0.0, "offset": [0.0, 0.0]},
                            "auto": {"angle": SWITCH_AUTO, "offset": [0.0, 0.0]}},
                 position_order=["safe", "auto"])
    spin_switch(sel)

    mag = g.part("magazine", -1, (DRUM[0], DRUM[1] - DRUM[2]), out_offset=[0.0, -300.0], out_angle=0.0)
    drum(mag)

    g.point("muzzle", (FRONT_X, CY))
    g.point("ejection_port", (H1 - 70, BOT))
    g.point("eject_dir", [0.2, -0.98])
    g.hit("trigger", TRIG[0] - 110, BOT - 4, TRIG[0] + 70, BOT + 160)
    g.hit("magazine", DRUM[0] - DRUM[2] - 6, BOT, DRUM[0] + DRUM[2] + 6, DRUM[1] + DRUM[2] + 6)
    g.hit("selector", SWITCH[0] - 40, SWITCH[1] - 52, SWITCH[0] + 40, SWITCH[1] + 16)
    return g.build(root)
