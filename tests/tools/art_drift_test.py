"""The committed sprites are exactly what the art scripts write now: a change to a script without
running it, or a hand edit of a generated file, fails here. The guns and the chooser's pictures
are not committed: the build draws them."""

import filecmp
import os
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SPRITES = os.path.join(SOURCE, "data", "sprites")


def files_under(root):
    out = set()
    for folder, _, names in os.walk(root):
        out |= {os.path.relpath(os.path.join(folder, n), root) for n in names}
    return out


class ArtDrift(unittest.TestCase):
    def test_committed_sprites_match_the_art_scripts(self):
        with tempfile.TemporaryDirectory() as tmp:
            run = subprocess.run([sys.executable, "-B", os.path.join(SOURCE, "data", "art", "make_sprites.py"), "--out", tmp,
                                  "fx", "ui"], capture_output=True, text=True)
            self.assertEqual(run.returncode, 0, run.stderr)
            written = files_under(tmp)
            self.assertTrue(any(p.startswith("fx" + os.sep) for p in written))
            missing = sorted(p for p in written if not os.path.exists(os.path.join(SPRITES, p)))
            changed = sorted(p for p in written - set(missing)
                             if not filecmp.cmp(os.path.join(tmp, p), os.path.join(SPRITES, p), shallow=False))
            hint = "run python3 data/art/make_sprites.py fx ui and commit what it writes"
            self.assertEqual(missing, [], "written by the scripts but not committed; " + hint)
            self.assertEqual(changed, [], "committed files differ from what the scripts write; " + hint)
            drawn = [d for d in ("guns", "chooser") if os.path.exists(os.path.join(SPRITES, d))]
            self.assertEqual(drawn, [], "the build draws these; they are not committed")


if __name__ == "__main__":
    unittest.main()
