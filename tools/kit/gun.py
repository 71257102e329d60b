"""Turns a gun's rig (what its art script writes) and its description into its template and clips.

The rig gives every position and pose, in pixels (100 a world unit); the description gives what is
the gun's own: the behaviour on each working part with its fields, the hit areas a finger works,
the scale, the counter's capacity, and belts. The layout here is the magazine-fed family's: body,
optional stock or front handle, trigger, handle with the bolt panel, magazine, selector, the shared
effects and the round counter, in that order.
"""

import math

from description import KitError

PPU = 100.0
CHAMBER_COLOR = [0.05, 0.055, 0.06, 1]
WHITE_PX = 8  # ui/white is an 8-pixel square


def units(v):
    return round(v / PPU, 4)


def vec(p):
    return [units(p[0]), units(p[1])]


def sub(a, b):
    return [a[0] - b[0], a[1] - b[1]]


class Gun:
    """One description being built; `fields` is the registry's class → field names, or None."""

    ROLES = ("trigger", "handle", "feed", "selector", "counter")
    WORDS = {"gun", "scale", "effects", "stock", "front_handle", "belt"} | set(ROLES)

    def __init__(self, statements, rig, effects, fields):
        self.rig = rig
        self.effects_lib = effects
        self.fields = fields
        self.name = None
        self.scale = 1.0
        self.roles = {}
        self.extras = {}
        self.effects = None
        self.belts = []
        self.clips = {}
        for s in statements:
            self.take(s)
        first = statements[0] if statements else None
        if not self.name:
            raise KitError("%s: no \"gun NAME\" line" % (first.where if first else "description"))
        for role in self.ROLES:
            if role not in self.roles:
                raise KitError("%s: %s: no \"%s\" line" % (first.where, self.name, role))

    # -- reading the description ------------------------------------------------------------
    def take(self, s):
        if s.word not in self.WORDS:
            raise s.error("unknown statement \"%s\" (known: %s)" % (s.word, ", ".join(sorted(self.WORDS))))
        if s.word == "gun":
            if len(s.words) != 2:
                raise s.error("write \"gun NAME\"")
            self.name = s.words[1]
        elif s.word == "scale":
            v = s.value()
            if not isinstance(v, (int, float)) or isinstance(v, bool) or v <= 0:
                raise s.error("scale must be a positive number")
            self.scale = float(v)
        elif s.word == "effects":
            if len(s.words) != 2 or s.words[1] not in self.effects_lib:
                raise s.error("unknown effects \"%s\" (known: %s)" % (s.rest, ", ".join(sorted(self.effects_lib))))
            self.effects = (s, self.effects_lib[s.words[1]])
        elif s.word in ("stock", "front_handle"):
            self.part(s, s.word)
            self.extras[s.word] = s
        elif s.word == "belt":
            self.belts.append(self.read_belt(s))
        else:
            if len(s.words) != 2:
                raise s.error("write \"%s CLASS\" with the behaviour class that works it" % s.word)
            self.check_class(s, s.words[1])
            self.roles[s.word] = self.read_role(s)

    def read_role(self, s):
        role = {"line": s, "class": s.words[1], "fields": {}, "hit": None, "panel": "on_gun"}
        for c in s.children:
            if c.word == "panel" and s.word == "handle":
                if c.rest not in ("on_gun", "on_handle"):
                    raise c.error("write \"panel on_handle\" (the bolt panel rides with the handle) or \"panel on_gun\"")
                role["panel"] = c.rest
                continue
            if c.word == "hit":
                v = c.values()
                if len(v) != 2 or not all(is_pair(x) for x in v):
                    raise c.error("write \"hit [width, height] [x, y]\": the hit area's size and offset")
                role["hit"] = {"size": v[0], "offset": v[1]}
                continue
            self.check_field(c, role["class"], c.word)
            if len(c.words) < 2:
                raise c.error("field %s needs a value" % c.word)
            role["fields"][c.word] = c.value()
        return role

    def read_belt(self, s):
        if len(s.words) < 2 or not s.words[1].isdigit() and not s.words[1].lstrip("-").isdigit():
            raise s.error("write \"belt COUNT\" with the number of rounds")
        count = int(s.words[1])
        if count < 1:
            raise s.error("belt of %d rounds: a belt holds at least one round" % count)
        belt = {"line": s, "count": count, "name": "MetakR", "holder": "belt", "sprite": "fx/round", "order": -1,
                "path": None, "rotation": 0.0}
        for c in s.children:
            if c.word not in belt or c.word in ("line", "count"):
                raise c.error("unknown belt setting \"%s\" (known: name, holder, sprite, order, path, rotation)" % c.word)
            belt[c.word] = c.value()
        if belt["path"] is None:
            raise s.error("a belt needs \"path POINT\": the rig point listing where its rounds lie")
        pts = self.rig.get("points", {}).get(belt["path"])
        if not isinstance(pts, list) or len(pts) < 2 or not all(is_pair(p) for p in pts):
            raise s.error("the rig has no point list \"%s\" of two or more points" % belt["path"])
        belt["points"] = pts
        return belt

    def check_class(self, s, cls):
        if self.fields is not None and cls not in self.fields:
            raise s.error("unknown behaviour class \"%s\"" % cls)

    def check_field(self, c, cls, name):
        if self.fields is not None and name not in self.fields.get(cls, ()):
            raise c.error("%s has no field \"%s\"" % (cls, name))

    def part(self, s, name):
        p = self.rig.get("parts", {}).get(name)
        if p is None:
            raise s.error("the rig has no part \"%s\"" % name)
        return p

    def point(self, s, name):
        p = self.rig.get("points", {}).get(name)
        if p is None:
            raise s.error("the rig has no point \"%s\"" % name)
        return p

    # -- building -----------------------------------------------------------------------------
    def sprite(self, p, **extra):
        return dict({"class": "SpriteRenderer", "sprite": {"path": p["sprite"], "pivot": p["pivot"]}, "order": p["order"]},
                    **extra)

    def clip_path(self, clip):
        return "guns/%s/%s" % (self.name, clip)

    def behaviour(self, role, **kit_fields):
        r = self.roles[role]
        return dict({"class": r["class"]}, **kit_fields, **r["fields"])

    def hit(self, role):
        r = self.roles[role]
        if r["hit"] is None:
            raise r["line"].error("%s needs a \"hit [width, height] [x, y]\" line" % role)
        return {"class": "HitArea", "size": r["hit"]["size"], "offset": r["hit"]["offset"]}

    def template(self):
        children = [{"name": "body", "components": [self.sprite(self.part(self.roles["trigger"]["line"], "body"))]}]
        if "front_handle" in self.extras:
            children.append(self.front_handle())
        if "stock" in self.extras:
            children.append(self.stock())
        children += [self.trigger(), *self.handle(), self.feed(), self.selector()]
        children += self.effect_objects()
        children += [self.belt_holder(b) for b in self.belts]
        children.append({"name": "gui_bullets", "components": [self.behaviour("counter")]})
        # The tool script's entry points are called on every gun's root at set-up.
        return {"name": self.name, "scale": [self.scale, self.scale, 1],
                "components": [{"class": "_toolScript"}], "children": children}

    def front_handle(self):
        p = self.part(self.extras["front_handle"], "front_handle")
        return {"name": "FrontHandle", "position": vec(p["pos"]), "components": [self.sprite(p)]}

    def stock(self):
        s = self.extras["stock"]
        p = self.part(s, "stock")
        fold = p.get("fold_angle")
        if fold is None:
            raise s.error("the rig's stock has no fold_angle")
        hit = [c.values() for c in s.children if c.word == "hit"]
        for c in s.children:
            if c.word != "hit":
                raise c.error("unknown stock setting \"%s\" (known: hit)" % c.word)
        if not hit or len(hit[0]) != 2:
            raise s.error("stock needs a \"hit [width, height] [x, y]\" line")
        # Drawn open, it starts folded; the clip swings it open with a small overshoot.
        self.clips["Gunstock"] = clip("Gunstock", 0.35, [track("", "rotation", [(0.0, fold), (0.28, -4.0), (0.35, 0.0)])])
        return {"name": "Drska_Levo", "position": vec(p["pos"]), "rotation": fold,
                "components": [self.sprite(p), {"class": "HitArea", "size": hit[0][0], "offset": hit[0][1]},
                               {"class": "AnimationPlayer", "clips": [self.clip_path("Gunstock")]}, {"class": "SoundSource"}]}

    def trigger(self):
        p = self.part(self.roles["trigger"]["line"], "trigger")
        pull = p["pull_angle"]
        self.clips["trigger_back"] = clip("trigger_back", 0.05, [track("", "rotation", [(0.0, 0.0), (0.05, pull)])])
        self.clips["trigger_idle"] = clip("trigger_idle", 0.08, [track("", "rotation", [(0.0, pull), (0.08, 0.0)])])
        return {"name": "trigger", "position": vec(p["pos"]),
                "components": [self.sprite(p), self.hit("trigger"),
                               {"class": "AnimationPlayer", "clips": [self.clip_path("trigger_back"), self.clip_path("trigger_idle")]},
                               {"class": "SoundSource"}, self.behaviour("trigger")]}

    def handle(self):
        line = self.roles["handle"]["line"]
        h = self.part(line, "handle")
        panel = self.part(line, "rel_panel")
        travel = units(h["travel"][0])
        self.clips["rel_idle"] = clip("rel_idle", 0.05, [track("", "position", [(0.0, [0.0, 0.0])])])
        self.clips["rel_part_fwd"] = clip("rel_part_fwd", 0.07, [
            track("", "position", [(0.0, [travel, 0.0]), (0.05, [0.03, 0.0]), (0.07, [0.0, 0.0])])])
        # Where the handle is the carrier's own the bolt panel rides with it; otherwise it hangs on
        # the gun and the handle's behaviour finds it by name.
        on_handle = self.roles["handle"]["panel"] == "on_handle"
        panel_pos = sub(panel["pos"], h["pos"]) if on_handle else panel["pos"]
        panel_obj = self.bolt_panel(line, panel, vec(panel_pos))
        metak = "handle_slot/rel_button/rel_panel/metakCev" if on_handle else "rel_panel/metakCev"
        button = {"name": "rel_button",
                  "components": [self.sprite(h), self.hit("handle"),
                                 {"class": "AnimStateMachine", "start_state": "rel_idle",
                                  "states": [{"name": "rel_idle", "clip": self.clip_path("rel_idle")},
                                             {"name": "rel_part_fwd", "clip": self.clip_path("rel_part_fwd")}]},
                                 {"class": "SoundSource"},
                                 self.behaviour("handle", XlockMin=0.0, XlockMax=travel, metakCev=metak)]}
        if on_handle:
            button["children"] = [panel_obj]
        slot = {"name": "handle_slot", "position": vec(h["pos"]), "children": [button]}
        return [slot] if on_handle else [slot, panel_obj]

    def bolt_panel(self, line, p, pos):
        """The bolt seen through the port, cut in two: the rear half and, ahead of it, the chamber
        with the top round ("metakCev"), which the handle shows once the bolt has run back."""
        ch = p.get("chamber")
        if ch is None:
            raise line.error("the rig's rel_panel has no chamber")
        w, h = p["size"]
        left, bottom, cw, chh = ch["rect"]
        pivot_x, pivot_y = p["pivot"][0] * w, p["pivot"][1] * h
        split = round(left / w, 4)
        travel = units(p["travel"][0])
        self.clips["rel_panel"] = clip("rel_panel", 0.08, [
            track("", "position", [(0.0, pos), (0.08, [round(pos[0] + travel, 4), pos[1]])])])
        rear = {"path": p["sprite"], "pivot": [round(p["pivot"][0] / split, 4), p["pivot"][1]], "rect": [0.0, 0.0, split, 1.0]}
        front = {"path": p["sprite"], "pivot": [0.0, p["pivot"][1]], "rect": [split, 0.0, 1.0, 1.0]}
        chamber = {"name": "chamber",
                   "position": [units(left + cw / 2 - pivot_x), units(bottom + chh / 2 - pivot_y)],
                   "scale": [cw / WHITE_PX, chh / WHITE_PX, 1.0],
                   "components": [{"class": "SpriteRenderer", "sprite": "ui/white", "order": p["order"], "color": CHAMBER_COLOR}]}
        metak = {"name": "metakCev", "position": [units(left - pivot_x), 0.0],
                 "components": [{"class": "SpriteRenderer", "sprite": front, "order": p["order"]}]}
        return {"name": "rel_panel", "position": pos,
                "components": [{"class": "SpriteRenderer", "sprite": rear, "order": p["order"]},
                               {"class": "AnimationPlayer", "clips": [self.clip_path("rel_panel")]}],
                "children": [chamber, metak]}

    def feed(self):
        p = self.part(self.roles["feed"]["line"], "magazine")
        out, angle = vec(p["out_offset"]), p["out_angle"]
        self.clips["clip_out"] = clip("clip_out", 0.02, [track("magazine", "position", [(0.0, out)]),
                                                         track("magazine", "rotation", [(0.0, angle)])])
        # Seating and pulling the magazine rock it a little on the way.
        self.clips["clip_up"] = clip("clip_up", 0.2, [
            track("magazine", "position", [(0.0, out), (0.1, [0.02, -0.14]), (0.15, [0.0, 0.025]), (0.2, [0.0, 0.0])]),
            track("magazine", "rotation", [(0.0, angle), (0.1, -4.0), (0.15, 0.6), (0.2, 0.0)])])
        self.clips["clip_down"] = clip("clip_down", 0.3, [
            track("magazine", "position", [(0.0, [0.0, 0.0]), (0.06, [0.03, -0.06]), (0.3, out)]),
            track("magazine", "rotation", [(0.0, 0.0), (0.06, -5.0), (0.3, angle)])])
        states = [{"name": n, "clip": self.clip_path(n)} for n in ("clip_out", "clip_up", "clip_down")]
        return {"name": "clip", "position": vec(p["pos"]),
                "components": [self.hit("feed"), {"class": "AnimStateMachine", "start_state": "clip_out", "states": states},
                               {"class": "SoundSource"}, self.behaviour("feed")],
                "children": [{"name": "magazine", "components": [self.sprite(p)]}]}

    def selector(self):
        line = self.roles["selector"]["line"]
        p = self.part(line, "selector")
        order = p.get("position_order", [])
        pos = p.get("positions", {})
        if len(order) not in (2, 3) or any(n not in pos for n in order):
            raise line.error("the rig's selector needs two or three positions in position_order")
        rest = vec(p["pos"])

        def pose_tracks(frm, to, length):
            a, b = pos[frm], pos[to]
            tracks = [track("", "rotation", [(0.0, a["angle"]), (length, b["angle"])])]
            if any(a["offset"]) or any(b["offset"]):
                tracks.append(track("", "position", [(0.0, [round(rest[i] + units(a["offset"][i]), 4) for i in (0, 1)]),
                                                     (length, [round(rest[i] + units(b["offset"][i]), 4) for i in (0, 1)])]))
            return tracks

        if len(order) == 2:
            # A two-position lever plays one clip forwards and backwards.
            self.clips["locked_auto"] = clip("locked_auto", 0.12, pose_tracks(order[0], order[1], 0.12))
            comps = [self.sprite(p), self.hit("selector"),
                     {"class": "AnimationPlayer", "clips": [self.clip_path("locked_auto")]},
                     {"class": "SoundSource"}, self.behaviour("selector")]
            return {"name": "lock", "position": rest, "components": comps}
        safe, auto, semi = order
        steps = {"locked": None, "locked_auto": (safe, auto), "auto_semi": (auto, semi), "semi_auto": (semi, auto),
                 "auto_locked": (auto, safe)}
        states = []
        for state, step in steps.items():
            name = "lever_" + state
            if step is None:
                self.clips[name] = clip(state, 0.02, [track("", "rotation", [(0.0, pos[safe]["angle"])])])
            else:
                self.clips[name] = clip(state, 0.1, pose_tracks(step[0], step[1], 0.1))
            states.append({"name": state, "clip": self.clip_path(name)})
        # The three-position lever turns on a child, so the hit area stays put while it turns.
        lever = {"name": "Kocnica",
                 "components": [self.sprite(p), {"class": "AnimStateMachine", "start_state": "locked", "states": states}]}
        return {"name": "lock", "position": rest,
                "components": [self.hit("selector"), {"class": "SoundSource"}, self.behaviour("selector")],
                "children": [lever]}

    def effect_objects(self):
        if self.effects is None:
            return []
        line, objects = self.effects
        out = []
        for o in objects:
            at = self.point(line, o["at"])
            placed = {"name": o["name"], "position": [round(units(at[0]) + o["offset"][0], 4), round(units(at[1]) + o["offset"][1], 4)]}
            placed.update({k: v for k, v in o.items() if k not in ("name", "at", "offset")})
            out.append(placed)
        return out

    def belt_holder(self, b):
        """N rounds spaced evenly along the rig's polyline, round 1 at its first point."""
        pts = b["points"]
        lengths = [math.dist(pts[i], pts[i + 1]) for i in range(len(pts) - 1)]
        total = sum(lengths)
        rounds = []
        for i in range(b["count"]):
            d = total * i / (b["count"] - 1) if b["count"] > 1 else 0.0
            seg = 0
            while seg < len(lengths) - 1 and d > lengths[seg]:
                d -= lengths[seg]
                seg += 1
            f = d / lengths[seg] if lengths[seg] else 0.0
            a, c = pts[seg], pts[seg + 1]
            at = [a[0] + (c[0] - a[0]) * f, a[1] + (c[1] - a[1]) * f]
            rounds.append({"name": "%s%d" % (b["name"], i + 1), "position": vec(at), "rotation": b["rotation"],
                           "components": [{"class": "SpriteRenderer", "sprite": b["sprite"], "order": b["order"]}]})
        return {"name": b["holder"], "children": rounds}


def is_pair(v):
    return isinstance(v, list) and len(v) == 2 and all(isinstance(x, (int, float)) and not isinstance(x, bool) for x in v)


def track(path, prop, keys):
    return {"path": path, "property": prop, "keys": [{"t": t, "v": v} for t, v in keys]}


def clip(name, length, tracks):
    return {"name": name, "length": length, "loop": False, "tracks": tracks}
