"""Manual fan control with real input on a simulated AMD and a simulated NVIDIA card:
what one idle monitoring tick reads (and nothing else), typing duties into the edit
boxes (digits only, held within the slider's range by Enter), APPLY with both fans
manual, resume from sleep sending the same duties again, and Esc handing both fans
back with the start-up curve. Asserts on the simulated card's journal, on its state
(`vantrel-simctl show`) and on the controls as Win32 reports them."""

import time
import unittest

import harness as h

POWER_ON_CURVE = "40/77 55/115 70/178 85/255 (C/duty)"
CURVE_REGISTERS = [0x80, 0x81, 0x82, 0x83, 0x85, 0x86, 0x87, 0x88]

AMD = {
    "pci": (0x1002, 0x67DF),
    "scenario": "[sim]\nrestart_ms = 200\n[card0]\nid = 1002_67DF_0000_0000\nname = Radeon RX 480\n"
                "vbios = 113-C9401100-101\ncrossfire_supported = 0\nulps = none\nload = 10\n"
                "curve = 40 55 70 85 / 77 115 178 255\n",
    "library": "atiadlxx",
    "temperature_read": "ADL_Overdrive5_Temperature_Get",
    # One idle tick: the temperature, the two fan-speed calls, board temperature and
    # fan-2 duty registers.
    "tick": ["ADL_Overdrive5_Temperature_Get", ("read", 0x02), "ADL_Overdrive5_FanSpeedInfo_Get",
             "ADL_Overdrive5_FanSpeed_Get", ("read", 0x60)],
}
NVIDIA = {
    "pci": (0x10DE, 0x1B80),
    "scenario": "[sim]\nrestart_ms = 200\n[card0]\nid = 10DE_1B80_0000_0000\nname = GeForce GTX 1080\n"
                "display = 1\nvbios_revision = 0x86\nvbios_oem_revision = 0x4\nload = 10\n"
                "curve = 40 55 70 85 / 77 115 178 255\n",
    "library": "nvapi",
    "temperature_read": "NvAPI_GPU_GetThermalSettings",
    # With NvTransDuty 0 fan 2's duty register is read as well.
    "tick": ["NvAPI_GPU_GetThermalSettings", ("read", 0x02), "NvAPI_GPU_GetCoolerSettings", ("read", 0x10),
             ("read", 0x13), ("read", 0x60), ("read", 0x64)],
}


def support_cfg(key):
    return ("[%s]\r\nPN=N/A\r\nName=Simulated card\r\nSkin=yallow\r\n"
            "Curve=40/30;60/45;75/70;85/100\r\nSmartOne=40/30;60/45;75/70;85/100\r\n"
            "SmartTwo=40/30;60/45;75/70;85/100\r\nNvTransDuty=0\r\n" % key)


def shape(call):
    """A call as the tick lists name it: a controller transfer as (action, register),
    anything else by its name."""
    transfers = h.controller_transfers([call])
    return transfers[0][:2] if transfers else call[1]


class ManualControl(unittest.TestCase):
    def tearDown(self):
        h.reg_delete_key(h.VANTREL_KEY)

    def start(self, card, name):
        sim, program = h.start_on_simulated_card(name, card["pci"], card["scenario"],
                                                 support_cfg(h.adapter_key(*card["pci"])))
        self.addCleanup(program.kill)
        window = h.MainWindow(program)
        window.focus()
        sim.wait_started()
        return sim, program, window

    def assert_idle_ticks(self, sim, card, since, label):
        """Every complete monitoring tick since `since` made exactly the tick's calls;
        at least 10 of them. Prints the count per tick."""
        calls = sim.wait_for_calls(since, lambda c: sum(x[1] == card["temperature_read"] for x in c) >= 12,
                                   timeout=20, library=card["library"])
        ticks = h.split_at(calls, {card["temperature_read"]})[:-1]  # the last may be incomplete
        self.assertGreaterEqual(len(ticks), 10)
        for tick in ticks:
            self.assertEqual([shape(c) for c in tick], card["tick"])
            self.assertTrue(all(c[2].get("status") == "0" for c in tick), tick)
        print("\n%s: %d idle monitoring ticks, %s calls each" % (label, len(ticks), sorted({len(t) for t in ticks})))

    def type_and_enter(self, window, edit, text):
        window.click(edit)
        window.keys("BackSpace", "BackSpace", "BackSpace")
        h.xdotool("type", "--delay", "60", text)
        time.sleep(0.2)
        typed = window.text(edit)
        window.keys("Return")
        return typed

    def assert_shows(self, window, picture):
        """The window is the skin picture wherever no control paints over it."""
        controls, seen = h.look(window, "manual-" + picture[:-4])
        self.assertEqual(h.picture_mismatches(seen, h.skin_picture(picture), h.painted_rects(controls)), 0, picture)

    def assert_handed_back(self, sim, card, since):
        """RESET's commands since `since`, and the card as found at start-up."""
        calls = sim.wait_for_calls(since, lambda c: ("write", 0x64, 1) in h.controller_transfers(c),
                                   library=card["library"])
        writes = [t for t in h.controller_transfers(calls) if t[0] == "write"]
        self.assertEqual(writes, [("write", r, d) for r, d in zip(CURVE_REGISTERS, [40, 55, 70, 85, 77, 115, 178, 255])]
                         + [("write", 0x64, 1)])
        state = sim.card_state()["card0"]
        self.assertTrue(state["fan1"].startswith("auto"), state)
        self.assertTrue(state["fan2"].startswith("auto") and "mode=1" in state["fan2"], state)
        self.assertEqual(state["curve"], POWER_ON_CURVE)

    def test_amd(self):
        sim, program, window = self.start(AMD, "manual-amd")
        idle_from = sim.mark()

        # Typing, while the monitoring ticks run untouched: nothing here reaches the card.
        window.make_manual(1)
        slider = window.control(h.SLIDER_FAN1)
        low, high = slider["min"], slider["max"]
        cases = [
            # typed keys, what the box holds, the duty after Enter
            ("5", "5", max(5, low)),
            ("150", "150", min(150, high)),
            ("4x2", "42", min(max(42, low), high)),  # letters never reach the box
            ("abc", "", low),                        # an empty box counts as 0
        ]
        for keys, shown, held in cases:
            with self.subTest(keys=keys):
                self.assertEqual(self.type_and_enter(window, h.EDIT_FAN1, keys), shown)
                controls = window.controls()
                self.assertEqual(controls[h.EDIT_FAN1]["text"], str(held))
                self.assertEqual(controls[h.SLIDER_FAN1]["pos"], held)
                self.assertTrue(controls[h.APPLY]["enabled"])
                self.assertTrue(controls[h.APPLY]["focus"], "Enter gives APPLY the focus")
        self.assert_idle_ticks(sim, AMD, idle_from, "AMD")

        # Fan 1 manual at 50, fan 2 manual at 60, APPLY.
        self.type_and_enter(window, h.EDIT_FAN1, "50")
        window.make_manual(2)
        self.type_and_enter(window, h.EDIT_FAN2, "60")
        applied = sim.mark()
        window.click(h.APPLY)
        calls = sim.wait_for_calls(applied, lambda c: ("write", 0x60, 153) in h.controller_transfers(c),
                                   library="atiadlxx")
        commands = [(c, f) for _, c, f in calls if c == "ADL_Overdrive5_FanSpeed_Set"]
        self.assertEqual(len(commands), 1)
        self.assertEqual((commands[0][1]["speed"], commands[0][1]["type"]), ("50", "1"))
        writes = [t for t in h.controller_transfers(calls) if t[0] == "write"]
        self.assertEqual(writes, [("write", 0x64, 0), ("write", 0x60, 153)])
        self.assertLess([c for _, c, _ in calls].index("ADL_Overdrive5_FanSpeed_Set"),
                        [i for i, (_, c, f) in enumerate(calls) if c == "ADL_Display_WriteAndReadI2C"
                         and f["action"] == "write"][0], "fan 1 is set before fan 2")
        controls = window.controls()
        self.assertFalse(controls[h.APPLY]["enabled"])
        self.assertTrue(controls[h.RESET]["enabled"])
        state = sim.card_state()["card0"]
        self.assertTrue(state["fan1"].startswith("manual") and " 50 %" in state["fan1"], state)
        self.assertIn("duty=153 ", state["fan2"] + " ")
        self.assertIn("mode=0", state["fan2"])
        # The readout shows what the card runs at.
        sim.wait_for_calls(sim.mark(), lambda c: sum(x[1] == "ADL_Overdrive5_Temperature_Get" for x in c) >= 2)
        self.assertEqual(window.text(h.DUTY_CENTRE), "60%")
        self.assertEqual(window.text(h.DUTY_LEFT), "50%")
        window.screenshot("manual-amd-applied")

        # Resume from sleep: the same duties again.
        resumed = sim.mark()
        self.assertEqual(window.send(h.WM_POWERBROADCAST, h.PBT_APMRESUMESUSPEND), 1)
        calls = sim.wait_for_calls(resumed, lambda c: ("write", 0x60, 153) in h.controller_transfers(c),
                                   library="atiadlxx")
        self.assertEqual([f["speed"] for _, c, f in calls if c == "ADL_Overdrive5_FanSpeed_Set"], ["50"])
        self.assertEqual([t for t in h.controller_transfers(calls) if t[0] == "write"],
                         [("write", 0x64, 0), ("write", 0x60, 153)])
        # Suspend changes nothing.
        before = sim.mark()
        self.assertEqual(window.send(h.WM_POWERBROADCAST, 4), 1)
        self.assertEqual([t for t in h.controller_transfers(sim.calls_since(before)) if t[0] == "write"], [])

        # Esc ends the program with both fans handed back and the start-up curve.
        leaving = sim.mark()
        window.focus()
        window.keys("Escape")
        self.assertEqual(program.wait(timeout=30), 0, program.log())
        self.assert_handed_back(sim, AMD, leaving)

    def test_nvidia(self):
        sim, program, window = self.start(NVIDIA, "manual-nvidia")
        idle_from = sim.mark()
        if window.control(h.EDIT_FAN1)["enabled"]:
            window.click(h.AUTO1)  # fan 1 stays with the driver
        self.assertFalse(window.control(h.EDIT_FAN1)["enabled"])
        # Yallow on an NVIDIA card has pictures of its own (fan 1's scale starts at
        # 26 %): the neutral one, and fan 2's highlighted once fan 2 is manual.
        self.assert_shows(window, "skin135.bmp")
        window.make_manual(2)
        self.assert_shows(window, "skin136.bmp")
        self.assertEqual(self.type_and_enter(window, h.EDIT_FAN2, "40"), "40")
        self.assertEqual(window.text(h.EDIT_FAN2), "40")
        self.assert_idle_ticks(sim, NVIDIA, idle_from, "NVIDIA, NvTransDuty 0")

        applied = sim.mark()
        window.click(h.APPLY)
        calls = sim.wait_for_calls(applied, lambda c: ("write", 0x60, 56) in h.controller_transfers(c),
                                   library="nvapi")
        # Fan 1 back to the driver; fan 2 at 40 %, translated to 22 % = 56; every write
        # preceded by a read of its register.
        levels = [(int(f["level"], 0), int(f["policy"], 0)) for _, c, f in calls if c == "NvAPI_GPU_SetCoolerLevels"]
        self.assertEqual(levels, [(0, 0x20)])
        transfers = h.controller_transfers(calls)
        first_write = next(i for i, t in enumerate(transfers) if t[0] == "write")
        self.assertEqual([t if t[0] == "write" else t[:2] for t in transfers[first_write - 1:]],
                         [("read", 0x64), ("write", 0x64, 0), ("read", 0x60), ("write", 0x60, 56)])
        state = sim.card_state()["card0"]
        self.assertIn("duty=56 ", state["fan2"] + " ")
        self.assertIn("mode=0", state["fan2"])
        # While fan 2 runs fixed its readout keeps the duty typed.
        time.sleep(1.2)
        self.assertEqual(window.text(h.DUTY_CENTRE), "40%")

        leaving = sim.mark()
        window.focus()
        window.keys("Escape")
        self.assertEqual(program.wait(timeout=30), 0, program.log())
        calls = sim.calls_since(leaving, "nvapi")
        self.assertIn(("write", 0x64, 1), h.controller_transfers(calls))
        state = sim.card_state()["card0"]
        self.assertTrue(state["fan1"].startswith("auto"), state)
        self.assertIn("mode=1", state["fan2"])
        self.assertEqual(state["curve"], POWER_ON_CURVE)


if __name__ == "__main__":
    unittest.main(verbosity=2)
