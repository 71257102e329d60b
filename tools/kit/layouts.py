"""Gun layouts other than the magazine-fed family's, picked by a "layout NAME" line.

    m60      the M60: stock with zoom, automatic-only trigger, press-and-release handle that
             throws out a chambered round, the 100-round belt box; no selector.
    rotary   the rotary-barrel gun: spin switch, drum, and the barrel cluster drawn as barrels
             travelling round its axis ("cluster barrel_ring" with the ring's own fields).

Both keep the magazine-fed family's statements and reuse its parts where they are the same
(body, stock, bolt panel, effects); what differs is built here.
"""

import gun
from checks import value_fault
from gun import clip, track, units, vec


def gun_class(statements):
    """The class that builds a description: the one its "layout" line names, else the base."""
    for s in statements:
        if s.word == "layout":
            if len(s.words) != 2 or s.words[1] not in LAYOUTS:
                raise s.error("unknown layout \"%s\" (known: %s)" % (s.rest, ", ".join(sorted(LAYOUTS))))
            return LAYOUTS[s.words[1]]
    return gun.Gun


class _Layout(gun.Gun):
    def take(self, s):
        if s.word != "layout":
            super().take(s)

    def trigger_part(self):
        """The trigger with its pull clip, played forwards to pull and backwards to let go. The
        blade turns on a child, so the hit area stays under a finger that holds it."""
        p = self.part(self.roles["trigger"]["line"], "trigger")
        self.clips["trigger_back"] = clip("trigger_back", 0.05, [track("blade", "rotation", [(0.0, 0.0), (0.05, p["pull_angle"])])])
        return {"name": "trigger", "position": vec(p["pos"]),
                "components": [self.hit("trigger"),
                               {"class": "AnimationPlayer", "clips": [self.clip_path("trigger_back")]},
                               {"class": "SoundSource"}, self.behaviour("trigger")],
                "children": [{"name": "blade", "components": [self.sprite(p)]}]}

    def feed_part(self, part):
        """The box itself ("clip_full") is drawn out at first and moves between the two poses; the
        feed's hit area rides with it."""
        p = self.part(self.roles["feed"]["line"], part)
        out, angle = vec(p["out_offset"]), p["out_angle"]
        self.clips["clip_up"] = clip("clip_up", 0.2, [
            track("", "position", [(0.0, out), (0.12, [0.0, 0.03]), (0.2, [0.0, 0.0])]),
            track("", "rotation", [(0.0, angle), (0.12, -2.0), (0.2, 0.0)])])
        self.clips["clip_down"] = clip("clip_down", 0.3, [
            track("", "position", [(0.0, [0.0, 0.0]), (0.06, [0.02, -0.05]), (0.3, out)]),
            track("", "rotation", [(0.0, 0.0), (0.06, -3.0), (0.3, angle)])])
        box = {"name": "clip_full", "position": out, "rotation": angle,
               "components": [self.sprite(p),
                              {"class": "AnimationPlayer", "clips": [self.clip_path("clip_up"), self.clip_path("clip_down")]},
                              {"class": "SoundSource"}]}
        return {"name": "clip", "position": vec(p["pos"]), "components": [self.hit("feed", follows="clip_full"), self.behaviour("feed")],
                "children": [box]}

    def counter(self):
        return {"name": "gui_bullets", "components": [self.behaviour("counter")]}


class M60Gun(_Layout):
    ROLES = ("trigger", "handle", "feed", "counter")
    WORDS = {"gun", "layout", "scale", "effects", "stock", "recoil"} | set(ROLES) | gun.Gun.MENU_WORDS

    def template(self):
        children = [self.body()]
        if "stock" in self.extras:
            children.append(self.stock())
        children += [self.trigger_part(), *self.handle_parts(), self.feed_part("belt_box")]
        children += self.effect_objects()
        children.append(self.counter())
        return {"name": self.name, "scale": [self.scale, self.scale, 1], "children": children}

    def handle_parts(self):
        """The handle, pulled back while pressed; the bolt panel on the gun behind the port;
        where thrown-out rounds appear ("Metkovi", at the port) and the hidden sprite they copy."""
        line = self.roles["handle"]["line"]
        h = self.part(line, "handle")
        panel = self.part(line, "rel_panel")
        self.clips["rel_part_back"] = clip("rel_part_back", 0.1, [
            track("", "position", [(0.0, [0.0, 0.0]), (0.1, [units(h["travel"][0]), units(h["travel"][1])])])])
        button = {"name": "rel_button",
                  "components": [self.sprite(h), self.hit("handle"),
                                 {"class": "AnimationPlayer", "clips": [self.clip_path("rel_part_back")]},
                                 {"class": "SoundSource"}, self.behaviour("handle")]}
        port = self.point(line, "ejection_port")
        return [{"name": "handle_slot", "position": vec(h["pos"]), "children": [button]},
                self.bolt_panel(line, panel, vec(panel["pos"])),
                {"name": "Metkovi", "position": vec(port)},
                {"name": "BulletSprite", "components": [{"class": "SpriteRenderer", "sprite": "fx/round", "shown": False}]}]


class RotaryGun(_Layout):
    ROLES = ("trigger", "feed", "selector", "cluster", "counter")
    WORDS = {"gun", "layout", "scale", "effects", "recoil"} | set(ROLES) | gun.Gun.MENU_WORDS

    def template(self):
        children = [self.body()]
        children += [self.trigger_part(), self.feed_part("magazine"), self.spin_switch()]
        children += self.cluster()
        children += self.effect_objects()
        children.append(self.counter())
        return {"name": self.name, "scale": [self.scale, self.scale, 1], "children": children}

    def spin_switch(self):
        line = self.roles["selector"]["line"]
        p = self.part(line, "selector")
        order = p.get("position_order", [])
        if len(order) != 2 or any(n not in p.get("positions", {}) for n in order):
            raise line.error("the rig's spin switch needs two positions (safe, auto) in position_order")
        safe, auto = (p["positions"][n]["angle"] for n in order)
        self.clips["locked_auto"] = clip("locked_auto", 0.12, [track("lever", "rotation", [(0.0, safe), (0.12, auto)])])
        self.clips["auto_locked"] = clip("auto_locked", 0.12, [track("lever", "rotation", [(0.0, auto), (0.12, safe)])])
        # Like the trigger, the switch turns on a child and its hit area stays put.
        return {"name": "lock", "position": vec(p["pos"]),
                "components": [self.hit("selector"),
                               {"class": "AnimationPlayer", "clips": [self.clip_path("locked_auto"), self.clip_path("auto_locked")]},
                               {"class": "SoundSource"}, self.behaviour("selector")],
                "children": [{"name": "lever", "rotation": safe, "components": [self.sprite(p)]}]}

    def cluster(self):
        """The turning is done by an invisible pivot ("Cylinder", `vulcan_cyl`); a holder that does
        not turn ("barrels", `barrel_ring`) draws the barrels where that turn puts them, nearest
        at the barrel part's order and each farther one `order_step` lower. The clamp plates and
        the rotor shaft stand still in front of and among them."""
        line = self.roles["cluster"]["line"]
        b = self.part(line, "barrel")
        c = b.get("cluster")
        if not isinstance(c, dict) or any(k not in c for k in ("count", "half_height", "rest_angle", "far_shade", "order_step")):
            raise line.error("the rig's barrel has no cluster {count, half_height, rest_angle, far_shade, order_step}")
        if not isinstance(c["count"], int) or c["count"] < 2:
            raise line.error("a cluster needs two or more barrels")
        axis = vec(b["pos"])
        ring = self.behaviour("cluster", radius=units(c["half_height"]), farShade=c["far_shade"],
                              order=b["order"] - c["order_step"] * (c["count"] - 1), orderStep=c["order_step"],
                              restAngle=c["rest_angle"])
        barrels = [{"name": "barrel_%d" % (i + 1), "components": [self.sprite(b)]} for i in range(c["count"])]
        still = [{"name": n, "position": vec(self.part(line, n)["pos"]), "components": [self.sprite(self.part(line, n))]}
                 for n in ("cluster_core", "cluster_rear", "cluster_front")]
        return [{"name": "Cylinder", "position": axis, "components": [{"class": "vulcan_cyl"}]},
                {"name": "Cylindar", "components": [{"class": "SoundSource", "clip": self.roles["cluster"]["click"]}]},
                {"name": "barrels", "position": axis, "components": [ring], "children": barrels}] + still

    def read_role(self, s):
        if s.word != "cluster":
            return super().read_role(s)
        # "click SOUND" is the cluster's own sound, played by "Cylindar"; the rest are the ring's.
        clicks = [c for c in s.children if c.word == "click"]
        s.children = [c for c in s.children if c.word != "click"]
        role = super().read_role(s)
        if len(clicks) != 1 or len(clicks[0].words) != 2:
            raise s.error("cluster needs one \"click SOUND\" line: the click at each new barrel position")
        role["click"] = clicks[0].words[1]
        fault = value_fault("sound", role["click"], self.resources)
        if fault:
            raise clicks[0].error("click %s" % fault)
        return role


LAYOUTS = {"m60": M60Gun, "rotary": RotaryGun}
