"""MG7: 7.62x39 rifle, semi and full auto, underfolding steel stock (its own part), laminated
handguard, bakelite grip and 30-round magazine, slant brake, three-position lever."""

from parts_ak import (AK, bolt_panel, charging_handle, curved_magazine, front_end, grip, grip_strip_guard, handguards,
                      rear_sight, receiver, selector_lever, trigger_blade)
from rig import Gun
from svgkit import OUTLINE, rect_d, rpoly

LEVER_STEP = -7.0  # each notch down: safe, auto, semi
HINGE = (346, 294)


def strut(d, x0, y0, x1, y1, w=12):
    d.path(rpoly([(x0, y0 - w / 2), (x1, y1 - w / 2), (x1, y1 + w / 2), (x0, y0 + w / 2)], 3), d.grad("steel"), OUTLINE, 1.8)
    d.line(x0 - 8, y0, x1 + 10, y1, "#14171a", 2.2, 0.6)
    d.hl([(x0 - 6, y0 - w / 2 + 2), (x1 + 6, y1 - w / 2 + 2)], 1.4, 0.45)


def folding_stock(d):
    hx, hy = HINGE
    strut(d, 340, 214, 48, 224)
    strut(d, hx, hy + 1, 48, 298)
    # butt plate: stamped, shoulder curve at the back, riveted to both struts
    plate = rpoly([(50, 206, 6), (36, 204, 6), (28, 230, 20), (26, 280, 20), (34, 308, 6), (50, 308, 6), (54, 256, 30)])
    d.path(plate, d.grad("steel_h"), OUTLINE, 2)
    d.hl([(38, 212), (33, 240), (32, 276), (38, 300)], 1.6, 0.4)
    d.rivet(44, 224, 3.6)
    d.rivet(44, 297, 3.6)
    # hinge knuckle and the latch at the top of the receiver's rear
    d.circle(hx, hy, 11, d.grad("steel_l"), OUTLINE, 1.8)
    d.pin(hx, hy, 3.6)
    d.path(rpoly([(332, 206), (352, 206), (352, 222), (332, 222)], 3), d.grad("steel_l"), OUTLINE, 1.6)


def cleaning_rod(d, x0, x1, y):
    d.path(rpoly([(x0, y - 3), (x1, y - 3), (x1, y + 3), (x0, y + 3)], 2), d.grad("steel_l"), OUTLINE, 1.4)
    d.path(rpoly([(x1 - 4, y - 6), (x1 + 6, y - 6), (x1 + 6, y + 5), (x1 - 4, y + 5)], 2), d.grad("steel"), OUTLINE, 1.4)


def build(root):
    k = AK()
    g = Gun("MG7")
    body = g.part("body", 0, None)
    cy = k.top + 62
    muzzle_x = 1232
    gb, fs = 900, 1110
    cleaning_rod(body, gb + 30, fs + 40, cy + 23)
    front_end(body, k, 790, muzzle_x, cy, gb=gb, fs=fs, r=14, brake="slant")
    body.path(rpoly([(fs + 8, cy + 20), (fs + 34, cy + 20), (fs + 30, cy + 36), (fs + 12, cy + 36)], 3), body.grad("steel_d"), OUTLINE, 1.6)
    handguards(body, k, 716, gb, up_x0=800, mat="lam")
    # the stock's hinge seat on the rear trunnion
    body.path(rpoly([(326, 212), (342, 208), (342, 298), (330, 302)], 4), body.grad("steel_d"), OUTLINE, 2)
    receiver(body, k)
    rear_sight(body, k.x1, k.top - 4)
    grip(body, k, mat="plum")
    grip_strip_guard(body, k)

    trig = g.part("trigger", -1, k.trig, pull_angle=-14.0)
    trigger_blade(trig, k)

    handle = g.part("handle", 2, None, travel=[-100.0, 0.0])
    g.meta["handle"]["pivot"] = charging_handle(handle, k)

    rel = g.part("rel_panel", -2, (k.port[0], k.port_y[0]), travel=[-92.0, 0.0])
    g.chamber("rel_panel", bolt_panel(rel, k, 92))

    mag_top = ((k.well[0] + k.well[1]) / 2, k.port_y[1] + 6)
    mag = g.part("magazine", -1, mag_top, out_offset=[0.0, -300.0], out_angle=0.0)
    curved_magazine(mag, *mag_top, length=300, radius=430, mat="plum")

    sel = g.part("selector", 3, k.lever_pivot,
                 positions={"safe": {"angle": 0.0, "offset": [0.0, 0.0]},
                            "auto": {"angle": LEVER_STEP, "offset": [0.0, 0.0]},
                            "semi": {"angle": 2 * LEVER_STEP, "offset": [0.0, 0.0]}},
                 position_order=["safe", "auto", "semi"])
    selector_lever(sel, k)

    stock = g.part("stock", 4, HINGE, fold_angle=180.0)
    folding_stock(stock)

    g.point("muzzle", (muzzle_x, cy))
    g.point("ejection_port", ((k.port[0] + k.port[1]) / 2, (k.port_y[0] + k.port_y[1]) / 2))
    g.point("eject_dir", [-0.3, 0.95])
    g.hit("trigger", k.trig[0] - 60, k.bot - 6, k.well[0] + 6, k.bot + 80)
    g.hit("handle", k.port[1] - 20, k.cover_bot - 24, k.port[1] + 44, k.cover_bot + 22)
    g.hit("magazine", k.well[0] - 4, k.bot, k.well[1] + 60, k.bot + 280)
    g.hit("selector", k.lever_pivot[0] - 14, k.lever_pivot[1] - 16, k.lever_pivot[0] + 250, k.lever_pivot[1] + 44)
    g.hit("stock", 24, 200, 330, 312)
    return g.build(root)
