#!/usr/bin/env python3
"""Prints whether a saved Ardour session marks a track's plug-in preset as modified.

  session-preset.py SESSION.ardour TRACK

Prints the parameter-changed-since-last-preset attribute ("0" or "1") of TRACK's first plug-in;
exits 1 when the track, the plug-in or the attribute is missing.
"""
import sys
import xml.etree.ElementTree as ET


def main(session, track):
    root = ET.parse(session).getroot()
    route = next((r for r in root.iter("Route") if r.get("name") == track), None)
    if route is None:
        return 1
    plugin = next((p for p in route.iter("Processor") if p.get("type") in ("vst3", "lv2")), None)
    if plugin is None:
        return 1
    for node in plugin.iter():
        flag = node.get("parameter-changed-since-last-preset")
        if flag is not None:
            print(flag)
            return 0
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
