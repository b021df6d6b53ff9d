#!/usr/bin/python3
"""Renders a preview PNG of each skin background with its buttons and sliders placed
at the layout's rectangles and sample readouts in the built "DS-Digital" face, so
the artwork can be judged before (and without) running the program.

The positions, picture ids and font sizes come from the program's own tables (the
vantrel_layout_dump tool of the native build); the pictures are the generated
bitmaps. Pure red is shown as the desktop behind the window.

    scripts/preview_skins.py [--build build/native] [--out build/preview]
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.dont_write_bytecode = True  # build products stay out of the source tree
sys.path.insert(0, os.path.join(ROOT, "resources", "art"))
import bmp  # noqa: E402

# (file name, skin, vendor, background role, state)
# state "auto": both fans automatic (Auto lit, sliders disabled: track only);
# "fan1" / "fan2": that fan taken to manual and its slider being dragged.
SCENES = [
    ("yallow-amd", "yallow", "AMD", "neutral", "auto"),
    ("yallow-amd-fan1", "yallow", "AMD", "fan1", "fan1"),
    ("yallow-amd-fan2", "yallow", "AMD", "fan2", "fan2"),
    ("yallow-nvidia", "yallow", "NVIDIA", "neutral", "auto"),
    ("red", "red", "AMD", "neutral", "auto"),
    ("red-fan1", "red", "AMD", "fan1", "fan1"),
    ("red-fan2", "red", "AMD", "fan2", "fan2"),
    ("dual", "dual", "AMD", "neutral", "auto"),
    ("dual-fan2", "dual", "AMD", "neutral", "fan2"),
]

DESKTOP = """<defs><linearGradient id="desk" x1="0" y1="0" x2="1" y2="1">
<stop offset="0" stop-color="#3b5a7a"/><stop offset="1" stop-color="#6a7f94"/></linearGradient></defs>
<rect width="100%" height="100%" fill="url(#desk)"/>"""


def picture_png(art_dir, work_dir, picture_id, key=None):
    """The generated bitmap as a PNG, with the key colour made transparent."""
    path = os.path.join(work_dir, "p%d%s.png" % (picture_id, "k" if key else ""))
    if not os.path.exists(path):
        width, height, rgb = bmp.read_bmp(os.path.join(art_dir, "skin%d.bmp" % picture_id))
        rgba = bytearray(width * height * 4)
        for i in range(width * height):
            pixel = tuple(rgb[3 * i:3 * i + 3])
            rgba[4 * i:4 * i + 4] = bytes(pixel) + (b"\0" if pixel == key else b"\xff")
        bmp.write_png(path, width, height, rgba)
    return path


def px(points):
    return points * 96.0 / 72.0


def scene_svg(tables, skin, vendor, role, state, art_dir, work_dir):
    t = tables[skin]
    layout = {row["id"]: row for row in t["layout"]}
    colour = t["textColour"]
    sizes = t["fontSizes"]
    background = t["backgrounds"]["%s-%s" % (vendor, role)]
    bg_w, bg_h = (730, 396) if skin == "dual" else (800, 395)
    margin = 30
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
             'width="%d" height="%d">' % (bg_w + 2 * margin, bg_h + 2 * margin), DESKTOP,
             '<g transform="translate(%d %d)">' % (margin, margin)]

    def image(picture_id, rect, key=None):
        x, y, w, h = rect
        parts.append('<image x="%d" y="%d" width="%d" height="%d" xlink:href="file://%s"/>'
                     % (x, y, w, h, picture_png(art_dir, work_dir, picture_id, key)))

    def text(control_id, value, family, size_pt, fill, anchor_top=0.8):
        row = layout[control_id]
        if row["hidden"]:
            return
        x, y, w, h = row["rect"]
        size = px(size_pt)
        parts.append('<svg x="%d" y="%d" width="%d" height="%d"><text x="0" y="%.1f" font-family="%s" '
                     'font-size="%.2f" fill="%s">%s</text></svg>'
                     % (x, y, w, h, size * anchor_top, family, size, fill, value))

    image(background, (0, 0, bg_w, bg_h), key=(255, 0, 0))
    buttons = t["buttons"]
    fan1_manual = state == "fan1"
    fan2_manual = state == "fan2"
    rect = lambda cid: layout[cid]["rect"]  # noqa: E731
    image(buttons["mini"][0], rect(1000))
    image(buttons["close"][0], rect(1001))
    image(buttons["resetInactive"][0], rect(1012))
    image(buttons["applyActive" if state != "auto" else "applyInactive"][0], rect(1013))
    image(buttons["auto1Dark" if fan1_manual else "auto1Lit"][0], rect(1017))
    image(buttons["auto2Dark" if fan2_manual else "auto2Lit"][0], rect(1018))
    duties = {1: 65 if fan1_manual else 42, 2: 80 if fan2_manual else 35}
    for fan, control, manual in ((1, 1014, fan1_manual), (2, 1015, fan2_manual)):
        track, filled, knob, pressed = t["sliders"]["fan%d" % fan]
        x, y, w, h = rect(control)
        if not manual:
            image(track, rect(control))
            continue
        low = 26 if (fan == 1 and vendor == "NVIDIA") else 30
        centre = int((duties[fan] - low) / (100 - low) * (160 - 40)) + 20
        parts.append('<svg x="%d" y="%d" width="%d" height="%d">' % (x, y, centre, h))
        image(filled, (0, 0, w, h))
        parts.append("</svg>")
        parts.append('<svg x="%d" y="%d" width="%d" height="%d">' % (x + centre, y, w - centre, h))
        image(track, (-centre, 0, w, h))
        parts.append("</svg>")
        image(pressed, (x + centre - 20, y, 40, 20), key=(0, 0, 0))
    # Edit boxes: black, static edge, the duty in the skin's colour.
    for fan, control in ((1, 1010), (2, 1011)):
        x, y, w, h = rect(control)
        parts.append('<rect x="%d" y="%d" width="%d" height="%d" fill="#000"/>' % (x, y, w, h))
        parts.append('<path d="M%d %d H%d M%d %d V%d" stroke="#808080"/>' % (x, y + 0.5, x + w, x + 0.5, y, y + h))
        parts.append('<path d="M%d %d H%d M%d %d V%d" stroke="#ffffff"/>'
                     % (x, y + h - 0.5, x + w, x + w - 0.5, y, y + h))
        parts.append('<text x="%d" y="%.1f" text-anchor="middle" font-family="Tahoma, DejaVu Sans" '
                     'font-size="%.1f" fill="%s">%d</text>' % (x + w / 2, y + h / 2 + 5, px(11.6), colour, duties[fan]))
    # The Smart Fan box as the system draws it.
    x, y, w, h = t["smartFan"]
    parts.append('<rect x="%d" y="%d" width="%d" height="%d" fill="#d4d0c8"/>' % (x, y, w, h))
    parts.append('<rect x="%d.5" y="%d.5" width="12" height="12" fill="#fff" stroke="#404040"/>' % (x + 1, y + 1))
    parts.append('<text x="%d" y="%d" font-family="Tahoma, DejaVu Sans" font-size="11" fill="#000">'
                 'Enable Smart fan</text>' % (x + 17, y + 11))
    # Readouts.
    digital = "DS-Digital"
    text(1002, "57", digital, sizes["gpuTemperature"], colour)
    text(1016, "&#176;C", digital, sizes["unit"], colour)
    text(1003, "%d%%" % duties[1], digital, sizes["duty"], colour)
    text(1004, "%d%%" % duties[1], digital, sizes["duty"], colour)
    text(1005, "%d%%" % duties[2], digital, sizes["duty"], colour)
    text(1028, "Radeon RX 480", "Arial, DejaVu Sans", sizes["cardName"], colour, anchor_top=0.905)
    for control in (1026, 1027):
        text(control, "Hybrid Glacel Active", "Arial, DejaVu Sans", sizes["fanStop"], "#07cdff", anchor_top=0.905)
    parts.append("</g></svg>")
    return "\n".join(parts)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "native"))
    parser.add_argument("--out", default=os.path.join(ROOT, "build", "preview"))
    args = parser.parse_args(argv)
    art_dir = os.path.join(args.build, "resources", "art")
    font_dir = os.path.join(args.build, "resources", "font")
    dump = os.path.join(args.build, "ui", "vantrel_layout_dump")
    tables = json.loads(subprocess.run([dump], check=True, stdout=subprocess.PIPE).stdout)
    os.makedirs(args.out, exist_ok=True)
    with tempfile.TemporaryDirectory() as work_dir:
        conf = os.path.join(work_dir, "fonts.conf")
        with open(conf, "w") as f:
            f.write('<?xml version="1.0"?><!DOCTYPE fontconfig SYSTEM "fonts.dtd"><fontconfig>'
                    '<include ignore_missing="yes">/etc/fonts/fonts.conf</include><dir>%s</dir>'
                    '<cachedir>%s</cachedir></fontconfig>' % (font_dir, os.path.join(work_dir, "cache")))
        env = dict(os.environ, FONTCONFIG_FILE=conf)
        for name, skin, vendor, role, state in SCENES:
            svg_path = os.path.join(work_dir, name + ".svg")
            with open(svg_path, "w") as f:
                f.write(scene_svg(tables, skin, vendor, role, state, art_dir, work_dir))
            out = os.path.join(args.out, name + ".png")
            subprocess.run(["rsvg-convert", "-o", out, svg_path], check=True, env=env)
            print(out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
