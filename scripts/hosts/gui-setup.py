#!/usr/bin/env python3
"""Sets up Ardour's GUI for the preset checks.

  gui-setup.py SESSION.ardour TRACK CONFIG_DIR MARKER_DIR STEPS [--open-editor]

With --open-editor, marks the plug-in window of TRACK's first plug-in as open in the session
(Ardour reopens it with the session: the plug-in's own editor). Writes CONFIG_DIR/ui_scripts: a
Lua callback that Ardour's GUI runs every 100 ms (gui-preset-hook.lua, with MARKER_DIR and STEPS,
a Lua table of steps, filled in).
"""
import base64
import os
import sys
import xml.etree.ElementTree as ET

# Ardour 7.3's LuaSignal list has 49 entries; LuaTimerDS (every 100 ms) is the 48th.
# The hook's string is a std::bitset, the highest signal first.
SIGNALS = 49
TIMERS = (47,)


def open_plugin_window(session, track):
    tree = ET.parse(session)
    root = tree.getroot()
    route = next(r for r in root.iter("Route") if r.get("name") == track)
    plugin = next(p for p in route.iter("Processor") if p.get("type") in ("vst3", "lv2"))
    extra = root.find("Extra")
    if extra is None:
        extra = ET.SubElement(root, "Extra")
    ui = extra.find("UI")
    if ui is None:
        ui = ET.SubElement(extra, "UI")
    ET.SubElement(ui, "Window", {
        "name": f"P-{route.get('id')}-{plugin.get('id')}", "visible": "1", "custom-ui": "1",
        "x-off": "40", "y-off": "40", "x-size": "900", "y-size": "700"})
    tree.write(session, encoding="UTF-8", xml_declaration=True)


def lua_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n") + '"'


def write_hook(config_dir, marker_dir, steps):
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "gui-preset-hook.lua")) as f:
        factory = f.read().replace("@MARKERS@", marker_dir).replace("@STEPS@", steps)
    # The state Ardour's LuaCallback restores: name, source, factory chunk, arguments.
    state = (f"s = {{}} s['n'] = 'Vexotune preset check' s['s'] = {lua_string(factory)} "
             f"s['f'] = {lua_string(factory)} s['a'] = {{}}")
    bits = "".join("1" if i in TIMERS else "0" for i in reversed(range(SIGNALS)))
    root = ET.Element("UIScripts")
    hooks = ET.SubElement(root, "ActionHooks")
    node = ET.SubElement(hooks, "LuaCallback", {
        "lua": "5.3", "id": "7777", "name": "Vexotune preset check", "signals": bits})
    node.text = base64.b64encode(state.encode()).decode()
    ET.ElementTree(root).write(os.path.join(config_dir, "ui_scripts"), encoding="UTF-8",
                               xml_declaration=True)


if __name__ == "__main__":
    if "--open-editor" in sys.argv[6:]:
        open_plugin_window(sys.argv[1], sys.argv[2])
    write_hook(sys.argv[3], sys.argv[4], sys.argv[5])
