"""The smart fan on a simulated AMD and a simulated NVIDIA card, with real input:
checking the box sends nothing; APPLY starts it and every second both fans follow the
duty tables for the GPU temperature as it ramps up; a failing temperature sensor
never leads to the curve's lowest duty but hands the fans back to automatic control
within three ticks, and the smart fan takes the card back when the reads succeed
again; resume keeps it running; unchecking the box alone changes nothing until the
next APPLY hands the fans back."""

import struct
import time
import unittest

import harness as h

SMART_ONE = [(40, 20), (60, 50), (75, 80), (90, 100)]   # percent
SMART_TWO = [(40, 30), (60, 50), (75, 80), (90, 100)]   # percent, 0..255 on the card
FAILED_TICKS_BEFORE_HAND_BACK = 3

CARDS = {
    "amd": {
        "pci": (0x1002, 0x67DF),
        "scenario": "[sim]\nrestart_ms = 200\n[card0]\nid = 1002_67DF_0000_0000\nname = Radeon RX 480\n"
                    "vbios = 113-C9401100-101\ncrossfire_supported = 0\nulps = none\nload = 10\n"
                    "gpu_temp = 50\ncurve = 40 55 70 85 / 77 115 178 255\n",
        "library": "atiadlxx",
        "temperature_read": "ADL_Overdrive5_Temperature_Get",
        "fan1_set": "ADL_Overdrive5_FanSpeed_Set",
        "fan1_default": "ADL_Overdrive5_FanSpeedToDefault_Set",
    },
    "nvidia": {
        "pci": (0x10DE, 0x1B80),
        "scenario": "[sim]\nrestart_ms = 200\n[card0]\nid = 10DE_1B80_0000_0000\nname = GeForce GTX 1080\n"
                    "display = 1\nvbios_revision = 0x86\nvbios_oem_revision = 0x4\nload = 10\n"
                    "gpu_temp = 50\ncurve = 40 55 70 85 / 77 115 178 255\n",
        "library": "nvapi",
        "temperature_read": "NvAPI_GPU_GetThermalSettings",
        "fan1_set": "NvAPI_GPU_SetCoolerLevels",
        "fan1_default": "NvAPI_GPU_SetCoolerLevels",
    },
}


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def to_byte(percent):
    return int(f32(f32(percent / 100.0) * 255.0))


def duty_table(points):
    """Duty by °C 0..99: the points, the first duty below them, the last above, and
    straight lines between (slope held in single precision, entries truncated)."""
    table = [None] * 100
    for t, d in points:
        table[t] = d
    for t in range(points[0][0]):
        table[t] = points[0][1]
    for (t0, d0), (t1, d1) in zip(points, points[1:]):
        slope = f32((d1 - d0) / (t1 - t0))
        for t in range(t0 + 1, t1):
            table[t] = int(f32(d0) + (t - t0) * slope)
    for t in range(points[-1][0] + 1, 100):
        table[t] = points[-1][1]
    return table


FAN1_TABLE = duty_table(SMART_ONE)
FAN2_TABLE = duty_table([(t, to_byte(p)) for t, p in SMART_TWO])


def support_cfg(key):
    pairs = lambda points: ";".join("%d/%d" % p for p in points)
    return ("[%s]\r\nPN=N/A\r\nName=Simulated card\r\nSkin=red\r\nCurve=40/30;60/45;75/70;85/100\r\n"
            "SmartOne=%s\r\nSmartTwo=%s\r\nNvTransDuty=0\r\n" % (key, pairs(SMART_ONE), pairs(SMART_TWO)))


class SmartFan(unittest.TestCase):
    def tearDown(self):
        h.reg_delete_key(h.VANTREL_KEY)

    # ------------------------------------------------------------ journal reading
    def fan1_duties(self, card, calls):
        """Fan-1 duties the program set (the driver's automatic hand-back excluded)."""
        out = []
        for _, c, f in calls:
            if c == card["fan1_set"] and ("policy" not in f or int(f["policy"], 0) == 1):
                out.append(int(f.get("speed", f.get("level"))))
        return out

    def fan1_handbacks(self, card, calls):
        return sum(1 for _, c, f in calls if c == card["fan1_default"]
                   and ("policy" not in f or int(f["policy"], 0) == 0x20))

    def smart_ticks(self, card, calls):
        """The smart-fan ticks among `calls`: runs that open with the temperature read
        and go on with a fan command (a monitoring tick goes on with a read)."""
        runs = h.split_at(calls, {card["temperature_read"]})[:-1]  # the last may be under way
        return [r for r in runs if len(r) > 1 and r[1][1] in (card["fan1_set"], card["fan1_default"])]

    def temperature_of(self, card, call):
        value = int(call[2]["temperature"])
        return value // 1000 if card["library"] == "atiadlxx" else value

    def assert_table_tick(self, card, tick):
        """One tick that read temperature t: fan 1 at table 1[t], fan 2 at table 2[t]
        in manual mode, on NVIDIA each write preceded by a read of its register."""
        t = self.temperature_of(card, tick[0])
        self.assertEqual(self.fan1_duties(card, tick), [FAN1_TABLE[t]], tick)
        transfers = h.controller_transfers(tick)
        writes = [x for x in transfers if x[0] == "write"]
        self.assertEqual(writes, [("write", 0x60, FAN2_TABLE[t]), ("write", 0x64, 0)], tick)
        if card["library"] == "nvapi":
            self.assertEqual([x[:2] for x in transfers], [("read", 0x60), ("write", 0x60), ("read", 0x64),
                                                          ("write", 0x64)])
        return t

    # ------------------------------------------------------------ the run
    def run_card(self, name):
        card = CARDS[name]
        sim, program = h.start_on_simulated_card("smart-" + name, card["pci"], card["scenario"],
                                                 support_cfg(h.adapter_key(*card["pci"])))
        self.addCleanup(program.kill)
        lib = card["library"]
        window = h.MainWindow(program)
        window.focus()
        start = sim.wait_started()

        # Checking the box changes the controls, not the card.
        window.click(h.SMART_FAN)
        controls = window.controls()
        self.assertEqual(controls[h.SMART_FAN]["checked"], 1)
        for cid in (h.SLIDER_FAN1, h.SLIDER_FAN2, h.EDIT_FAN1, h.EDIT_FAN2, h.AUTO1, h.AUTO2):
            self.assertFalse(controls[cid]["enabled"], cid)
        self.assertTrue(controls[h.APPLY]["enabled"])
        time.sleep(1.2)
        self.assertEqual(self.fan1_duties(card, sim.calls_since(start, lib)), [])
        self.assertEqual([x for x in h.controller_transfers(sim.calls_since(start, lib)) if x[0] == "write"], [])

        # APPLY: the duties follow the temperature through the tables, once a second.
        sim.simctl("set", "card0.gpu_temp=ramp 45 80 10")
        applied = sim.mark()
        window.click(h.APPLY)
        calls = sim.wait_for_calls(applied, lambda c: len(self.smart_ticks(card, c)) >= 9, timeout=20, library=lib)
        ticks = self.smart_ticks(card, calls)
        temperatures = [self.assert_table_tick(card, tick) for tick in ticks]
        self.assertGreaterEqual(len(set(temperatures)), 5, temperatures)
        self.assertEqual(temperatures, sorted(temperatures), "the ramp rises")
        print("\n%s: %d smart-fan ticks at %s C, %s calls each" % (name, len(ticks), temperatures,
                                                                 sorted({len(t) for t in ticks})))
        controls = window.controls()
        self.assertFalse(controls[h.APPLY]["enabled"])
        self.assertTrue(controls[h.RESET]["enabled"])
        window.screenshot("smart-fan-%s" % name)

        # The sensor fails: no duty at all while it does, the fans handed back within
        # three ticks and kept there; the duties come back with the readings.
        failing = sim.mark()
        sim.simctl("set", "faults.fail=" + card["temperature_read"])
        # Fan 1 goes back first and fan 2 right after: a busy machine may let the
        # journal be read in between, so the wait is for both.
        calls = sim.wait_for_calls(failing, lambda c: self.fan1_handbacks(card, c) >= 1
                                   and ("write", 0x64, 1) in h.controller_transfers(c), timeout=10, library=lib)
        time.sleep(2.2)
        calls = sim.calls_since(failing, lib)
        self.assertEqual(self.fan1_handbacks(card, calls), 1, "handed back once")
        # Every duty after the fault came from a reading taken before it.
        failed_reads = [i for i, (_, c, f) in enumerate(calls) if c == card["temperature_read"]
                        and f.get("reason") == "injected"]
        self.assertTrue(failed_reads)
        self.assertEqual(self.fan1_duties(card, calls[failed_reads[0]:]), [])
        # A monitoring tick goes on from its temperature read with a controller read; a
        # smart-fan tick that sends nothing ends there.
        runs = h.split_at(calls[failed_reads[0]:], {card["temperature_read"]})
        smart_failed_ticks = [r for r in runs if not (len(r) > 1 and h.controller_transfers(r[1:2])[:1]
                                                      and h.controller_transfers(r[1:2])[0][0] == "read")]
        handback_index = next(i for i, r in enumerate(smart_failed_ticks) if len(r) > 1)
        self.assertLessEqual(handback_index + 1, FAILED_TICKS_BEFORE_HAND_BACK, smart_failed_ticks)
        state = sim.card_state()["card0"]
        self.assertTrue(state["fan1"].startswith("auto"), state)
        self.assertIn("mode=1", state["fan2"])

        recovering = sim.mark()
        sim.simctl("set", "faults.fail=")
        cleared = time.monotonic()
        calls = sim.wait_for_calls(recovering, lambda c: len(self.smart_ticks(card, c)) >= 1, timeout=5, library=lib)
        self.assert_table_tick(card, self.smart_ticks(card, calls)[0])
        print("%s: sensor failed, fans handed back after %d failed smart-fan tick(s); duties back %.1f s after the "
              "fault was cleared" % (name, handback_index + 1, time.monotonic() - cleared))

        # Resume keeps the smart fan running.
        resumed = sim.mark()
        self.assertEqual(window.send(h.WM_POWERBROADCAST, h.PBT_APMRESUMESUSPEND), 1)
        calls = sim.wait_for_calls(resumed, lambda c: len(self.smart_ticks(card, c)) >= 2, timeout=5, library=lib)
        self.assertEqual(self.fan1_handbacks(card, calls), 0)
        for tick in self.smart_ticks(card, calls):
            self.assert_table_tick(card, tick)

        # Unchecking the box alone changes nothing on the card ...
        window.click(h.SMART_FAN)
        unchecked = sim.mark()
        controls = window.controls()
        self.assertEqual(controls[h.SMART_FAN]["checked"], 0)
        self.assertTrue(controls[h.AUTO1]["enabled"] and controls[h.AUTO2]["enabled"])
        self.assertFalse(controls[h.SLIDER_FAN1]["enabled"] or controls[h.EDIT_FAN2]["enabled"])
        calls = sim.wait_for_calls(unchecked, lambda c: len(self.smart_ticks(card, c)) >= 2, timeout=5, library=lib)
        self.assertEqual(self.fan1_handbacks(card, calls), 0)
        self.assertNotIn(("write", 0x64, 1), h.controller_transfers(calls))

        # ... until APPLY, which hands both fans back and stops the ticks.
        window.click(h.APPLY)
        stopped = sim.mark()
        time.sleep(2.2)
        calls = sim.calls_since(unchecked, lib)
        self.assertEqual(self.fan1_handbacks(card, calls), 1)
        self.assertIn(("write", 0x64, 1), h.controller_transfers(calls))
        self.assertEqual(self.smart_ticks(card, sim.calls_since(stopped, lib)), [])
        state = sim.card_state()["card0"]
        self.assertTrue(state["fan1"].startswith("auto"), state)
        self.assertIn("mode=1", state["fan2"])

        # The lowest duties of the curves (0 °C) never reached the card.
        everything = sim.calls_since(start, lib)
        self.assertNotIn(FAN1_TABLE[0], self.fan1_duties(card, everything))
        self.assertNotIn(("write", 0x60, FAN2_TABLE[0]), h.controller_transfers(everything))

        window.focus()
        window.keys("Escape")
        self.assertEqual(program.wait(timeout=30), 0, program.log())

    def test_amd(self):
        self.run_card("amd")

    def test_nvidia(self):
        self.run_card("nvidia")


if __name__ == "__main__":
    unittest.main(verbosity=2)
