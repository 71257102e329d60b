"""MG6: modern 7.62x39 carbine, full auto, polymer furniture and 30-round polymer magazine, flat
top rail, side charging handle, a vertical front handle on the under rail (its own part), and a
three-position rotary lever above the grip."""

from parts_common import along, barrel, curved_mag_outline, rail, round_side
from rig import Gun, rotate_pts
from svgkit import OUTLINE, poly, rect_d, rpoly

TOP = 200          # top of the upper receiver (under the rail)
SEAM = 264         # upper / lower receiver seam
CY = 238           # bore line
PORT = (468, 574)
PORT_Y = (216, 248)
WELL = (470, 552)
TRIG = (428, 312)
LEVER = (392, 286)
LEVER_STEP = -45.0  # safe points forward; each notch turns the tip down
MUZZLE_X = 1284


def stock(d):
    # buffer tube, then the stock body sliding on it with its cheek riser and lightening cuts
    d.path(rect_d(232, 222, 80, 30), d.grad("barrel"), OUTLINE, 2)
    d.path(rpoly([(290, 216), (306, 216), (306, 258), (290, 258)], 3), d.grad("blk"), OUTLINE, 1.8)
    outer = rpoly([(20, 204, 6), (72, 196, 10), (250, 204, 14), (262, 214, 6), (262, 262, 6), (236, 272, 10), (120, 318, 20),
                   (32, 348, 6), (20, 350, 4)])
    cut1 = rpoly([(84, 226, 10), (226, 228, 10), (226, 252, 8), (150, 280, 14), (86, 292, 10)])
    cut2 = rpoly([(44, 262, 6), (70, 254, 6), (70, 316, 6), (44, 326, 6)])
    d.path(outer + " " + cut1 + " " + cut2, d.grad("tan"), OUTLINE, 2.2, evenodd=True)
    d.hl([(30, 208), (72, 200), (248, 207)], 2.2, 0.45, "#f4e6c8")
    d.shade([(90, 294), (150, 283), (224, 255)], 1.6, 0.3)
    # rubber butt pad with its ribs, sling point
    d.path(rpoly([(4, 198, 5), (22, 200, 3), (22, 352, 3), (6, 356, 5)]), d.grad("rubber_h"), OUTLINE, 2)
    for i in range(8):
        d.line(6, 212 + i * 18, 20, 214 + i * 18, "#050505", 1.6, 0.6)
    d.circle(244, 244, 6, "#16181a", OUTLINE, 1.4)
    # adjustment lever under the stock body
    d.path(rpoly([(200, 270), (236, 266), (232, 276), (204, 282)], 3), d.grad("blk"), OUTLINE, 1.6)


def upper(d):
    px0, px1 = PORT
    py0, py1 = PORT_Y
    outer = rpoly([(300, TOP, 3), (770, TOP, 2), (770, SEAM, 2), (300, SEAM, 4)])
    hole = rpoly([(px0, py0, 4), (px1, py0, 4), (px1, py1, 4), (px0, py1, 4)])
    d.path(outer + " " + hole, d.grad("steel_d"), OUTLINE, 2.2, evenodd=True)
    d.hl([(304, TOP + 3), (766, TOP + 3)], 1.8, 0.5)
    d.shade([(px0 + 2, py0 + 1.5), (px1 - 2, py0 + 1.5)], 2.2, 0.6)
    d.hl([(px0 + 4, py1 + 2.5), (px1 - 4, py1 + 2.5)], 1.6, 0.45)
    # forward assist style bump, the brass deflector behind the port, the handle slot forward of it
    d.path(rpoly([(px0 - 30, py0 - 6), (px0 - 6, py0 - 6), (px0 - 6, py1 + 4), (px0 - 30, py1 + 4)], 6), d.grad("steel"), OUTLINE, 1.6)
    d.path(rpoly([(px1 + 14, 208), (760, 208), (760, 217), (px1 + 14, 217)], 3), "#0a0b0c", OUTLINE, 1.2)
    d.rivet(330, 230, 3.5)
    d.rivet(740, 248, 3.5)
    d.pin(312, 256, 3.4)
    rail(d, 300, 1010, TOP - 16, 16, 20, "steel_d")


def lower(d):
    x0, x1 = WELL
    shape = rpoly([(300, SEAM, 3), (x1 + 8, SEAM, 3), (x1 + 8, SEAM + 40, 3), (x1 + 14, 342, 4), (x0 - 10, 344, 4), (x0 - 6, 312, 3),
                   (TRIG[0] - 48, 312, 4), (324, 306, 8), (300, 300, 3)])
    d.path(shape, d.grad("blk"), OUTLINE, 2.2)
    d.hl([(306, SEAM + 3), (x1 + 4, SEAM + 3)], 1.6, 0.35)
    d.hl([(x1 + 10, SEAM + 44), (x1 + 12, 338)], 1.4, 0.3)
    d.path(rpoly([(x0 + 8, SEAM + 12), (x1 - 6, SEAM + 12), (x1 - 6, 330), (x0 + 8, 330)], 8), "#101113", None, 0, 0.35)
    # magazine release button, pivot pins
    d.circle(x0 - 14, SEAM + 30, 7, d.grad("blk_l"), OUTLINE, 1.4)
    d.pin(330, SEAM + 10, 3.2)
    d.pin(x1 - 4, SEAM + 8, 3.2)
    d.pin(TRIG[0] - 6, SEAM + 24, 2.8)
    d.pin(TRIG[0] + 24, SEAM + 24, 2.8)
    # selector detent plate with safe/auto/semi marks
    for a in (0, LEVER_STEP, 2 * LEVER_STEP):
        (mx, my), = rotate_pts([(LEVER[0] + 24, LEVER[1])], LEVER[0], LEVER[1], a)
        d.circle(mx, my, 2.4, ("#d0d4d8", "#d04030", "#e0c040")[int(round(a / LEVER_STEP))], None, 0, 0.9)


def guard_and_grip(d):
    tx = TRIG[0]
    gpts = [(WELL[0] - 6, 312), (WELL[0] - 8, 338), (WELL[0] - 24, 356), (tx - 40, 356), (tx - 52, 344), (tx - 54, 312)]
    d.path(rpoly(gpts, 12, close=False), None, OUTLINE, 12)
    d.path(rpoly(gpts, 12, close=False), None, d.grad("blk"), 8.5)
    pts = [(tx - 96, 308, 6), (tx - 44, 308, 6), (tx - 48, 340, 16), (tx - 58, 360, 12), (tx - 54, 378, 10), (tx - 64, 400, 12),
           (tx - 60, 418, 10), (tx - 70, 446, 10), (tx - 118, 448, 14), (tx - 112, 370, 30), (tx - 104, 330, 10)]
    d.path(rpoly(pts), d.grad("tan_h"), OUTLINE, 2.2)
    d.hl([(tx - 104, 332), (tx - 114, 420)], 2, 0.4, "#f4e6c8")
    for i in range(9):
        y = 350 + i * 9
        d.line(tx - 104 + i * 0.8, y, tx - 78 + i * 0.2, y - 1, "#4a3a22", 1.6, 0.45)
    d.path(rpoly([(tx - 118, 440), (tx - 68, 438), (tx - 70, 452), (tx - 116, 454)], 4), d.grad("blk_l"), OUTLINE, 1.6)


def handguard(d):
    outer = rpoly([(770, TOP, 3), (1012, TOP, 3), (1012, 298, 6), (770, 298, 4)])
    d.path(outer, d.grad("tan"), OUTLINE, 2.2)
    d.hl([(774, TOP + 4), (1008, TOP + 4)], 1.8, 0.45, "#f4e6c8")
    d.shade([(774, 270), (1008, 270)], 1.6, 0.5)
    # M-LOK style slots in two rows, a vent row, and the under rail for the front handle
    for i in range(5):
        x = 792 + i * 42
        for y in (216, 252):
            d.path(rpoly([(x, y), (x + 28, y), (x + 28, y + 12), (x, y + 12)], 6), "#121008", None, 0, 0.9)
            d.hl([(x + 4, y + 12.5), (x + 24, y + 12.5)], 1.2, 0.45, "#f4e6c8")
    rail_y = 298
    d.path(rect_d(808, rail_y, 168, 6), d.grad("steel_d"), OUTLINE, 1.4)
    x = 812
    while x + 11 <= 974:
        d.path(rpoly([(x, rail_y + 5), (x + 11, rail_y + 5), (x + 11, rail_y + 12), (x, rail_y + 12)], 1.5), d.grad("steel_d"),
               OUTLINE, 1.2)
        x += 20
    d.screw(1000, 284, 4.5)
    d.screw(782, 284, 4.5)


def front(d):
    barrel(d, 1010, MUZZLE_X - 70, CY, 13)
    # pinned gas block just ahead of the handguard, then a slotted flash hider
    d.path(rpoly([(1020, CY - 16), (1048, CY - 16), (1048, CY + 16), (1020, CY + 16)], 3), d.grad("steel_d"), OUTLINE, 1.8)
    d.pin(1034, CY, 3)
    hx = MUZZLE_X - 72
    d.path(rpoly([(hx, CY - 15, 3), (MUZZLE_X, CY - 14, 3), (MUZZLE_X, CY + 14, 3), (hx, CY + 15, 3)]), d.grad("barrel"), OUTLINE, 2)
    for i in range(4):
        x = hx + 18 + i * 12
        d.path(rpoly([(x, CY - 15), (x + 6, CY - 15), (x + 6, CY - 3), (x, CY - 3)], 2), "#07080a", None, 0)
        d.path(rpoly([(x, CY + 4), (x + 6, CY + 4), (x + 6, CY + 15), (x, CY + 15)], 2), "#07080a", None, 0)
    d.line(hx + 8, CY - 15, hx + 8, CY + 15, "#0d0f11", 1.4, 0.6)
    # folded flip-up sights on the rail
    for x0, w in ((318, 58), (940, 52)):
        d.path(rpoly([(x0, TOP - 14), (x0 + w, TOP - 14), (x0 + w, TOP - 26), (x0 + 10, TOP - 30)], 4), d.grad("steel_d"), OUTLINE, 1.6)
        d.pin(x0 + w - 10, TOP - 20, 2.6)


def charging_handle(d):
    x, y = PORT[1] + 160, 212
    d.path(rpoly([(x - 10, y - 4), (x + 14, y - 4), (x + 14, y + 5), (x - 10, y + 5)], 2), d.grad("steel_l"), OUTLINE, 1.4)
    d.path(rpoly([(x + 6, y - 10), (x + 30, y - 16), (x + 36, y - 4), (x + 30, y + 10), (x + 8, y + 9)], 6), d.grad("blk_l"), OUTLINE, 1.8)
    for i in range(3):
        d.line(x + 16 + i * 5, y - 10, x + 16 + i * 5, y + 6, "#070708", 1.2, 0.6)
    return (x, y)


def bolt_panel(d, travel):
    px0, px1 = PORT
    py0, py1 = PORT_Y
    y0, y1 = py0 - 6, py1 + 6
    front = px1 + 6
    d.path(rect_d(px0 - 8, y0, front - px0 + 8, y1 - y0), d.grad("steel_l"), OUTLINE, 1.6)
    d.path(rpoly([(px0 + 6, y0 + 10), (px0 + 40, y0 + 10), (px0 + 48, y0 + 18), (px0 + 48, y1 - 12), (px0 + 6, y1 - 12)], 4),
           "#2a2e33", OUTLINE, 1.2, 0.8)
    d.hl([(px0 - 4, y0 + 4), (front - 2, y0 + 4)], 2, 0.5)
    bx = px1 - 40
    d.path(rpoly([(bx, y0 + 12), (front, y0 + 12), (front, y1 - 9), (bx, y1 - 9)], 4), d.grad("steel"), OUTLINE, 1.4)
    d.circle(bx + 14, y0 + 20, 4, d.grad("steel_l"), OUTLINE, 1)
    d.line(bx + 24, y1 - 14, front - 2, y1 - 14, "#0d0f11", 1.4, 0.7)
    d.path(rect_d(front, y0, travel + 10, y1 - y0), d.grad("hole"), None, 0)
    round_side(d, front + 4, y1 - 11, min(travel + 2, 86), 14)
    return (front, y0, front + travel + 10, y1)  # the chamber, for the rig


def selector(d):
    px, py = LEVER
    d.circle(px, py, 10, d.grad("blk_l"), OUTLINE, 1.8)
    lever = rpoly([(px, py - 6, 4), (px + 30, py - 5, 3), (px + 36, py, 4), (px + 30, py + 5, 3), (px, py + 6, 4)])
    d.path(lever, d.grad("steel_l"), OUTLINE, 1.6)
    d.circle(px, py, 4, "#121416", OUTLINE, 1)
    d.hl([(px + 6, py - 3), (px + 30, py - 2.5)], 1.2, 0.5)


def trigger(d):
    tx, ty = TRIG
    p = "M%s %s L%s %s L%s %s Q%s %s %s %s Q%s %s %s %s Q%s %s %s %s Z" % tuple(
        "%.1f" % v for v in (tx - 6, ty - 8, tx + 8, ty - 8, tx + 8, ty + 4, tx + 14, ty + 20, tx + 4, ty + 34, tx - 1, ty + 36,
                             tx - 1, ty + 32, tx + 4, ty + 18, tx - 5, ty + 6))
    d.path(p, d.grad("steel_l_h"), OUTLINE, 1.6)


def magazine(d, top_cx, top_y):
    width, length, radius = 82, 300, 520
    front_e, rear_e, c, theta = curved_mag_outline(top_cx, top_y, width, length, radius)
    d.path(poly(front_e + list(reversed(rear_e))), d.grad("blk_h"), OUTLINE, 2.2)
    round_side(d, top_cx - 30, top_y + 1, 78, 15)
    d.path(poly([(rear_e[0][0] + 2, top_y + 5), (top_cx + 4, top_y + 4), (top_cx + 8, top_y + 11), (rear_e[0][0] + 2, top_y + 12)]),
           d.grad("blk"), OUTLINE, 1.4)
    # moulded side window rib and the waffle grip band near the foot
    side = [along(c, radius, theta * i / 20, width * 0.28) for i in range(3, 16)]
    side += [along(c, radius, theta * i / 20, -width * 0.28) for i in range(15, 2, -1)]
    d.path(rpoly(side, 6), None, "#6a6e73", 1.6, 0.35)
    for j in range(4):
        t = theta * (0.8 + j * 0.04)
        a = along(c, radius, t, width / 2 - 4)
        b = along(c, radius, t, -width / 2 + 4)
        d.line(a[0], a[1], b[0], b[1], "#050506", 2.4, 0.7)
        d.line(a[0], a[1] - 2.5, b[0], b[1] - 2.5, "#7a7e83", 1.2, 0.3)
    a = along(c, radius, theta, -width / 2 - 5)
    b = along(c, radius, theta, width / 2 + 5)
    a2 = along(c, radius, theta - 0.05, -width / 2 - 5)
    b2 = along(c, radius, theta - 0.05, width / 2 + 5)
    d.path(rpoly([a2, b2, b, a], 4), d.grad("blk_l"), OUTLINE, 2)
    d.hl([along(c, radius, theta * i / 20, width * 0.44) for i in range(1, 19)], 1.6, 0.3)


def front_handle(d):
    x0, top = 852, 310
    pts = [(x0, top, 3), (x0 + 52, top, 3), (x0 + 52, top + 18, 4), (x0 + 50, top + 130, 12), (x0 + 6, top + 134, 12),
           (x0 + 2, top + 18, 4)]
    d.path(rpoly(pts), d.grad("tan_h"), OUTLINE, 2.2)
    d.path(rpoly([(x0 - 4, top - 2), (x0 + 56, top - 2), (x0 + 56, top + 16), (x0 - 4, top + 16)], 3), d.grad("blk_l"), OUTLINE, 1.8)
    d.screw(x0 + 44, top + 8, 4)
    for i in range(6):
        y = top + 34 + i * 16
        d.line(x0 + 6, y, x0 + 48, y, "#4a3a22", 2.4, 0.55)
        d.line(x0 + 6, y + 2.5, x0 + 48, y + 2.5, "#f4e6c8", 1.2, 0.3)
    d.hl([(x0 + 8, top + 22), (x0 + 10, top + 126)], 2, 0.4, "#f4e6c8")
    d.path(rpoly([(x0 + 4, top + 124), (x0 + 50, top + 122), (x0 + 50, top + 136), (x0 + 6, top + 138)], 5), d.grad("blk_l"), OUTLINE, 1.8)
    return (x0 + 26, top - 2)


def build(root):
    g = Gun("MG6")
    body = g.part("body", 0, None)
    front(body)
    handguard(body)
    stock(body)
    upper(body)
    lower(body)
    guard_and_grip(body)

    trig = g.part("trigger", -1, TRIG, pull_angle=-14.0)
    trigger(trig)

    handle = g.part("handle", 2, None, travel=[-130.0, 0.0])
    g.meta["handle"]["pivot"] = charging_handle(handle)

    rel = g.part("rel_panel", -2, (PORT[0], PORT_Y[0]), travel=[-80.0, 0.0])
    g.chamber("rel_panel", bolt_panel(rel, 80))

    mag_top = ((WELL[0] + WELL[1]) / 2, PORT_Y[1] + 6)
    mag = g.part("magazine", -1, mag_top, out_offset=[0.0, -300.0], out_angle=0.0)
    magazine(mag, *mag_top)

    sel = g.part("selector", 3, LEVER,
                 positions={"safe": {"angle": 0.0, "offset": [0.0, 0.0]},
                            "auto": {"angle": LEVER_STEP, "offset": [0.0, 0.0]},
                            "semi": {"angle": 2 * LEVER_STEP, "offset": [0.0, 0.0]}},
                 position_order=["safe", "auto", "semi"])
    selector(sel)

    fh = g.part("front_handle", 1, None)
    g.meta["front_handle"]["pivot"] = front_handle(fh)

    g.point("muzzle", (MUZZLE_X, CY))
    g.point("ejection_port", ((PORT[0] + PORT[1]) / 2, (PORT_Y[0] + PORT_Y[1]) / 2))
    g.point("eject_dir", [-0.3, 0.95])
    g.hit("trigger", TRIG[0] - 50, SEAM + 20, WELL[0], 372)
    g.hit("handle", PORT[1] + 136, 190, PORT[1] + 206, 236)
    g.hit("magazine", WELL[0] - 6, 344, WELL[1] + 60, 600)
    g.hit("selector", LEVER[0] - 24, LEVER[1] - 24, LEVER[0] + 48, LEVER[1] + 44)
    g.hit("front_handle", 846, 300, 912, 452)
    return g.build(root)
