"""What the end-to-end tests' Python halves share: a failed check ends the test with its reason."""
import sys


def check(cond, what):
    if not cond:
        sys.exit("FAIL: " + what)
