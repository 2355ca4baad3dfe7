"""The content text reader the checkers share: it must refuse what the game's loader refuses, and
read good pixel art to the exact pixels."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from content_formats import parse_sprite, strip_json_comments  # noqa: E402

GOOD = """# two frames and a palette change between them
palette
. transparent
k #102030
r #ff000080  # half see-through

frame a
.k
kr

palette
k #ffffff
frame b
  kk
"""


class SpriteTest(unittest.TestCase):
    def test_good_file_reads_to_pixels(self):
        frames, errors = parse_sprite(GOOD)
        self.assertEqual(errors, [])
        self.assertEqual([(f.name, f.width, f.height) for f in frames], [("a", 2, 2), ("b", 2, 1)])
        self.assertEqual(frames[0].rows, [[(0, 0, 0, 0), (16, 32, 48, 255)],
                                          [(16, 32, 48, 255), (255, 0, 0, 128)]])
        self.assertEqual(frames[1].rows, [[(255, 255, 255, 255)] * 2])

    def test_faults_are_reported_on_their_line(self):
        cases = [
            ("palette\nk #000000\nframe a\nkk\nk\n", 5, "differ in width"),
            ("palette\nk #000000\nframe a\nkz\n", 4, "not in the palette"),
            ("palette\nk #00000\nframe a\nk\n", 2, "is not #RRGGBB"),
            ("palette\nk 000000\nframe a\nk\n", 2, "is not #RRGGBB"),
            ("palette\nk #000000 oops\nframe a\nk\n", 2, "unexpected text"),
            ("palette\nkk #000000\nframe a\nk\n", 2, "a character, a space and a colour"),
            ("palette\nk #000000\nframe a\nk\n\nframe a\nk\n", 6, "defined twice"),
            ("palette\nk #000000\nframe a\n\n", 3, "has no rows"),
            ("palette\nk #000000\nframe\nk\n", 3, "needs a name"),
            ("k #000000\n", 1, "cannot read"),
            ("palette\nk #000000\n", 3, "no frames"),
        ]
        for text, line, words in cases:
            with self.subTest(text=text):
                _, errors = parse_sprite(text)
                self.assertTrue(any(n == line and words in m for n, m in errors), errors)


class JsonCommentsTest(unittest.TestCase):
    def test_comments_go_and_strings_and_line_numbers_stay(self):
        text = '{"a": "x // y", // note\n /* two\n lines */ "b": "\\"/*"}'
        out = strip_json_comments(text)
        self.assertEqual(out, '{"a": "x // y", \n \n "b": "\\"/*"}')


if __name__ == "__main__":
    unittest.main()
