"""Interface sprites: tool-button icons, the two blurred range backdrops, basic widgets."""

import math
import os

import icon
from svgkit import Doc, circle_d, poly, rpoly

GLYPH = "#eef2f4"
GLYPH_DARK = "#1b2127"


def disc(d, s=96):
    c = s / 2
    d.circle(c, c, c - 3, d.rad([(0, "#2a323a", 0.78), (0.8, "#151a1f", 0.72), (1, "#0b0e11", 0.7)], 0.5, 0.38, 0.62), None, 0)
    d.circle(c, c, c - 3, None, "#dfe6ec", 2.2, 0.75)
    d.circle(c, c, c - 7, None, "#000000", 1.2, 0.35)


def glyph(d, dd, evenodd=False, sw=0.0):
    d.path(dd, GLYPH, GLYPH_DARK if sw else None, sw, evenodd=evenodd)


def icon_fire(d):
    pts = []
    for i in range(16):
        a = -math.pi / 2 + math.pi * i / 8
        r = 30 if i % 2 == 0 else 12
        if i % 4 == 2:
            r = 22
        pts.append((48 + math.cos(a) * r, 48 + math.sin(a) * r))
    glyph(d, poly(pts) + " " + circle_d(48, 48, 6), True)


def icon_reload(d):
    d.path(rpoly([(18, 56), (78, 56), (78, 68), (18, 68)], 6), None, GLYPH, 3.2)
    d.circle(68, 62, 10, GLYPH, None, 0)
    d.circle(68, 62, 4, GLYPH_DARK, None, 0)
    d.path("M72 34 L34 34", None, GLYPH, 5)
    glyph(d, poly([(20, 34), (36, 23), (36, 45)]))


def icon_lock(d):
    """A lever on its pivot pointing at the first of three position marks."""
    px, py = 60, 54
    for a, col in ((150, "#f4f6f8"), (180, "#ff6a4a"), (210, "#ffd050")):
        r = math.radians(a)
        d.circle(px + math.cos(r) * 40, py - math.sin(r) * 40, 5, col, None, 0)
    r = math.radians(150)
    tip = (px + math.cos(r) * 30, py - math.sin(r) * 30)
    n = (math.sin(r) * 5, math.cos(r) * 5)
    glyph(d, rpoly([(px - n[0] * 1.4, py - n[1] * 1.4), (tip[0] - n[0], tip[1] - n[1]), (tip[0] + n[0], tip[1] + n[1]),
                    (px + n[0] * 1.4, py + n[1] * 1.4)], 3))
    d.circle(px, py, 13, GLYPH, None, 0)
    d.circle(px, py, 5, GLYPH_DARK, None, 0)


def icon_clip(d):
    out = "M34 18 L58 18 L60 30 Q64 56 76 74 L56 84 Q42 60 36 32 Z"
    glyph(d, out)
    for y, x0, x1 in ((44, 40, 58), (56, 44, 63), (68, 50, 69)):
        d.line(x0, y, x1, y - 2, GLYPH_DARK, 2.4, 0.8)
    d.path(rpoly([(30, 14), (62, 14), (62, 22), (30, 22)], 2), GLYPH, GLYPH_DARK, 1.5)


def icon_launcher(d):
    glyph(d, rpoly([(12, 30), (84, 30), (84, 38), (12, 38)], 2))
    glyph(d, rpoly([(22, 42), (76, 42), (76, 62), (22, 62)], 6))
    d.circle(76, 52, 6, GLYPH_DARK, None, 0)
    glyph(d, rpoly([(30, 62), (42, 62), (38, 82), (26, 82)], 3))
    d.line(26, 50, 66, 50, GLYPH_DARK, 2, 0.6)


def icon_silencer(d):
    glyph(d, rpoly([(8, 44), (22, 44), (22, 52), (8, 52)], 1))
    glyph(d, rpoly([(20, 36), (86, 36), (86, 60), (20, 60)], 10))
    for x in (34, 48, 62, 76):
        d.line(x, 38, x, 58, GLYPH_DARK, 2.6, 0.7)


def icon_stock(d):
    outer = "M82 32 L82 46 L42 50 L24 70 L14 70 L14 28 L24 28 L38 34 Z"
    hole = "M29 39 L42 41 L33 54 L29 54 Z"
    glyph(d, outer + " " + hole, True)
    d.path("M56 64 Q64 78 76 70", None, GLYPH, 3.5)
    glyph(d, poly([(81, 63), (80, 75), (70, 71)]))


def icon_front_handle(d):
    glyph(d, rpoly([(14, 22), (82, 22), (82, 32), (14, 32)], 2))
    for x in range(20, 80, 10):
        d.line(x, 22, x, 27, GLYPH_DARK, 2, 0.7)
    glyph(d, rpoly([(38, 32), (60, 32), (58, 80), (40, 80)], 6))
    for y in (46, 56, 66):
        d.line(41, y, 57, y, GLYPH_DARK, 2.4, 0.7)


def icon_grenade_fire(d):
    # a 40 mm round nose-up with a small burst off its tip
    glyph(d, "M38 82 L38 52 Q38 30 50 30 Q62 30 62 52 L62 82 Z")
    d.line(38, 56, 62, 56, GLYPH_DARK, 2.6, 0.8)
    d.line(38, 70, 62, 70, GLYPH_DARK, 2, 0.6)
    for a in (-150, -110, -70, -30):
        r = math.radians(a)
        d.line(50 + math.cos(r) * 18, 26 + math.sin(r) * 8, 50 + math.cos(r) * 30, 26 + math.sin(r) * 16, GLYPH, 3.2)


ICONS = [icon_fire, icon_reload, icon_lock, icon_clip, icon_launcher, icon_silencer, icon_stock, icon_front_handle,
         icon_grenade_fire]


def soft(d, cx, cy, rx, ry, color, alpha, core=0.0):
    """A blurred blob: solid to `core`, fading to nothing at its edge."""
    g = d.rad_ellipse([(0, color, alpha), (core, color, alpha), (1, color, 0)], cx, cy, rx, ry)
    d.ellipse(cx, cy, rx, ry, g)


def soft_rect(d, x, y, w, h, color, alpha, blur, r=6.0, steps=9):
    """An out-of-focus rectangle: nested copies whose opacities add up toward the middle."""
    a = 1 - (1 - alpha) ** (1.0 / steps)
    for i in range(steps):
        k = blur * (1 - 2.0 * i / steps)
        d.rect(x - k, y - k, w + 2 * k, h + 2 * k, color, None, 0, r + max(k, 0), a)


def vignette(d, w, h, strength=0.55):
    for (x0, y0, x1, y1), (gx1, gy1, gx2, gy2) in (((0, 0, w, h * 0.3), (0, 0, 0, 1)), ((0, h * 0.7, w, h), (0, 1, 0, 0)),
                                                    ((0, 0, w * 0.22, h), (0, 0, 1, 0)), ((w * 0.78, 0, w, h), (1, 0, 0, 0))):
        g = d.lin([(0, "#000000", strength), (1, "#000000", 0)], gx1, gy1, gx2, gy2)
        d.rect(x0, y0, x1 - x0, y1 - y0, g, None, 0)


def backdrop_outdoor(path):
    w, h = 1920, 1080
    d = Doc()
    d.rect(0, 0, w, 640, d.lin([(0, "#8fb3cf"), (0.55, "#d7d6c4"), (1, "#f2d8aa")], 0, 0, 0, 1), None, 0)
    soft(d, 1480, 170, 620, 420, "#fff4d8", 0.85, 0.05)
    for cx, cy, rx, ry in ((200, 250, 260, 60), (760, 160, 320, 70), (1300, 300, 240, 50)):
        soft(d, cx, cy, rx, ry, "#ffffff", 0.35, 0.2)
    # far tree line as overlapping soft masses, a berm in front of it
    for i, (cx, ry) in enumerate(((80, 120), (300, 150), (520, 110), (760, 160), (1000, 120), (1240, 150), (1480, 110), (1720, 150),
                                   (1900, 120))):
        soft(d, cx, 560, 210, ry, ("#5f6e3c", "#6c7a44", "#56663a")[i % 3], 0.85, 0.35)
    d.rect(0, 560, w, 520, d.lin([(0, "#a68b5c", 0), (0.08, "#a68b5c"), (0.3, "#c7a877"), (1, "#8c6b43")], 0, 0, 0, 1), None, 0)
    soft(d, 960, 600, 1200, 70, "#8a7048", 0.7, 0.3)
    # target frames on their posts along the berm, out of focus
    for x, s in ((330, 0.8), (640, 1.0), (960, 1.1), (1280, 1.0), (1590, 0.8)):
        soft_rect(d, x - 36 * s, 540, 8 * s, 90 * s, "#5a4630", 0.8, 12)
        soft_rect(d, x + 28 * s, 540, 8 * s, 90 * s, "#5a4630", 0.8, 12)
        soft_rect(d, x - 48 * s, 440, 96 * s, 120 * s, "#f3eee2", 0.9, 20)
        soft(d, x, 470, 18 * s, 20 * s, "#2e2a22", 0.55, 0.1)
        soft_rect(d, x - 26 * s, 488, 52 * s, 60 * s, "#2e2a22", 0.45, 16, 18)
    # bokeh from the sun on the foreground, then the bench the gun lies over
    for x, y, r in ((220, 760, 60), (520, 820, 40), (1400, 740, 70), (1700, 860, 50), (1100, 900, 36)):
        soft(d, x, y, r, r, "#fff0c8", 0.22, 0.6)
    d.rect(0, 860, w, 220, d.lin([(0, "#4a3320", 0), (0.35, "#4a3320", 0.65), (1, "#2a1c10", 0.9)], 0, 0, 0, 1), None, 0)
    vignette(d, w, h, 0.45)
    d.save(path, (0, 0, w, h))


def backdrop_indoor(path):
    w, h = 1920, 1080
    vx, vy = 960, 500
    d = Doc()
    d.rect(0, 0, w, h, d.lin([(0, "#1d242c"), (0.42, "#34404c"), (0.55, "#2a333d"), (1, "#10141a")], 0, 0, 0, 1), None, 0)
    # far wall with the lit target lanes
    soft(d, vx, vy, 640, 140, "#8aa0b4", 0.55, 0.2)
    for x in (720, 880, 1040, 1200):
        soft_rect(d, x - 30, vy - 60, 60, 100, "#e6edf2", 0.85, 16)
        soft(d, x, vy - 30, 14, 15, "#1a2026", 0.5, 0.1)
        soft_rect(d, x - 16, vy - 16, 32, 44, "#1a2026", 0.4, 12, 12)
    # lane dividers converging on the far wall, soft-edged
    for k in range(-4, 5):
        if k == 0:
            continue
        x_near = vx + k * 520
        x_far = vx + k * 80
        steps = 8
        a = 1 - (1 - 0.3) ** (1.0 / steps)
        for i in range(steps):
            t = 1 - 2.0 * i / steps
            wf, wn = 8 + 10 * t, 40 + 70 * t
            d.path(poly([(x_far - wf, vy - 120), (x_far + wf, vy - 120), (x_near + wn, h), (x_near - wn, h)]), "#6f8294", None, 0, a)
    # ceiling baffles and their lights, brighter and larger toward the viewer
    for row, (y, s) in enumerate(((80, 1.0), (220, 0.62), (320, 0.4), (390, 0.26))):
        for k in range(-3, 4):
            x = vx + k * 300 * s
            soft(d, x, y, 120 * s, 34 * s, "#eaf4ff", 0.75 - row * 0.1, 0.25)
            soft(d, x, y + 30 * s, 220 * s, 90 * s, "#9fb8d0", 0.18, 0.1)
    # floor sheen under the lanes
    soft(d, vx, 820, 900, 160, "#5a6a7a", 0.35, 0.2)
    soft(d, vx, 640, 500, 50, "#a8bccd", 0.25, 0.2)
    d.rect(0, 880, w, 200, d.lin([(0, "#0b0e12", 0), (1, "#0b0e12", 0.85)], 0, 0, 0, 1), None, 0)
    vignette(d, w, h, 0.6)
    d.save(path, (0, 0, w, h))


def widgets(ui):
    d = Doc()
    d.rect(2, 2, 252, 76, d.lin([(0, "#46525e", 0.95), (0.5, "#2b333c", 0.92), (1, "#1b2128", 0.92)], 0, 0, 0, 1), "#d4dde4", 2.5, 22)
    d.path("M24 8 L232 8", None, "#ffffff", 2, 0.25)
    d.save(os.path.join(ui, "button.svg"), (0, 0, 256, 80))

    d = Doc()
    # Solid: a panel stands over the menu as a dialog, and nothing behind it may show through.
    d.rect(3, 3, 506, 506, d.lin([(0, "#18202a"), (1, "#0b0f14")], 0, 0, 0, 1), "#8c99a4", 2.5, 30)
    d.rect(10, 10, 492, 492, None, "#ffffff", 1.2, 24, 0.08)
    d.save(os.path.join(ui, "panel.svg"), (0, 0, 512, 512))

    # The chooser's description card: the panel's look at its own wide shape, so its corners are
    # not stretched and it keeps a raster of its own beside the panels of other sizes.
    d = Doc()
    d.rect(3, 3, 754, 104, d.lin([(0, "#18202a", 0.88), (1, "#0b0f14", 0.88)], 0, 0, 0, 1), "#8c99a4", 2.5, 18)
    d.rect(9, 9, 742, 92, None, "#ffffff", 1.2, 13, 0.08)
    d.save(os.path.join(ui, "card.svg"), (0, 0, 760, 110))

    for name, on in (("toggle_on", True), ("toggle_off", False)):
        d = Doc()
        track = d.lin([(0, "#3fbf60"), (1, "#23813b")] if on else [(0, "#59626b"), (1, "#353c43")], 0, 0, 0, 1)
        d.rect(4, 18, 56, 28, track, "#0b0e11", 2, 14)
        kx = 46 if on else 18
        d.circle(kx, 32, 12, d.rad([(0, "#ffffff"), (0.7, "#e2e7ea"), (1, "#b4bcc2")], 0.4, 0.35, 0.7), "#0b0e11", 1.6)
        d.save(os.path.join(ui, name + ".svg"), (0, 0, 64, 64))

    d = Doc()
    d.rect(2, 6, 252, 12, "#000000", "#c8d2da", 1.6, 6, 0.55)
    d.rect(2, 6, 252, 12, None, "#c8d2da", 1.6, 6, 0.7)
    d.save(os.path.join(ui, "slider_bg.svg"), (0, 0, 256, 24))
    d = Doc()
    d.rect(2, 6, 252, 12, d.lin([(0, "#ffb24a"), (1, "#e0701c")], 0, 0, 0, 1), None, 0, 6)
    d.save(os.path.join(ui, "slider_fill.svg"), (0, 0, 256, 24))
    d = Doc()
    d.circle(24, 24, 19, d.rad([(0, "#ffffff"), (0.7, "#dfe4e8"), (1, "#aab3ba")], 0.4, 0.35, 0.7), "#0b0e11", 2)
    d.circle(24, 24, 7, None, "#7d8790", 2)
    d.save(os.path.join(ui, "slider_knob.svg"), (0, 0, 48, 48))

    d = Doc()
    disc(d)
    d.path("M70 48 L32 48", None, GLYPH, 8)
    d.path(poly([(22, 48), (42, 32), (42, 64)]), GLYPH, GLYPH, 3)
    d.save(os.path.join(ui, "back.svg"), (0, 0, 96, 96))

    d = Doc()
    d.rect(0, 0, 8, 8, "#ffffff", None, 0)
    d.save(os.path.join(ui, "white.svg"), (0, 0, 8, 8))


def zoom_buttons(ui):
    """The zoom button at steps 0, 1 and 2: a magnifier whose lens holds that many marks of
    magnification beyond the widest view (none, one or two plus signs)."""
    for step in range(3):
        d = Doc()
        disc(d)
        d.circle(42, 42, 19, None, GLYPH, 6)
        d.path("M56 56 L74 74", None, GLYPH, 10)
        for i in range(step):
            x = 42 + (i * 2 - (step - 1)) * 7
            d.path("M%g 42 L%g 42 M%g 36 L%g 48" % (x - 5, x + 5, x, x), None, GLYPH, 3)
        d.save(os.path.join(ui, "zoom%d.svg" % step), (0, 0, 96, 96))


def menu_backdrop(path):
    """The menu's backdrop: a dark range wall with a target board, lit from above, out of focus."""
    w, h = 1920, 1080
    d = Doc()
    d.rect(0, 0, w, h, d.lin([(0, "#141a20"), (0.5, "#262f38"), (1, "#0c1014")], 0, 0, 0, 1), None, 0)
    # wall planks
    for i in range(9):
        y = 80 + i * 110
        d.rect(0, y, w, 3, "#000000", None, 0, 0, 0.25)
        d.rect(0, y + 3, w, 2, "#ffffff", None, 0, 0, 0.04)
    # two lamps and their pools of light
    for x in (560, 1360):
        soft(d, x, 140, 420, 260, "#f4d9a0", 0.22, 0.15)
        soft(d, x, 60, 70, 26, "#fff3d6", 0.8, 0.3)
    # a silhouette target board, blurred
    cx, cy = 1500, 600
    soft_rect(d, cx - 170, cy - 260, 340, 520, "#d9cfb4", 0.16, 18, 10)
    for r, a in ((150, 0.10), (105, 0.12), (60, 0.14), (22, 0.2)):
        soft(d, cx, cy - 40, r, r, "#8a2a1c", a, 0.85)
    # floor and the sandbag line
    d.rect(0, 860, w, 220, d.lin([(0, "#20262c", 0.0), (0.3, "#181d22", 0.9), (1, "#07090b", 1.0)], 0, 0, 0, 1), None, 0)
    for i in range(14):
        soft(d, 70 + i * 140, 900, 90, 38, "#5c5240", 0.5, 0.55)
    vignette(d, w, h, 0.7)
    # Out of focus throughout: a quarter-size raster scaled up looks the same and costs 1/16.
    d.save(path, (0, 0, w, h), raster_scale=0.25)


def menu_widgets(ui):
    """The menu's buttons, arrows, lock overlay and icons, in the tool buttons' style."""
    d = Doc()
    d.rect(2, 2, 252, 76, d.lin([(0, "#e89a3c", 0.97), (0.5, "#b8661e", 0.95), (1, "#7a3f10", 0.95)], 0, 0, 0, 1), "#f6dcb4", 2.5, 22)
    d.path("M24 8 L232 8", None, "#ffffff", 2, 0.3)
    d.save(os.path.join(ui, "button_accent.svg"), (0, 0, 256, 80))

    for name, sign in (("arrow_left", -1), ("arrow_right", 1)):
        d = Doc()
        disc(d)
        c = 48
        glyph(d, poly([(c + sign * 20, c), (c - sign * 12, c - 24), (c - sign * 12, c - 10), (c - sign * 2, c),
                       (c - sign * 12, c + 10), (c - sign * 12, c + 24)]))
        d.save(os.path.join(ui, name + ".svg"), (0, 0, 96, 96))

    # a dark veil with a padlock, laid over a locked gun's picture
    d = Doc()
    d.rect(2, 2, 756, 376, "#05070a", "#e89a3c", 3, 26, 0.72)
    bx, by = 380, 200
    d.path("M%d %d L%d %d Q%d %d %d %d Q%d %d %d %d L%d %d" % (bx - 34, by, bx - 34, by - 36, bx - 34, by - 76, bx, by - 76,
                                                           bx + 34, by - 76, bx + 34, by - 36, bx + 34, by), None, GLYPH, 11)
    d.rect(bx - 58, by - 4, 116, 88, d.lin([(0, "#f2c66a"), (1, "#b8801e")], 0, 0, 0, 1), "#1b2127", 3, 12)
    d.circle(bx, by + 32, 11, GLYPH_DARK, None, 0)
    d.rect(bx - 4, by + 36, 8, 26, GLYPH_DARK, None, 0, 3)
    d.save(os.path.join(ui, "lock_overlay.svg"), (0, 0, 760, 380))

    d = Doc()
    d.path(poly([(8, 34), (20, 22), (30, 32), (54, 8), (64, 20), (30, 54)]), "#6fe08a", "#0b0e11", 2.5)
    d.save(os.path.join(ui, "check.svg"), (0, 0, 64, 64))

    d = Doc()  # a torch with its beam
    d.path(poly([(40, 26), (60, 14), (60, 50), (40, 38)]), "#fff1b8", None, 0, 0.8)
    d.rect(6, 24, 30, 16, GLYPH, "#0b0e11", 2, 4)
    d.rect(34, 20, 8, 24, "#ffd050", "#0b0e11", 2, 2)
    d.save(os.path.join(ui, "torch.svg"), (0, 0, 64, 64))

    def icon(name, draw):
        d = Doc()
        disc(d)
        draw(d)
        d.save(os.path.join(ui, name + ".svg"), (0, 0, 96, 96))

    def star(d):
        pts = [(48 + math.cos(-math.pi / 2 + math.pi * i / 5) * (28 if i % 2 == 0 else 12),
                48 + math.sin(-math.pi / 2 + math.pi * i / 5) * (28 if i % 2 == 0 else 12)) for i in range(10)]
        glyph(d, poly(pts))

    def share(d):
        for x, y in ((30, 48), (64, 28), (64, 68)):
            d.circle(x, y, 9, GLYPH, None, 0)
        d.path("M30 48 L64 28 M30 48 L64 68", None, GLYPH, 5)

    def more(d):
        for x in (28, 48, 68):
            d.circle(x, 48, 7, GLYPH, None, 0)

    def info(d):
        d.circle(48, 27, 7, GLYPH, None, 0)
        d.rect(41, 40, 14, 34, GLYPH, None, 0, 4)

    def leave(d):
        d.path("M34 34 L62 62 M62 34 L34 62", None, GLYPH, 9)

    for name, draw in (("icon_rate", star), ("icon_share", share), ("icon_more", more), ("icon_info", info), ("icon_exit", leave)):
        icon(name, draw)


def build(root):
    menu = os.path.join(root, "scene_gun", "Menu_Guns")
    for i, fn in enumerate(ICONS):
        d = Doc()
        disc(d)
        fn(d)
        d.save(os.path.join(menu, "%02d.svg" % i), (0, 0, 96, 96))
    # the hidden-button placeholder: one fully transparent pixel area so every loader accepts it
    d = Doc()
    d.rect(0, 0, 8, 8, "#000000", None, 0, op=0.0)
    d.save(os.path.join(menu, "xx.svg"), (0, 0, 8, 8))
    backdrop_outdoor(os.path.join(menu, "blur.svg"))
    backdrop_indoor(os.path.join(menu, "blur2.svg"))
    widgets(os.path.join(root, "ui"))
    zoom_buttons(os.path.join(root, "ui"))
    icon.build(os.path.join(root, "ui", "app_icon.svg"))
    menu_widgets(os.path.join(root, "ui"))
    menu_backdrop(os.path.join(root, "ui", "menu_backdrop.svg"))
