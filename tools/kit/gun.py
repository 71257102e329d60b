"""Turns a gun's rig (what its art script writes) and its description into its template and clips.

The rig gives every position and pose, in pixels (100 a world unit); the description gives what is
the gun's own: the behaviour on each working part with its fields, the hit areas a finger works,
the scale, the counter's capacity, and belts. The layout: body, the rig's fixed parts (mount, feed
cover), optional stock or front handle, trigger, handle with the bolt panel, the feed, selector,
the shared effects, the belts and the round counter, in that order.

Two feeds: a magazine (the rig's `magazine` part) or, on belt-fed guns, a belt box (`belt_box`)
that hangs in the holder "clipGO" the trigger jolts; the rounds of a belt that lie inside the box
ride in it, the rest hang from the gun. Two handles: the dragged `gizmo` and the tapped
`reload_script`, whose clip "rel_part_back" carries the bolt panel along.
"""

import math

from checks import Fields, value_fault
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
    # The weapon menu's own words (catalogue.py) are read by the catalogue, not here.
    MENU_WORDS = {"index", "buttons", "description", "short_name"}
    WORDS = {"gun", "scale", "effects", "stock", "front_handle", "belt", "recoil"} | set(ROLES) | MENU_WORDS
    FIXED_PARTS = ("mount", "feed_cover")  # drawn where the rig puts them, no motion
    # The rig's hit rect each role's "hit rig" takes.
    HIT_RECTS = {"trigger": "trigger", "handle": "handle", "selector": "selector"}

    def __init__(self, statements, rig, effects, fields, resources=None):
        self.rig = rig
        self.effects_lib = effects
        self.fields = fields if fields is None or isinstance(fields, Fields) else Fields(fields)
        self.resources = resources
        self.recoil = None
        self.name = None
        self.scale = 1.0
        self.roles = {}
        self.extras = {}
        self.effects = None
        self.belts = []
        self.box_rounds = []  # belt rounds that lie inside the belt box, placed from its pivot
        self.clips = {}
        for s in statements:
            self.take(s)
        first = statements[0] if statements else None
        if not self.name:
            raise KitError("%s: no \"gun NAME\" line" % (first.where if first else "description"))
        for role in self.ROLES:
            if role not in self.roles:
                raise KitError("%s: %s: no \"%s\" line" % (first.where, self.name, role))
        self.check_recoil()
        self.check_belt()

    # -- reading the description ------------------------------------------------------------
    def take(self, s):
        if s.word not in self.WORDS:
            raise s.error("unknown statement \"%s\" (known: %s)" % (s.word, ", ".join(sorted(self.WORDS))))
        if s.word in self.MENU_WORDS:
            return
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
        elif s.word == "recoil":
            if len(s.words) != 2:
                raise s.error("write \"recoil NAME\": the gun whose recoil and report this one takes")
            self.recoil = s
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
            if c.word == "hit" and c.rest.strip() == "rig":
                role["hit"] = "rig"
                continue
            if c.word == "hit":
                v = c.values()
                if len(v) != 2 or not all(is_pair(x) for x in v):
                    raise c.error("write \"hit [width, height] [x, y]\": the hit area's size and offset")
                role["hit"] = {"size": v[0], "offset": v[1]}
                continue
            if len(c.words) < 2:
                raise c.error("field %s needs a value" % c.word)
            self.check_field(c, role["class"], c.word)
            if c.word in self.recoils(role["class"]):
                raise c.error("write \"recoil %s\" for the recoil, not a field of the trigger" % c.word)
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
        if belt["path"] is None and "belt" in self.rig:
            return self.rig_belt(s, belt)
        if belt["path"] is None:
            raise s.error("a belt needs \"path POINT\": the rig point listing where its rounds lie")
        pts = self.rig.get("points", {}).get(belt["path"])
        if not isinstance(pts, list) or len(pts) < 2 or not all(is_pair(p) for p in pts):
            raise s.error("the rig has no point list \"%s\" of two or more points" % belt["path"])
        belt["points"] = pts
        belt["turn"] = False
        return belt

    def rig_belt(self, s, belt):
        """The rig's own belt: its round sprite, order and path; each round turned along the path."""
        rb = self.rig["belt"]
        pts = rb.get("points")
        if not isinstance(pts, list) or len(pts) < 2 or not all(is_pair(p) for p in pts):
            raise s.error("the rig's belt needs two or more points")
        belt.update({"sprite": {"path": rb["sprite"], "pivot": rb["pivot"]}, "order": rb["order"], "points": pts, "turn": True})
        return belt

    def check_class(self, s, cls):
        if self.fields is not None and cls not in self.fields:
            raise s.error("unknown behaviour class \"%s\"" % cls)

    def check_field(self, c, cls, name):
        """The field exists on the class and its value (the rest of line `c`) is one the game takes."""
        if self.fields is None:
            return
        if not self.fields.has(cls, name):
            raise c.error("%s has no field \"%s\"" % (cls, name))
        fault = value_fault(self.fields.type_of(cls, name), c.value(), self.resources, self.own_clips())
        if fault:
            raise c.error("%s.%s (%s) %s" % (cls, name, self.fields.type_of(cls, name), fault))

    def own_clips(self):
        return {self.clip_path(n) for n in self.clips}

    def recoils(self, cls):
        """The trigger class's recoil switches: its true-or-false fields with a clip recoil/<name>recoil."""
        if self.fields is None or self.resources is None:
            return set()
        return {f for f, t in self.fields.get(cls, {}).items()
                if t == "bool" and "recoil/%srecoil" % f.lower() in self.resources.clips}

    def check_recoil(self):
        """"recoil NAME" sets the trigger's switch NAME, which picks its recoil clip and report."""
        if self.recoil is None:
            return
        name, trigger = self.recoil.words[1], self.roles["trigger"]
        cls = trigger["class"]
        if self.fields is not None:
            known = self.recoils(cls)
            ok = name in known if self.resources else self.fields.has(cls, name) and self.fields.type_of(cls, name) in ("bool", None)
            if not ok:
                raise self.recoil.error("%s has no recoil \"%s\" (its recoils: %s)" % (cls, name, ", ".join(sorted(known)) or "none"))
        trigger["fields"][name] = True

    def check_belt(self):
        """A trigger that draws a belt of a fixed length needs that belt, round for round."""
        trigger = self.roles["trigger"]
        rounds = self.fields.belts.get(trigger["class"]) if self.fields is not None else None
        if rounds is None:
            return
        belts = [b for b in self.belts if b["name"] == "MetakR"]
        if not belts:
            raise trigger["line"].error("%s draws a belt of %d rounds: the gun needs a \"belt %d\" line" % (trigger["class"], rounds, rounds))
        for b in belts:
            if b["count"] != rounds:
                raise b["line"].error("belt of %d rounds: %s draws %d, round for round (write \"belt %d\")"
                                      % (b["count"], trigger["class"], rounds, rounds))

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
        """The role's behaviour with its fields; "from" names the description line, for the game's
        errors about it."""
        r = self.roles[role]
        return dict({"class": r["class"]}, **kit_fields, **r["fields"], **{"from": "%s:%d" % (r["line"].where, r["line"].number)})

    def hit(self, role, part_pos=None, follows=None):
        """The role's hit area; "hit rig" takes the rig's rect, offset from the part at `part_pos`.
        `follows` names the child that draws the part when that child moves on its own (a feed
        that swings out): the area rides with the picture, measured from its seated pose."""
        area = self.hit_area(role, part_pos)
        if follows:
            area["follows"] = follows
        return area

    def hit_area(self, role, part_pos):
        r = self.roles[role]
        if r["hit"] is None:
            raise r["line"].error("%s needs a \"hit [width, height] [x, y]\" line" % role)
        if r["hit"] == "rig":
            name = "belt_box" if role == "feed" and self.is_belt_fed() else self.HIT_RECTS.get(role, "magazine")
            rect = self.rig.get("hit_rects", {}).get(name)
            if rect is None or part_pos is None:
                raise r["line"].error("the rig has no hit rect \"%s\" for \"hit rig\"" % name)
            return {"class": "HitArea", "size": vec(rect["size"]), "offset": vec(sub(rect["center"], part_pos))}
        return {"class": "HitArea", "size": r["hit"]["size"], "offset": r["hit"]["offset"]}

    def body(self):
        """The body where the rig puts it: at the root, unless the rig's frame is centred on the
        whole gun rather than on the body."""
        p = self.part(self.roles["trigger"]["line"], "body")
        out = {"name": "body"}
        if any(p.get("pos", [0.0, 0.0])):
            out["position"] = vec(p["pos"])
        out["components"] = [self.sprite(p)]
        return out

    def is_belt_fed(self):
        return "belt_box" in self.rig.get("parts", {})

    def template(self):
        children = [self.body()]
        children += [self.fixed_part(n) for n in self.FIXED_PARTS if n in self.rig.get("parts", {})]
        belt_holders = [self.belt_holder(b) for b in self.belts]  # before the feed: the box takes its rounds
        if "front_handle" in self.extras:
            children.append(self.front_handle())
        if "stock" in self.extras:
            children.append(self.stock())
        children += [self.trigger(), *self.handle(), self.feed(), self.selector()]
        children += self.effect_objects()
        children += belt_holders
        children.append({"name": "gui_bullets", "components": [self.behaviour("counter")]})
        # The tool script's entry points are called on every gun's root at set-up.
        return {"name": self.name, "scale": [self.scale, self.scale, 1],
                "components": [{"class": "_toolScript"}], "children": children}

    def fixed_part(self, name):
        p = self.rig["parts"][name]
        return {"name": name, "position": vec(p["pos"]), "components": [self.sprite(p)]}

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
        # Every other setting is a field of the stock's behaviour (cock, m203, ...).
        fields = {}
        for c in s.children:
            if c.word == "hit":
                continue
            self.check_field(c, "gunstock", c.word)
            fields[c.word] = c.value()
        fields["from"] = "%s:%d" % (s.where, s.number)
        if not hit or len(hit[0]) != 2:
            raise s.error("stock needs a \"hit [width, height] [x, y]\" line")
        # Drawn open, it starts folded; the clip swings it open with a small overshoot.
        self.clips["Gunstock"] = clip("Gunstock", 0.35, [track("", "rotation", [(0.0, fold), (0.28, -4.0), (0.35, 0.0)])])
        return {"name": "Drska_Levo", "position": vec(p["pos"]), "rotation": fold,
                "components": [self.sprite(p), {"class": "HitArea", "size": hit[0][0], "offset": hit[0][1]},
                               {"class": "AnimationPlayer", "clips": [self.clip_path("Gunstock")]}, {"class": "SoundSource"},
                               dict({"class": "gunstock"}, **fields)]}

    def trigger(self):
        p = self.part(self.roles["trigger"]["line"], "trigger")
        pull = p["pull_angle"]
        self.clips["trigger_back"] = clip("trigger_back", 0.05, [track("", "rotation", [(0.0, 0.0), (0.05, pull)])])
        self.clips["trigger_idle"] = clip("trigger_idle", 0.08, [track("", "rotation", [(0.0, pull), (0.08, 0.0)])])
        return {"name": "trigger", "position": vec(p["pos"]),
                "components": [self.sprite(p), self.hit("trigger", p["pos"]),
                               {"class": "AnimationPlayer", "clips": [self.clip_path("trigger_back"), self.clip_path("trigger_idle")]},
                               {"class": "SoundSource"}, self.behaviour("trigger")]}

    def handle(self):
        if self.roles["handle"]["class"] == "reload_script":
            return [self.tap_handle()]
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
                  "components": [self.sprite(h), self.hit("handle", h["pos"]),
                                 {"class": "AnimStateMachine", "start_state": "rel_idle",
                                  "states": [{"name": "rel_idle", "clip": self.clip_path("rel_idle")},
                                             {"name": "rel_part_fwd", "clip": self.clip_path("rel_part_fwd")}]},
                                 {"class": "SoundSource"},
                                 self.behaviour("handle", XlockMin=0.0, XlockMax=travel, metakCev=metak)]}
        if on_handle:
            button["children"] = [panel_obj]
        slot = {"name": "handle_slot", "position": vec(h["pos"]), "children": [button]}
        return [slot] if on_handle else [slot, panel_obj]

    def tap_handle(self):
        """A handle tapped back and forward: one clip, "rel_part_back", pulls it and the bolt panel
        (each by its own travel) and played backwards runs both home."""
        line = self.roles["handle"]["line"]
        h = self.part(line, "handle")
        panel = self.part(line, "rel_panel")
        travel = units(h["travel"][0])
        panel_pos = vec(sub(panel["pos"], h["pos"]))
        panel_back = [round(panel_pos[0] + units(panel["travel"][0]) - travel, 4), panel_pos[1]]
        self.clips["rel_part_back"] = clip("rel_part_back", 0.12, [
            track("", "position", [(0.0, [0.0, 0.0]), (0.12, [travel, 0.0])]),
            track("rel_panel", "position", [(0.0, panel_pos), (0.12, panel_back)])])
        panel_obj = {"name": "rel_panel", "position": panel_pos, "components": [self.sprite(panel)]}
        button = {"name": "rel_button",
                  "components": [self.sprite(h), self.hit("handle", h["pos"]),
                                 {"class": "AnimationPlayer", "clips": [self.clip_path("rel_part_back")]},
                                 {"class": "SoundSource"}, self.behaviour("handle")],
                  "children": [panel_obj]}
        return {"name": "handle_slot", "position": vec(h["pos"]), "children": [button]}

    def bolt_panel(self, line, p, pos):
        """The bolt seen through the port, cut in two: the rear half and, ahead of it, the chamber
        with the top round ("metakCev"), which the handle shows once the bolt has run back."""
        ch = p.get("chamber")
        if ch is None and self.is_belt_fed():
            return self.belt_bolt(p, pos)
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

    def belt_bolt(self, p, pos):
        """The bolt of a belt-fed gun, one piece; the chambered round ("metakCev") rides on it so
        that at full travel it shows in the ejection port."""
        port = self.point(self.roles["handle"]["line"], "ejection_port")
        at = sub(port, [p["pos"][0] + p["travel"][0], p["pos"][1] + p["travel"][1]])
        travel = units(p["travel"][0])
        self.clips["rel_panel"] = clip("rel_panel", 0.08, [
            track("", "position", [(0.0, pos), (0.08, [round(pos[0] + travel, 4), pos[1]])])])
        b = self.rig.get("belt", {})
        metak = {"name": "metakCev", "position": vec(at), "rotation": -90.0,
                 "components": [{"class": "SpriteRenderer", "sprite": {"path": b.get("sprite", "fx/round"), "pivot": [0.5, 0.5]},
                                 "order": p["order"] + 1}]}
        return {"name": "rel_panel", "position": pos,
                "components": [self.sprite(p), {"class": "AnimationPlayer", "clips": [self.clip_path("rel_panel")]}],
                "children": [metak]}

    def feed(self):
        if self.is_belt_fed():
            return self.belt_box()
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
                "components": [self.hit("feed", p["pos"], follows="magazine"),
                               {"class": "AnimStateMachine", "start_state": "clip_out", "states": states},
                               {"class": "SoundSource"}, self.behaviour("feed")],
                "children": [{"name": "magazine", "components": [self.sprite(p)]}]}

    def belt_box(self):
        """The belt box in "clipGO": closed it sits as drawn; open ("clip_out", "clip_down") it hangs
        at the rig's out pose; closing swings it up and settles it with a small knock."""
        p = self.part(self.roles["feed"]["line"], "belt_box")
        out, angle = vec(p["out_offset"]), p["out_angle"]
        box = "belt_box"
        self.clips["clip_out"] = clip("clip_out", 0.02, [track(box, "position", [(0.0, out)]),
                                                         track(box, "rotation", [(0.0, angle)])])
        self.clips["clip_up"] = clip("clip_up", 0.22, [
            track(box, "position", [(0.0, out), (0.14, [0.0, 0.015]), (0.18, [0.0, -0.008]), (0.22, [0.0, 0.0])]),
            track(box, "rotation", [(0.0, angle), (0.14, round(-0.08 * angle, 2)), (0.22, 0.0)])])
        self.clips["clip_down"] = clip("clip_down", 0.32, [
            track(box, "position", [(0.0, [0.0, 0.0]), (0.24, out), (0.28, [out[0], round(out[1] * 0.96, 4)]), (0.32, out)]),
            track(box, "rotation", [(0.0, 0.0), (0.24, round(angle * 1.1, 2)), (0.32, angle)])])
        states = [{"name": n, "clip": self.clip_path(n)} for n in ("clip_out", "clip_up", "clip_down")]
        feed = {"name": "clip", "position": vec(p["pos"]),
                "components": [self.hit("feed", p["pos"], follows=box),
                               {"class": "AnimStateMachine", "start_state": "clip_out", "states": states},
                               {"class": "SoundSource"}, self.behaviour("feed")],
                "children": [{"name": box, "components": [self.sprite(p)], "children": self.box_rounds}]}
        return {"name": "clipGO", "children": [feed]}

    def selector(self):
        line = self.roles["selector"]["line"]
        if "selector" not in self.rig.get("parts", {}) and self.roles["selector"]["fields"].get("lockFree") is True:
            # Full automatic only: no lever to see or touch, only its flags and sounds.
            return {"name": "lock", "components": [{"class": "SoundSource"}, self.behaviour("selector")]}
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
            comps = [self.sprite(p), self.hit("selector", p["pos"]),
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
                "components": [self.hit("selector", p["pos"]), {"class": "SoundSource"}, self.behaviour("selector")],
                "children": [lever]}

    def effect_objects(self):
        if self.effects is None:
            return []
        line, objects = self.effects
        out = []
        for o in objects:
            if o.get("optional") and o["at"] not in self.rig.get("points", {}):
                continue  # a second barrel's flash on a gun with one barrel
            at = self.point(line, o["at"])
            placed = {"name": o["name"], "position": [round(units(at[0]) + o["offset"][0], 4), round(units(at[1]) + o["offset"][1], 4)]}
            placed.update(json_copy({k: v for k, v in o.items() if k not in ("name", "at", "offset", "optional", "aim")}))
            if "aim" in o:
                self.aim(line, placed, o["aim"])
            out.append(placed)
        return out

    def aim(self, line, placed, aim):
        """Sends the emitter's particles along a rig direction ("eject_dir", "link_dir") at a speed."""
        d = self.point(line, aim["dir"])
        n = math.hypot(d[0], d[1]) or 1.0
        for c in placed.get("components", []):
            if c.get("class") == "ParticleEmitter":
                c["velocity"] = [round(d[0] / n * aim["speed"], 3), round(d[1] / n * aim["speed"], 3)]

    # The rounds a short belt never shows (the trigger's `shortRed`), counted from 1 at the gun.
    SHORT_BELT_GAP = range(14, 24)

    def belt_slots(self, b):
        """Where along the path each round lies, as the number of spacings from round 1. A short
        belt's never-shown rounds take no room: they sit with the round before them, and the
        rounds that show are spaced evenly over the whole path, so they read as one belt."""
        short = self.roles.get("trigger", {}).get("fields", {}).get("shortRed") is True
        slots, slot = [], 0
        for n in range(1, b["count"] + 1):
            if n > 1 and not (short and n in self.SHORT_BELT_GAP):
                slot += 1
            slots.append(slot)
        return slots

    def belt_holder(self, b):
        """N rounds spaced evenly along the rig's polyline, round 1 at its first point."""
        pts = b["points"]
        lengths = [math.dist(pts[i], pts[i + 1]) for i in range(len(pts) - 1)]
        total = sum(lengths)
        rounds = []
        box = None
        slots = self.belt_slots(b)
        for i in range(b["count"]):
            d = total * slots[i] / slots[-1] if slots[-1] else 0.0
            seg = 0
            while seg < len(lengths) - 1 and d > lengths[seg]:
                d -= lengths[seg]
                seg += 1
            f = d / lengths[seg] if lengths[seg] else 0.0
            a, c = pts[seg], pts[seg + 1]
            at = [a[0] + (c[0] - a[0]) * f, a[1] + (c[1] - a[1]) * f]
            turn = round(math.degrees(math.atan2(c[1] - a[1], c[0] - a[0])), 2) if b["turn"] else b["rotation"]
            r = {"name": "%s%d" % (b["name"], i + 1), "position": vec(at), "rotation": turn,
                 "components": [{"class": "SpriteRenderer", "sprite": b["sprite"], "order": b["order"]}]}
            # From the first round inside the box on, the belt rides with the box: it is the part
            # that goes with it when it drops open or is taken off.
            box = box or (self.box_around(at) if b["turn"] else None)
            if box is not None:
                r["position"] = vec(sub(at, box["pos"]))
                self.box_rounds.append(r)
            else:
                rounds.append(r)
        return {"name": b["holder"], "children": rounds}

    def box_around(self, at):
        """The rig's belt box part when the point lies inside its picture, else None."""
        p = self.rig.get("parts", {}).get("belt_box")
        if p is None:
            return None
        x0 = p["pos"][0] - p["pivot"][0] * p["size"][0]
        y0 = p["pos"][1] - p["pivot"][1] * p["size"][1]
        inside = x0 <= at[0] <= x0 + p["size"][0] and y0 <= at[1] <= y0 + p["size"][1]
        return p if inside else None


def json_copy(v):
    """A deep copy of plain JSON data, so a gun's changes never reach the shared effects list."""
    if isinstance(v, dict):
        return {k: json_copy(x) for k, x in v.items()}
    if isinstance(v, list):
        return [json_copy(x) for x in v]
    return v


def is_pair(v):
    return isinstance(v, list) and len(v) == 2 and all(isinstance(x, (int, float)) and not isinstance(x, bool) for x in v)


def track(path, prop, keys):
    return {"path": path, "property": prop, "keys": [{"t": t, "v": v} for t, v in keys]}


def clip(name, length, tracks):
    return {"name": name, "length": length, "loop": False, "tracks": tracks}
