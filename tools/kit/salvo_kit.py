#!/usr/bin/env python3
"""The gun kit: writes each gun's template and pose clips, and the settings panel, into the assets.

    salvo_kit.py all --data DATA --out ASSETS [--fields FIELDS.json]
    salvo_kit.py gun DESC.gun --rig RIG.json --effects DIR --out ASSETS [--fields FIELDS.json]
    salvo_kit.py panel ROWS.txt --skeleton SKELETON.json --out PANEL.json

`all` builds every DATA/kit/guns/<GUN>.gun from DATA/sprites/guns/<GUN>/rig.json and the panel.
FIELDS lists each behaviour class's designer-set fields (what salvo_fields prints); with it an
unknown class or field is an error at its description line instead of a load error in the game.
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
import description  # noqa: E402
import gun  # noqa: E402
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
    return {os.path.splitext(os.path.basename(p))[0]: load_json(p, "effects list")
            for p in sorted(glob.glob(os.path.join(folder, "*.json")))}


def build_gun(desc_path, rig_path, effects, out, fields):
    with open(desc_path, encoding="utf-8") as fh:
        statements = description.read(fh.read(), os.path.basename(desc_path))
    rig = load_json(rig_path, "rig")
    g = gun.Gun(statements, rig, effects, fields)
    if rig.get("gun") != g.name:
        raise KitError("%s: %s: the rig %s is for gun \"%s\"" % (os.path.basename(desc_path), g.name, rig_path, rig.get("gun")))
    template = g.template()
    write(os.path.join(out, "templates", "Guns", g.name + ".json"), template)
    for name, c in g.clips.items():
        write(os.path.join(out, "clips", "guns", g.name, name + ".json"), c)
    return g.name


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
    g = sub.add_parser("gun")
    g.add_argument("description")
    g.add_argument("--rig", required=True)
    g.add_argument("--effects", required=True)
    g.add_argument("--out", required=True)
    g.add_argument("--fields")
    p = sub.add_parser("panel")
    p.add_argument("rows")
    p.add_argument("--skeleton", required=True)
    p.add_argument("--out", required=True)
    args = ap.parse_args(argv)
    try:
        fields = load_json(args.fields, "field list") if getattr(args, "fields", None) else None
        if args.cmd == "gun":
            build_gun(args.description, args.rig, load_effects(args.effects), args.out, fields)
        elif args.cmd == "panel":
            build_panel(args.rows, args.skeleton, args.out)
        else:
            kit = os.path.join(args.data, "kit")
            effects = load_effects(os.path.join(kit, "effects"))
            descs = sorted(glob.glob(os.path.join(kit, "guns", "*.gun")))
            if not descs:
                raise KitError("%s: no gun descriptions" % os.path.join(kit, "guns"))
            for d in descs:
                name = os.path.splitext(os.path.basename(d))[0]
                build_gun(d, os.path.join(args.data, "sprites", "guns", name, "rig.json"), effects, args.out, fields)
            build_panel(os.path.join(kit, "settings_toggles.txt"), os.path.join(kit, "settings_panel.json"),
                        os.path.join(args.out, "templates", "Prefab", "SettingsPanel.json"))
    except (KitError, OSError) as e:
        print("salvo_kit: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
