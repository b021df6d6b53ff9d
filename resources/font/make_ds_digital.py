#!/usr/bin/python3
"""Builds "DS-Digital", the seven-segment TrueType face of the readouts, from segment
outlines: digits 0-9, the percent sign, the degree sign, "C", the minus sign and the
blank. Runs with Debian's python3 and its fontforge module:

    /usr/bin/python3 make_ds_digital.py OUT.ttf
"""

import math
import sys

import fontforge
import psMat

FAMILY = "DS-Digital"
EM = 1000
ASCENT = 800
DESCENT = 200

# Digit cell in font units: segments run inside [LEFT, RIGHT] x [0, TOP].
ADVANCE = 480
LEFT, RIGHT, TOP = 40, 410, 700
THICK = 88          # segment thickness
GAP = 9             # gap between neighbouring segments
SLANT_DEGREES = 6   # the lean of a segment display

# Centre lines of the segments.
CX_L, CX_R = LEFT + THICK / 2, RIGHT - THICK / 2
CY_B, CY_T = THICK / 2, TOP - THICK / 2
CY_M = (CY_B + CY_T) / 2

SEGMENTS = {
    "a": ((CX_L, CY_T), (CX_R, CY_T)),
    "b": ((CX_R, CY_T), (CX_R, CY_M)),
    "c": ((CX_R, CY_M), (CX_R, CY_B)),
    "d": ((CX_L, CY_B), (CX_R, CY_B)),
    "e": ((CX_L, CY_M), (CX_L, CY_B)),
    "f": ((CX_L, CY_T), (CX_L, CY_M)),
    "g": ((CX_L, CY_M), (CX_R, CY_M)),
}

DIGITS = {
    "0": "abcdef", "1": "bc", "2": "abged", "3": "abgcd", "4": "fgbc",
    "5": "afgcd", "6": "afgedc", "7": "abc", "8": "abcdefg", "9": "abcdfg",
}


def segment_outline(start, end, thick=THICK, gap=GAP):
    """A segment between two centre-line points: a bar with pointed ends, shortened
    by the gap at both ends. Points run clockwise (TrueType outer contour)."""
    (x0, y0), (x1, y1) = start, end
    length = math.hypot(x1 - x0, y1 - y0)
    ux, uy = (x1 - x0) / length, (y1 - y0) / length    # along
    nx, ny = -uy, ux                                     # across
    h = thick / 2
    a = (x0 + ux * gap, y0 + uy * gap)
    b = (x1 - ux * gap, y1 - uy * gap)
    return [
        a,
        (a[0] + ux * h - nx * h, a[1] + uy * h - ny * h),
        (b[0] - ux * h - nx * h, b[1] - uy * h - ny * h),
        b,
        (b[0] - ux * h + nx * h, b[1] - uy * h + ny * h),
        (a[0] + ux * h + nx * h, a[1] + uy * h + ny * h),
    ]


def box_outline(x0, y0, x1, y1):
    return [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]


def draw(glyph, contours):
    pen = glyph.glyphPen()
    for points in contours:
        pen.moveTo(points[0])
        for p in points[1:]:
            pen.lineTo(p)
        pen.closePath()
    pen = None
    glyph.removeOverlap()
    glyph.correctDirection()


def ring(x0, y0, x1, y1, thick):
    """A small square ring drawn as four thin segments (the percent's circles and the
    degree sign)."""
    h = thick / 2
    l, r, b, t = x0 + h, x1 - h, y0 + h, y1 - h
    gap = thick * 0.12
    return [segment_outline((l, t), (r, t), thick, gap), segment_outline((r, t), (r, b), thick, gap),
            segment_outline((l, b), (r, b), thick, gap), segment_outline((l, t), (l, b), thick, gap)]


def make_font(path):
    font = fontforge.font()
    font.encoding = "UnicodeFull"
    font.em = EM
    font.ascent = ASCENT
    font.descent = DESCENT
    font.familyname = FAMILY
    font.fontname = FAMILY
    font.fullname = FAMILY
    font.weight = "Regular"
    font.copyright = "Vantrel Fan Control readout face, generated from segment outlines."
    font.version = "1.0"
    font.os2_version = 4
    font.os2_winascent = ASCENT
    font.os2_windescent = DESCENT
    font.os2_winascent_add = False
    font.os2_windescent_add = False
    font.os2_typoascent = ASCENT
    font.os2_typodescent = -DESCENT
    font.os2_typoascent_add = False
    font.os2_typodescent_add = False
    font.os2_typolinegap = 0
    font.hhea_ascent = ASCENT
    font.hhea_descent = -DESCENT
    font.hhea_ascent_add = False
    font.hhea_descent_add = False
    font.hhea_linegap = 0
    # Latin 1: the system's font mapper only offers the face for the ANSI character
    # set when the font says it covers it.
    font.os2_codepages = (1, 0)
    font.os2_unicoderanges = (3, 0, 0, 0)  # Basic Latin, Latin-1 Supplement
    font.os2_vendor = "VNTR"
    for name_id, value in (("Family", FAMILY), ("SubFamily", "Regular"), ("Fullname", FAMILY),
                           ("PostScriptName", FAMILY), ("Preferred Family", FAMILY)):
        font.appendSFNTName("English (US)", name_id, value)

    notdef = font.createChar(-1, ".notdef")
    notdef.width = ADVANCE
    draw(notdef, [box_outline(LEFT, 0, RIGHT, TOP), list(reversed(box_outline(LEFT + 60, 60, RIGHT - 60, TOP - 60)))])

    space = font.createChar(0x20, "space")
    space.width = ADVANCE

    for ch, segs in DIGITS.items():
        glyph = font.createChar(ord(ch), fontforge.nameFromUnicode(ord(ch)))
        draw(glyph, [segment_outline(*SEGMENTS[s]) for s in segs])
        glyph.width = ADVANCE

    glyph = font.createChar(ord("C"), "C")
    draw(glyph, [segment_outline(*SEGMENTS[s]) for s in "adef"])
    glyph.width = ADVANCE

    for code, name in ((ord("-"), "hyphen"), (0x2212, "minus")):
        glyph = font.createChar(code, name)
        draw(glyph, [segment_outline(*SEGMENTS["g"])])
        glyph.width = ADVANCE

    # Percent: two small rings and a slanted bar.
    glyph = font.createChar(ord("%"), "percent")
    ring_size, ring_thick = 170, 48
    contours = ring(LEFT, TOP - ring_size, LEFT + ring_size, TOP, ring_thick)
    contours += ring(RIGHT - ring_size, 0, RIGHT, ring_size, ring_thick)
    contours.append(segment_outline((RIGHT - 40, TOP - 20), (LEFT + 40, 20), 66, 0))
    draw(glyph, contours)
    glyph.width = ADVANCE

    # Degree sign: one ring at the top of the cell, on a narrower advance. Its wide
    # left bearing keeps it clear of the last digit of a temperature set close by.
    glyph = font.createChar(0xB0, "degree")
    size, bearing = 190, 130
    draw(glyph, ring(bearing, TOP - size, bearing + size, TOP, 52))
    glyph.width = bearing + size + 40

    slant = psMat.skew(math.radians(SLANT_DEGREES))
    for glyph in font.glyphs():
        if glyph.glyphname != "space":
            width = glyph.width
            glyph.transform(slant)
            glyph.width = width
        glyph.round()

    font.generate(path, flags=("opentype",))


def main(argv):
    if len(argv) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    make_font(argv[0])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
