#!/usr/bin/env python3
"""Prints the plug-in's own settings from a host state chunk saved by vexotune-render
(--save-state): the <Vexotune ...> element, which holds every parameter and the preset identity."""
import sys

data = open(sys.argv[1], "rb").read()
start = data.find(b"<Vexotune ")
end = data.find(b"</Vexotune>", start)
if start < 0 or end < 0:
    sys.exit(f"{sys.argv[1]}: no <Vexotune> element")
sys.stdout.write(data[start:end + len(b"</Vexotune>")].decode("utf-8") + "\n")
