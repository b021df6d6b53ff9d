"""Each skin in the real program on a simulated card, one run per skin: the window is
the skin's background picture with every control at its place and the unused ones
hidden; real clicks on the fan pictures and duty readouts switch the fans between
automatic and manual as the skin assigns them (and the picture highlights the fan
being set), APPLY then commands the card that way; under "red" and "dual" the two
fan-stop indicators light up while a fan runs at 10 % or less and go dim above,
read from the screen while the smart fan drives the card to either side of 10 %."""

import struct
import time
import unittest

import harness as h
import test_smart_fan as ts

# Smart-fan curves on both sides of the indicators' threshold (10 % lit, above dim;
# fan 1 judged by its whole-percent readout, fan 2 by the percentage its register
# gives). Every segment rises or falls, so the tables follow the lines between the
# points (a flat segment would hold the higher end from there on): at 50 C fan 1 runs
# at 10 % and fan 2 at 11 % (28 of 255, 10.98 % read back); at 65 C fan 2 at 26 of 255
# (on the line from 28 at 50 C to 25 at 80 C), 10.2 %, which rounds to 10 and would
# light the indicator if a rounded text were compared; at 80 C fan 1 at 11 % and fan 2
# at 10 % (25 of 255, 9.8 %). Back at 50 C both indicators turn back.
SMART_ONE = "40/9;50/10;80/11;90/12"
SMART_TWO = "40/12;50/11;80/10;90/9"
LIT, DIM = (7, 205, 255), (70, 70, 70)
INDICATOR_STEPS = [
    # GPU temperature, fan 1 duty (%), fan 2 duty (register), left and right indicator
    (50, 10, 28, LIT, DIM),
    (65, 10, 26, LIT, DIM),
    (80, 11, 25, DIM, LIT),
    (50, 10, 28, LIT, DIM),
]

# yallow and dual on the AMD card, red on the NVIDIA one.
AMD, NVIDIA = ts.CARDS["amd"], ts.CARDS["nvidia"]

# Client rectangles (x, y, width, height) of the controls each skin shows.
COMMON_800 = {
    h.MINI: (567, 8, 61, 26), h.CLOSE: (629, 8, 61, 26), 1028: (84, 373, 200, 14),
    h.RESET: (81, 319, 120, 25), h.APPLY: (563, 319, 120, 25),
    h.AUTO1: (460, 282, 45, 21), h.AUTO2: (460, 337, 45, 21),
    h.EDIT_FAN1: (462, 305, 40, 21), h.EDIT_FAN2: (462, 360, 40, 21),
    h.SLIDER_FAN1: (294, 303, 160, 25), h.SLIDER_FAN2: (294, 358, 160, 25),
    h.DUTY_LEFT: (100, 170, 120, 40), h.ZONE_LEFT: (55, 113, 170, 170), h.ZONE_CENTRE: (312, 103, 140, 140),
    h.GPU_TEMP: (155, 52, 40, 25), 1016: (180, 56, 25, 19), h.SMART_FAN: (328, 240, 110, 15),
}
FAN_STOP_LEFT, FAN_STOP_RIGHT = 1026, 1027
NEVER_SHOWN = (1006, 1019, 1025, 1029)  # board temperature and its unit, fan-2 rpm, the spare box

# Where a real click lands, in client pixels: the upper part of each zone's rectangle
# (clear of the readouts), the same place whether or not the skin shows the zone.
ZONE_SPOTS = {h.ZONE_LEFT: (140, 128), h.ZONE_RIGHT: (621, 128), h.ZONE_CENTRE: (382, 118)}

SKINS = [
    {
        "skin": "yallow", "card": AMD,
        # neutral, fan 1 highlighted, fan 2 highlighted
        "pictures": ("skin169.bmp", "skin171.bmp", "skin170.bmp"),
        "layout": {**COMMON_800, h.DUTY_RIGHT: (580, 170, 120, 40), h.DUTY_CENTRE: (340, 147, 120, 40),
                   h.ZONE_RIGHT: (536, 113, 170, 170)},
        "hidden": (FAN_STOP_LEFT, FAN_STOP_RIGHT) + NEVER_SHOWN,
        # what is clicked; then fan 1 automatic, fan 2 automatic, the picture shown
        # (0 neutral, 1 or 2: that fan highlighted). The duty readouts on the right and
        # in the centre take no clicks: the zone below them gets it.
        "clicks": [
            (("zone", h.ZONE_LEFT), False, True, 1),
            (("zone", h.ZONE_RIGHT), True, True, 0),
            (("control", h.DUTY_LEFT), False, True, 1),
            (("control", h.DUTY_RIGHT), True, True, 0),
            (("zone", h.ZONE_CENTRE), True, False, 2),
            (("control", h.DUTY_CENTRE), True, True, 0),
            (("zone", h.ZONE_CENTRE), True, False, 2),
            (("zone", h.ZONE_LEFT), False, False, 1),
        ],
        "indicators": False,
    },
    {
        "skin": "red", "card": NVIDIA,
        "pictures": ("skin180.bmp", "skin182.bmp", "skin183.bmp"),
        "layout": {**COMMON_800, h.DUTY_CENTRE: (580, 170, 120, 40), FAN_STOP_LEFT: (96, 225, 110, 15),
                   FAN_STOP_RIGHT: (581, 225, 110, 15)},
        "hidden": (h.DUTY_RIGHT, h.ZONE_RIGHT) + NEVER_SHOWN,
        # The right fan's zone is hidden and fan 2's readout over it takes no clicks:
        # the right fan picture is no click area; the centre zone belongs to no fan.
        "clicks": [
            (("zone", h.ZONE_RIGHT), True, True, 0),
            (("control", h.DUTY_CENTRE), True, True, 0),
            (("zone", h.ZONE_CENTRE), True, True, 0),
            (("zone", h.ZONE_LEFT), False, True, 1),
            (("control", h.DUTY_LEFT), True, True, 0),
            (("zone", h.ZONE_LEFT), False, True, 1),
        ],
        "indicators": True,
    },
    {
        "skin": "dual", "card": AMD,
        "pictures": ("skin195.bmp", "skin195.bmp", "skin195.bmp"),
        "layout": {
            h.MINI: (647, 1, 40, 15), h.CLOSE: (688, 1, 40, 15), 1028: (99, 51, 200, 14),
            h.RESET: (425, 358, 120, 25), h.APPLY: (553, 358, 120, 25),
            h.AUTO1: (245, 279, 45, 21), h.AUTO2: (610, 279, 45, 21),
            h.EDIT_FAN1: (276, 232, 40, 20), h.EDIT_FAN2: (631, 232, 40, 20),
            h.SLIDER_FAN1: (79, 229, 160, 25), h.SLIDER_FAN2: (435, 229, 160, 25),
            h.DUTY_LEFT: (147, 154, 135, 60), h.DUTY_CENTRE: (505, 154, 135, 60),
            h.GPU_TEMP: (157, 358, 39, 22), 1016: (190, 360, 19, 22), h.SMART_FAN: (310, 360, 110, 15),
            # moved from (146, 283) and (511, 283) at the normal display scaling
            FAN_STOP_LEFT: (140, 283, 110, 15), FAN_STOP_RIGHT: (505, 283, 110, 15),
        },
        "hidden": (h.DUTY_RIGHT, h.ZONE_LEFT, h.ZONE_RIGHT, h.ZONE_CENTRE) + NEVER_SHOWN,
        # No click area: fan 1's readout takes the click and does nothing. The Auto
        # button at the end shows the clicks reach the window.
        "clicks": [
            (("control", h.DUTY_LEFT), True, True, 0),
            (("control", h.DUTY_CENTRE), True, True, 0),
            (("zone", h.ZONE_LEFT), True, True, 0),
            (("zone", h.ZONE_RIGHT), True, True, 0),
            (("zone", h.ZONE_CENTRE), True, True, 0),
            (("control", h.AUTO1), False, True, 0),
        ],
        "indicators": True,
    },
]

BY_NAME = {case["skin"]: case for case in SKINS}


def support_cfg(key, skin):
    return ("[%s]\r\nPN=N/A\r\nName=Simulated card\r\nSkin=%s\r\nCurve=40/30;60/45;75/70;85/100\r\n"
            "SmartOne=%s\r\nSmartTwo=%s\r\nNvTransDuty=0\r\n" % (key, skin, SMART_ONE, SMART_TWO))


def fan1_commands(calls):
    """Fan 1's commands among `calls`: ("manual", percent) or ("auto", None)."""
    out = []
    for _, c, f in calls:
        if c == "ADL_Overdrive5_FanSpeed_Set":
            out.append(("manual", int(f["speed"])))
        elif c == "ADL_Overdrive5_FanSpeedToDefault_Set":
            out.append(("auto", None))
        elif c == "NvAPI_GPU_SetCoolerLevels":
            out.append(("manual", int(f["level"])) if int(f["policy"], 0) == 1 else ("auto", None))
    return out


def writes(calls):
    """(register, value) of every fan-controller write among `calls`."""
    return [(r, d) for a, r, d in h.controller_transfers(calls) if a == "write"]


def to_byte(percent):
    f32 = lambda x: struct.unpack("f", struct.pack("f", x))[0]
    return int(f32(f32(percent / 100.0) * 255.0))


# ---------------------------------------------------------------- pixels

def drawn_colours(seen, pic, rect):
    """{colour: pixels} of the pixels in client rectangle `rect` where the window
    differs from its picture: what a control drew there."""
    colours = {}
    x0, y0, w, hh = rect
    for y in range(y0, y0 + hh):
        for x in range(x0, x0 + w):
            got = seen.at(x, y)
            if got != pic.at(x, y):
                colours[got] = colours.get(got, 0) + 1
    return colours


class Skins(unittest.TestCase):
    def tearDown(self):
        h.reg_delete_key(h.VANTREL_KEY)

    def eventually(self, check, timeout=4.0):
        """check() once it passes: the window repaints at least once a second, and a
        loaded machine may take a moment to handle a click. Its last failure after
        `timeout`."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                return check()
            except AssertionError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.3)

    # ------------------------------------------------------------ the window
    def assert_picture(self, case, controls, seen, role):
        """The window shows the picture of `role` (0 neutral, 1 fan 1 highlighted, 2 fan
        2 highlighted) wherever no control paints, and is told apart from the other
        pictures of the skin."""
        skip = h.painted_rects(controls)
        expected = case["pictures"][role]
        counts = {name: h.picture_mismatches(seen, h.skin_picture(name), skip, None if name == expected else 500)
                  for name in set(case["pictures"])}
        self.assertEqual(counts[expected], 0, "the window is not %s: %r" % (expected, counts))
        for name, count in counts.items():
            if name != expected:
                self.assertGreater(count, 500, "%s and %s are not told apart" % (expected, name))

    def assert_layout(self, case, controls):
        # The layout is that of the normal display scaling (it moves dual's indicators).
        self.assertIsNone(h.reg_query(r"HKCU\Control Panel\Desktop\WindowMetrics", "AppliedDPI"))
        pic = h.skin_picture(case["pictures"][0])
        self.assertEqual((controls[0]["w"], controls[0]["h"]), (pic.width, pic.height))
        for cid, rect in case["layout"].items():
            with self.subTest(control=cid):
                self.assertTrue(controls[cid]["visible"], controls[cid])
                self.assertEqual(controls[cid]["rect"], rect)
        for cid in case["hidden"]:
            with self.subTest(hidden=cid):
                self.assertFalse(controls[cid]["visible"], controls[cid])

    # ------------------------------------------------------------ clicks
    def click_area(self, case, controls, area):
        kind, cid = area
        if kind == "control":
            x, y, w, hh = controls[cid]["rect"]
            self.assertTrue(controls[cid]["visible"], area)
            spot = (x + w // 2, y + hh // 2)
        else:
            spot = ZONE_SPOTS[cid]
        self.assertNotEqual(h.skin_picture(case["pictures"][0]).at(*spot), h.TRANSPARENT, "a click beside the window")
        h.click(controls[0]["x"] + spot[0], controls[0]["y"] + spot[1])
        time.sleep(0.2)

    def run_clicks(self, case, sim, window):
        """Each click of the case; after it the fans' modes as the controls show them (a
        manual fan's edit box is enabled) and the picture shown. Returns the modes."""
        lib = case["card"]["library"]
        before = sim.mark()
        controls, _ = h.look(window, "%s-start" % case["skin"])
        modes, switched = (True, True), False
        for step, (area, fan1_auto, fan2_auto, role) in enumerate(case["clicks"]):
            with self.subTest(step=step, clicked=area):
                self.click_area(case, controls, area)
                switched = switched or modes != (fan1_auto, fan2_auto)
                modes = (fan1_auto, fan2_auto)

                def after_click(step=step, role=role):
                    controls, seen = h.look(window, "%s-click-%d" % (case["skin"], step))
                    self.assertEqual((not controls[h.EDIT_FAN1]["enabled"], not controls[h.EDIT_FAN2]["enabled"]),
                                     modes)
                    # Any switch of a mode enables APPLY, even one switched back since.
                    self.assertEqual(bool(controls[h.APPLY]["enabled"]), switched)
                    self.assert_picture(case, controls, seen, role)
                    return controls
                controls = self.eventually(after_click)
        # Clicks alone never reach the card.
        calls = sim.calls_since(before, lib)
        self.assertEqual(fan1_commands(calls), [])
        self.assertEqual(writes(calls), [])
        return modes

    def apply_modes(self, case, sim, window, modes):
        """APPLY commands each fan as its mode says: a manual fan at the duty its edit
        box holds, an automatic one handed to the driver or the controller's curve."""
        lib = case["card"]["library"]
        fan1_auto, fan2_auto = modes
        controls = window.controls()
        d1, d2 = int(controls[h.EDIT_FAN1]["text"]), int(controls[h.EDIT_FAN2]["text"])
        # (AMD takes fan 2's percentage as it is; no case here sets NVIDIA's by hand.)
        fan2_writes = [(0x64, 1)] if fan2_auto else [(0x64, 0), (0x60, to_byte(d2))]
        applied = sim.mark()
        window.click(h.APPLY)
        calls = sim.wait_for_calls(applied, lambda c: len(writes(c)) >= len(fan2_writes) and fan1_commands(c),
                                   library=lib)
        time.sleep(0.3)
        calls = sim.calls_since(applied, lib)
        controls = window.controls()
        self.assertEqual((controls[h.EDIT_FAN1]["text"], controls[h.EDIT_FAN2]["text"]), (str(d1), str(d2)))
        self.assertEqual(fan1_commands(calls), [("auto", None) if fan1_auto else ("manual", d1)])
        self.assertEqual(writes(calls), fan2_writes)
        state = sim.card_state()["card0"]
        self.assertEqual(state["fan1"].split()[:2], ["auto"] if fan1_auto else ["manual", str(d1)], state)
        self.assertIn("mode=%d" % fan2_auto, state["fan2"])
        self.assertFalse(controls[h.APPLY]["enabled"])
        print("\n%s: APPLY sent fan 1 %s, fan 2 %s" % (case["skin"], "auto" if fan1_auto else "at %d %%" % d1,
                                                      "auto" if fan2_auto else "at %d %%" % d2))

    # ------------------------------------------------------------ fan-stop indicators
    def indicator_colours(self, case, window, name):
        """The colour each fan-stop indicator draws its caption in: the commonest
        colour where the indicator's rectangle differs from the neutral picture."""
        controls, seen = h.look(window, name)
        out = []
        for cid in (FAN_STOP_LEFT, FAN_STOP_RIGHT):
            drawn = drawn_colours(seen, h.skin_picture(case["pictures"][0]), controls[cid]["rect"])
            colour, count = max(drawn.items(), key=lambda kv: kv[1]) if drawn else (None, 0)
            self.assertGreaterEqual(count, 20, "indicator %d draws no caption: %r" % (cid, drawn))
            out.append(colour)
        return out

    def assert_indicators(self, case, window, name, expected):
        self.eventually(lambda: self.assertEqual(self.indicator_colours(case, window, name), list(expected), name))

    def run_indicators(self, case, sim, window):
        card, lib = case["card"], case["card"]["library"]
        # Fan 1 at the driver's or a typed duty (26 % or more), fan 2 on the
        # controller's curve from 30 %: both dim.
        sim.wait_for_calls(sim.mark(), lambda c: sum(x[1] == card["temperature_read"] for x in c) >= 2, library=lib)
        self.assert_indicators(case, window, "%s-fan-stop-before" % case["skin"], (DIM, DIM))

        window.click(h.SMART_FAN)
        window.click(h.APPLY)
        for temperature, fan1, fan2, left, right in INDICATOR_STEPS:
            with self.subTest(temperature=temperature):
                commanded = sim.mark()
                sim.simctl("set", "card0.gpu_temp=%d" % temperature)
                # A smart-fan tick at the new duties (fan 2's byte is new at every
                # step), then ticks that read them.
                def read_back(c, fan1=fan1, fan2=fan2):
                    sent = next((i for i, x in enumerate(c) if writes([x]) == [(0x60, fan2)]), None)
                    return sent is not None and sum(x[1] == card["temperature_read"] for x in c[sent:]) >= 2
                calls = sim.wait_for_calls(commanded, read_back, library=lib)
                sent = next(i for i, x in enumerate(calls) if writes([x]) == [(0x60, fan2)])
                self.assertEqual(fan1_commands(calls[:sent])[-1:], [("manual", fan1)], "fan 1 in the same tick")
                state = sim.card_state()["card0"]
                self.assertEqual(state["fan1"].split()[:2], ["manual", str(fan1)], state)
                self.assertIn("duty=%d " % fan2, state["fan2"])
                self.assert_indicators(case, window, "%s-fan-stop-%d" % (case["skin"], temperature), (left, right))

    # ------------------------------------------------------------ the runs
    def run_skin(self, case):
        card = case["card"]
        sim, program = h.start_on_simulated_card("skin-" + case["skin"], card["pci"], card["scenario"],
                                                 support_cfg(h.adapter_key(*card["pci"]), case["skin"]))
        self.addCleanup(program.kill)
        window = h.MainWindow(program)
        window.focus()
        sim.wait_started()
        time.sleep(0.5)  # the first tick's repaint

        started = time.monotonic()
        controls, seen = h.look(window, "%s-layout" % case["skin"])
        self.assert_layout(case, controls)
        self.assert_picture(case, controls, seen, 0)

        modes = self.run_clicks(case, sim, window)
        if modes != (True, True):
            self.apply_modes(case, sim, window, modes)
        clicked = time.monotonic()
        if case["indicators"]:
            self.run_indicators(case, sim, window)
        print("\n%s: layout and %d clicks %.1f s, fan-stop indicators %.1f s"
              % (case["skin"], len(case["clicks"]), clicked - started, time.monotonic() - clicked))

        window.focus()
        window.keys("Escape")
        self.assertEqual(program.wait(timeout=30), 0, program.log())

    def test_yallow(self):
        self.run_skin(BY_NAME["yallow"])

    def test_red(self):
        self.run_skin(BY_NAME["red"])

    def test_dual(self):
        self.run_skin(BY_NAME["dual"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
