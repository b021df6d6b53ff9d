"""Every way out on a simulated AMD CrossFire card with ULPS on, after the fans were
put in manual mode: the first APPLY switches ULPS off and restarts the device before
any fan command (the second skips it); CLOSE, the tray icon's Close, Esc and the end
of the session each leave fan 1 with the driver, fan 2 automatic and the controller
curve found at start-up; CLOSE and the tray icon's Close also switch ULPS back on and
restart the device, Esc and the session end do not. MINI hides the window and the
tray icon's Show, or a double-click on it, brings it back."""

import time
import unittest

import harness as h

PCI = (0x1002, 0x67DF)
SCENARIO = ("[sim]\nrestart_ms = 200\n[card0]\nid = 1002_67DF_0000_0000\nname = Radeon RX 480\n"
            "vbios = 113-C9401100-101\ncrossfire_supported = 1\ncrossfire_enabled = 1\nulps = 1\nload = 10\n"
            "curve = 40 55 70 85 / 77 115 178 255\n")
ULPS_KEY = r"HKLM\SYSTEM\CurrentControlSet\Control\Video\{7A1D5E00-5C2B-4E3F-8A6D-564952000000}"
POWER_ON_CURVE = "40/77 55/115 70/178 85/255 (C/duty)"
CURVE_WRITES = [("write", r, d) for r, d in zip([0x80, 0x81, 0x82, 0x83, 0x85, 0x86, 0x87, 0x88],
                                                [40, 55, 70, 85, 77, 115, 178, 255])]
FAN_COMMANDS = ("ADL_Overdrive5_FanSpeed_Set", "ADL_Overdrive5_FanSpeedToDefault_Set")


def support_cfg():
    return ("[%s]\r\nPN=N/A\r\nName=Simulated card\r\nSkin=red\r\nCurve=40/30;60/45;75/70;85/100\r\n"
            "SmartOne=40/30;60/45;75/70;85/100\r\nSmartTwo=40/30;60/45;75/70;85/100\r\n" % h.adapter_key(*PCI))


def enable_ulps():
    return h.reg_query(ULPS_KEY + r"\0000", "EnableUlps")


def events(sim, since):
    """The journal since `since` as a list of what matters here: "restart ulps=N",
    "fan1 N" / "fan1 default", ("write", register, value), "destroy"."""
    out = []
    for lib, call, f in sim.calls_since(since, skip=("load", "nvapi_QueryInterface")):
        if lib.startswith("devcon") and call == "restart":
            out.append("restart ulps=%s" % f.get("ulps"))
        elif call == "ADL_Overdrive5_FanSpeed_Set":
            out.append("fan1 %s" % f["speed"])
        elif call == "ADL_Overdrive5_FanSpeedToDefault_Set":
            out.append("fan1 default")
        elif call == "ADL_Main_Control_Destroy":
            out.append("destroy")
        else:
            out.extend(t for t in h.controller_transfers([(lib, call, f)]) if t[0] == "write")
    return out


RESET = ["fan1 default"] + CURVE_WRITES + [("write", 0x64, 1)]


class WaysOut(unittest.TestCase):
    def tearDown(self):
        h.reg_delete_key(h.VANTREL_KEY)

    def start_and_apply(self, name):
        """Starts the program with ULPS on, fan 1 manual at 45 and fan 2 at 55, and
        APPLY: the ULPS step comes first."""
        h.reg_delete_key(ULPS_KEY)  # the card installs EnableUlps = 1 afresh
        sim, program = h.start_on_simulated_card("exit-" + name, PCI, SCENARIO, support_cfg(), device_tools=True)
        self.addCleanup(program.kill)
        window = h.MainWindow(program)
        window.focus()
        sim.wait_started()
        self.assertEqual(enable_ulps(), "0x1")

        for fan, edit, duty in ((1, h.EDIT_FAN1, "45"), (2, h.EDIT_FAN2, "55")):
            window.make_manual(fan)
            window.click(edit)
            window.keys("BackSpace", "BackSpace", "BackSpace")
            h.xdotool("type", "--delay", "60", duty)
        window.keys("Return")
        applied = sim.mark()
        window.click(h.APPLY)
        sim.wait_for_calls(applied, lambda c: ("write", 0x60, 140) in h.controller_transfers(c), timeout=20)
        self.assertEqual(events(sim, applied), ["restart ulps=0", "fan1 45", ("write", 0x64, 0), ("write", 0x60, 140)])
        self.assertEqual(enable_ulps(), "0x0")
        return sim, program, window

    def assert_card_handed_back(self, sim):
        state = sim.card_state()["card0"]
        self.assertTrue(state["fan1"].startswith("auto"), state)
        self.assertTrue(state["fan2"].startswith("auto") and "mode=1" in state["fan2"], state)
        self.assertEqual(state["curve"], POWER_ON_CURVE)

    def test_close(self):
        sim, program, window = self.start_and_apply("close")
        leaving = sim.mark()
        window.click(h.CLOSE)
        self.assertEqual(program.wait(timeout=30), 0, program.log())
        # RESET, ULPS back on with a device restart, the library closed; nothing after.
        self.assertEqual(events(sim, leaving), RESET + ["restart ulps=1", "destroy"])
        self.assertEqual(enable_ulps(), "0x1")
        self.assert_card_handed_back(sim)

    def test_tray_close(self):
        sim, program, window = self.start_and_apply("tray-close")
        window.click(h.MINI)
        self.assertFalse(window.control(0)["visible"])
        self.assertEqual(h.find_windows("^%s$" % h.MAIN_TITLE), [])
        print("\ntray icon: %s" % window.tray_command("Show"))
        self.assertTrue(window.control(0)["visible"])
        window.click(h.MINI)
        self.assertFalse(window.control(0)["visible"])
        print("tray icon: %s" % window.tray_double_click())
        self.assertTrue(window.control(0)["visible"])

        leaving = sim.mark()
        window.tray_command("Close")
        self.assertEqual(program.wait(timeout=30), 0, program.log())
        # ULPS back on with a device restart, then RESET as the window goes.
        self.assertEqual(events(sim, leaving), ["restart ulps=1"] + RESET)
        self.assertEqual(enable_ulps(), "0x1")
        self.assert_card_handed_back(sim)

    def test_session_end_then_escape(self):
        sim, program, window = self.start_and_apply("session-end")
        ending = sim.mark()
        self.assertEqual(window.send(h.WM_QUERYENDSESSION, 0, 0), 1, "the session may end")
        self.assertEqual(events(sim, ending), RESET)
        self.assertEqual(enable_ulps(), "0x0", "the session end leaves ULPS as APPLY set it")
        self.assert_card_handed_back(sim)

        # Another application cancelled the shutdown: the program runs on, and the
        # user takes fan 1 over again. This second APPLY leaves ULPS alone.
        window.make_manual(1)
        window.click(h.EDIT_FAN1)
        window.keys("BackSpace", "BackSpace", "BackSpace", "5", "0", "Return")
        again = sim.mark()
        window.click(h.APPLY)
        sim.wait_for_calls(again, lambda c: "ADL_Overdrive5_FanSpeed_Set" in [x[1] for x in c])
        time.sleep(0.5)
        self.assertEqual(events(sim, again)[0], "fan1 50")
        self.assertNotIn("restart ulps=0", events(sim, again))

        leaving = sim.mark()
        window.focus()
        window.keys("Escape")
        self.assertEqual(program.wait(timeout=30), 0, program.log())
        self.assertEqual(events(sim, leaving), RESET)
        self.assertEqual(enable_ulps(), "0x0", "Esc leaves ULPS as APPLY set it")
        self.assert_card_handed_back(sim)

if __name__ == "__main__":
    unittest.main(verbosity=2)
