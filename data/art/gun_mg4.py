"""MG4: light machine gun, 7.62x39, long heavy barrel with a folded bipod, wooden furniture,
50-round curved steel magazine, two-position lever."""

from parts_ak import (AK, bolt_panel, charging_handle, curved_magazine, front_end, grip, grip_strip_guard, handguards, rear_sight, receiver,
                      selector_lever, trigger_blade)
from parts_common import grain
from rig import Gun
from svgkit import OUTLINE, rpoly

LEVER_AUTO = 7.0  # the lever is drawn on safe, one notch down; auto lifts it level


def wood_stock(d, k):
    top, bot = k.top, k.bot
    pts = [(k.x0 + 4, top + 8, 4), (160, top + 22, 40), (14, top + 30, 6), (4, top + 36, 3), (4, top + 192, 3),
           (16, top + 198, 6), (120, top + 194, 30), (170, top + 184, 30), (200, top + 150, 26), (236, bot + 20, 30),
           (280, bot + 2, 20), (k.x0 + 4, bot - 4, 3)]
    d.path(rpoly(pts), d.grad("wood"), OUTLINE, 2.2)
    grain(d, [[(330, top + 24), (240, top + 34), (150, top + 48), (40, top + 62)],
              [(320, top + 50), (230, top + 62), (120, top + 92), (30, top + 110)],
              [(300, bot - 14), (230, bot + 6), (180, top + 150), (120, top + 168), (30, top + 170)],
              [(200, top + 110), (130, top + 128), (40, top + 140)]])
    d.hl([(k.x0 - 4, top + 12), (160, top + 26), (30, top + 34)], 2.4, 0.35, "#f0c890")
    # butt plate with screws, sling swivel under the wrist
    d.path(rpoly([(0, top + 34), (12, top + 30), (12, top + 198), (0, top + 194)], 3), d.grad("steel_h"), OUTLINE, 1.8)
    d.screw(30, top + 60, 5)
    d.screw(30, top + 170, 5, 110)


def bipod(d, cy, clamp_x=1196, tail_x=1000, far=False):
    """Bipod legs folded back under the barrel; the far leg sits a little higher and darker."""
    hinge = (clamp_x + 14, cy + 28)
    off = -6 if far else 0
    mat = "steel_d" if far else "steel"
    leg = rpoly([(hinge[0] + 4, hinge[1] - 8 + off, 6), (tail_x + 24, hinge[1] - 2 + off, 3), (tail_x + 24, hinge[1] + 12 + off, 3),
                 (hinge[0] + 4, hinge[1] + 8 + off, 6)])
    d.path(leg, d.grad(mat), OUTLINE, 1.8)
    if not far:
        d.hl([(hinge[0], hinge[1] - 3), (tail_x + 26, hinge[1] + 4)], 1.4, 0.4)
        foot = rpoly([(tail_x, hinge[1] - 2), (tail_x + 30, hinge[1] + 2), (tail_x + 30, hinge[1] + 16), (tail_x - 2, hinge[1] + 14)], 4)
        d.path(foot, d.grad("steel_d"), OUTLINE, 1.8)
        for i in range(3):
            d.line(tail_x + 6 + i * 8, hinge[1] + 3, tail_x + 4 + i * 8, hinge[1] + 13, "#0b0c0d", 1.2, 0.6)
        d.path(rpoly([(clamp_x, cy - 19), (clamp_x + 30, cy - 19), (clamp_x + 30, cy + 24), (clamp_x, cy + 24)], 3),
               d.grad("steel"), OUTLINE, 2)
        d.circle(hinge[0], hinge[1], 10, d.grad("steel_l"), OUTLINE, 1.6)
        d.pin(hinge[0], hinge[1], 3)
        d.line(clamp_x + 15, cy - 17, clamp_x + 15, cy + 12, "#0d0f11", 1.2, 0.6)


def build(root):
    k = AK()
    g = Gun("MG4")
    body = g.part("body", 0, None)
    cy = k.top + 62
    muzzle_x = 1396
    bipod(body, cy, far=True)
    front_end(body, k, 790, muzzle_x, cy)
    handguards(body, k, 716, 966)
    wood_stock(body, k)
    receiver(body, k)
    rear_sight(body, k.x1, k.top - 4)
    grip(body, k)
    grip_strip_guard(body, k)
    bipod(body, cy)

    trig = g.part("trigger", -1, k.trig, pull_angle=-14.0)
    trigger_blade(trig, k)

    handle = g.part("handle", 2, None, travel=[-100.0, 0.0])
    g.meta["handle"]["pivot"] = charging_handle(handle, k)

    rel = g.part("rel_panel", -2, (k.port[0], k.port_y[0]), travel=[-92.0, 0.0])
    g.chamber("rel_panel", bolt_panel(rel, k, 92))

    mag_top = ((k.well[0] + k.well[1]) / 2, k.port_y[1] + 6)
    mag = g.part("magazine", -1, mag_top, out_offset=[0.0, -320.0], out_angle=0.0)
    curved_magazine(mag, *mag_top)

    sel = g.part("selector", 3, k.lever_pivot,
                 positions={"safe": {"angle": 0.0, "offset": [0.0, 0.0]},
                            "auto": {"angle": LEVER_AUTO, "offset": [0.0, 0.0]}},
                 position_order=["safe", "auto"])
    selector_lever(sel, k, drawn_angle=-LEVER_AUTO)

    g.point("muzzle", (muzzle_x, cy))
    g.point("ejection_port", ((k.port[0] + k.port[1]) / 2, (k.port_y[0] + k.port_y[1]) / 2))
    g.point("eject_dir", [-0.3, 0.95])
    g.hit("trigger", k.trig[0] - 60, k.bot - 6, k.well[0] + 6, k.bot + 80)
    g.hit("handle", k.port[1] - 20, k.cover_bot - 24, k.port[1] + 44, k.cover_bot + 22)
    g.hit("magazine", k.well[0] - 4, k.bot, k.well[1] + 70, k.bot + 350)
    g.hit("selector", k.lever_pivot[0] - 14, k.lever_pivot[1] - 16, k.lever_pivot[0] + 250, k.lever_pivot[1] + 44)
    return g.build(root)
