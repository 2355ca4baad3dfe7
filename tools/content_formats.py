"""The text formats of the content folder, read the way the game reads them (content/README.md):
.sprite pixel art, and JSON with comments. Shared by the checkers, the preview tool and the tests.

The reader is a little stricter than the game, as a checker should be: a colour is written with its
'#', and whatever follows it on a palette line must be a comment.
"""
import re

COLOUR = re.compile(r"^#([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$")
TRANSPARENT = (0, 0, 0, 0)


def colour_value(word):
    """'#RRGGBB', '#RRGGBBAA' or 'transparent' as an (r, g, b, a) tuple; None if it is neither."""
    if word == "transparent":
        return TRANSPARENT
    if not COLOUR.match(word):
        return None
    h = word[1:]
    return (int(h[0:2], 16), int(h[2:4], 16), int(h[4:6], 16), int(h[6:8], 16) if len(h) == 8 else 255)


class Frame:
    """One picture: its name, the line it starts on, and its rows of (r, g, b, a) pixels."""

    def __init__(self, name, line):
        self.name = name
        self.line = line
        self.rows = []

    @property
    def width(self):
        return len(self.rows[0]) if self.rows else 0

    @property
    def height(self):
        return len(self.rows)


def parse_sprite(text):
    """Returns (frames in file order, errors as (line, message)); reading goes on after an error."""
    frames, errors, palette, names = [], [], {}, set()
    mode, frame = None, None
    lines = text.split("\n")

    def close():
        nonlocal frame
        if frame is not None:
            if frame.rows:
                frames.append(frame)
            else:
                errors.append((frame.line, f"frame {frame.name} has no rows"))
        frame = None

    for n, raw in enumerate(lines, 1):
        line = raw.strip()
        if not line:  # a blank line ends a frame
            close()
            if mode == "frame":
                mode = None
            continue
        if line.startswith("#"):
            continue
        words = line.split()
        if words[0] == "palette":
            close()
            mode = "palette"
        elif words[0] == "frame":
            close()
            if len(words) < 2:
                errors.append((n, "frame needs a name"))
                mode = None
                continue
            if words[1] in names:
                errors.append((n, f"frame {words[1]} is defined twice"))
            names.add(words[1])
            frame, mode = Frame(words[1], n), "frame"
        elif mode == "palette":
            if len(line) < 3 or line[1] not in " \t":
                errors.append((n, "palette entries are a character, a space and a colour"))
                continue
            value = colour_value(words[1])
            if value is None:
                errors.append((n, f"colour {words[1]!r} is not #RRGGBB, #RRGGBBAA or transparent"))
                continue
            if len(words) > 2 and not words[2].startswith("#"):
                errors.append((n, f"unexpected text after the colour: {line!r}"))
            palette[line[0]] = value
        elif mode == "frame":
            bad = sorted({c for c in line if c not in palette})
            if bad:
                errors.append((n, f"frame {frame.name}: characters not in the palette: {''.join(bad)!r}"))
            if frame.rows and len(line) != frame.width:
                errors.append((n, f"rows of frame {frame.name} differ in width"))
            frame.rows.append([palette.get(c, TRANSPARENT) for c in line])
        else:
            errors.append((n, f"cannot read {line!r}"))
    close()
    if not frames:
        errors.append((len(lines), "no frames"))
    return frames, errors


def read_sprite(path):
    with open(path, encoding="utf-8") as f:
        return parse_sprite(f.read())


def strip_json_comments(text):
    """Removes // and /* */ comments outside strings, keeping line breaks so lines still count."""
    out = []
    i, n = 0, len(text)
    in_str = False
    while i < n:
        ch = text[i]
        if in_str:
            out.append(ch)
            if ch == "\\" and i + 1 < n:
                out.append(text[i + 1])
                i += 2
                continue
            if ch == '"':
                in_str = False
            i += 1
        elif ch == '"':
            in_str = True
            out.append(ch)
            i += 1
        elif text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("\n" * text.count("\n", i, end))
            i = end
        else:
            out.append(ch)
            i += 1
    return "".join(out)
