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
