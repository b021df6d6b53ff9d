"""Driver faults injected while the real program runs with the fans under its control,
on a simulated AMD and a simulated NVIDIA card: fan-controller transfers failing for a
while, every call slowed down, the card restarting under the device tool (with the
fans manual, and with the smart fan running). During each fault the program keeps
running and answers its window's messages; nothing wrong reaches the card (no duty
outside what the user chose or the smart fan's tables give, no 0 degC duty); once the
fault is over the card runs what the user chose again; CLOSE still hands the card back
and ends with code 0.

A driver entry point that is missing cannot come back while a library stays loaded (a
driver update replaces the files and restarts the device, the running program keeps
the library it loaded), so that fault is a run started without the entry: the program
runs, commands what it can, hands back what it can, and a later run with the complete
library (the faulted runs above) controls both fans again.

Slow calls block the window's thread by design (the calls are synchronous on timer
ticks). "Responsive" therefore means: a message sent to the window is answered
between two ticks, so never later than one tick's calls take, and never timed out."""

import os
import subprocess
import time
import unittest

import harness as h
import test_guardian as tg
import test_running as tr
import test_smart_fan as ts

FAN1, FAN2 = 50, tg.FAN2_DUTY
RESTART_MS = 2500
# Longer than the smart fan's three failed readings before it hands the fans back.
SMART_RESTART_MS = 4000
# Fan-1 minimum of the slider (NVIDIA cards other than the special card allow 26).
FAN1_MIN = {"atiadlxx": 30, "nvapi": 26}
SLOW_MS = 200
# Calls of one monitoring tick with fan 2 manual (test_fan_manual's tick lists).
TICK_CALLS = {"atiadlxx": 5, "nvapi": 7}
ROUNDTRIP_TIMEOUT_MS = 10000
# Beyond the calls of one tick: the probe's own start and the window's answer.
ROUNDTRIP_MARGIN_MS = 700

CONFIGURED_CURVE = "40/76 60/114 75/178 85/255 (C/duty)"  # tr.support_cfg's Curve
SMART_ONE = [(40, 30), (60, 45), (75, 70), (85, 100)]  # tr.support_cfg's SmartOne and SmartTwo
FAN1_TABLE = ts.duty_table(SMART_ONE)
FAN2_TABLE = ts.duty_table([(t, ts.to_byte(p)) for t, p in SMART_ONE])
TEMPERATURE_READ = {"atiadlxx": "ADL_Overdrive5_Temperature_Get", "nvapi": "NvAPI_GPU_GetThermalSettings"}


def roundtrip():
    """A message sent to the main window with a time-out, timed inside Wine: (answered,
    milliseconds)."""
    out = h.dialog_probe("roundtrip", h.MAIN_TITLE, ROUNDTRIP_TIMEOUT_MS).split()
    return out[0] == "answered", float(out[1])


def fan1_command(library, call, f):
    """The fan-1 duty a call set, "auto" for a hand-back, None for any other call."""
    if call == "NvAPI_GPU_SetCoolerLevels":
        return "auto" if int(f["policy"], 0) == 0x20 else int(f["level"])
    if call == "ADL_Overdrive5_FanSpeedToDefault_Set":
        return "auto"
    if call == "ADL_Overdrive5_FanSpeed_Set":
        return int(f["speed"])
    return None


class Run(tg.Guarded):
    """One run of the program on a simulated card, its fans set manual by the test."""

    def __init__(self, test, card, scenario):
        super().__init__(test, card, scenario=scenario)
        self.test = test
        self.pci = tr.CARDS[card]["pci"]
        self.fan2_byte = tg.FAN2_BYTE[self.library]
        self.manual_sends = {"fan1 %d" % FAN1, ("write", 0x64, 0), ("write", 0x60, self.fan2_byte)}

    def type_and_apply(self, until):
        """Both fans manual at FAN1 and FAN2, typed, and APPLY clicked; waits until
        `until` is among what the program sent."""
        for fan, edit, duty in ((1, h.EDIT_FAN1, FAN1), (2, h.EDIT_FAN2, FAN2)):
            self.window.make_manual(fan)
            self.window.click(edit)
            self.window.keys("BackSpace", "BackSpace", "BackSpace")
            h.xdotool("type", "--delay", "60", str(duty))
        self.window.keys("Return")
        since = self.mark()
        self.window.click(h.APPLY)
        self.wait_until(lambda: until in tg.sends(self.program_calls(since)), 10, "APPLY's %r" % (until,))
        return since

    def manual_on_card(self):
        state = self.card()
        return (state["fan1"].startswith("manual %d %%" % FAN1) and "mode=0" in state["fan2"]
                and "duty=%d " % self.fan2_byte in state["fan2"] + " ")

    def program_calls(self, since):
        return self.calls_by(self.pid, since)

    def fault_calls(self, since):
        """The program's calls since `since` that the fault made fail or slow."""
        return [c for c in self.program_calls(since) if c[2].get("status", "0") != "0" or "delay_ms" in c[2]]

    def probe_while(self, seconds):
        """Round trips to the window for `seconds`; the slowest one's milliseconds."""
        slowest = 0.0
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            answered, ms = roundtrip()
            self.test.assertTrue(answered, "the window did not answer within %d ms" % ROUNDTRIP_TIMEOUT_MS)
            self.test.assertIsNone(self.program.process.poll(), "the program ended during the fault")
            slowest = max(slowest, ms)
        return slowest

    def wait_until(self, predicate, timeout, what):
        deadline = time.monotonic() + timeout
        while not predicate():
            if time.monotonic() > deadline:
                raise AssertionError("%s not within %.0f s: %s" % (what, timeout, self.sim.journal_lines()[-30:]))
            time.sleep(0.2)

    def restart_device(self):
        """The device tool restarts the card (in the background: it waits for the
        restart to end)."""
        device = "*DEV_%04X*" % self.pci[1]
        tool = os.path.join(os.environ["VANTREL_STANDINS"], "devcon86.exe")
        return subprocess.Popen(["wine", tool, "restart", device], env=h.wine_env(self.sim.env()),
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


# What each fault does to the card, how it is ended, and how long it lasts (s).
def i2c_failing(run):
    run.sim.simctl("set", "faults.i2c_fail=1")
    return lambda: run.sim.simctl("set", "faults.i2c_fail=0")


def slow_calls(run):
    run.sim.simctl("set", "faults.slow_ms=%d" % SLOW_MS)
    return lambda: run.sim.simctl("set", "faults.slow_ms=0")


def card_restarting(run):
    tool = run.restart_device()
    return lambda: run.test.assertEqual(tool.wait(timeout=30), 0)


FAULTS = [
    # name, start (returns the end), seconds the fault lasts at least
    ("I2C failing", i2c_failing, 2.0),
    ("slow calls", slow_calls, 2.5),
    ("card restarting", card_restarting, RESTART_MS / 1000.0),
]


class DriverFaults(unittest.TestCase):
    measured = []

    @classmethod
    def tearDownClass(cls):
        for line in cls.measured:
            print(line)

    def tearDown(self):
        h.reg_delete_key(h.VANTREL_KEY)

    def scenario(self, card):
        return tr.CARDS[card]["scenario"].replace("restart_ms = 200", "restart_ms = %d" % RESTART_MS)

    def assert_sound(self, run, calls, allowed, label):
        """Every command in `calls` is one of `allowed`, and no fan-1 duty is below the
        slider's minimum or above 100."""
        for lib, call, f in calls:
            duty = fan1_command(lib, call, f)
            if isinstance(duty, int):
                self.assertTrue(FAN1_MIN[run.library] <= duty <= 100, (label, call, f))
        wrong = [s for s in tg.sends(calls) if s not in allowed]
        self.assertEqual(wrong, [], label)

    def run_fault(self, run, name, start, seconds):
        """One fault while both fans are manual: injected, probed, ended; then the card
        runs the user's duties again."""
        since = run.mark()
        started = time.monotonic()
        end = start(run)
        slowest = run.probe_while(seconds)
        end()
        ended = time.monotonic()
        faulted = run.fault_calls(since)
        self.assertTrue(faulted, "%s: the fault reached no call" % name)
        # Back to the user's duties: fan 1 at its level, fan 2 manual at its byte (after
        # a restart the program sends them again; otherwise they were never lost).
        run.wait_until(run.manual_on_card, 6, "%s: the user's duties back on the card" % name)
        back = time.monotonic() - ended
        # The duties stay: a tick later the card still runs them.
        time.sleep(1.1)
        self.assertTrue(run.manual_on_card(), (name, run.card()))
        self.assert_sound(run, run.program_calls(since), run.manual_sends, name)
        self.assertIsNone(run.program.process.poll())
        bound = TICK_CALLS[run.library] * (SLOW_MS if name == "slow calls" else 0) + ROUNDTRIP_MARGIN_MS
        self.assertLess(slowest, bound, "%s: a message waited %.0f ms" % (name, slowest))
        self.measured.append("%s, %s: %.1f s, %d faulted calls, slowest round trip %.0f ms (bound %d), "
                             "user's duties on the card %.1f s after the end" %
                             (run.library, name, ended - started, len(faulted), slowest, bound, back))

    def smart_fan_through_restart(self, run):
        """The smart fan running while the card restarts for longer than its hand-back
        takes: no table duty for a reading the restart failed, the fans handed back
        once, the tables followed again after the restart."""
        lib = run.library
        read = TEMPERATURE_READ[lib]
        run.sim.simctl("set", "sim.restart_ms=%d" % SMART_RESTART_MS)
        run.window.click(h.SMART_FAN)
        applied = run.mark()
        run.window.click(h.APPLY)

        def smart_ticks(since):
            runs = h.split_at(run.program_calls(since), {read})[:-1]  # the last may be under way
            return [r for r in runs if len(r) > 1 and fan1_command(*r[1]) is not None]

        run.wait_until(lambda: len(smart_ticks(applied)) >= 2, 8, "smart-fan ticks")
        since = run.mark()
        tool = run.restart_device()
        slowest = run.probe_while(SMART_RESTART_MS / 1000.0)
        self.assertEqual(tool.wait(timeout=30), 0)
        ended = time.monotonic()
        after = run.mark()
        run.wait_until(lambda: smart_ticks(after), 6, "smart-fan ticks after the restart")
        back = time.monotonic() - ended
        time.sleep(1.1)
        calls = run.program_calls(since)
        sent = 0
        for tick in h.split_at(calls, {read})[:-1]:
            commands = [fan1_command(*c) for c in tick if fan1_command(*c) is not None]
            writes = [t for t in h.controller_transfers(tick) if t[0] == "write"]
            if tick[0][2].get("status") != "0":
                # A failed reading sends nothing, or at most hands both fans back.
                self.assertIn((commands, writes), [([], []), (["auto"], [("write", 0x64, 1)])], tick)
            elif commands and fan1_command(*tick[1]) is not None:
                t = int(tick[0][2]["temperature"]) // (1000 if lib == "atiadlxx" else 1)
                self.assertEqual(commands, [FAN1_TABLE[t]], tick)
                self.assertEqual(writes, [("write", 0x60, FAN2_TABLE[t]), ("write", 0x64, 0)], tick)
                sent += 1
        self.assertEqual(tg.sends(calls).count("fan1 auto"), 1, "handed back once while the card restarted")
        self.assertGreaterEqual(sent, 1)
        self.assertNotIn(FAN1_TABLE[0], [d for d in (fan1_command(*c) for c in calls) if isinstance(d, int)])
        self.assertNotIn(("write", 0x60, FAN2_TABLE[0]), h.controller_transfers(calls))
        state = run.card()
        self.assertTrue(state["fan1"].startswith("manual") and "mode=0" in state["fan2"], state)
        self.measured.append("%s, smart fan through a %d ms restart: slowest round trip %.0f ms, table duties "
                             "on the card %.1f s after the end" % (lib, SMART_RESTART_MS, slowest, back))

    def close(self, run):
        since = run.mark()
        run.window.click(h.CLOSE)
        self.assertEqual(run.program.wait(timeout=30), 0, run.program.log())
        # On AMD CLOSE closes the library's context last.
        expected = tg.RESET_SENDS + (["destroy"] if run.library == "atiadlxx" else [])
        self.assertEqual(tg.sends(run.program_calls(since))[-len(expected):], expected)
        state = run.card()
        self.assertTrue(state["fan1"].startswith("auto"), state)
        self.assertTrue(state["fan2"].startswith("auto") and "mode=1" in state["fan2"], state)
        self.assertEqual(state["curve"], tg.POWER_ON_CURVE)

    def test_entry_point_missing(self):
        """Started with one entry point missing: what the other path can do is done,
        nothing is sent through the missing one, CLOSE hands back what it can and ends
        with code 0. The runs above, with the complete library, are the later runs
        that work."""
        cases = [
            # card, missing entry, what APPLY still sends, what CLOSE sends, the fan left
            # alone, the controller's curve while the program runs
            ("nvidia", "NvAPI_GPU_SetCoolerLevels", [("write", 0x64, 0), ("write", 0x60, tg.FAN2_BYTE["nvapi"])],
             tg.RESET_SENDS[1:], "fan1", CONFIGURED_CURVE),
            ("amd", "ADL_Display_WriteAndReadI2C", ["fan1 %d" % FAN1], ["fan1 auto", "destroy"], "fan2",
             tg.POWER_ON_CURVE),
        ]
        for card, entry, applied, closing, untouched, curve in cases:
            with self.subTest(card=card, missing=entry):
                run = Run(self, card, tr.CARDS[card]["scenario"] + "[faults]\nmissing = %s\n" % entry)
                try:
                    self.run_without_entry(run, entry, applied, closing, untouched, curve)
                finally:
                    run.program.kill()  # before the next case starts

    def run_without_entry(self, run, entry, applied, closing, untouched, curve):
        since = run.type_and_apply(applied[-1])
        self.assertEqual(tg.sends(run.program_calls(since)), applied)
        self.assertIsNone(run.program.process.poll())
        self.assertTrue(roundtrip()[0])
        state = run.card()
        self.assertTrue(state[untouched].startswith("auto"), state)
        self.assertEqual(state["curve"], curve)
        self.assertNotIn(entry, [c for _, c, _ in run.program_calls(0)])
        leaving = run.mark()
        run.window.click(h.CLOSE)
        self.assertEqual(run.program.wait(timeout=30), 0, run.program.log())
        # CLOSE's RESET (and the one as the window goes): nothing but the hand-back.
        sent = tg.sends(run.program_calls(leaving))
        self.assertEqual(sent[-len(closing):], closing)
        self.assertEqual([x for x in sent if x not in closing], [])
        state = run.card()
        self.assertTrue(state["fan1"].startswith("auto"), state)
        self.assertTrue(state["fan2"].startswith("auto") and "mode=1" in state["fan2"], state)
        self.assertEqual(state["curve"], tg.POWER_ON_CURVE)

    def test_transfers_failing_at_start_up(self):
        """The controller's curve could not be read at start-up: on the way out the card
        gets a curve it can run (the configured one, which the program sets up itself),
        never the zeros of the failed reads, which would stop fan 2 under automatic
        control."""
        run = Run(self, "nvidia", tr.CARDS["nvidia"]["scenario"] + "[faults]\ni2c_fail = 1\n")
        cleared = run.mark()
        run.sim.simctl("set", "faults.i2c_fail=0")
        run.wait_until(lambda: ("read", 0x02) in [t[:2] for t in h.controller_transfers(run.program_calls(cleared))
                                                  if t[2] is not None], 5, "a monitoring tick with working transfers")
        leaving = run.mark()
        run.window.click(h.CLOSE)
        self.assertEqual(run.program.wait(timeout=30), 0, run.program.log())
        configured = [("write", r, v) for r, v in zip(tr.CURVE_REGISTERS, tr.curve_bytes(tr.DEFAULT_CURVE))]
        self.assertEqual(tg.sends(run.program_calls(leaving))[-len(configured) - 2:],
                         ["fan1 auto"] + configured + [("write", 0x64, 1)])
        state = run.card()
        self.assertEqual(state["curve"], CONFIGURED_CURVE)
        self.assertTrue(state["fan2"].startswith("auto") and "mode=1" in state["fan2"], state)

    def run_card(self, card):
        run = Run(self, card, self.scenario(card))
        run.apply_manual(fan1=FAN1, fan2=FAN2)
        self.assertTrue(run.manual_on_card(), run.card())
        for name, start, seconds in FAULTS:
            with self.subTest(fault=name):
                self.run_fault(run, name, start, seconds)
        with self.subTest(fault="card restarting under the smart fan"):
            self.smart_fan_through_restart(run)
        self.close(run)

    def test_amd(self):
        self.run_card("amd")

    def test_nvidia(self):
        self.run_card("nvidia")


if __name__ == "__main__":
    unittest.main(verbosity=2)
