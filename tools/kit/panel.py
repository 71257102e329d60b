"""The settings panel: one row per toggle becomes a toggle block of the panel's template.

A row is `KEY | label`: the localisation key of the toggle's label and the English text shown until
the language file answers. Toggle n is "toggle_NN", laid out in columns top to bottom as the
skeleton's "layout" says (and, for narrow screens, as its "narrow" part says); the skeleton's
"toggle" block is the pattern, in which "$name", "$key", "$text", "$position" and "$narrow_position"
stand for the row's own values. A row whose label is "-" keeps its toggle number and its stored
value but shows no control: nothing reads that toggle.
"""

import copy

from description import KitError


def read_rows(text, where):
    rows = []
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        key, sep, label = (s.strip() for s in line.partition("|"))
        if not sep or not key or not label or " " in key:
            raise KitError("%s:%d: write \"KEY | label\"" % (where, number))
        rows.append((number, key, label))
    return rows


def fill(node, values):
    if isinstance(node, dict):
        return {k: fill(v, values) for k, v in node.items()}
    if isinstance(node, list):
        return [fill(v, values) for v in node]
    if isinstance(node, str) and "$" in node:
        if node in values:
            return values[node]
        out = node
        for k, v in values.items():
            if isinstance(v, str):
                out = out.replace(k, v)
        return out
    return node


def find(node, name):
    if node.get("name") == name:
        return node
    for c in node.get("children", []):
        hit = find(c, name)
        if hit:
            return hit
    return None


def build(skeleton, rows, where):
    try:
        layout, pattern, panel = skeleton["layout"], skeleton["toggle"], copy.deepcopy(skeleton["panel"])
        per, xs = layout["per_column"], layout["columns_x"]
    except (KeyError, TypeError) as e:
        raise KitError("%s: the skeleton needs layout.per_column, layout.columns_x, toggle and panel (%s)" % (where, e))
    narrow = layout.get("narrow", layout)
    try:
        narrow_per, narrow_xs = narrow["per_column"], narrow["columns_x"]
    except (KeyError, TypeError) as e:
        raise KitError("%s: layout.narrow needs per_column, columns_x, top and step (%s)" % (where, e))
    shown_rows = sum(1 for r in rows if r[2] != "-")
    for p, x in ((per, xs), (narrow_per, narrow_xs)):
        if shown_rows > p * len(x):
            raise KitError("%s: %d toggles do not fit %d columns of %d" % (where, shown_rows, len(x), p))
    holder = find(panel, "toggles")
    settings = next((c for c in panel.get("components", []) if "checkKontrole" in c), None)
    if holder is None or settings is None:
        raise KitError("%s: the panel needs a \"toggles\" object and a component with checkKontrole" % where)
    seen = set()
    holder["children"], settings["checkKontrole"] = [], []
    shown = 0
    for i, (number, key, label) in enumerate(rows):
        if key in seen:
            raise KitError("%s:%d: key %s is used twice" % (where, number, key))
        seen.add(key)
        if label == "-":
            settings["checkKontrole"].append(None)
            continue
        name = "toggle_%02d" % i
        pos = [xs[shown // per], layout["top"] + layout["step"] * (shown % per)]
        narrow_pos = [narrow_xs[shown // narrow_per], narrow["top"] + narrow["step"] * (shown % narrow_per)]
        shown += 1
        holder["children"].append(fill(pattern, {"$name": name, "$key": key, "$text": label, "$position": pos,
                                                 "$narrow_position": narrow_pos}))
        settings["checkKontrole"].append("toggles/" + name)
    return panel
