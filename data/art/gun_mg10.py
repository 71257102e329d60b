"""MG10: compact 7.62x39 bullpup, full auto, olive polymer shell, long carry handle with a short
rail on it and the charging handle riding under it, 30-round magazine behind the grip with a
witness window, and a selector that slides up and down in a slot above the grip."""

from parts_common import along, barrel, curved_mag_outline, rail, round_side
from rig import Gun
from svgkit import OUTLINE, poly, rect_d, rpoly

TOP = 222
CY = 270
PORT = (112, 210)
PORT_Y = (248, 278)
WELL = (164, 246)
TRIG = (448, 348)
SLOT = (384, 300, 344)  # selector slot: x, top, bottom
SEL_REST = (384, 332)   # knob centre on safe; auto slides it up the slot
SEL_TRAVEL = 26.0
MUZZLE_X = 1084
HANDLE_REST = (566, 212)


def shell(d):
    px0, px1 = PORT
    py0, py1 = PORT_Y
    outer = rpoly([(20, 228, 6), (170, 222, 24), (600, 220, 12), (792, 228, 6), (796, 318, 6), (580, 330, 20), (528, 346, 12),
                   (350, 352, 10), (250, 378, 8), (160, 386, 6), (60, 392, 10), (20, 404, 6)])
    hole = rpoly([(px0, py0, 4), (px1, py0, 4), (px1, py1, 4), (px0, py1, 4)])
    d.path(outer + " " + hole, d.grad("olive"), OUTLINE, 2.4, evenodd=True)
    d.hl([(30, 231), (170, 225), (598, 223), (788, 231)], 2.4, 0.45, "#e4e8c8")
    # lower moulding: a darker band under a ridge that runs the length of the shell
    band = rpoly([(66, 318, 4), (330, 312, 10), (560, 310, 10), (594, 312, 4), (588, 326, 10), (530, 340, 10), (350, 346, 10),
                  (250, 372, 8), (160, 380, 6), (66, 386, 4)])
    d.path(band, d.grad("olive_d"), None, 0, 0.75)
    d.hl([(68, 316), (330, 310), (592, 308)], 1.6, 0.35, "#e4e8c8")
    d.shade([(68, 320), (330, 314), (592, 312)], 1.6, 0.5)
    # panel seams: the receiver insert around the port, the handguard split, the butt cap
    d.path(rpoly([(92, 238), (320, 236), (330, 300), (92, 304)], 10), None, "#20220f", 1.8, 0.7)
    d.path(rpoly([(94, 240), (318, 238), (328, 298), (94, 302)], 9), None, "#b9be93", 1, 0.3)
    d.line(600, 228, 588, 326, "#20220f", 2, 0.7)
    d.line(603, 228, 591, 326, "#b9be93", 1, 0.3)
    d.line(62, 230, 62, 392, "#20220f", 2, 0.6)
    # port lips and the brass deflector bump behind it
    d.shade([(px0 + 2, py0 + 1.5), (px1 - 2, py0 + 1.5)], 2.2, 0.6)
    d.hl([(px0 + 4, py1 + 2.5), (px1 - 4, py1 + 2.5)], 1.6, 0.4, "#e4e8c8")
    d.path(rpoly([(px0 - 22, py0 - 4), (px0 - 6, py0 - 4), (px0 - 6, py1 + 4), (px0 - 22, py1 + 4)], 6), d.grad("olive_d"), OUTLINE, 1.6)
    # handguard vents and screws, sling points, takedown pins
    for i in range(4):
        x = 630 + i * 38
        d.path(rpoly([(x, 262), (x + 24, 262), (x + 20, 300), (x - 4, 300)], 6), "#15170b", None, 0, 0.85)
        d.hl([(x - 2, 301), (x + 19, 301)], 1.2, 0.35, "#e4e8c8")
    d.screw(772, 246, 4.5)
    d.screw(772, 304, 4.5, 100)
    d.pin(300, 360, 3.4)
    d.pin(110, 372, 3.4)
    d.pin(540, 300, 3.4)
    d.path(rpoly([(30, 360), (50, 360), (50, 380), (30, 380)], 6), None, "#15170b", 3, 0.8)
    # selector slot with its safe (white) and auto (red) marks
    x, y0, y1 = SLOT
    d.path(rpoly([(x - 8, y0 - 4), (x + 8, y0 - 4), (x + 8, y1 + 4), (x - 8, y1 + 4)], 7), "#0a0b06", OUTLINE, 1.4)
    d.circle(x + 18, SEL_REST[1], 3, "#e8e8e0", None, 0, 0.9)
    d.circle(x + 18, SEL_REST[1] - SEL_TRAVEL, 3, "#d8402c", None, 0, 0.9)
    # butt pad
    d.path(rpoly([(4, 222, 5), (22, 226, 3), (22, 406, 3), (6, 410, 5)]), d.grad("rubber_h"), OUTLINE, 2)
    for i in range(9):
        d.line(7, 238 + i * 18, 19, 240 + i * 18, "#050505", 1.6, 0.6)


def grip_and_guard(d):
    gpts = [(532, 342), (526, 410), (500, 440), (404, 442)]
    d.path(rpoly(gpts, 18, close=False), None, OUTLINE, 13)
    d.path(rpoly(gpts, 18, close=False), None, d.grad("olive_d"), 9.5)
    pts = [(348, 350, 6), (410, 348, 6), (404, 400, 20), (392, 514, 12), (336, 518, 12), (330, 440, 30), (340, 380, 10)]
    d.path(rpoly(pts), d.grad("olive_h"), OUTLINE, 2.2)
    for i in range(5):
        y = 410 + i * 20
        d.line(338 + i * 0.6, y, 398 - i * 2.2, y - 2, "#20220f", 2.2, 0.5)
        d.line(338 + i * 0.6, y + 2.5, 398 - i * 2.2, y + 0.5, "#c9cea2", 1, 0.3)
    d.hl([(406, 356), (396, 500)], 2, 0.3, "#e4e8c8")


def carry_handle(d):
    # posts, bar, rear aperture, front sight, and a short rail along the top
    for x0, x1 in ((192, 236), (604, 644)):
        d.path(rpoly([(x0, 224, 2), (x0 + 8, 176, 8), (x1 - 4, 176, 8), (x1, 224, 2)]), d.grad("blk"), OUTLINE, 2)
    bar = rpoly([(186, 182, 10), (196, 162, 10), (646, 162, 10), (652, 182, 8), (640, 190, 6), (196, 190, 6)])
    d.path(bar, d.grad("blk"), OUTLINE, 2.2)
    d.hl([(200, 165), (640, 165)], 1.8, 0.4)
    rail(d, 300, 560, 146, 16, 20, "blk")
    d.path(rpoly([(186, 148), (214, 148), (214, 164), (186, 164)], 4), d.grad("blk_l"), OUTLINE, 1.6)
    d.circle(200, 156, 4, "#050506", OUTLINE, 1)
    d.path(rpoly([(630, 150), (646, 150), (648, 164), (628, 164)], 3), d.grad("blk_l"), OUTLINE, 1.6)
    d.path(rect_d(636, 140, 4, 12), d.grad("steel_l_h"), OUTLINE, 1)
    # the slot the charging handle runs in along the shell's top
    d.path(rpoly([(360, 218), (584, 218), (584, 226), (360, 226)], 3), "#0a0b06", OUTLINE, 1.2)


def front(d):
    barrel(d, 790, MUZZLE_X - 68, CY, 13)
    d.path(rpoly([(796, CY - 18), (820, CY - 18), (820, CY + 18), (796, CY + 18)], 3), d.grad("steel_d"), OUTLINE, 1.8)
    d.pin(808, CY, 3)
    # three-prong flash hider
    hx = MUZZLE_X - 70
    d.path(rpoly([(hx, CY - 14), (hx + 22, CY - 14), (hx + 22, CY + 14), (hx, CY + 14)], 3), d.grad("barrel"), OUTLINE, 2)
    for y0 in (CY - 15, CY - 4, CY + 7):
        d.path(rpoly([(hx + 20, y0), (MUZZLE_X, y0 + 1), (MUZZLE_X, y0 + 7), (hx + 20, y0 + 8)], 2), d.grad("barrel"), OUTLINE, 1.6)
    d.line(hx + 6, CY - 14, hx + 6, CY + 14, "#0d0f11", 1.4, 0.6)


def charging_handle(d):
    x, y = HANDLE_REST
    d.path(rpoly([(x - 14, y + 4), (x + 14, y + 4), (x + 14, y + 14), (x - 14, y + 14)], 3), d.grad("steel_l"), OUTLINE, 1.4)
    d.path(rpoly([(x - 10, y + 6), (x - 6, y - 12), (x + 8, y - 14), (x + 12, y + 6)], 5), d.grad("blk_l"), OUTLINE, 1.8)
    for i in range(3):
        d.line(x - 5 + i * 5, y - 8, x - 5 + i * 5, y + 3, "#050506", 1.2, 0.6)
    return (x, y + 8)


def bolt_panel(d, travel):
    px0, px1 = PORT
    py0, py1 = PORT_Y
    y0, y1 = py0 - 6, py1 + 6
    front_x = px1 + 6
    d.path(rect_d(px0 - 8, y0, front_x - px0 + 8, y1 - y0), d.grad("steel_l"), OUTLINE, 1.6)
    d.path(rpoly([(px0 + 6, y0 + 10), (px0 + 44, y0 + 10), (px0 + 52, y0 + 18), (px0 + 52, y1 - 12), (px0 + 6, y1 - 12)], 4),
           "#2a2e33", OUTLINE, 1.2, 0.8)
    d.hl([(px0 - 4, y0 + 4), (front_x - 2, y0 + 4)], 2, 0.5)
    bx = px1 - 36
    d.path(rpoly([(bx, y0 + 12), (front_x, y0 + 12), (front_x, y1 - 9), (bx, y1 - 9)], 4), d.grad("steel"), OUTLINE, 1.4)
    d.circle(bx + 12, y0 + 20, 4, d.grad("steel_l"), OUTLINE, 1)
    d.path(rect_d(front_x, y0, travel + 10, y1 - y0), d.grad("hole"), None, 0)
    round_side(d, front_x + 4, y1 - 11, min(travel + 2, 86), 14)
    return (front_x, y0, front_x + travel + 10, y1)  # the chamber, for the rig


def selector(d):
    x, y = SEL_REST
    d.path(rpoly([(x - 14, y - 10), (x + 14, y - 10), (x + 14, y + 10), (x - 14, y + 10)], 6), d.grad("blk_l"), OUTLINE, 1.8)
    for i in range(3):
        d.line(x - 8, y - 5 + i * 5, x + 8, y - 5 + i * 5, "#050506", 1.4, 0.6)
    d.hl([(x - 10, y - 8), (x + 10, y - 8)], 1.2, 0.45)


def trigger(d):
    tx, ty = TRIG
    p = "M%s %s L%s %s L%s %s Q%s %s %s %s Q%s %s %s %s Q%s %s %s %s Z" % tuple(
        "%.1f" % v for v in (tx - 6, ty - 8, tx + 8, ty - 8, tx + 8, ty + 4, tx + 15, ty + 22, tx + 4, ty + 38, tx - 1, ty + 40,
                             tx - 1, ty + 35, tx + 4, ty + 20, tx - 5, ty + 6))
    d.path(p, d.grad("steel_l_h"), OUTLINE, 1.6)


def magazine(d, top_cx, top_y):
    width, length, radius = 80, 300, 520
    front_e, rear_e, c, theta = curved_mag_outline(top_cx, top_y, width, length, radius)
    d.path(poly(front_e + list(reversed(rear_e))), d.grad("blk_h"), OUTLINE, 2.2)
    round_side(d, top_cx - 30, top_y + 1, 78, 15)
    d.path(poly([(rear_e[0][0] + 2, top_y + 5), (top_cx + 4, top_y + 4), (top_cx + 8, top_y + 11), (rear_e[0][0] + 2, top_y + 12)]),
           d.grad("blk"), OUTLINE, 1.4)
    # smoked witness window along the rear, rounds stacked inside it
    win = [along(c, radius, theta * i / 20, -width * 0.18) for i in range(3, 17)]
    win += [along(c, radius, theta * i / 20, -width * 0.4) for i in range(16, 2, -1)]
    d.path(rpoly(win, 5), "#3a2f12", OUTLINE, 1.2, 0.9)
    for i in range(4, 16):
        p = along(c, radius, theta * i / 20, -width * 0.29)
        d.ellipse(p[0], p[1], 6, 4.5, d.grad("brass"), None, 0, 0.85)
    for j in range(3):
        t = theta * (0.84 + j * 0.04)
        a = along(c, radius, t, width / 2 - 4)
        b = along(c, radius, t, -width / 2 + 4)
        d.line(a[0], a[1], b[0], b[1], "#050506", 2.4, 0.7)
    a = along(c, radius, theta, -width / 2 - 5)
    b = along(c, radius, theta, width / 2 + 5)
    a2 = along(c, radius, theta - 0.05, -width / 2 - 5)
    b2 = along(c, radius, theta - 0.05, width / 2 + 5)
    d.path(rpoly([a2, b2, b, a], 4), d.grad("blk_l"), OUTLINE, 2)
    d.hl([along(c, radius, theta * i / 20, width * 0.42) for i in range(1, 19)], 1.6, 0.3)


def build(root):
    g = Gun("MG10")
    body = g.part("body", 0, None)
    front(body)
    carry_handle(body)
    shell(body)
    grip_and_guard(body)

    trig = g.part("trigger", -1, TRIG, pull_angle=-14.0)
    trigger(trig)

    handle = g.part("handle", 2, None, travel=[-180.0, 0.0])
    g.meta["handle"]["pivot"] = charging_handle(handle)

    rel = g.part("rel_panel", -2, (PORT[0], PORT_Y[0]), travel=[-80.0, 0.0])
    g.chamber("rel_panel", bolt_panel(rel, 80))

    mag_top = ((WELL[0] + WELL[1]) / 2, PORT_Y[1] + 10)
    mag = g.part("magazine", -1, mag_top, out_offset=[0.0, -300.0], out_angle=0.0)
    magazine(mag, *mag_top)

    sel = g.part("selector", 3, SEL_REST,
                 positions={"safe": {"angle": 0.0, "offset": [0.0, 0.0]},
                            "auto": {"angle": 0.0, "offset": [0.0, SEL_TRAVEL]}},
                 position_order=["safe", "auto"])
    selector(sel)

    g.point("muzzle", (MUZZLE_X, CY))
    g.point("ejection_port", ((PORT[0] + PORT[1]) / 2, (PORT_Y[0] + PORT_Y[1]) / 2))
    g.point("eject_dir", [-0.3, 0.95])
    g.hit("trigger", TRIG[0] - 40, 340, 530, 446)
    g.hit("handle", HANDLE_REST[0] - 30, 190, HANDLE_REST[0] + 30, 232)
    g.hit("magazine", WELL[0] - 6, 386, WELL[1] + 70, 640)
    g.hit("selector", SLOT[0] - 26, SLOT[1] - 24, SLOT[0] + 30, SLOT[2] + 20)
    return g.build(root)
