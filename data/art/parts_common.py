"""Drawing pieces several guns share: barrels, strips, grips, curved magazines, rounds."""

import math

from svgkit import OUTLINE, poly, rpoly, rect_d


def barrel(d, x0, x1, cy, r, mat="barrel"):
    """A horizontal round barrel with a top highlight."""
    d.path(rect_d(x0, cy - r, x1 - x0, 2 * r), d.grad(mat), OUTLINE, 2)
    d.hl([(x0 + 3, cy - r * 0.45), (x1 - 3, cy - r * 0.45)], sw=max(1.2, r * 0.18), op=0.35)


def strip(d, pts, width, mat="steel", outline=OUTLINE):
    """A bent flat strip (a trigger guard, a sling loop) as a wide stroke with an outline."""
    dd = poly(pts, close=False)
    d.path(dd, None, outline, width + 3)
    d.path(dd, None, d.grad(mat), width)


def round_strip(d, dd, width, mat="steel", outline=OUTLINE):
    d.path(dd, None, outline, width + 3)
    d.path(dd, None, d.grad(mat), width)


def curved_mag_outline(top_cx, top_y, width, length, radius, steps=24):
    """Front and rear edges of a magazine that bends forward as it goes down."""
    cx, cy = top_cx + radius, top_y
    theta = length / radius
    front, rear = [], []
    for i in range(steps + 1):
        t = theta * i / steps
        for rr, lst in ((radius - width / 2, front), (radius + width / 2, rear)):
            lst.append((cx - rr * math.cos(t), cy + rr * math.sin(t)))
    return front, rear, (cx, cy), theta


def along(center, radius, t, off=0.0):
    """A point on the magazine's bend at angle t, off pixels toward the front edge."""
    cx, cy = center
    rr = radius - off
    return (cx - rr * math.cos(t), cy + rr * math.sin(t))


def round_side(d, x, y, length, dia, bullet_frac=0.38, pointing=1, neck=True):
    """A cartridge lying horizontally, base at x, pointing right (pointing=1) or left (-1)."""
    case_len = length * (1 - bullet_frac)
    r = dia / 2
    s = pointing
    xb = x + s * case_len
    tip = x + s * length
    bullet = "M%s %s C%s %s %s %s %s %s C%s %s %s %s %s %s Z" % tuple(
        "%.1f" % v for v in (xb, y - r * 0.72, xb + s * (length - case_len) * 0.55, y - r * 0.7,
                             tip - s * 2, y - r * 0.25, tip, y,
                             tip - s * 2, y + r * 0.25, xb + s * (length - case_len) * 0.55, y + r * 0.7,
                             xb, y + r * 0.72))
    d.path(bullet, d.grad("copper"), OUTLINE, 1.2)
    neck_x = xb - s * case_len * 0.12
    body = poly([(x, y - r), (neck_x - s * case_len * 0.1, y - r), (neck_x, y - r * 0.74),
                 (xb + s * 1, y - r * 0.74), (xb + s * 1, y + r * 0.74), (neck_x, y + r * 0.74),
                 (neck_x - s * case_len * 0.1, y + r), (x, y + r)])
    d.path(body, d.grad("brass"), OUTLINE, 1.2)
    d.rect(min(x, x + s * 3), y - r * 1.02, 3, r * 2.04, "#8a6420", OUTLINE, 1)


def grain(d, lines, color="#3e1d08", op=0.35, sw=1.4):
    """Wood grain: a few long soft curves, each a list of points joined by smooth segments."""
    for pts in lines:
        if len(pts) < 3:
            d.polyline(pts, color, sw, op)
            continue
        s = "M%.1f %.1f" % pts[0]
        for i in range(1, len(pts) - 1):
            mx = (pts[i][0] + pts[i + 1][0]) / 2
            my = (pts[i][1] + pts[i + 1][1]) / 2
            s += " Q%.1f %.1f %.1f %.1f" % (pts[i][0], pts[i][1], mx, my)
        s += " L%.1f %.1f" % pts[-1]
        d.path(s, None, color, sw, op)


def rail(d, x0, x1, y_top, height=14, pitch=20, mat="blk"):
    """A picatinny rail seen from the side: a base with raised teeth."""
    base = y_top + height * 0.45
    d.path(rect_d(x0, base, x1 - x0, height * 0.55), d.grad(mat), OUTLINE, 1.6)
    x = x0 + 4
    while x + pitch * 0.55 <= x1 - 3:
        d.path(rpoly([(x, base + 1), (x, y_top + 1), (x + pitch * 0.55, y_top + 1), (x + pitch * 0.55, base + 1)], 1.5),
               d.grad(mat), OUTLINE, 1.4)
        d.hl([(x + 1.5, y_top + 2.5), (x + pitch * 0.55 - 1.5, y_top + 2.5)], 1.2, 0.35)
        x += pitch


def knurl(d, x0, y0, x1, y1, step=6, color="#0b0c0d", op=0.5):
    """Short diagonal lines for a gripping surface inside the box."""
    x = x0
    while x < x1:
        d.line(x, y1, min(x + (y1 - y0) * 0.5, x1), y0, color, 1.2, op)
        x += step
