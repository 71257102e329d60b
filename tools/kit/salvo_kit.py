#!/usr/bin/env python3
"""The gun kit: writes each gun's template and pose clips, and the settings panel, into the assets.

    salvo_kit.py all --data DATA --out ASSETS [--fields FIELDS.json] [--rigs RIGS]
    salvo_kit.py gun DESC.gun --rig RIG.json --effects DIR --out ASSETS [--fields FIELDS.json] [--data DATA]
    salvo_kit.py panel ROWS.txt --skeleton SKELETON.json --out PANEL.json
    salvo_kit.py catalogue GUNS_DIR --out HEADER.h
    salvo_kit.py scene-lists GUNS_DIR --scene SCENE.json

`all` builds every DATA/kit/guns/<GUN>.gun from DATA/sprites/guns/<GUN>/rig.json and the panel.
`catalogue` writes the weapon catalogue the game builds in: each gun's weapon index, tool buttons
and description, from the same descriptions; `scene-lists` lists their templates and chooser
pictures in a copy of the scene, in that order.
FIELDS lists each behaviour class's designer-set fields and their types (what salvo_fields
prints); with it an unknown class or field, or a value of the wrong type, is an error at its
description line instead of a load error in the game. With DATA, so is a sound with no recipe or
a clip or sprite that is not there.
Any error names the file, the line and the gun, and the exit status is 1.
"""

import argparse
import glob
import json
import os
import re
import sys

sys.dont_write_bytecode = True  # keep the source tree free of caches

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import catalogue  # noqa: E402
import checks  # noqa: E402
import description  # noqa: E402
import gun  # noqa: E402
import layouts  # noqa: E402
import panel  # noqa: E402
from description import KitError  # noqa: E402


def dumps(value):
    text = json.dumps(value, indent=2, ensure_ascii=False)
    # Short lists of numbers or names on one line keep the output readable.
    return re.sub(r"\[\s+([^\[\]{}]*?)\s+\]", lambda m: "[" + ", ".join(x.strip() for x in m.group(1).split(",")) + "]",
                  text) + "\n"


def write(path, value):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text = dumps(value)
    try:
        with open(path, encoding="utf-8") as fh:
            if fh.read() == text:
                return  # unchanged: leave its time alone so nothing downstream rebuilds
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8") as fh:
        fh.write(text)


def load_json(path, what):
    try:
        with open(path, encoding="utf-8") as fh:
            return json.load(fh)
    except FileNotFoundError:
        raise KitError("%s: no %s here" % (path, what))
    except json.JSONDecodeError as e:
        raise KitError("%s:%d: %s is not valid JSON: %s" % (path, e.lineno, what, e.msg))


def load_effects(folder):
    """The effect sets ("effects belt") from FOLDER/SET.json, each entry placing one effect of
    FOLDER/library.json by name, with "with" changing some of its settings."""
    library_path = os.path.join(folder, "library.json")
    library = load_json(library_path, "effects library")
    sets = {}
    for p in sorted(glob.glob(os.path.join(folder, "*.json"))):
        if p == library_path:
            continue
        where = os.path.basename(p)
        entries = load_json(p, "effects list")
        if not isinstance(entries, list):
            raise KitError("%s: an effects list is a JSON list" % where)
        sets[os.path.splitext(where)[0]] = [place_effect(e, library, where) for e in entries]
    return sets


def place_effect(entry, library, where):
    name = entry.get("name", "?") if isinstance(entry, dict) else "?"
    if not isinstance(entry, dict) or not all(k in entry for k in ("name", "effect", "at")):
        raise KitError("%s: %s: an entry needs \"name\", \"effect\" and \"at\"" % (where, name))
    components = library.get(entry["effect"])
    if components is None:
        raise KitError("%s: %s: no effect \"%s\" in library.json (there: %s)" % (where, name, entry["effect"], ", ".join(sorted(library))))
    components = gun.json_copy(components)
    for key, value in entry.get("with", {}).items():
        if key not in components[0]:
            raise KitError("%s: %s: effect %s has no setting \"%s\" to change" % (where, name, entry["effect"], key))
        components[0][key] = value
    placed = {k: v for k, v in entry.items() if k not in ("effect", "with")}
    placed.setdefault("offset", [0.0, 0.0])
    placed["components"] = components
    return placed


def read_description(path, seen=()):
    """A description's statements; one that starts "like GUN" is taken over GUN.gun beside it."""
    where = os.path.basename(path)
    with open(path, encoding="utf-8") as fh:
        statements = description.read(fh.read(), where)
    if not statements or statements[0].word != "like":
        return statements
    first = statements[0]
    if len(first.words) != 2:
        raise first.error("write \"like GUN\": the gun this one is made like")
    base_path = os.path.join(os.path.dirname(path), first.words[1] + ".gun")
    if base_path in seen or os.path.abspath(base_path) == os.path.abspath(path):
        raise first.error("%s is made like itself through %s" % (where, " and ".join(os.path.basename(p) for p in seen) or where))
    if not os.path.exists(base_path):
        raise first.error("no gun %s to be made like: %s is not there" % (first.words[1], base_path))
    return description.like(read_description(base_path, seen + (path,)), statements)


def build_gun(desc_path, rig_path, effects, out, fields, resources=None):
    statements = read_description(desc_path)
    rig = load_json(rig_path, "rig")
    g = layouts.gun_class(statements)(statements, rig, effects, fields, resources)
    if rig.get("gun") != g.name:
        raise KitError("%s: %s: the rig %s is for gun \"%s\"" % (os.path.basename(desc_path), g.name, rig_path, rig.get("gun")))
    template = g.template()
    write(os.path.join(out, "templates", "Guns", g.name + ".json"), template)
    for name, c in g.clips.items():
        write(os.path.join(out, "clips", "guns", g.name, name + ".json"), c)
    return g.name


def write_text(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    try:
        with open(path, encoding="utf-8") as fh:
            if fh.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8") as fh:
        fh.write(text)


def build_catalogue(guns_dir, out_path):
    """The weapon catalogue header from every description in GUNS_DIR."""
    write_text(out_path, catalogue.header(catalogue_of(guns_dir)))


def catalogue_of(guns_dir):
    descs = sorted(glob.glob(os.path.join(guns_dir, "*.gun")))
    if not descs:
        raise KitError("%s: no gun descriptions" % guns_dir)
    entries = [catalogue.entry(read_description(d), os.path.basename(d)) for d in descs]
    for d, e in zip(descs, entries):
        if e["gun"] != os.path.splitext(os.path.basename(d))[0]:
            raise KitError("%s: %s: the file of gun %s is %s.gun" % (e["where"], e["gun"], e["gun"], e["gun"]))
    return catalogue.ordered(entries)


def build_scene_lists(guns_dir, scene_path):
    """Lists every weapon's template and chooser picture, by weapon index, in the scene's gun
    controller and weapon chooser, so the scene's loader reads them ahead."""
    scene = load_json(scene_path, "scene")
    entries = catalogue_of(guns_dir)
    lists = {"main_init": ("oruzja", ["Guns/" + e["gun"] for e in entries]),
             "Panel_Main_Menu2": ("Menu_Oruzja", ["chooser/" + e["gun"] for e in entries])}
    found = set()

    def walk(node):
        for c in node.get("components", []):
            if c.get("class") in lists:
                field, value = lists[c["class"]]
                c[field] = value
                found.add(c["class"])
        for child in node.get("children", []):
            walk(child)

    for o in scene.get("objects", []):
        walk(o)
    missing = sorted(set(lists) - found)
    if missing:
        raise KitError("%s: no %s component to list the weapons in" % (scene_path, " or ".join(missing)))
    write_text(scene_path, json.dumps(scene, indent=1, ensure_ascii=False) + "\n")


def build_panel(rows_path, skeleton_path, out_path):
    with open(rows_path, encoding="utf-8") as fh:
        rows = panel.read_rows(fh.read(), os.path.basename(rows_path))
    write(out_path, panel.build(load_json(skeleton_path, "panel skeleton"), rows, os.path.basename(skeleton_path)))


def main(argv):
    ap = argparse.ArgumentParser(prog="salvo_kit", description="Builds gun templates, pose clips and the settings panel.")
    sub = ap.add_subparsers(dest="cmd", required=True)
    a = sub.add_parser("all")
    a.add_argument("--data", required=True)
    a.add_argument("--out", required=True)
    a.add_argument("--fields")
    a.add_argument("--rigs", help="where the art scripts wrote the rigs, <GUN>/rig.json (DATA/sprites/guns by default)")
    g = sub.add_parser("gun")
    g.add_argument("description")
    g.add_argument("--rig", required=True)
    g.add_argument("--effects", required=True)
    g.add_argument("--out", required=True)
    g.add_argument("--fields")
    g.add_argument("--data", help="the data folder: sound, clip and sprite names are checked against it")
    c = sub.add_parser("catalogue")
    c.add_argument("guns")
    c.add_argument("--out", required=True)
    sl = sub.add_parser("scene-lists")
    sl.add_argument("guns")
    sl.add_argument("--scene", required=True)
    p = sub.add_parser("panel")
    p.add_argument("rows")
    p.add_argument("--skeleton", required=True)
    p.add_argument("--out", required=True)
    args = ap.parse_args(argv)
    try:
        fields = checks.Fields(load_json(args.fields, "field list")) if getattr(args, "fields", None) else None
        if args.cmd == "gun":
            resources = checks.Resources(args.data) if args.data else None
            build_gun(args.description, args.rig, load_effects(args.effects), args.out, fields, resources)
        elif args.cmd == "catalogue":
            build_catalogue(args.guns, args.out)
        elif args.cmd == "scene-lists":
            build_scene_lists(args.guns, args.scene)
        elif args.cmd == "panel":
            build_panel(args.rows, args.skeleton, args.out)
        else:
            kit = os.path.join(args.data, "kit")
            effects = load_effects(os.path.join(kit, "effects"))
            resources = checks.Resources(args.data)
            descs = sorted(glob.glob(os.path.join(kit, "guns", "*.gun")))
            if not descs:
                raise KitError("%s: no gun descriptions" % os.path.join(kit, "guns"))
            for d in descs:
                name = os.path.splitext(os.path.basename(d))[0]
                rigs = args.rigs or os.path.join(args.data, "sprites", "guns")
                build_gun(d, os.path.join(rigs, name, "rig.json"), effects, args.out, fields, resources)
            build_panel(os.path.join(kit, "settings_toggles.txt"), os.path.join(kit, "settings_panel.json"),
                        os.path.join(args.out, "templates", "Prefab", "SettingsPanel.json"))
    except (KitError, OSError) as e:
        print("salvo_kit: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
