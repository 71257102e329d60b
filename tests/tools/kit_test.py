"""The gun kit: what it builds from a rig and a description, and how it refuses a bad one."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
KIT = os.path.join(SOURCE, "tools", "kit")
sys.path.insert(0, KIT)

import checks  # noqa: E402
import description  # noqa: E402
import gun  # noqa: E402
import layouts  # noqa: E402
import panel  # noqa: E402
import salvo_kit  # noqa: E402
from description import KitError  # noqa: E402

# The rigs as the build draws them, once for every test here.
ART = tempfile.mkdtemp(prefix="salvo-art-")
subprocess.run([sys.executable, "-B", os.path.join(SOURCE, "data", "art", "make_sprites.py"), "--out", ART, "guns"],
               check=True, capture_output=True)
RIGS = os.path.join(ART, "guns")
RIG = os.path.join(RIGS, "MG4", "rig.json")
EFFECTS = os.path.join(SOURCE, "data", "kit", "effects")

# A small magazine gun on MG4's rig; each error case below spoils one line of it.
BASE = """\
gun MG4
scale 1.0
trigger mguntrigger
  fireRate 0.1
  hit [1.0, 1.0] [0.0, 0.0]
handle gizmo
  hit [1.0, 1.0] [0.0, 0.0]
feed clip_script
  hit [1.0, 1.0] [0.0, 0.0]
selector swipeHoriz
  hit [1.0, 1.0] [0.0, 0.0]
effects magazine
counter bulletsNo
  brojMetkova 50
"""

FIELDS = {"mguntrigger": ["fireRate", "GunShot"], "gizmo": ["Bull_Fall", "XlockMin", "XlockMax", "metakCev"],
          "clip_script": ["clip_in"], "gunstock": ["cock", "m203"], "swipeHoriz": ["on", "off"], "kalasLock": ["on", "off"], "bulletsNo": ["brojMetkova"]}


def rig():
    with open(RIG, encoding="utf-8") as fh:
        r = json.load(fh)
    # A belt path for the belt tests: a bend, so spacing along both legs is checked.
    r["points"]["belt"] = [[0.0, 0.0], [300.0, 0.0], [300.0, -400.0]]
    return r


def effects():
    return {"magazine": salvo_kit.load_effects(EFFECTS)["magazine"]}


def build(text, the_rig=None):
    g = gun.Gun(description.read(text, "test.gun"), the_rig or rig(), effects(), FIELDS)
    return g, g.template()


def child(node, name):
    return next(c for c in node["children"] if c["name"] == name)


def tearDownModule():
    shutil.rmtree(ART, ignore_errors=True)


class KitErrors(unittest.TestCase):
    CASES = [
        # (what, line to change, its replacement, line named, words of the message)
        ("unknown field", "  fireRate 0.1", "  fireRat 0.1", 4, "mguntrigger has no field \"fireRat\""),
        ("unknown class", "handle gizmo", "handle gizmoo", 6, "unknown behaviour class \"gizmoo\""),
        ("unknown statement", "scale 1.0", "scael 1.0", 2, "unknown statement \"scael\""),
        ("missing part", "effects magazine", "effects magazine\nstock\n  hit [1, 1] [0, 0]", 13, "the rig has no part \"stock\""),
        ("belt of 0", "effects magazine", "effects magazine\nbelt 0\n  path belt", 13, "belt of 0 rounds"),
        ("belt off the rig", "effects magazine", "effects magazine\nbelt 5\n  path nowhere", 13, "no point list \"nowhere\""),
        ("hit without offset", "  hit [1.0, 1.0] [0.0, 0.0]\nfeed", "  hit [1.0, 1.0]\nfeed", 7, "hit [width, height] [x, y]"),
        ("unknown effects", "effects magazine", "effects belt", 12, "unknown effects \"belt\""),
        ("no hit area", "  hit [1.0, 1.0] [0.0, 0.0]\nselector", "selector", 8, "feed needs a \"hit"),
    ]

    def test_each_error_names_the_gun_and_the_line(self):
        for what, old, new, line, words in self.CASES:
            with self.subTest(what):
                self.assertIn(old, BASE)
                with self.assertRaises(KitError) as e:
                    build(BASE.replace(old, new, 1))
                self.assertIn("test.gun:%d: MG4: " % line, str(e.exception))
                self.assertIn(words, str(e.exception))

    def test_a_missing_role_is_named(self):
        with self.assertRaises(KitError) as e:
            build(BASE.replace("selector swipeHoriz\n  hit [1.0, 1.0] [0.0, 0.0]\n", ""))
        self.assertIn("MG4: no \"selector\" line", str(e.exception))

    def test_the_build_step_fails_with_the_message(self):
        with tempfile.TemporaryDirectory() as tmp:
            desc = os.path.join(tmp, "MG4.gun")
            with open(desc, "w", encoding="utf-8") as fh:
                fh.write(BASE.replace("effects magazine", "effects magazine\nbelt 0\n  path belt"))
            run = subprocess.run([sys.executable, "-B", os.path.join(KIT, "salvo_kit.py"), "gun", desc, "--rig", RIG,
                                  "--effects", EFFECTS, "--out", tmp], capture_output=True, text=True)
            self.assertEqual(run.returncode, 1)
            self.assertIn("MG4.gun:13: MG4: belt of 0 rounds", run.stderr)
            self.assertFalse(os.path.exists(os.path.join(tmp, "templates")), "nothing is written for a bad gun")


class KitBuilds(unittest.TestCase):
    def test_positions_and_poses_come_from_the_rig(self):
        g, t = build(BASE)
        r = rig()["parts"]
        self.assertEqual(child(t, "trigger")["position"], [r["trigger"]["pos"][0] / 100, r["trigger"]["pos"][1] / 100])
        self.assertEqual(g.clips["trigger_back"]["tracks"][0]["keys"][-1]["v"], r["trigger"]["pull_angle"])
        self.assertEqual(g.clips["clip_out"]["tracks"][0]["keys"][0]["v"], [0.0, r["magazine"]["out_offset"][1] / 100])
        # The handle's stop is its travel; the description need not say it.
        gizmo = child(child(t, "handle_slot"), "rel_button")["components"][-1]
        self.assertEqual(gizmo["XlockMax"], r["handle"]["travel"][0] / 100)

    def test_the_shared_effects_sit_at_the_muzzle_and_the_port(self):
        _, t = build(BASE)
        pts = rig()["points"]
        self.assertEqual(child(t, "eff_pucaj")["position"], [round(pts["muzzle"][0] / 100 + 0.88, 4), pts["muzzle"][1] / 100])
        self.assertEqual(child(t, "Caure")["position"], [pts["ejection_port"][0] / 100, pts["ejection_port"][1] / 100])

    def test_belts_of_any_length_lie_evenly_along_the_rig_path(self):
        for count in (1, 50, 100):
            with self.subTest(count=count):
                _, t = build(BASE + "belt %d\n  path belt\n  holder clipGO\n" % count)
                rounds = child(t, "clipGO")["children"]
                self.assertEqual([o["name"] for o in rounds], ["MetakR%d" % i for i in range(1, count + 1)])
                self.assertEqual(rounds[0]["position"], [0.0, 0.0])
                if count > 1:
                    self.assertEqual(rounds[-1]["position"], [3.0, -4.0])
                    # 700 px of path: every step is the same length, round the bend too.
                    step = 7.0 / (count - 1)
                    for a, b in zip(rounds, rounds[1:]):
                        d = abs(b["position"][0] - a["position"][0]) + abs(b["position"][1] - a["position"][1])
                        self.assertAlmostEqual(d, step, delta=2e-4)

    def test_the_body_sits_where_the_rig_puts_it(self):
        # A body-centred rig leaves the body at the root; one centred on the whole gun, as the
        # rotary gun's is (its barrels reach far ahead of its housing), places the body off it.
        _, t = build(BASE)
        self.assertNotIn("position", child(t, "body"))
        r = rig()
        r["parts"]["body"]["pos"] = [-310.0, 9.0]
        _, t = build(BASE, r)
        self.assertEqual(child(t, "body")["position"], [-3.1, 0.09])

    def test_the_rotary_guns_frame_is_centred_on_the_whole_gun(self):
        # The game centres a gun's root on screen: with the frame on the housing, the barrels and
        # the flash ran off the right edge.
        with open(os.path.join(RIGS, "Volcano", "rig.json"), encoding="utf-8") as fh:
            parts = json.load(fh)["parts"]
        left = min(p["pos"][0] - p["pivot"][0] * p["size"][0] for p in parts.values())
        right = max(p["pos"][0] + (1 - p["pivot"][0]) * p["size"][0] for p in parts.values())
        self.assertAlmostEqual(left + right, 0.0, delta=2.0)
        self.assertLess(parts["body"]["pos"][0], -200.0, "the housing sits behind the middle")

    def test_a_three_position_lever_gets_its_states(self):
        r = json.load(open(os.path.join(RIGS, "MG7", "rig.json"), encoding="utf-8"))
        g, t = build(BASE.replace("MG4", "MG7").replace("swipeHoriz", "kalasLock") + "stock\n  cock lever\n  hit [0.8, 0.8] [0, 0]\n", r)
        lever = child(child(t, "lock"), "Kocnica")
        states = lever["components"][1]["states"]
        self.assertEqual([s["name"] for s in states], ["locked", "locked_auto", "auto_semi", "semi_auto", "auto_locked"])
        semi = r["parts"]["selector"]["positions"]["semi"]["angle"]
        self.assertEqual(g.clips["lever_auto_semi"]["tracks"][0]["keys"][-1]["v"], semi)
        self.assertEqual(child(t, "Drska_Levo")["rotation"], r["parts"]["stock"]["fold_angle"])
        self.assertIn({"class": "gunstock", "cock": "lever", "from": "test.gun:15"}, child(t, "Drska_Levo")["components"])


# A belt-fed gun on MG11's rig (two barrels, a tap handle); MG3's rig has no selector.
BELT_BASE = """\
gun MG11
trigger gatlingtrigger
  hit rig
handle reload_script
  hit rig
feed clip_script
  hit rig
selector swipeHoriz
  hit rig
effects belt
belt 50
counter bulletsNo
  brojMetkova 50
"""

BELT_FIELDS = {"gatlingtrigger": [], "reload_script": [], "gizmo": ["XlockMin", "XlockMax", "metakCev"], "clip_script": [],
               "swipeHoriz": ["lockFree"], "bulletsNo": ["brojMetkova"]}


def belt_rig(name):
    with open(os.path.join(RIGS, name, "rig.json"), encoding="utf-8") as fh:
        return json.load(fh)


def build_belt(text, name="MG11", the_rig=None):
    fx = {"belt": salvo_kit.load_effects(EFFECTS)["belt"]}
    g = gun.Gun(description.read(text, "test.gun"), the_rig or belt_rig(name), fx, BELT_FIELDS)
    return g, g.template()


def find(node, name):
    if node.get("name") == name:
        return node
    for c in node.get("children", []):
        hit = find(c, name)
        if hit is not None:
            return hit
    return None


class KitBeltGuns(unittest.TestCase):
    def test_the_box_hangs_in_its_holder_with_its_poses_and_rounds(self):
        g, t = build_belt(BELT_BASE)
        box = belt_rig("MG11")["parts"]["belt_box"]
        holder = child(t, "clipGO")
        clip = child(holder, "clip")
        self.assertEqual(clip["position"], [box["pos"][0] / 100, box["pos"][1] / 100])
        self.assertEqual(g.clips["clip_out"]["tracks"][0]["keys"][0]["v"], [box["out_offset"][0] / 100, box["out_offset"][1] / 100])
        self.assertEqual(g.clips["clip_down"]["tracks"][1]["keys"][-1]["v"], box["out_angle"])
        # The belt: 50 rounds, the ones from the box mouth on inside the box, the rest on the gun.
        in_box = [r["name"] for r in child(clip, "belt_box")["children"]]
        on_gun = [r["name"] for r in child(t, "belt")["children"]]
        self.assertEqual(sorted(in_box + on_gun, key=lambda n: int(n[6:])), ["MetakR%d" % i for i in range(1, 51)])
        self.assertIn("MetakR50", in_box)
        self.assertIn("MetakR1", on_gun)
        self.assertEqual(in_box, ["MetakR%d" % i for i in range(51 - len(in_box), 51)], "one run to the far end")

    def test_rounds_turn_along_the_path(self):
        r = belt_rig("MG11")
        r["belt"]["points"] = [[0.0, 0.0], [0.0, -490.0]]  # straight down, clear of the box
        _, t = build_belt(BELT_BASE, the_rig=r)
        rounds = child(t, "belt")["children"]
        self.assertEqual({x["rotation"] for x in rounds}, {-90.0}, "a belt hanging down points its rounds forward")
        self.assertEqual(rounds[1]["position"], [0.0, -0.1])

    def test_the_tap_handle_carries_the_bolt_and_the_second_barrel_flashes(self):
        g, t = build_belt(BELT_BASE)
        parts, pts = belt_rig("MG11")["parts"], belt_rig("MG11")["points"]
        button = child(child(t, "handle_slot"), "rel_button")
        self.assertEqual(button["components"][-1]["class"], "reload_script")
        back = g.clips["rel_part_back"]["tracks"]
        self.assertEqual(back[0]["keys"][-1]["v"], [parts["handle"]["travel"][0] / 100, 0.0])
        # Over the stroke the bolt panel moves by its own travel, in the gun's frame.
        moved = back[1]["keys"][-1]["v"][0] - back[1]["keys"][0]["v"][0] + back[0]["keys"][-1]["v"][0]
        self.assertAlmostEqual(moved, parts["rel_panel"]["travel"][0] / 100, places=3)
        self.assertEqual(child(t, "eff_pucaj1")["position"][1], pts["muzzle2"][1] / 100)
        # The rig's hit rect, placed from the part.
        hit = child(t, "trigger")["components"][1]
        rect = belt_rig("MG11")["hit_rects"]["trigger"]
        self.assertEqual(hit["offset"], [round((rect["center"][i] - parts["trigger"]["pos"][i]) / 100, 4) for i in (0, 1)])

    def test_links_fly_along_the_rigs_direction_and_one_barrel_has_one_flash(self):
        _, t = build_belt(BELT_BASE.replace("MG11", "MG2").replace("reload_script", "gizmo"), "MG2")
        self.assertIsNone(find(t, "eff_pucaj1"))
        self.assertIsNone(find(t, "smoke1"))
        d = belt_rig("MG2")["points"]["link_dir"]
        v = child(t, "Links")["components"][0]["velocity"]
        self.assertAlmostEqual(v[0] * d[1], v[1] * d[0], places=2)
        self.assertGreater(v[0] * d[0] + v[1] * d[1], 0)
        self.assertIsNotNone(find(t, "metakCev"), "the dragged handle shows a chambered round")

    def test_a_gun_without_a_lever_must_be_full_automatic(self):
        text = BELT_BASE.replace("MG11", "MG3").replace("reload_script", "gizmo").replace("selector swipeHoriz\n  hit rig\n",
                                                                                          "selector swipeHoriz\n")
        with self.assertRaises(KitError) as e:
            build_belt(text, "MG3")
        self.assertIn("test.gun:8: MG3: the rig has no part \"selector\"", str(e.exception))
        _, t = build_belt(text.replace("selector swipeHoriz\n", "selector swipeHoriz\n  lockFree true\n"), "MG3")
        lock = child(t, "lock")
        self.assertEqual([c["class"] for c in lock["components"]], ["SoundSource", "swipeHoriz"])


# The game's own field list, as salvo_fields prints it, for the classes the cases use.
TYPED = checks.Fields({
    "classes": {
        "mguntrigger": {"fireRate": "float", "GunShot": "sound", "MG4": "bool", "MG7": "bool", "MG10": "bool", "m60": "bool"},
        "gatlingtrigger": {"fireRate": "float", "GunShot": "sound", "MG8": "bool", "shortRed": "bool"},
        "gizmo": {"Bull_Fall": "sound", "XlockMin": "float", "XlockMax": "float", "metakCev": "object"},
        "reload_script": {}, "clip_script": {"clip_in": "sound", "gatling": "bool"},
        "swipeHoriz": {"on": "sound", "off": "sound", "lockFree": "bool"}, "bulletsNo": {"brojMetkova": "int"},
        "AnimationPlayer": {"clips": "list of clip"}},
    "belts": {"gatlingtrigger": 50}})
DATA = checks.Resources(os.path.join(SOURCE, "data"))


class KitChecksWhatTheGameChecks(unittest.TestCase):
    """A description the game would refuse at load or at run time stops the build at its line."""

    MAGAZINE = [
        # (what, line to change, its replacement, line named, words of the message)
        ("a word for a number", "  fireRate 0.1", "  fireRate fast", 4, "mguntrigger.fireRate (float) takes a number, not \"fast\""),
        ("a fraction for a count", "  brojMetkova 50", "  brojMetkova 50.5", 14, "bulletsNo.brojMetkova (int) takes a whole number"),
        ("a sound with no recipe", "  fireRate 0.1", "  fireRate 0.1\n  GunShot shot_nothing", 5,
         "names the sound \"shot_nothing\", which has no recipe data/sounds/shot_nothing.json"),
        ("a recoil the trigger lacks", "scale 1.0", "scale 1.0\nrecoil MG8", 3, "mguntrigger has no recoil \"MG8\" (its recoils: MG10, MG4, MG7, m60)"),
        ("a recoil set as a field", "  fireRate 0.1", "  fireRate 0.1\n  MG4 true", 5, "write \"recoil MG4\""),
    ]
    BELT = [
        ("a belt the trigger does not draw", "belt 50", "belt 30", 12, "belt of 30 rounds: gatlingtrigger draws 50"),
        ("no belt", "belt 50\n", "", 2, "gatlingtrigger draws a belt of 50 rounds"),
        ("a sound with no recipe", "selector swipeHoriz\n", "selector swipeHoriz\n  on leverr\n", 10, "swipeHoriz.on (sound) names the sound \"leverr\""),
    ]

    def check(self, cases, base, make):
        for what, old, new, line, words in cases:
            with self.subTest(what):
                self.assertIn(old, base)
                with self.assertRaises(KitError) as e:
                    make(base.replace(old, new, 1))
                self.assertIn("test.gun:%d: " % line, str(e.exception))
                self.assertIn(words, str(e.exception))

    def test_errors_name_the_line(self):
        self.check(self.MAGAZINE, BASE, lambda text: gun.Gun(description.read(text, "test.gun"), rig(), effects(), TYPED, DATA))
        belt = BELT_BASE.replace("trigger gatlingtrigger\n", "trigger gatlingtrigger\n  GunShot shot_mg11\n")
        self.check(self.BELT, belt, lambda text: gun.Gun(description.read(text, "test.gun"), belt_rig("MG11"),
                                                          {"belt": salvo_kit.load_effects(EFFECTS)["belt"]}, TYPED, DATA))

    def test_the_rotary_clusters_click_needs_a_recipe(self):
        with open(os.path.join(SOURCE, "data", "kit", "guns", "Volcano.gun"), encoding="utf-8") as fh:
            text = fh.read().replace("  click cyl_click", "  click cyl_clack")
        statements = description.read(text, "Volcano.gun")
        with open(os.path.join(RIGS, "Volcano", "rig.json"), encoding="utf-8") as fh:
            the_rig = json.load(fh)
        with self.assertRaises(KitError) as e:
            layouts.gun_class(statements)(statements, the_rig, salvo_kit.load_effects(EFFECTS), None, DATA)
        self.assertIn("click names the sound \"cyl_clack\", which has no recipe", str(e.exception))

    def test_the_recoil_line_sets_the_triggers_switch(self):
        g = gun.Gun(description.read(BASE.replace("scale 1.0", "scale 1.0\nrecoil MG7"), "test.gun"), rig(), effects(), TYPED, DATA)
        trigger = child(g.template(), "trigger")["components"][-1]
        self.assertIs(trigger["MG7"], True)
        self.assertEqual(trigger["from"], "test.gun:4")  # the game's errors about it name this line


class KitLike(unittest.TestCase):
    """"like GUN": a description that lists only what differs from another."""

    def read(self, files, name):
        with tempfile.TemporaryDirectory() as tmp:
            for n, text in files.items():
                with open(os.path.join(tmp, n + ".gun"), "w", encoding="utf-8") as fh:
                    fh.write(text)
            return salvo_kit.read_description(os.path.join(tmp, name + ".gun"))

    def test_what_it_lists_replaces_or_adds_to_the_base(self):
        own = "like MG4\ngun MG44\ntrigger\n  fireRate 0.07\n  GunShot shot_mg8\ncounter bulletsNo\n  brojMetkova 100\n"
        statements = self.read({"MG4": BASE, "MG44": own}, "MG44")
        g = gun.Gun(statements, dict(rig(), gun="MG44"), effects(), FIELDS)
        t = g.template()
        self.assertEqual(g.name, "MG44")
        trigger = child(t, "trigger")["components"][-1]
        self.assertEqual((trigger["class"], trigger["fireRate"], trigger["GunShot"]), ("mguntrigger", 0.07, "shot_mg8"))
        self.assertEqual(trigger["from"], "MG44.gun:3")
        self.assertEqual(child(t, "gui_bullets")["components"][0]["brojMetkova"], 100)
        self.assertEqual(child(t, "clip")["components"][-1]["from"], "MG4.gun:8")  # the rest is the base's

    def test_another_class_replaces_the_base_statement(self):
        own = "like MG4\ngun MG44\nselector kalasLock\n  hit [2.0, 2.0] [0.0, 0.0]\n"
        statements = self.read({"MG4": BASE, "MG44": own}, "MG44")
        selector = next(s for s in statements if s.word == "selector")
        self.assertEqual((selector.words, [c.rest for c in selector.children]), (["selector", "kalasLock"], ["[2.0, 2.0] [0.0, 0.0]"]))

    def test_bad_likes_are_named(self):
        cases = [
            ("no such gun", {"A": "like Nope\ngun A\n"}, "A.gun:1: ", "no gun Nope to be made like"),
            ("a circle", {"A": "like B\ngun A\n", "B": "like A\ngun B\n"}, "B.gun:1: ", "made like itself"),
            ("no name of its own", {"MG4": BASE, "A": "like MG4\nscale 2\n"}, "A.gun:1: ", "needs its own \"gun NAME\""),
        ]
        for what, files, where, words in cases:
            with self.subTest(what):
                with self.assertRaises(KitError) as e:
                    self.read(files, "A")
                self.assertIn(where, str(e.exception))
                self.assertIn(words, str(e.exception))


class KitEffects(unittest.TestCase):
    def test_each_effect_is_defined_once_and_a_set_may_change_its_copy(self):
        sets = salvo_kit.load_effects(EFFECTS)
        flash = {name: next(o for o in s if o["name"] == "eff_pucaj")["components"][0] for name, s in sets.items()}
        self.assertEqual(flash["belt"], flash["magazine"])
        self.assertEqual((flash["magazine"]["start_size"], flash["rotary"]["start_size"]), (1.8, 2.0))

    def test_bad_entries_are_named(self):
        cases = [
            ('[{"name": "Flash", "effect": "flashh", "at": "muzzle"}]', "guns.json: Flash: no effect \"flashh\""),
            ('[{"name": "Flash", "effect": "flash", "at": "muzzle", "with": {"colour": 1}}]', "effect flash has no setting \"colour\""),
            ('[{"name": "Flash", "at": "muzzle"}]', "an entry needs \"name\", \"effect\" and \"at\""),
        ]
        for text, words in cases:
            with self.subTest(words), tempfile.TemporaryDirectory() as tmp:
                with open(os.path.join(tmp, "library.json"), "w", encoding="utf-8") as fh:
                    fh.write('{"flash": [{"class": "ParticleEmitter", "burst": 2}]}')
                with open(os.path.join(tmp, "guns.json"), "w", encoding="utf-8") as fh:
                    fh.write(text)
                with self.assertRaises(KitError) as e:
                    salvo_kit.load_effects(tmp)
                self.assertIn(words, str(e.exception))


class KitCatalogue(unittest.TestCase):
    """The weapon menu's catalogue: one row per description, by weapon index."""

    MENU = 'index %d\nbuttons P 1 1 1 - - - - -\ndescription "SIZE: 30\\nMODES: Full Auto\\nCALIBER 7.62"\n'

    def write(self, tmp, files):
        for name, text in files.items():
            with open(os.path.join(tmp, name + ".gun"), "w", encoding="utf-8") as fh:
                fh.write(text)

    def gun(self, name, index, extra=""):
        return "gun %s\n" % name + self.MENU % index + extra

    def test_rows_follow_the_weapon_index(self):
        with tempfile.TemporaryDirectory() as tmp:
            # B comes first by index whatever the file order; C is made like B and keeps B's text.
            self.write(tmp, {"A": self.gun("A", 1), "B": self.gun("B", 0, 'short_name "B\'s"\n'), "C": "like B\ngun C\nindex 2\n"})
            header = os.path.join(tmp, "out", "catalogue.h")
            salvo_kit.build_catalogue(tmp, header)
            with open(header, encoding="utf-8") as fh:
                text = fh.read()
            self.assertIn("kWeapons = 3;", text)
            rows = [line.strip() for line in text.splitlines() if line.strip().startswith("{\"")]
            self.assertEqual([r.split(",")[0] for r in rows], ['{"B"', '{"A"', '{"C"'])
            self.assertIn('"B\'s", "SIZE: 30\\nMODES: Full Auto\\nCALIBER 7.62", {"P", "1", "1", "1", "-"', rows[0])

    def test_bad_catalogues_are_named(self):
        cases = [
            ("an index taken twice", {"A": self.gun("A", 0), "B": self.gun("B", 0)}, "B.gun:2: B: weapon index 0 is A's already (A.gun); the next free one is 1"),
            ("a gap", {"A": self.gun("A", 0), "B": self.gun("B", 2)}, "no gun has weapon index 1"),
            ("eight buttons", {"A": "gun A\nindex 0\nbuttons P 1 1 1 - - - -\ndescription \"x\"\n"}, "A.gun:3: A: write \"buttons\" and nine cells"),
            ("no description", {"A": "gun A\nindex 0\nbuttons P 1 1 1 - - - - -\n"}, "A.gun: A: no \"description\" line"),
            ("no index, made like another", {"A": self.gun("A", 0), "B": "like A\ngun B\n"}, "B.gun: B: no \"index\" line"),
            ("a file of another name", {"A": self.gun("B", 0)}, "A.gun: B: the file of gun B is B.gun"),
        ]
        for what, files, words in cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as tmp:
                self.write(tmp, files)
                with self.assertRaises(KitError) as e:
                    salvo_kit.build_catalogue(tmp, os.path.join(tmp, "catalogue.h"))
                self.assertIn(words, str(e.exception))

    def test_the_scene_lists_every_template_and_picture_by_index(self):
        with tempfile.TemporaryDirectory() as tmp:
            self.write(tmp, {"A": self.gun("A", 1), "B": self.gun("B", 0)})
            scene = os.path.join(tmp, "main.json")
            with open(scene, "w", encoding="utf-8") as fh:
                json.dump({"objects": [{"name": "x", "components": [{"class": "main_init", "oruzja": ["Guns/Old"]}],
                                        "children": [{"name": "y", "components": [{"class": "Panel_Main_Menu2"}]}]}]}, fh)
            salvo_kit.build_scene_lists(tmp, scene)
            with open(scene, encoding="utf-8") as fh:
                root = json.load(fh)["objects"][0]
            self.assertEqual(root["components"][0]["oruzja"], ["Guns/B", "Guns/A"])
            self.assertEqual(root["children"][0]["components"][0]["Menu_Oruzja"], ["chooser/B", "chooser/A"])


class SettingsPanel(unittest.TestCase):
    SKELETON = {"layout": {"per_column": 2, "columns_x": [-10, 10], "top": 5, "step": -3},
                "toggle": {"name": "$name", "pos": "$position", "checkmark": "toggles/$name/on",
                           "label": {"text": "$text", "key": "$key"}},
                "panel": {"name": "P", "components": [{"class": "S", "checkKontrole": []}],
                          "children": [{"name": "toggles", "children": []}]}}

    def test_rows_become_toggles_in_columns(self):
        rows = panel.read_rows("# comment\na_key | First\nb_key | Second one\nc_key | Third\n", "rows")
        p = panel.build(self.SKELETON, rows, "skeleton")
        toggles = p["children"][0]["children"]
        self.assertEqual([t["name"] for t in toggles], ["toggle_00", "toggle_01", "toggle_02"])
        self.assertEqual([t["pos"] for t in toggles], [[-10, 5], [-10, 2], [10, 5]])
        self.assertEqual(toggles[1]["label"], {"text": "Second one", "key": "b_key"})
        self.assertEqual(toggles[2]["checkmark"], "toggles/toggle_02/on")
        self.assertEqual(p["components"][0]["checkKontrole"], ["toggles/toggle_00", "toggles/toggle_01", "toggles/toggle_02"])

    def test_a_stored_only_row_keeps_its_number_and_shows_nothing(self):
        rows = panel.read_rows("a_key | First\nspare | -\nc_key | Third\n", "rows")
        p = panel.build(self.SKELETON, rows, "skeleton")
        toggles = p["children"][0]["children"]
        self.assertEqual([t["name"] for t in toggles], ["toggle_00", "toggle_02"])
        self.assertEqual([t["pos"] for t in toggles], [[-10, 5], [-10, 2]])
        self.assertEqual(p["components"][0]["checkKontrole"], ["toggles/toggle_00", None, "toggles/toggle_02"])

    def test_bad_rows_are_refused_at_their_line(self):
        for text, words in (("a | x\nno label here\n", "rows:2: write"), ("a | x\na | y\n", "rows:2: key a is used twice"),
                            ("a | 1\nb | 2\nc | 3\nd | 4\ne | 5\n", "5 toggles do not fit")):
            with self.subTest(text=text), self.assertRaises(KitError) as e:
                panel.build(self.SKELETON, panel.read_rows(text, "rows"), "rows")
            self.assertIn(words, str(e.exception))


if __name__ == "__main__":
    unittest.main()
