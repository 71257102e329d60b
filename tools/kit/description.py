"""Reads a gun description: a short text of the gun's own choices, one statement a line.

    # a comment
    gun MG4                     top-level statements start in the first column
    trigger mguntrigger         a role and the behaviour class that works it
      fireRate 0.1              indented lines belong to the statement above: a field and its
      GunShot shot_mg4          value (JSON, or a bare word taken as text), or a kit word
      hit [1.55, 0.84] [0.175, -0.45]

Every statement keeps its line number, so each error can point at the line that caused it.
"""

import json


class KitError(Exception):
    """A description that cannot become a gun; the text names the file, the line and the gun."""


class Line:
    def __init__(self, where, number, words, rest):
        self.where = where      # the description's file name, for errors
        self.number = number
        self.words = words      # the first word and the rest split on blanks
        self.rest = rest        # everything after the first word, as written
        self.children = []
        self.gun = "?"

    @property
    def word(self):
        return self.words[0]

    def error(self, text):
        return KitError("%s:%d: %s: %s" % (self.where, self.number, self.gun, text))

    def value(self):
        """The rest of the line as one value: JSON where it parses, else the text itself."""
        return parse_value(self.rest)

    def values(self):
        """The rest of the line as a list of JSON values separated by blanks (lists may hold blanks)."""
        out, text = [], self.rest.strip()
        decoder = json.JSONDecoder()
        while text:
            try:
                v, end = decoder.raw_decode(text)
            except json.JSONDecodeError:
                word = text.split(None, 1)[0]
                v, end = word, len(word)
            out.append(v)
            text = text[end:].strip()
        return out


def parse_value(text):
    text = text.strip()
    try:
        return json.loads(text)
    except json.JSONDecodeError:
        return text


def read(text, where):
    """The statements of a description, each with its indented lines as children."""
    statements = []
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw.split(" #", 1)[0].rstrip() if not raw.lstrip().startswith("#") else ""
        if not line.strip():
            continue
        if "\t" in line[: len(line) - len(line.lstrip())]:
            raise KitError("%s:%d: indent with spaces, not tabs" % (where, number))
        body = line.strip()
        first, _, rest = body.partition(" ")
        entry = Line(where, number, body.split(), rest)
        if line[0] == " ":
            if not statements:
                raise KitError("%s:%d: an indented line needs a statement above it" % (where, number))
            statements[-1].children.append(entry)
        else:
            statements.append(entry)
    gun = next((s.words[1] for s in statements if s.word == "gun" and len(s.words) == 2), "?")
    for s in statements:
        s.gun = gun
        for c in s.children:
            c.gun = gun
    return statements


# Statements a description has at most once; the rest (belts) may repeat and are matched in order.
REPEATING = {"belt"}


def like(base, own):
    """A description that starts "like GUN" over GUN's statements: each of its own statements
    changes the base's statement of the same word, or is added. A statement that names another
    behaviour class replaces the base's whole; otherwise the words it gives replace the base's, and
    its indented lines replace the base's lines of the same word, the others are added."""
    # A weapon index belongs to one gun only.
    merged = [copy_line(s) for s in base if s.word != "index"]
    gun = next((s.words[1] for s in own if s.word == "gun" and len(s.words) == 2), None)
    if gun is None:
        raise KitError("%s:%d: a description made like another needs its own \"gun NAME\" line" % (own[0].where, own[0].number))
    taken = {}
    for s in own[1:]:
        n = taken.get(s.word, 0)
        taken[s.word] = n + 1
        same = [m for m in merged if m.word == s.word]
        if s.word in REPEATING:
            same = same[n:n + 1]
        if not same:
            merged.append(s)
            continue
        m = same[0]
        if len(s.words) > 1 and len(m.words) > 1 and s.words[1] != m.words[1] and s.word not in ("gun", "scale", "belt"):
            merged[merged.index(m)] = s  # another class: nothing of the old one applies
            continue
        # Errors about the statement point at the line that restates it.
        m.where, m.number = s.where, s.number
        if len(s.words) > 1:
            m.words, m.rest = s.words, s.rest
        for c in s.children:
            old = [i for i, x in enumerate(m.children) if x.word == c.word]
            if old:
                m.children[old[0]] = c
            else:
                m.children.append(c)
    for s in merged:
        s.gun = gun
        for c in s.children:
            c.gun = gun
    return merged


def copy_line(s):
    c = Line(s.where, s.number, list(s.words), s.rest)
    c.children = list(s.children)
    c.gun = s.gun
    return c
