"""The real program started on a simulated AMD and a simulated NVIDIA card: the right
back-end comes up, the disclaimer is shown (and after "Don't show again" never again),
the controller curves are captured, the configured default curve is programmed, and
every way out hands the fans back with the curve found at start-up. The simulated
libraries' journal shows each call in order."""

import os
import time
import unittest

import harness as h

DISCLAIMER_CAPTION = "ZIVIVAREVOV OVA VIDIRAD"
MAIN_TITLE = "Vantrel Fan Control"

POWER_ON_CURVE = ([40, 55, 70, 85], [77, 115, 178, 255])
# Curve=40/30;60/45;75/70;85/100 with the duties scaled to 0..255.
DEFAULT_CURVE = ([40, 60, 75, 85], [76, 114, 178, 255])
CURVE_REGISTERS = [0x80, 0x81, 0x82, 0x83, 0x85, 0x86, 0x87, 0x88]

CARDS = {
    "nvidia": {
        "pci": (0x10DE, 0x1B80),
        "scenario": "[sim]\nrestart_ms = 200\n[card0]\nid = 10DE_1B80_0000_0000\nname = GeForce GTX 1080\n"
                    "display = 1\nvbios_revision = 0x86\nvbios_oem_revision = 0x4\nload = 10\n"
                    "curve = 40 55 70 85 / 77 115 178 255\n",
        "library": "nvapi",
    },
    "amd": {
        "pci": (0x1002, 0x67DF),
        "scenario": "[sim]\nrestart_ms = 200\n[card0]\nid = 1002_67DF_0000_0000\nname = Radeon RX 480\n"
                    "vbios = 113-C9401100-101\ncrossfire_supported = 0\nulps = none\nload = 10\n"
                    "curve = 40 55 70 85 / 77 115 178 255\n",
        "library": "atiadlxx",
    },
}


def support_cfg(key):
    return ("[%s]\r\nPN=N/A\r\nName=Simulated card\r\nSkin=red\r\n"
            "Curve=40/30;60/45;75/70;85/100\r\nSmartOne=40/30;60/45;75/70;85/100\r\n"
            "SmartTwo=40/30;60/45;75/70;85/100\r\nNvTransDuty=0\r\n" % key)


def stored_disclaimer_answer():
    """True when the program's key holds a DWORD 0x04000001: the disclaimer's "Don't
    show again" answer (the value's name is derived from the box's identity)."""
    out = h.wine("reg", "query", h.VANTREL_KEY, check=False).stdout.decode(errors="replace")
    return any(line.split()[1:] == ["REG_DWORD", "0x4000001"] for line in out.splitlines() if line.strip())


def curve_bytes(curve):
    return curve[0] + curve[1]


class RunningCard(unittest.TestCase):
    def tearDown(self):
        h.reg_delete_key(h.VANTREL_KEY)  # leave no stored disclaimer answer behind

    def prepare(self, card):
        card_setup = CARDS[card]
        work = h.work_area("running-" + card)
        h.reg_delete_key(h.VANTREL_KEY)  # no stored disclaimer answer
        h.set_work_dir(work)
        h.set_reported_adapter(*card_setup["pci"])
        h.write_support_cfg(work, support_cfg(h.adapter_key(*card_setup["pci"])))
        return h.SimCard(work, card_setup["scenario"]), card_setup["library"]

    # Journal helpers -------------------------------------------------------
    def expected_curve_writes(self, library, curve):
        """A curve written register by register; on NVIDIA each write is preceded by a
        read of the same register."""
        out = []
        for reg, value in zip(CURVE_REGISTERS, curve_bytes(curve)):
            if library == "nvapi":
                out.append(("read", reg))
            out.append(("write", reg, value))
        return out

    def assert_sequence(self, library, calls):
        transfers = h.controller_transfers(calls)
        # Capture: the eight curve registers read in order, giving the power-on curve.
        capture = transfers[:8]
        self.assertEqual([(a, r) for a, r, _ in capture], [("read", r) for r in CURVE_REGISTERS])
        self.assertEqual([d for _, _, d in capture], curve_bytes(POWER_ON_CURVE))
        # The monitoring ticks' reads (timer 0 runs once a second, each tick opening
        # with the only read of the board temperature, 0x02) are left out; a read that
        # comes right before a write of the same register belongs to the write.
        later = transfers[8:]
        ticks_from = next((i for i, t in enumerate(later) if t[:2] == ("read", 0x02)), len(later))
        kept = [t for i, t in enumerate(later)
                if i < ticks_from or t[0] == "write"
                or (i + 1 < len(later) and later[i + 1][:2] == ("write", t[1]))]
        rest = [(a, r, d) if a == "write" else (a, r) for a, r, d in kept]
        programmed = self.expected_curve_writes(library, DEFAULT_CURVE)
        restored = self.expected_curve_writes(library, POWER_ON_CURVE)
        fan2_auto = ([("read", 0x64)] if library == "nvapi" else []) + [("write", 0x64, 1)]
        # The window set-up reads fan 2's duty for its slider before the curve goes in.
        setup = [("read", 0x60)]
        self.assertEqual(rest, setup + programmed + restored + fan2_auto)

        names = [c for _, c, _ in calls]
        # Fan 1 went back to the driver before the default curve was programmed, and
        # again on the way out.
        fan1_auto = "NvAPI_GPU_SetCoolerLevels" if library == "nvapi" else "ADL_Overdrive5_FanSpeedToDefault_Set"
        self.assertEqual(names.count(fan1_auto), 2, names)
        if library == "nvapi":
            for _, call, f in calls:
                if call == "NvAPI_GPU_SetCoolerLevels":
                    self.assertEqual((int(f["level"], 0), int(f["policy"], 0)), (0, 0x20))
        # Every call succeeded, except the CrossFire query of a card without CrossFire,
        # which gets the empty combination list back as it was returned.
        for _, call, f in calls:
            if call != "ADL_Adapter_Crossfire_Get":
                self.assertEqual(f.get("status", "0"), "0", (call, f))

    def assert_shows_picture(self, wid, shot, picture):
        """The main window is its skin's picture ("red": 180): as large, see-through where
        the picture is pure red, the artwork at sample points off the controls."""
        g = h.window_geometry(wid)
        self.assertEqual((g["WIDTH"], g["HEIGHT"]), (800, 395))
        path = os.path.join(os.environ["VANTREL_ART_DIR"], picture)
        for x, y in ((0, 0), (20, 200), (400, 60), (250, 250), (700, 60)):
            expected = h.pixel(path, x, y)
            seen = h.pixel(shot, g["X"] + x, g["Y"] + y)
            if expected == "srgb(255,0,0)":
                self.assertNotEqual(seen, expected, "(%d, %d) is not see-through" % (x, y))
            else:
                self.assertEqual(seen, expected, "(%d, %d) does not show the picture" % (x, y))

    def run_card(self, card):
        sim, library = self.prepare(card)
        program = h.Program(extra_env=sim.env())
        try:
            box = h.wait_for_window("^%s$" % DISCLAIMER_CAPTION, timeout=40, process=program.process)
            # The driver messages share the caption but are system message boxes.
            self.assertEqual(program.message_texts(), [], "a driver message instead of the disclaimer")
            h.screenshot(os.path.join(h.work_area_root(), "shots", "disclaimer-%s.png" % card))
            # Tick "Don't show again" (Space on the focused check box after Tab) and OK.
            h.press_keys(box, "Tab")
            h.press_keys(box, "space")
            h.press_keys(box, "Return")
            main = h.wait_for_window("^%s$" % MAIN_TITLE, timeout=30, process=program.process)
            time.sleep(1.0)  # its first paint
            shot = h.screenshot(os.path.join(h.work_area_root(), "shots", "main-%s.png" % card))
            self.assert_shows_picture(main, shot, "skin180.bmp")
            # The card runs the configured curve while the program runs.
            self.assertIn("curve", sim.simctl("show").lower())
            h.press_keys(main, "Escape")
            self.assertEqual(program.wait(timeout=30), 0, program.log())
        finally:
            program.kill()

        calls = sim.calls(library)
        init = [c for _, c, _ in calls]
        if library == "nvapi":
            self.assertEqual(init[:6], ["NvAPI_Initialize", "NvAPI_EnumPhysicalGPUs",
                                        "NvAPI_EnumNvidiaDisplayHandle", "NvAPI_GetAssociatedDisplayOutputId",
                                        "NvAPI_GPU_GetVbiosRevision", "NvAPI_GPU_GetVbiosOEMRevision"])
        else:
            self.assertEqual(init[:7], ["ADL_Main_Control_Create", "ADL_Adapter_NumberOfAdapters_Get",
                                        "ADL_Adapter_AdapterInfo_Get", "ADL_Adapter_Active_Get",
                                        "ADL_Adapter_VideoBiosInfo_Get", "ADL_Adapter_Crossfire_Caps",
                                        "ADL_Adapter_Crossfire_Get"])
        self.assert_sequence(library, calls)
        self.assertTrue(stored_disclaimer_answer(), "no stored \"Don't show again\" answer")

        # Second start: the stored answer suppresses the disclaimer; the main window
        # comes straight up.
        program = h.Program(extra_env=sim.env())
        try:
            main = h.wait_for_window("^%s$" % MAIN_TITLE, timeout=40, process=program.process)
            self.assertEqual(h.find_windows("^%s$" % DISCLAIMER_CAPTION), [])
            h.press_keys(main, "Escape")
            self.assertEqual(program.wait(timeout=30), 0, program.log())
        finally:
            program.kill()

    def test_nvidia_card(self):
        self.run_card("nvidia")

    def test_amd_card(self):
        self.run_card("amd")


class UnsupportedCard(unittest.TestCase):
    """A card whose part-number list sends the reader to the driver library for its
    VBIOS, and which then is not configured: the library is loaded and the card's
    slot may even count as configured, yet ending the program sends nothing to it."""

    CASES = [
        # (name, Support.cfg after the card's own section header, message)
        ("no-matching-part-number", "PN=ZZ-NONE-ZZ\r\n",
         "The Video Card does not support this application."),
        # The simulated VBIOS 113-C9401100-101 matches 11...01; its section has no skin.
        ("matched-section-without-skin", "PN=11-X-01\r\n[11-X-01]\r\nName=No skin\r\n"
         "Curve=40/30;60/45;75/70;85/100\r\n", "Application data lost, please reinstall again."),
    ]

    def tearDown(self):
        h.reg_delete_key(h.VANTREL_KEY)

    def test_nothing_reaches_the_card_on_the_way_out(self):
        card = CARDS["amd"]
        for name, cfg_rest, message in self.CASES:
            with self.subTest(name):
                work = h.work_area("unsupported-" + name)
                h.reg_delete_key(h.VANTREL_KEY)
                h.set_work_dir(work)
                h.set_reported_adapter(*card["pci"])
                h.write_support_cfg(work, "[%s]\r\n%s" % (h.adapter_key(*card["pci"]), cfg_rest))
                sim = h.SimCard(work, card["scenario"])
                program = h.Program(extra_env=sim.env())
                try:
                    wid, text = program.wait_for_message(timeout=40)
                    self.assertEqual(text, message)
                    h.press_keys(wid, "Return")
                    self.assertEqual(program.wait(timeout=30), 0, program.log())
                finally:
                    program.kill()
                names = [c for _, c, _ in sim.calls(card["library"])]
                self.assertIn("ADL_Adapter_VideoBiosInfo_Get", names)
                sent = [n for n in names if n in ("ADL_Overdrive5_FanSpeedToDefault_Set",
                                                  "ADL_Overdrive5_FanSpeed_Set", "ADL_Display_WriteAndReadI2C")]
                self.assertEqual(sent, [])

if __name__ == "__main__":
    unittest.main(verbosity=2)
