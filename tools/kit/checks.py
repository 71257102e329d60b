"""What the game would refuse in a description, found by the kit at the description's line.

`Fields` is what salvo_fields lists from the game's registry: each behaviour class's fields and
their types, and the triggers that draw a belt of a fixed number of rounds. `Resources` is what
the data folder holds: sound recipes, clips and sprites by the names a field gives them.
"""

import glob
import json
import os


class Fields:
    def __init__(self, listing):
        """`listing` is salvo_fields' output; a bare {class: [field, ...]} (types unknown) also does."""
        if "classes" in listing:
            classes, self.belts = listing["classes"], dict(listing.get("belts", {}))
        else:
            classes, self.belts = listing, {}
        self.classes = {c: (dict(f) if isinstance(f, dict) else {n: None for n in f}) for c, f in classes.items()}

    def __contains__(self, cls):
        return cls in self.classes

    def has(self, cls, field):
        return field in self.classes.get(cls, {})

    def type_of(self, cls, field):
        return self.classes.get(cls, {}).get(field)

    def get(self, cls, default=()):
        return self.classes.get(cls, default)


class Resources:
    """The names the game resolves from the data folder; None where a folder was not given."""

    def __init__(self, data):
        def names(folder, exts):
            root = os.path.join(data, folder)
            out = set()
            for ext in exts:
                for p in glob.glob(os.path.join(root, "**", "*" + ext), recursive=True):
                    out.add(os.path.relpath(p, root)[: -len(ext)].replace(os.sep, "/"))
            return out

        self.sounds = names("sounds", (".json", ".wav"))
        self.clips = names("clips", (".json",))
        self.sprites = names("sprites", (".svg", ".png"))


def _number(v):
    return isinstance(v, (int, float)) and not isinstance(v, bool)


def _numbers(v, counts):
    return isinstance(v, list) and len(v) in counts and all(_number(x) for x in v)


def value_fault(type_name, value, resources, own_clips=()):
    """What is wrong with `value` for a field of `type_name`, or None. Types the kit does not know
    are left to the game."""
    fault = _fault(type_name, value, resources, own_clips)
    if fault and fault.startswith("takes "):
        fault += ", not %s" % json.dumps(value)
    return fault


def _fault(type_name, value, resources, own_clips):
    if type_name is None:
        return None
    if type_name.startswith("list of "):
        if not isinstance(value, list):
            return "takes a list"
        for i, v in enumerate(value):
            fault = _fault(type_name[len("list of "):], v, resources, own_clips)
            if fault:
                return "element %d %s" % (i, fault)
        return None
    if type_name == "bool":
        return None if isinstance(value, bool) else "takes true or false"
    if type_name == "int":
        return None if isinstance(value, int) and not isinstance(value, bool) else "takes a whole number"
    if type_name == "float":
        return None if _number(value) else "takes a number"
    if type_name in ("vec2", "vec3"):
        n = int(type_name[3])
        return None if _numbers(value, (n,)) else "takes %d numbers, such as [%s]" % (n, ", ".join(["0.0"] * n))
    if type_name == "colour":
        ok = _numbers(value, (3, 4)) or (isinstance(value, str) and value.startswith("#"))
        return None if ok else "takes a colour: [r, g, b, a] or \"#rrggbbaa\""
    if type_name in ("string", "name", "object", "component", "template"):
        return None if isinstance(value, str) else "takes a name"
    if type_name in ("sound", "clip", "sprite"):
        path = value.get("path") if type_name == "sprite" and isinstance(value, dict) else value
        if not isinstance(path, str):
            return "takes the name of a %s" % type_name
        if resources is None:
            return None
        if type_name == "sound" and path not in resources.sounds:
            return "names the sound \"%s\", which has no recipe data/sounds/%s.json" % (path, path)
        if type_name == "clip" and path not in resources.clips and path not in own_clips:
            return "names the clip \"%s\", which is not in data/clips" % path
        if type_name == "sprite" and path not in resources.sprites:
            return "names the sprite \"%s\", which is not in data/sprites" % path
    return None
