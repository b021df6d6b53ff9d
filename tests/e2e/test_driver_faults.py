"""Driver faults injected while the real program runs with the fans under its control,
on a simulated AMD and a simulated NVIDIA card: fan-controller transfers failing for a
while, every call slowed down, the card restarting under the device tool (with the
fans manual, and with the smart fan running). During each fault the program keeps
running and answers its window's messages; nothing wrong reaches the card (no duty
outside what the user chose or the smart fan's tables give, no 0 degC duty); once the
fault is over the card runs what the user chose again, and a new duty the user applies
goes through and reaches it; CLOSE still hands the card back and ends with code 0.

A driver entry point that is missing cannot come back while a library stays loaded (a
driver update replaces the files and restarts the device, the running program keeps
the library it loaded), so that fault is a run started without the entry: the program
runs, commands what it can, hands back what it can, and a later run with the complete
library (the faulted runs above) controls both fans again.

Slow calls block the window's thread by design (the calls are synchronous on timer
ticks). "Responsive" therefore means: a message sent to the window is answered
between two ticks, so never later than one tick's calls take, and never timed out;
one probe process sends them back to back over the whole fault."""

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
# Beyond the calls of one tick: the window's answer on a loaded machine.
ROUNDTRIP_MARGIN_MS = 700
# The most a probe runs when nothing stops it (a fault window is a few seconds).
PROBE_CAP_MS = 60000
# The GPU pinned while the smart fan runs: well above 40 degC, where the tables' duties
# differ from their 0 degC entries, so a duty sent for a failed reading stands out.
SMART_TEMPERATURE = 65

CONFIGURED_CURVE = "40/76 60/114 75/178 85/255 (C/duty)"  # tr.support_cfg's Curve
SMART_ONE = [(40, 30), (60, 45), (75, 70), (85, 100)]  # tr.support_cfg's SmartOne and SmartTwo
FAN1_TABLE = ts.duty_table(SMART_ONE)
FAN2_TABLE = ts.duty_table([(t, ts.to_byte(p)) for t, p in SMART_ONE])
TEMPERATURE_READ = {"atiadlxx": "ADL_Overdrive5_Temperature_Get", "nvapi": "NvAPI_GPU_GetThermalSettings"}


def roundtrip():
    """A message sent to the main window with a time-out, timed inside Wine: (answered,
    milliseconds)."""
    out = h.dialog_probe("roundtrip", h.MAIN_TITLE, ROUNDTRIP_TIMEOUT_MS, 0).splitlines()[-1].split()
    return out[0] == "answered", float(out[2])


class RoundTrips:
    """Messages sent to the main window again and again from one process inside Wine,
    from construction (the first is sent when it returns) until finish()."""

    def __init__(self, folder):
        self.stop = os.path.join(folder, "probe.stop")
        if os.path.exists(self.stop):
            os.remove(self.stop)
        self.process = subprocess.Popen(
            ["wine", os.environ["VANTREL_E2E_DIALOG_PROBE"], "roundtrip", h.MAIN_TITLE, str(ROUNDTRIP_TIMEOUT_MS),
             str(PROBE_CAP_MS), h.unix_to_wine_path(self.stop)],
            env=h.wine_env(), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        first = self.process.stdout.readline().decode(errors="replace").strip()
        if first != "started":
            self.process.kill()
            raise AssertionError("the round-trip probe did not start: %r" % first)

    def finish(self):
        """("answered", "timed-out" or "gone"; messages answered; the slowest one's ms)."""
        with open(self.stop, "w"):
            pass
        out = self.process.communicate(timeout=ROUNDTRIP_TIMEOUT_MS / 1000.0 + 30)[0].decode(errors="replace").split()
        os.remove(self.stop)
        return out[0], int(out[1]), float(out[2])


def sends_with_status(calls):
    """What each call sent (as tg.sends) with the status it came back with."""
    return [(sent, f.get("status")) for lib, call, f in calls for sent in tg.sends([(lib, call, f)])]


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

    def __init__(self, test, card, scenario, **kwargs):
        super().__init__(test, card, scenario=scenario, **kwargs)
        self.test = test
        self.pci = tr.CARDS[card]["pci"]
        self.fan2_byte = tg.FAN2_BYTE[self.library]
        self.fan1 = FAN1  # the user's fan-1 duty now
        self.fan1_levels = {FAN1}  # every one the user chose in this run

    @property
    def manual_sends(self):
        return {"fan1 %d" % d for d in self.fan1_levels} | {("write", 0x64, 0), ("write", 0x60, self.fan2_byte)}

    def apply_fan1(self, duty):
        """A new fan-1 duty typed into its (enabled) edit box and APPLY clicked; waits
        until APPLY sent it and fan 2's duty after it. Returns the journal mark."""
        self.window.click(h.EDIT_FAN1)
        self.window.keys("BackSpace", "BackSpace", "BackSpace")
        h.xdotool("type", "--delay", "60", str(duty))
        self.window.keys("Return")
        self.fan1_levels.add(duty)
        since = self.mark()
        self.window.click(h.APPLY)

        def sent():
            out = tg.sends(self.program_calls(since))
            return "fan1 %d" % duty in out and ("write", 0x60, self.fan2_byte) in out[out.index("fan1 %d" % duty):]
        self.wait_until(sent, 10, "APPLY of fan 1 at %d %%" % duty)
        self.fan1 = duty
        return since

    def type_and_apply(self, until):
        """Both fans manual at FAN1 and FAN2, typed, and APPLY clicked; waits until
        `until` is among what the program sent."""
        since = self.type_duties_and_apply(FAN1, FAN2)
        self.wait_until(lambda: until in tg.sends(self.program_calls(since)), 10, "APPLY's %r" % (until,))
        return since

    def manual_on_card(self):
        state = self.card()
        return (state["fan1"].startswith("manual %d %%" % self.fan1) and "mode=0" in state["fan2"]
                and "duty=%d " % self.fan2_byte in state["fan2"] + " ")

    def program_calls(self, since):
        return self.calls_by(self.pid, since)

    def fault_calls(self, since):
        """The program's calls since `since` that the fault made fail or slow."""
        return [c for c in self.program_calls(since) if c[2].get("status", "0") != "0" or "delay_ms" in c[2]]

    def probe(self):
        return RoundTrips(os.path.dirname(self.sim.scenario))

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
    # name, start (returns the end), seconds the fault lasts at least, the fan-1 duty
    # the user applies once it is over (each new)
    ("I2C failing", i2c_failing, 2.0, 55),
    ("slow calls", slow_calls, 2.5, 60),
    ("card restarting", card_restarting, RESTART_MS / 1000.0, 65),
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

    def assert_responsive(self, run, probe, name, bound):
        """The probe's messages over the whole fault were all answered, none later than
        `bound`; returns (count, slowest ms)."""
        outcome, count, slowest = probe.finish()
        self.assertEqual(outcome, "answered", "%s: a message was not answered within %d ms (%d were)"
                         % (name, ROUNDTRIP_TIMEOUT_MS, count))
        self.assertIsNone(run.program.process.poll(), "%s: the program ended" % name)
        self.assertLess(slowest, bound, "%s: a message waited %.0f ms (of %d)" % (name, slowest, count))
        return count, slowest

    def run_fault(self, run, name, start, seconds, fan1_after):
        """One fault while both fans are manual: injected, probed throughout, ended; then
        the card runs the user's duties again, and a new duty the user applies reaches
        it."""
        since = run.mark()
        probe = run.probe()
        started = time.monotonic()
        end = start(run)
        time.sleep(seconds)
        end()
        ended = time.monotonic()
        bound = TICK_CALLS[run.library] * (SLOW_MS if name == "slow calls" else 0) + ROUNDTRIP_MARGIN_MS
        count, slowest = self.assert_responsive(run, probe, name, bound)
        faulted = run.fault_calls(since)
        self.assertTrue(faulted, "%s: the fault reached no call" % name)
        # Back to the user's duties: fan 1 at its level, fan 2 manual at its byte (after
        # a restart the program sends them again; otherwise they were never lost).
        run.wait_until(run.manual_on_card, 6, "%s: the user's duties back on the card" % name)
        back = time.monotonic() - ended
        # The duties stay: a tick later the card still runs them.
        time.sleep(1.1)
        self.assertTrue(run.manual_on_card(), (name, run.card()))
        self.assert_works_again(run, name, fan1_after)
        self.assert_sound(run, run.program_calls(since), run.manual_sends, name)
        self.assertIsNone(run.program.process.poll())
        self.measured.append("%s, %s: %.1f s, %d faulted calls, %d round trips, slowest %.0f ms (bound %d), "
                             "user's duties on the card %.1f s after the end" %
                             (run.library, name, ended - started, len(faulted), count, slowest, bound, back))

    def assert_works_again(self, run, name, fan1):
        """The program works the card again, not only leaves it as it was: a new fan-1
        duty typed and applied is sent with every command and write succeeding, runs on
        the card, and the window's readout follows the changed reading."""
        applied = run.apply_fan1(fan1)
        sent = sends_with_status(run.program_calls(applied))
        expected = ["fan1 %d" % fan1, ("write", 0x64, 0), ("write", 0x60, run.fan2_byte)]
        self.assertEqual(sent[:3], [(x, "0") for x in expected], name)
        run.wait_until(run.manual_on_card, 4, "%s: fan 1 at the new %d %% on the card" % (name, fan1))
        run.wait_until(lambda: run.window.text(h.DUTY_LEFT) == "%d%%" % fan1, 4,
                       "%s: the fan-1 readout at the new %d %%" % (name, fan1))
        reads = [t for t in h.controller_transfers(run.program_calls(applied)) if t[0] == "read"]
        self.assertTrue(reads and all(t[2] is not None for t in reads), (name, reads))

    def smart_ticks(self, run, calls):
        """The smart fan's ticks among `calls`: (reading worked, its calls), and the
        monitoring ticks. Both open with the same temperature reading; the smart fan's
        goes on with a fan-1 command or ends there, the monitoring tick goes on
        reading the card."""
        read = TEMPERATURE_READ[run.library]
        smart, monitoring = [], []
        for tick in h.split_at(calls, {read})[:-1]:  # the last may be under way
            (smart if len(tick) == 1 or fan1_command(*tick[1]) is not None else monitoring).append(tick)
        return [(tick[0][2].get("status") == "0", tick) for tick in smart], monitoring

    def smart_fan_through_restart(self, run):
        """The smart fan running while the card restarts for longer than its hand-back
        takes: no table duty for a reading the restart failed, the fans handed back on
        the third failed reading in a row and only then, the tables followed again
        after the restart."""
        lib = run.library
        run.sim.simctl("set", "sim.restart_ms=%d" % SMART_RESTART_MS, "card0.gpu_temp=%d" % SMART_TEMPERATURE)
        run.window.click(h.SMART_FAN)
        applied = run.mark()
        run.window.click(h.APPLY)

        def worked(since):
            return [tick for ok, tick in self.smart_ticks(run, run.program_calls(since))[0] if ok]

        run.wait_until(lambda: len(worked(applied)) >= 2, 8, "smart-fan ticks")
        since = run.mark()
        probe = run.probe()
        tool = run.restart_device()
        self.assertEqual(tool.wait(timeout=30), 0)
        ended = time.monotonic()
        count, slowest = self.assert_responsive(run, probe, "smart fan through a restart", ROUNDTRIP_MARGIN_MS)
        after = run.mark()
        run.wait_until(lambda: worked(after), 6, "smart-fan ticks after the restart")
        back = time.monotonic() - ended
        time.sleep(1.1)
        calls = run.program_calls(since)
        smart, monitoring = self.smart_ticks(run, calls)
        failed_in_a_row, hand_backs, sent = 0, 0, 0
        for ok, tick in smart:
            commands = [fan1_command(*c) for c in tick if fan1_command(*c) is not None]
            writes = [t for t in h.controller_transfers(tick) if t[0] == "write"]
            if not ok:
                # Nothing for a failed reading but the hand-back on the third in a row.
                failed_in_a_row += 1
                hand_back = failed_in_a_row == 3
                hand_backs += hand_back
                self.assertEqual((commands, writes), (["auto"], [("write", 0x64, 1)]) if hand_back else ([], []),
                                 (failed_in_a_row, tick))
            else:
                failed_in_a_row = 0
                t = int(tick[0][2]["temperature"]) // (1000 if lib == "atiadlxx" else 1)
                self.assertEqual(t, SMART_TEMPERATURE, tick)
                self.assertEqual(commands, [FAN1_TABLE[t]], tick)
                self.assertEqual(writes, [("write", 0x60, FAN2_TABLE[t]), ("write", 0x64, 0)], tick)
                sent += 1
        for tick in monitoring:
            self.assertEqual(tg.sends(tick), [], tick)
        self.assertEqual(tg.sends(calls).count("fan1 auto"), hand_backs, "handed back once per run of failed readings")
        self.assertGreaterEqual(sent, 1)
        self.assertNotIn(FAN1_TABLE[0], [d for d in (fan1_command(*c) for c in calls) if isinstance(d, int)])
        self.assertNotIn(("write", 0x60, FAN2_TABLE[0]), h.controller_transfers(calls))
        state = run.card()
        self.assertTrue(state["fan1"].startswith("manual %d %%" % FAN1_TABLE[SMART_TEMPERATURE]), state)
        self.assertTrue("mode=0" in state["fan2"] and "duty=%d " % FAN2_TABLE[SMART_TEMPERATURE] in state["fan2"] + " ",
                        state)
        self.measured.append("%s, smart fan through a %d ms restart: %d round trips, slowest %.0f ms (bound %d), "
                             "%d hand-back(s), table duties on the card %.1f s after the end"
                             % (lib, SMART_RESTART_MS, count, slowest, ROUNDTRIP_MARGIN_MS, hand_backs, back))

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
                run = Run(self, card, tr.CARDS[card]["scenario"] + "[faults]\nmissing = %s\n" % entry,
                          name="entry-missing-" + card)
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
        # A call through a missing entry would crash the program rather than reach the
        # journal, so what shows the path was taken is the look-up coming back missing.
        # NVIDIA's look-ups are journaled; an ADL export removed from the library is
        # asked for with GetProcAddress, which leaves no trace outside the program (Wine's
        # relay of it slows the program down until it fails): there the library was
        # loaded by the program and APPLY, which needs the entry for fan 2, went by.
        if run.library == "nvapi":
            lookups = [f.get("result") for _, c, f in h.calls_of(run.sim, run.pid, skip=())
                       if c == "nvapi_QueryInterface" and f.get("name") == entry]
            self.assertTrue(lookups, "%s was never looked up" % entry)
            self.assertEqual(set(lookups), {"missing"}, entry)
        else:
            self.assertIn(("load", "0"), [(c, f.get("status")) for _, c, f in run.program_calls(0)])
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
        """No controller transfer works while the program starts: it cannot read the
        card's curve, nor program the configured one, so the card runs its own curve.
        On the way out the card gets a curve it can run, never the zeros of the failed
        reads, which would stop fan 2 under automatic control: the configured curve,
        which the program meant the card to run, or, with none configured, no curve
        write at all, so the card keeps its own."""
        without_curve = lambda key: "".join(line + "\r\n" for line in tr.support_cfg(key).split("\r\n")
                                            if line and not line.startswith("Curve="))
        configured = [("write", r, v) for r, v in zip(tr.CURVE_REGISTERS, tr.curve_bytes(tr.DEFAULT_CURVE))]
        cases = [
            # card, Support.cfg, what the hand-back sends, the card's curve afterwards
            ("nvidia", tr.support_cfg, ["fan1 auto"] + configured + [("write", 0x64, 1)], CONFIGURED_CURVE),
            ("amd", without_curve, ["fan1 auto", ("write", 0x64, 1)], tg.POWER_ON_CURVE),
        ]
        for card, support, hand_back, curve_after in cases:
            with self.subTest(card=card, curve="configured" if support is tr.support_cfg else "none"):
                run = Run(self, card, tr.CARDS[card]["scenario"] + "[faults]\ni2c_fail = 1\n", support_cfg=support,
                          name="start-up-transfers-" + card)
                cleared = run.mark()
                run.sim.simctl("set", "faults.i2c_fail=0")
                run.wait_until(lambda: ("read", 0x02) in [t[:2] for t in h.controller_transfers(run.program_calls(cleared))
                                                          if t[2] is not None], 5, "a monitoring tick with working transfers")
                self.assertEqual(run.card()["curve"], tg.POWER_ON_CURVE, "the start-up's curve writes reached the card")
                leaving = run.mark()
                run.window.click(h.CLOSE)
                self.assertEqual(run.program.wait(timeout=30), 0, run.program.log())
                sent = [s for s in tg.sends(run.program_calls(leaving)) if s != "destroy"]
                self.assertEqual(sent[-len(hand_back):], hand_back)
                # CLOSE and the window's end each hand back: every curve write is the hand-back's.
                self.assertEqual([s for s in sent if isinstance(s, tuple) and s[1] in tr.CURVE_REGISTERS],
                                 [s for s in hand_back if isinstance(s, tuple) and s[1] in tr.CURVE_REGISTERS]
                                 * sent.count("fan1 auto"), sent)
                state = run.card()
                self.assertEqual(state["curve"], curve_after)
                self.assertTrue(state["fan2"].startswith("auto") and "mode=1" in state["fan2"], state)

    def run_card(self, card):
        run = Run(self, card, self.scenario(card))
        run.apply_manual(fan1=FAN1, fan2=FAN2)
        self.assertTrue(run.manual_on_card(), run.card())
        for name, start, seconds, fan1_after in FAULTS:
            with self.subTest(fault=name):
                self.run_fault(run, name, start, seconds, fan1_after)
        with self.subTest(fault="card restarting under the smart fan"):
            self.smart_fan_through_restart(run)
        self.close(run)

    def test_amd(self):
        self.run_card("amd")

    def test_nvidia(self):
        self.run_card("nvidia")


if __name__ == "__main__":
    unittest.main(verbosity=2)
