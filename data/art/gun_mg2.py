"""MG2: 12.7x99 heavy machine gun on a low tripod: a long riveted box receiver with spade grips and
a butterfly trigger on the back plate, a perforated barrel support, a heavy barrel with its carry
handle, a drag handle along the side, and a 50-round belt that sags from the feed tray into a
steel box on an arm under the barrel."""

from parts_common import barrel, round_side
from parts_heavy import BELT_SIZE, ammo_box, belt_points, belt_round, box_bracket, feed_cover, heavy_tripod
from rig import Gun, rotate_pts
from svgkit import OUTLINE, circle_d, poly, rect_d, rpoly

X0, X1 = 150, 580     # receiver, back plate to trunnion
TOP, BOT = 250, 392   # receiver side plate
CY = 296              # bore line
COVER = (250, 540, 214)  # feed cover: x0, x1, top (it closes on TOP)
PORT = (312, 402)
PORT_Y = (318, 352)
SLOT_Y = 372          # the drag handle's slot, low along the side
HANDLE_REST = (420, SLOT_Y)
HANDLE_TRAVEL = 170.0
TRIG = (96, 332)      # butterfly trigger pivot, between the grips
LEVER = (186, 292)    # bolt latch lever on the back of the side plate
LEVER_AUTO = -35.0
MUZZLE_X = 1330
TRAY = (500, 262)     # where the first round enters under the cover
HEAD = (430, 420)     # tripod head under the cradle
BOX = (720, 540, 250, 150)


def back_plate_and_grips(d):
    # two spade grips on arms off the back plate; the far one darker and a little higher
    for dy, mat in ((-8, "blk"), (0, "wood")):
        for y in (262 + dy, 356 + dy):
            d.path(rpoly([(X0 + 4, y - 8), (60, y - 10), (60, y + 10), (X0 + 4, y + 8)], 5), d.grad("steel_d"), OUTLINE, 1.8)
        grip = rpoly([(34, 250 + dy, 10), (72, 246 + dy, 8), (78, 320 + dy, 18), (72, 376 + dy, 8), (34, 380 + dy, 10), (28, 316 + dy, 16)])
        d.path(grip, d.grad(mat + "_h" if mat == "wood" else mat), OUTLINE, 2.2)
        if mat == "wood":
            for i in range(7):
                y = 270 + i * 14
                d.line(34, y, 72, y - 2, "#3e1d08", 1.8, 0.45)
            d.hl([(38, 256), (36, 372)], 2, 0.35, "#f0c890")
            d.path(rpoly([(40, 240), (66, 238), (66, 252), (40, 254)], 4), d.grad("steel"), OUTLINE, 1.6)
            d.path(rpoly([(40, 374), (66, 372), (66, 388), (40, 390)], 4), d.grad("steel"), OUTLINE, 1.6)
    # the back plate with its buffer housing
    d.path(rpoly([(X0 - 22, TOP - 12, 8), (X0 + 8, TOP - 12, 4), (X0 + 8, BOT + 10, 4), (X0 - 22, BOT + 10, 8)]), d.grad("steel_h"), OUTLINE, 2.2)
    d.path(rpoly([(X0 - 44, 296), (X0 - 20, 296), (X0 - 20, 346), (X0 - 44, 346)], 8), d.grad("steel"), OUTLINE, 1.8)
    d.screw(X0 - 8, TOP + 4, 5)
    d.screw(X0 - 8, BOT - 6, 5, 110)


def receiver(d):
    px0, px1 = PORT
    py0, py1 = PORT_Y
    outer = rpoly([(X0, TOP, 3), (X1, TOP, 3), (X1, BOT, 3), (X0, BOT, 3)])
    hole = rpoly([(px0, py0, 4), (px1, py0, 4), (px1, py1, 4), (px0, py1, 4)])
    d.path(outer + " " + hole, d.grad("park"), OUTLINE, 2.4, evenodd=True)
    d.hl([(X0 + 4, TOP + 3), (X1 - 4, TOP + 3)], 1.8, 0.4, "#d8dccc")
    d.shade([(X0 + 4, BOT - 3), (X1 - 4, BOT - 3)], 2.2, 0.6)
    # side plate seams, the trunnion block and the rivet rows that hold them
    d.path(rpoly([(X1 - 96, TOP + 6), (X1 - 6, TOP + 6), (X1 - 6, BOT - 6), (X1 - 96, BOT - 6)], 4), d.grad("park"), OUTLINE, 1.6)
    d.hl([(X1 - 92, TOP + 9), (X1 - 10, TOP + 9)], 1.4, 0.35, "#d8dccc")
    for x in range(X0 + 20, X1 - 100, 32):
        d.rivet(x, TOP + 12, 3.4)
        d.rivet(x, BOT - 12, 3.4)
    for y in (TOP + 24, CY + 12, BOT - 24):
        d.rivet(X1 - 20, y, 3.8)
        d.rivet(X1 - 80, y, 3.8)
    # the port's depth, and the slot the drag handle runs in
    d.shade([(px0 + 2, py0 + 1.5), (px1 - 2, py0 + 1.5)], 2.2, 0.6)
    d.hl([(px0 + 4, py1 + 2.5), (px1 - 4, py1 + 2.5)], 1.6, 0.45, "#d8dccc")
    x_rear = HANDLE_REST[0] - HANDLE_TRAVEL - 14
    d.path(rpoly([(x_rear, SLOT_Y - 5), (HANDLE_REST[0] + 14, SLOT_Y - 5), (HANDLE_REST[0] + 14, SLOT_Y + 5), (x_rear, SLOT_Y + 5)], 4),
           "#0a0b09", OUTLINE, 1.2)
    # bolt latch detents behind the lever: safe (white), auto (red)
    for a, col in ((0, "#e8e8e0"), (LEVER_AUTO, "#d8402c")):
        (mx, my), = rotate_pts([(LEVER[0] + 40, LEVER[1])], LEVER[0], LEVER[1], a)
        d.circle(mx, my, 3, col, None, 0, 0.9)
    # cradle lugs under the receiver: the pintle bolts it to the tripod head
    d.path(rpoly([(HEAD[0] - 56, BOT - 2), (HEAD[0] + 56, BOT - 2), (HEAD[0] + 46, BOT + 22), (HEAD[0] - 46, BOT + 22)], 5), d.grad("steel_d"),
           OUTLINE, 2)
    d.pin(HEAD[0] - 30, BOT + 10, 4)
    d.pin(HEAD[0] + 30, BOT + 10, 4)
    # the feed tray's mouth on the near side, where the belt goes in under the cover
    d.path(rpoly([(TRAY[0] - 56, TOP - 2), (TRAY[0] + 56, TOP - 2), (TRAY[0] + 52, TOP + 22), (TRAY[0] - 52, TOP + 22)], 4), d.grad("steel"),
           OUTLINE, 1.8)
    d.path(rect_d(TRAY[0] - 46, TOP + 4, 92, 12), d.grad("hole"), None, 0)
    # rear sight: a folding leaf on its base at the back of the cover
    d.path(poly([(X0 + 36, TOP - 14), (X0 + 44, TOP - 58), (X0 + 56, TOP - 58), (X0 + 58, TOP - 14)]), d.grad("steel_l_h"), OUTLINE, 1.6)
    d.path(rect_d(X0 + 42, TOP - 48, 14, 6), "#0a0b0c", None, 0)
    d.path(rpoly([(X0 + 16, TOP - 18), (X0 + 74, TOP - 18), (X0 + 74, TOP + 1), (X0 + 16, TOP + 1)], 3), d.grad("steel"), OUTLINE, 1.8)
    d.pin(X0 + 62, TOP - 9, 2.6)


def barrel_support(d):
    # the barrel runs the length; the support sleeve around its rear half shows it through the holes
    barrel(d, X1, MUZZLE_X - 50, CY, 15)
    x0, x1, r = X1, X1 + 210, 30
    holes = " ".join(circle_d(x0 + 30 + i * 30, CY + dy, 8) for i in range(6) for dy in (-12, 12))
    d.path(rect_d(x0, CY - r, x1 - x0, 2 * r) + " " + holes, d.grad("park"), OUTLINE, 2.2, evenodd=True)
    d.hl([(x0 + 4, CY - r + 5), (x1 - 4, CY - r + 5)], 1.8, 0.45, "#d8dccc")
    for i in range(6):
        for dy in (-12, 12):
            d.hl([(x0 + 24 + i * 30, CY + dy + 6), (x0 + 36 + i * 30, CY + dy + 6)], 1.2, 0.35, "#d8dccc")
    d.path(rpoly([(x1 - 10, CY - r - 6), (x1 + 14, CY - r - 6), (x1 + 14, CY + r + 6), (x1 - 10, CY + r + 6)], 4), d.grad("steel"), OUTLINE, 2)
    d.screw(x1 + 2, CY + r - 4, 4)
    # front sight post on the support's front band
    d.path(poly([(x1 - 8, CY - r - 6), (x1 - 2, CY - r - 38), (x1 + 8, CY - r - 38), (x1 + 12, CY - r - 6)]), d.grad("steel_l_h"), OUTLINE, 1.6)


def barrel_handle(d):
    """The carry handle clamped on the heavy barrel, for a hot barrel change."""
    cx = X1 + 330
    d.path(rpoly([(cx - 16, CY - 22), (cx + 16, CY - 22), (cx + 16, CY + 22), (cx - 16, CY + 22)], 5), d.grad("steel"), OUTLINE, 2)
    d.pin(cx, CY + 10, 3.4)
    loop = [(cx - 8, CY - 22), (cx - 30, CY - 70), (cx + 90, CY - 76), (cx + 96, CY - 20)]
    d.path(rpoly(loop, 24, close=False), None, OUTLINE, 16)
    d.path(rpoly(loop, 24, close=False), None, d.grad("blk_l"), 12)
    d.path(rpoly([(cx - 16, CY - 80), (cx + 80, CY - 84), (cx + 82, CY - 64), (cx - 14, CY - 60)], 8), d.grad("wood_d"), OUTLINE, 1.8)
    d.hl([(cx - 10, CY - 78), (cx + 76, CY - 82)], 1.4, 0.3, "#f0c890")
    d.path(rpoly([(cx + 86, CY - 22), (cx + 106, CY - 22), (cx + 106, CY + 22), (cx + 86, CY + 22)], 5), d.grad("steel"), OUTLINE, 2)


def muzzle(d):
    x = MUZZLE_X - 60
    d.path(rpoly([(x, CY - 17), (x + 20, CY - 17), (x + 20, CY + 17), (x, CY + 17)], 3), d.grad("barrel"), OUTLINE, 2)
    d.path(poly([(x + 20, CY - 14), (MUZZLE_X, CY - 20), (MUZZLE_X, CY + 20), (x + 20, CY + 14)]), d.grad("barrel"), OUTLINE, 2)
    d.path(rect_d(MUZZLE_X - 4, CY - 18, 4, 36), "#0c0d0f", None, 0)
    d.line(x + 10, CY - 17, x + 10, CY + 17, "#0d0f11", 1.4, 0.6)


def drag_handle(d):
    x, y = HANDLE_REST
    d.path(rpoly([(x - 16, y - 6), (x + 16, y - 6), (x + 16, y + 6), (x - 16, y + 6)], 3), d.grad("steel_l"), OUTLINE, 1.4)
    d.path(rpoly([(x - 8, y - 2), (x + 8, y - 2), (x + 12, y + 38), (x - 12, y + 38)], 4), d.grad("steel_h"), OUTLINE, 1.8)
    d.path(rpoly([(x - 22, y + 30), (x + 22, y + 30), (x + 22, y + 52), (x - 22, y + 52)], 10), d.grad("blk_l"), OUTLINE, 2)
    for i in range(4):
        d.line(x - 12 + i * 8, y + 34, x - 12 + i * 8, y + 48, "#050506", 1.2, 0.55)
    return (x, y)


def bolt_panel(d, travel):
    px0, px1 = PORT
    py0, py1 = PORT_Y
    y0, y1 = py0 - 6, py1 + 6
    front = px1 + 6
    d.path(rect_d(px0 - 10, y0, front - px0 + 10, y1 - y0), d.grad("steel_l"), OUTLINE, 1.6)
    d.hl([(px0 - 6, y0 + 4), (front - 2, y0 + 4)], 2, 0.5)
    d.path(rpoly([(px0 + 8, y0 + 10), (px0 + 44, y0 + 10), (px0 + 44, y1 - 10), (px0 + 8, y1 - 10)], 4), "#2a2e33", OUTLINE, 1.2, 0.8)
    d.circle(px1 - 22, (y0 + y1) / 2, 6, d.grad("steel"), OUTLINE, 1.2)
    d.path(rect_d(front, y0, travel + 10, y1 - y0), d.grad("hole"), None, 0)
    round_side(d, front + 4, (y0 + y1) / 2, min(travel + 4, 90), 15)


def lever(d):
    px, py = LEVER
    d.circle(px, py, 11, d.grad("steel_l"), OUTLINE, 1.8)
    d.path(rpoly([(px, py - 6, 4), (px + 34, py - 5, 3), (px + 40, py, 5), (px + 34, py + 5, 3), (px, py + 6, 4)]), d.grad("steel_l"), OUTLINE, 1.6)
    d.circle(px, py, 4, "#121416", OUTLINE, 1)


def butterfly_trigger(d):
    tx, ty = TRIG
    d.path(rpoly([(tx - 5, ty + 4), (tx + 5, ty + 4), (tx + 5, ty - 40), (tx - 5, ty - 40)], 3), d.grad("steel_l_h"), OUTLINE, 1.6)
    d.path(rpoly([(tx - 4, ty - 40), (tx + 26, ty - 52), (tx + 30, ty - 30), (tx + 2, ty - 22)], 8), d.grad("steel_l"), OUTLINE, 1.8)
    d.pin(tx, ty, 3.4)


def build(root):
    g = Gun("MG2")
    body = g.part("body", 0, None)
    barrel_support(body)
    muzzle(body)
    barrel_handle(body)
    back_plate_and_grips(body)
    receiver(body)

    mount = g.part("mount", -4, HEAD)
    bx, by, bw, bh = BOX
    heavy_tripod(mount, HEAD, (1010, 700), (60, 690), (300, 664), tie=(X0 + 40, BOT + 14))
    box_bracket(mount, 820, 566, bx + bw - 30, by + bh + 8)

    trig = g.part("trigger", -1, TRIG, pull_angle=-14.0)
    butterfly_trigger(trig)

    handle = g.part("handle", 2, None, travel=[-HANDLE_TRAVEL, 0.0])
    g.meta["handle"]["pivot"] = drag_handle(handle)

    rel = g.part("rel_panel", -2, (PORT[0], PORT_Y[0]), travel=[-84.0, 0.0])
    bolt_panel(rel, 84)

    sel = g.part("selector", 3, LEVER,
                 positions={"safe": {"angle": 0.0, "offset": [0.0, 0.0]},
                            "auto": {"angle": LEVER_AUTO, "offset": [0.0, 0.0]}},
                 position_order=["safe", "auto"])
    lever(sel)

    cover = g.part("feed_cover", 3, (COVER[0] + 10, COVER[2] + 14))
    feed_cover(cover, COVER[0], COVER[1], COVER[2], TOP + 2, mat="park")

    box = g.part("belt_box", 4, (bx + bw / 2, by), out_offset=[30.0, -90.0], out_angle=-12.0)
    ammo_box(box, bx, by, bw, bh, mouth="rear")

    pts = belt_points([TRAY, (504, 400), (516, 540), (560, 630), (630, 652), (680, 636), (712, 614), (744, 606), (770, 606)], 4)
    belt_round(g.belt(1, pts, BELT_SIZE, [0.5, 0.37]))

    g.point("muzzle", (MUZZLE_X, CY))
    g.point("ejection_port", ((PORT[0] + PORT[1]) / 2, (PORT_Y[0] + PORT_Y[1]) / 2))
    g.point("eject_dir", [0.15, -0.98])
    g.point("link_port", (COVER[1] - 10, TOP + 10))
    g.point("link_dir", [0.45, 0.9])
    g.hit("trigger", 20, 236, 130, 392)
    g.hit("handle", HANDLE_REST[0] - 34, SLOT_Y - 10, HANDLE_REST[0] + 34, SLOT_Y + 60)
    g.hit("belt_box", bx - 24, by - 20, bx + bw + 16, by + bh + 6)
    g.hit("selector", LEVER[0] - 20, LEVER[1] - 40, LEVER[0] + 52, LEVER[1] + 20)
    return g.build(root)
