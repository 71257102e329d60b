"""Writes the sprites under data/sprites/ (fx, ui) and, for the build, every gun's sprites, rig.json
and chooser picture. Run: python3 make_sprites.py [--out DIR] [NAME ...]

A gun is its script here, gun_<name>.py, with a build(root) that draws it: every such script is
a gun. NAME picks what to write: a gun by name (MG8, Volcano; any case), "guns" for all of them,
fx, ui, chooser. With no NAME everything is written. `--out DIR` writes under DIR instead of
data/sprites; the build writes the guns and the chooser's pictures into its own folder that way,
and a test compares fx and ui with the committed ones."""

import glob
import importlib
import os
import sys

sys.dont_write_bytecode = True  # keep the data folder free of caches

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import chooser  # noqa: E402
import fx  # noqa: E402
import ui  # noqa: E402

ROOT = os.path.join(HERE, "..", "sprites")


def gun_scripts():
    """Every gun script by the name it is asked for: gun_mg8.py answers to "mg8"."""
    names = sorted(os.path.basename(p)[len("gun_"):-len(".py")] for p in glob.glob(os.path.join(HERE, "gun_*.py")))
    return {n: importlib.import_module("gun_" + n) for n in names}


def main(argv):
    args = argv[1:]
    root = ROOT
    if args[:1] == ["--out"] and len(args) >= 2:
        root, args = args[1], args[2:]
    only = {a.lower() for a in args}
    guns = gun_scripts()
    unknown = only - set(guns) - {"guns", "fx", "ui", "chooser"}
    if unknown:
        print("make_sprites: no gun script or set %s (guns: %s)" % (", ".join(sorted(unknown)), ", ".join(sorted(guns))),
              file=sys.stderr)
        return 1
    wanted = lambda name: not only or name in only  # noqa: E731
    for name, module in guns.items():
        if wanted(name) or "guns" in only:
            module.build(root)
    if wanted("fx"):
        fx.build(root)
    if wanted("ui"):
        ui.build(root)
    # the chooser's pictures are made from the guns' files, so they follow any gun that changed
    if not only or "chooser" in only or "guns" in only or only & set(guns):
        chooser.build(root)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
