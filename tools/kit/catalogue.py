"""The weapon catalogue: every gun description's place in the menu and what the menu shows of it,
written as a C++ header the game builds in.

    index N          the weapon index, 0 up; the thirteen first guns keep theirs, a new gun takes
                     the next free one (the kit names it), and it is never reused
    buttons P 3 1 1 - - - - -
                     the nine tool buttons beside the gun, "-" hides one
    description "TEXT"
                     what the weapon chooser shows ("\\n" breaks the line)
    short_name NAME  the description table's own name, when it is not the gun's

The weapon's name is the gun's; its template is "Guns/<GUN>" and its chooser picture
"chooser/<GUN>". Menu positions from 6 up hold weapons 6 up in index order, so a new gun takes the
position after the last and is locked until the player unlocks it.
"""

import json

from description import KitError

TOOL_BUTTONS = 9
WORDS = ("index", "buttons", "description", "short_name")


def entry(statements, where):
    """The catalogue entry of one gun's statements (those of its "like" base included)."""
    gun = next((s.words[1] for s in statements if s.word == "gun" and len(s.words) == 2), None)
    if gun is None:
        raise KitError("%s: no \"gun NAME\" line" % where)
    e = {"gun": gun, "short_name": gun, "where": where, "line": None}
    for s in statements:
        if s.word == "index":
            if len(s.words) != 2 or not s.words[1].isdigit():
                raise s.error("write \"index N\": the weapon index, a whole number from 0")
            e["index"], e["line"] = int(s.words[1]), s
        elif s.word == "buttons":
            cells = s.words[1:]
            if len(cells) != TOOL_BUTTONS:
                raise s.error("write \"buttons\" and nine cells, one per tool button, \"-\" for a hidden one (%d given)" % len(cells))
            e["buttons"] = cells
        elif s.word == "description":
            v = s.value()
            if not isinstance(v, str) or not v.strip():
                raise s.error("write \"description \\\"TEXT\\\"\": the text the weapon chooser shows")
            e["description"] = v
        elif s.word == "short_name":
            e["short_name"] = s.value() if isinstance(s.value(), str) else s.rest.strip()
    for word in ("index", "buttons", "description"):
        if word not in e:
            raise KitError("%s: %s: no \"%s\" line: every gun has its place and text in the weapon menu" % (where, gun, word))
    return e


def ordered(entries):
    """The entries by weapon index; every index from 0 up held by exactly one gun."""
    by_index = {}
    for e in entries:
        other = by_index.get(e["index"])
        if other is not None:
            free = max(x["index"] for x in entries) + 1
            raise e["line"].error("weapon index %d is %s's already (%s); the next free one is %d"
                                  % (e["index"], other["gun"], other["where"], free))
        by_index[e["index"]] = e
    for i in range(len(by_index)):
        if i not in by_index:
            raise KitError("no gun has weapon index %d; the indexes run from 0 without a gap (highest: %s's %d)"
                           % (i, by_index[max(by_index)]["gun"], max(by_index)))
    return [by_index[i] for i in range(len(by_index))]


def cxx(text):
    return json.dumps(text)  # a JSON string is a C++ string literal too (\\n, \\uXXXX)


def header(entries):
    rows = []
    for e in entries:
        buttons = ", ".join(cxx(b) for b in e["buttons"])
        rows.append("    {%s, %s, %s, {%s}},  // %d, %s" % (cxx(e["gun"]), cxx(e["short_name"]), cxx(e["description"]), buttons,
                                                           e["index"], e["where"]))
    return """#pragma once
// Written by the gun kit from data/kit/guns/*.gun (tools/kit/catalogue.py): edit those, not this.
namespace weapon_tables::catalogue {

struct Row {
  const char* gun;          // the weapon's name, its template "Guns/<gun>" and picture "chooser/<gun>"
  const char* short_name;   // the description table's own name
  const char* description;  // what the weapon chooser shows
  const char* buttons[%d];   // the tool buttons, "-" hides one
};

inline constexpr int kWeapons = %d;
inline constexpr Row kRows[kWeapons] = {
%s
};

}  // namespace weapon_tables::catalogue
""" % (TOOL_BUTTONS, len(entries), "\n".join(rows))
