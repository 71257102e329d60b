"""Writes every sprite under data/sprites/, each gun's rig.json and the chooser's pictures. Run: python3 make_sprites.py

`--out DIR` writes them under DIR instead, so a test can compare them with the committed ones."""

import os
import sys

sys.dont_write_bytecode = True  # keep the data folder free of caches

import chooser  # noqa: E402
import fx  # noqa: E402
import gun_m60  # noqa: E402
import gun_mg3  # noqa: E402
import gun_mg4  # noqa: E402
import gun_mg5  # noqa: E402
import gun_mg6  # noqa: E402
import gun_mg7  # noqa: E402
import gun_mg8  # noqa: E402
import gun_mg9  # noqa: E402
import gun_mg10  # noqa: E402
import gun_mg11  # noqa: E402
import gun_mg1  # noqa: E402
import gun_mg2  # noqa: E402
import gun_volcano  # noqa: E402
import ui  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sprites")


def main(argv):
    args = argv[1:]
    root = ROOT
    if args[:1] == ["--out"] and len(args) >= 2:
        root, args = args[1], args[2:]
    only = set(args)
    builders = {"M60": gun_m60.build, "MG4": gun_mg4.build, "MG6": gun_mg6.build, "MG7": gun_mg7.build, "MG10": gun_mg10.build,
                "Volcano": gun_volcano.build}
    builders.update({"MG1": gun_mg1.build, "MG2": gun_mg2.build, "MG11": gun_mg11.build})
    builders.update({"MG3": gun_mg3.build, "MG5": gun_mg5.build, "MG8": gun_mg8.build, "MG9": gun_mg9.build})
    guns = set(builders)
    builders["fx"] = fx.build
    builders["ui"] = ui.build
    for name, fn in builders.items():
        if not only or name in only:
            fn(root)
    # the chooser's pictures are made from the guns' files, so they follow any gun that changed
    if not only or "chooser" in only or only & guns:
        chooser.build(root)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
