"""The guardian: a small process beside the program that hands the fans back when the
program dies without its own RESET. Killed from outside, killed with `taskkill /f` or
crashed, the program leaves the simulated card on automatic control with the curve
found at start-up within 2 s; every clean way out ends the guardian without a call; a
guardian killed while the program runs is replaced at once; the start-up's rules for a
second copy are unchanged while a guardian runs.

The journal of these scenarios names the calling process, so the guardian's calls are
told from the program's."""

import time
import unittest

import harness as h
import test_running as tr

RESTORE_LIMIT_S = 2.0
REPLACE_LIMIT_S = 1.0
POWER_ON_CURVE = "40/77 55/115 70/178 85/255 (C/duty)"
FAN1_AUTO = {"nvapi": "NvAPI_GPU_SetCoolerLevels", "atiadlxx": "ADL_Overdrive5_FanSpeedToDefault_Set"}


def sends(calls):
    """What a list of calls sent to the card, in order: ("fan1 auto",), ("fan1", level)
    or ("write", register, value); reads are left out."""
    out = []
    for _, call, f in calls:
        if call == "NvAPI_GPU_SetCoolerLevels":
            out.append(("fan1 auto",) if int(f["policy"], 0) == 0x20 else ("fan1", int(f["level"])))
        elif call == "ADL_Overdrive5_FanSpeedToDefault_Set":
            out.append(("fan1 auto",))
        elif call == "ADL_Overdrive5_FanSpeed_Set":
            out.append(("fan1", int(f["speed"])))
        elif call == "NvAPI_I2CWrite" or (call == "ADL_Display_WriteAndReadI2C" and f.get("action") == "write"):
            reg = f.get("register", f.get("offset"))
            out.append(("write", int(reg, 16), int(f["data"], 16)))
    return out


RESET_SENDS = [("fan1 auto",)] + [("write", r, v) for r, v in zip(tr.CURVE_REGISTERS, tr.curve_bytes(tr.POWER_ON_CURVE))] \
    + [("write", 0x64, 1)]


def card0(sim):
    """Card 0 of `vantrel-simctl show` as {first word: rest of the line}."""
    state = {}
    lines = sim.simctl("show").splitlines()
    start = next(i for i, line in enumerate(lines) if line.startswith("card0"))
    for line in lines[start + 1:]:
        if not line.startswith((" ", "\t")):
            break
        words = line.split()
        state[words[0]] = " ".join(words[1:])
    return state


class Guarded:
    """One run of the program on a simulated card, with its guardian found."""

    def __init__(self, test, card):
        setup = tr.CARDS[card]
        self.library = setup["library"]
        work = h.work_area("guardian-" + test.id().split(".")[-1])
        h.reg_delete_key(h.VANTREL_KEY)
        h.set_work_dir(work)
        h.set_reported_adapter(*setup["pci"])
        h.write_support_cfg(work, tr.support_cfg(h.adapter_key(*setup["pci"])))
        self.sim = h.SimCard(work, h.journal_pid_scenario(setup["scenario"]))
        self.program = h.Program(extra_env=self.sim.env())
        test.addCleanup(self.program.kill)
        self.main = self._past_disclaimer()
        self.pid = h.windows_pid()
        self.guardian = h.wait_for_guardian(self.pid)

    def _past_disclaimer(self):
        deadline = time.monotonic() + 40
        while time.monotonic() < deadline:
            boxes = h.find_windows("^%s$" % tr.DISCLAIMER_CAPTION)
            if boxes:
                h.press_keys(boxes[0], "Return")
            main = h.find_windows("^%s$" % tr.MAIN_TITLE)
            if main and not boxes:
                return main[0]
            if self.program.process.poll() is not None:
                raise RuntimeError("program ended early: %s" % self.program.log())
            time.sleep(0.2)
        raise TimeoutError("no main window")

    def guardian_calls(self, guardian=None, since=0):
        return h.calls_of(self.sim, guardian or self.guardian, since)

    def wait_for_restore(self, guardian, since, started, limit=RESTORE_LIMIT_S):
        """Waits for the guardian's fan 2 write back to automatic; returns the seconds
        from `started` to seeing it in the journal."""
        deadline = started + limit + 5
        while time.monotonic() < deadline:
            if ("write", 0x64, 1) in sends(self.guardian_calls(guardian, since)):
                return time.monotonic() - started
            time.sleep(0.02)
        raise TimeoutError("no restore by guardian %d: %s" % (guardian, self.sim.journal_lines()[since:]))


class AbnormalEnd(unittest.TestCase):
    def assert_restored(self, run, guardian, since, started, how):
        elapsed = run.wait_for_restore(guardian, since, started)
        print("%s: kill to restore %.3f s" % (how, elapsed))
        self.assertLess(elapsed, RESTORE_LIMIT_S, "the card was not handed back within 2 s")
        h.wait_until_gone(guardian)
        calls = run.guardian_calls(guardian, since)
        self.assertEqual(sends(calls), RESET_SENDS)
        # Every call succeeded, except the CrossFire query of a card without CrossFire,
        # which gets the empty combination list back as it was returned.
        failed = [(c, f) for _, c, f in calls if f.get("status") != "0" and c != "ADL_Adapter_Crossfire_Get"]
        self.assertEqual(failed, [])
        state = card0(run.sim)
        self.assertTrue(state["fan1"].startswith("auto"), state)
        self.assertTrue(state["fan2"].startswith("auto"), state)
        self.assertEqual(state["curve"], POWER_ON_CURVE)

    def run_and_end(self, card, how, idle_check=False):
        run = Guarded(self, card)
        if idle_check:
            # While it waits the guardian uses no processor time.
            unix_pid = h.guardian_unix_pid(run.pid)
            self.assertIsNotNone(unix_pid)
            before = h.cpu_ticks(unix_pid)
            time.sleep(1.5)
            self.assertEqual(h.cpu_ticks(unix_pid) - before, 0)
        # While it waits the guardian holds no driver library and sends nothing.
        self.assertEqual(run.guardian_calls(), [])
        # The program runs the configured curve, not the one found at start-up.
        self.assertNotEqual(card0(run.sim)["curve"], POWER_ON_CURVE)
        since = len(run.sim.journal_lines())
        started = h.end_abnormally(run.program, how)
        self.assertNotEqual(run.program.wait(timeout=10), None)
        self.assert_restored(run, run.guardian, since, started, how)

    def test_killed_from_outside(self):
        self.run_and_end("nvidia", "signal", idle_check=True)

    def test_taskkill_inside_wine(self):
        self.run_and_end("amd", "taskkill")

    def test_crash(self):
        self.run_and_end("nvidia", "crash")

    def test_guardian_killed_is_replaced_and_still_restores(self):
        run = Guarded(self, "amd")
        first = run.guardian
        started = time.monotonic()
        h.wine("taskkill", "/f", "/pid", str(first))
        second = h.wait_for_guardian(run.pid, timeout=5, other_than=(first,))
        replaced = time.monotonic() - started
        print("guardian killed to replaced %.3f s" % replaced)
        self.assertLess(replaced, REPLACE_LIMIT_S)
        self.assertEqual(h.guardians_of(run.pid), [second])
        self.assertIsNone(run.program.process.poll())
        since = len(run.sim.journal_lines())
        started = h.end_abnormally(run.program, "signal")
        self.assert_restored(run, second, since, started, "signal after replacement")
        self.assertEqual(run.guardian_calls(first), [])


class CleanExit(unittest.TestCase):
    def test_escape_ends_the_guardian_without_a_call(self):
        run = Guarded(self, "nvidia")
        h.press_keys(run.main, "Escape")
        self.assertEqual(run.program.wait(timeout=30), 0)
        h.wait_until_gone(run.guardian)
        self.assertEqual(run.guardian_calls(), [])
        # The program's own RESET handed the card back.
        self.assertEqual(card0(run.sim)["curve"], POWER_ON_CURVE)


class SecondCopyWithGuardian(unittest.TestCase):
    APP_DEFAULTS = r"HKCU\Software\Wine\AppDefaults\VantrelZEVOvuZizorev.exe"

    def tearDown(self):
        h.reg_delete_key(self.APP_DEFAULTS)

    def test_on_windows_7_the_starting_copy_ends_itself_and_the_guardian_stays(self):
        h.reg_set(self.APP_DEFAULTS, "Version", "REG_SZ", "win7")
        run = Guarded(self, "nvidia")
        second = h.Program(extra_env=run.sim.env())
        self.addCleanup(second.kill)
        self.assertEqual(second.wait(timeout=30), 0)
        self.assertEqual(second.message_texts(), [])
        self.assertIsNone(run.program.process.poll())
        self.assertEqual(h.guardians_of(run.pid), [run.guardian])
        self.assertEqual(h.windows_pid(), run.pid)


if __name__ == "__main__":
    unittest.main(verbosity=2)
