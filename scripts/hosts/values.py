#!/usr/bin/env python3
"""Compares parameter values a host reported with the expected ones (within 1e-4).

  values.py results LOG PREFIX id=value ...   "result PREFIX.id VALUE" lines (ardour-session.lua)
  values.py jalv DUMP id=value ...            the last patch:Set per parameter in a `jalv -d` dump
  values.py names FILE name=value ...         "Name=value" lines (gui-preset-hook.lua)
Prints what it compared; exits 1 on any difference or missing value.
"""
import re
import sys


def read(kind, path, prefix=None):
    text = open(path, errors="replace").read()
    if kind == "results":
        return {m.group(1): m.group(2) for m in
                re.finditer(r"^result " + re.escape(prefix) + r"\.(\S+) (\S+)$", text, re.M)}
    if kind == "jalv":
        values = {}
        for block in text.split("## ")[1:]:
            if block.startswith("Plugin => UI"):
                for m in re.finditer(r'patch:property <[^>]*:(\w+)> ;\s*patch:value "([^"]*)"', block):
                    values[m.group(1)] = m.group(2)
        return values
    if kind == "names":
        return dict(line.split("=", 1) for line in text.splitlines() if "=" in line)
    raise SystemExit(__doc__)


def main(argv):
    kind, path = argv[1], argv[2]
    prefix = argv[3] if kind == "results" else None
    expected = argv[4:] if kind == "results" else argv[3:]
    got = read(kind, path, prefix)
    ok, shown = True, []
    for pair in expected:
        key, want = pair.split("=", 1)
        have = got.get(key)
        good = have is not None and abs(float(have) - float(want)) <= 1e-4
        ok = ok and good
        shown.append(f"{key} {have}" + ("" if good else f" (want {want})"))
    print(", ".join(shown))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
