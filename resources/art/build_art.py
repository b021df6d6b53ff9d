#!/usr/bin/python3
"""Builds the 73 skin bitmaps from the SVG sources in svg/.

Every picture is one SVG template filled with a palette and a few parameters,
rendered by rsvg-convert and flattened into a 24-bit bitmap by bmp.py. The shared
pieces (fan, pill button, groove, knob, caption styles) live once in svg/defs.svg and
the control templates; the three background templates compose them.

    build_art.py --out DIR [--only ID ...] [--keep-svg]
"""

import argparse
import os
import re
import shutil
import string
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # build products stay out of the source tree
sys.path.insert(0, HERE)
import bmp  # noqa: E402

SVG_DIR = os.path.join(HERE, "svg")

COMMON = {
    "body0": "#1f2227",
    "body1": "#111316",
    "panel": "#15171b",
    "rim": "#08090b",
    "line": "#2b2f36",
    "lineHi": "#3c414a",
    "text": "#d4d8de",
    "textDim": "#858c96",
    "lcd": "#0c0d10",
}

PALETTES = {
    "yallow": dict(COMMON, accent="#ffde00", accentHi="#ffea55", accentLo="#dcae00",
                   accentDim="#5e520f", onAccent="#1a1606", ledOn="#fffbe0"),
    "red": dict(COMMON, accent="#ff3a3a", accentHi="#ff6464", accentLo="#c81820",
                accentDim="#5c1a1d", onAccent="#1c0809", ledOn="#ffe6e6"),
}
PALETTES["dual"] = dict(PALETTES["red"])

# The colour every pushed-in control picture sits on, and the one shape edges blend
# into. The backgrounds keep the panel colour wherever a control picture lands.
PANEL = COMMON["panel"]
MATTE = COMMON["rim"]
TRANSPARENT_KEY = (255, 0, 0)   # see-through part of a window background
KNOB_KEY = (0, 0, 0)            # the slider cuts this colour out of its knob


def hex_colour(text):
    return bmp.parse_colour(text)


def load(name):
    with open(os.path.join(SVG_DIR, name), encoding="utf-8") as f:
        return f.read()


def shared_defs(palette):
    text = load("defs.svg")
    inner = re.search(r"<defs>(.*)</defs>", text[text.index("<svg"):], re.S).group(1)
    return string.Template(inner).substitute(palette)


def show(flag):
    return "inline" if flag else "none"


# ---------------------------------------------------------------------------------
# The pictures. Each entry: id -> (skin, template, parameters, kind).
# kind "background": key colour outside the shape; "control": opaque on the panel;
# "knob": black outside the capsule.

def pill(skin, caption, state, width, height, font):
    return (skin, "pill.svg", dict(caption=caption, state=state, w=width, h=height, font=font), "control")


def window_button(skin, caption, state):
    if skin == "dual":
        return pill(skin, caption, state, 40, 15, 7.2)
    return pill(skin, caption, state, 61, 26, 9.5)


def command_button(skin, caption, state):
    return pill(skin, caption, state, 120, 25, 10.5)


def auto_button(skin, state):
    return (skin, "auto.svg", dict(state=state), "control")


def track(skin, filled):
    return (skin, "track.svg", dict(filled=filled), "control")


def knob(skin, pressed):
    return (skin, "knob.svg", dict(pressed=pressed), "knob")


def background(skin, vendor=None, highlight=None):
    params = dict(highlight=highlight)
    if skin == "yallow":
        params["fan1Min"] = "30%" if vendor == "AMD" else "26%"
    return (skin, "bg-%s.svg" % skin, params, "background")


PICTURES = {
    # Backgrounds.
    169: background("yallow", "AMD"),
    171: background("yallow", "AMD", "fan1"),
    170: background("yallow", "AMD", "fan2"),
    135: background("yallow", "NVIDIA"),
    137: background("yallow", "NVIDIA", "fan1"),
    136: background("yallow", "NVIDIA", "fan2"),
    180: background("red"),
    182: background("red", highlight="fan1"),
    183: background("red", highlight="fan2"),
    195: background("dual"),
    # MINI and CLOSE: normal and pressed shared by "yallow" and "red", hover in the
    # skin's colour.
    147: window_button("yallow", "MINI", "dark"),
    148: window_button("yallow", "MINI", "down"),
    149: window_button("yallow", "MINI", "over"),
    185: window_button("red", "MINI", "over"),
    150: window_button("yallow", "CLOSE", "dark"),
    151: window_button("yallow", "CLOSE", "down"),
    152: window_button("yallow", "CLOSE", "over"),
    184: window_button("red", "CLOSE", "over"),
    196: window_button("dual", "MINI", "dark"),
    198: window_button("dual", "MINI", "down"),
    199: window_button("dual", "MINI", "over"),
    200: window_button("dual", "CLOSE", "dark"),
    201: window_button("dual", "CLOSE", "down"),
    202: window_button("dual", "CLOSE", "over"),
    # APPLY and RESET: dark, lit, hover.
    153: command_button("yallow", "APPLY", "dark"),
    154: command_button("yallow", "APPLY", "lit"),
    155: command_button("yallow", "APPLY", "over"),
    156: command_button("yallow", "RESET", "dark"),
    157: command_button("yallow", "RESET", "lit"),
    158: command_button("yallow", "RESET", "over"),
    172: command_button("red", "APPLY", "dark"),
    173: command_button("red", "APPLY", "lit"),
    174: command_button("red", "APPLY", "over"),
    187: command_button("red", "RESET", "dark"),
    188: command_button("red", "RESET", "lit"),
    189: command_button("red", "RESET", "over"),
    203: command_button("dual", "RESET", "dark"),
    204: command_button("dual", "RESET", "lit"),
    205: command_button("dual", "RESET", "over"),
    206: command_button("dual", "APPLY", "dark"),
    207: command_button("dual", "APPLY", "lit"),
    208: command_button("dual", "APPLY", "over"),
    # Auto pills: dark (grey dot) shared by "yallow" and "red", lit, hover.
    161: auto_button("yallow", "dark"),
    162: auto_button("yallow", "lit"),
    163: auto_button("yallow", "over"),
    164: auto_button("yallow", "dark"),
    165: auto_button("yallow", "lit"),
    166: auto_button("yallow", "over"),
    177: auto_button("red", "lit"),
    179: auto_button("red", "over"),
    175: auto_button("red", "lit"),
    178: auto_button("red", "over"),
    211: auto_button("dual", "dark"),
    212: auto_button("dual", "lit"),
    213: auto_button("dual", "over"),
    214: auto_button("dual", "dark"),
    215: auto_button("dual", "lit"),
    216: auto_button("dual", "over"),
    # Slider grooves: grey, and lit in the skin's colour.
    140: track("yallow", False),
    141: track("yallow", True),
    159: track("yallow", False),
    160: track("yallow", True),
    191: track("red", True),
    190: track("red", True),
    217: track("dual", False),
    218: track("dual", True),
    219: track("dual", False),
    220: track("dual", True),
    # Knobs: grey capsule, coloured while dragged.
    142: knob("yallow", False),
    143: knob("yallow", True),
    193: knob("red", True),
    209: knob("dual", False),
    210: knob("dual", True),
}


def template_values(skin, template, params):
    palette = PALETTES[skin]
    values = dict(palette)
    values["defs"] = shared_defs(palette)
    values["panelFill"] = PANEL
    if template == "pill.svg":
        w, h = params["w"], params["h"]
        state = params["state"]
        inset = 1.5
        values.update(
            w=w, h=h, x=inset, y=inset, pw=w - 2 * inset, ph=h - 2 * inset, r=(h - 2 * inset) / 2,
            cx=w / 2, ty=h / 2 + params["font"] * 0.36 + (0.6 if state == "down" else 0),
            font=params["font"], caption=params["caption"],
            dark=show(state == "dark"), lit=show(state == "lit"), over=show(state == "over"),
            down=show(state == "down"),
            captionFill={"dark": palette["textDim"], "lit": palette["onAccent"], "over": palette["accent"],
                         "down": palette["text"]}[state],
            spacing=1.0 if h > 20 else 0.4)
    elif template == "auto.svg":
        state = params["state"]
        values.update(dark=show(state == "dark"), lit=show(state == "lit"), over=show(state == "over"),
                      captionFill={"dark": palette["textDim"], "lit": palette["onAccent"],
                                   "over": palette["accent"]}[state])
    elif template == "track.svg":
        values.update(empty=show(not params["filled"]), filled=show(params["filled"]))
    elif template == "knob.svg":
        values.update(normal=show(not params["pressed"]), pressed=show(params["pressed"]))
    else:
        highlight = params.get("highlight")
        values.update(hlFan1=show(highlight == "fan1"), hlFan2=show(highlight == "fan2"),
                      fan1Min=params.get("fan1Min", ""))
    return values


def render_svg(svg_text, png_path):
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False, encoding="utf-8") as f:
        f.write(svg_text)
        svg_path = f.name
    try:
        subprocess.run(["rsvg-convert", "-o", png_path, svg_path], check=True)
    finally:
        os.unlink(svg_path)


def build(picture_id, out_dir, keep_svg):
    skin, template, params, kind = PICTURES[picture_id]
    svg_text = string.Template(load(template)).substitute(template_values(skin, template, params))
    base = os.path.join(out_dir, "skin%d" % picture_id)
    if keep_svg:
        with open(base + ".svg", "w", encoding="utf-8") as f:
            f.write(svg_text)
    png_path = base + ".png"
    render_svg(svg_text, png_path)
    if kind == "background":
        bmp.convert(png_path, base + ".bmp", hex_colour(MATTE), TRANSPARENT_KEY)
    elif kind == "knob":
        bmp.convert(png_path, base + ".bmp", hex_colour(PANEL), KNOB_KEY)
    else:
        bmp.convert(png_path, base + ".bmp", hex_colour(PANEL))
    if not keep_svg:
        os.unlink(png_path)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True)
    parser.add_argument("--only", type=int, nargs="*")
    parser.add_argument("--keep-svg", action="store_true", help="keep the filled SVG and PNG of each picture")
    parser.add_argument("--stamp", help="file to touch when every picture is built")
    args = parser.parse_args(argv)
    if shutil.which("rsvg-convert") is None:
        print("build_art.py: rsvg-convert not found (package librsvg2-bin)", file=sys.stderr)
        return 1
    os.makedirs(args.out, exist_ok=True)
    for picture_id in args.only or sorted(PICTURES):
        build(picture_id, args.out, args.keep_svg)
    if args.stamp:
        with open(args.stamp, "w") as f:
            f.write("%d pictures\n" % len(PICTURES))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
