"""The guardian: a small process beside the program that hands the fans back when the
program dies without its own RESET, and the recovery after a driver reset.

With fan 2 manual at 40 % and fan 1 manual, killed from outside, killed with
`taskkill /f` or crashed, the program leaves the simulated card on automatic control
with the curve found at start-up within 2 s, in RESET's order (on an AMD CrossFire card
ULPS goes back on as CLOSE would do it); CLOSE, Esc and the session end let the guardian
go without a call; a session end that is called off arms a new one; a guardian killed
while the program runs is replaced at once; the start-up's rules for a second copy are
unchanged while a guardian runs; after a device restart the user's duty is sent again.

The journal of these scenarios names the calling process, so the guardian's calls are
told from the program's."""

import os
import re
import time
import unittest

import harness as h
import test_running as tr

RESTORE_LIMIT_S = 2.0
REPLACE_LIMIT_S = 1.0
POWER_ON_CURVE = "40/77 55/115 70/178 85/255 (C/duty)"
CURVE_WRITES = [("write", r, v) for r, v in zip(tr.CURVE_REGISTERS, tr.curve_bytes(tr.POWER_ON_CURVE))]
RESET_SENDS = ["fan1 auto"] + CURVE_WRITES + [("write", 0x64, 1)]
WM_ENDSESSION = 0x0016
FAN2_DUTY = 40
# Fan 2 at 40 %: AMD sends 40 % of 255, NVIDIA first translates 40 % to 22 %.
FAN2_BYTE = {"atiadlxx": 102, "nvapi": 56}

CROSSFIRE_SCENARIO = ("[sim]\nrestart_ms = 200\n[card0]\nid = 1002_67DF_0000_0000\nname = Radeon RX 480\n"
                      "vbios = 113-C9401100-101\ncrossfire_supported = 1\ncrossfire_enabled = 1\nulps = 1\n"
                      "load = 10\ncurve = 40 55 70 85 / 77 115 178 255\n")
ULPS_KEY = r"HKLM\SYSTEM\CurrentControlSet\Control\Video\{7A1D5E00-5C2B-4E3F-8A6D-564952000000}"


def sends(calls):
    """What calls sent to the card, in order: "fan1 auto", "fan1 <percent>",
    ("write", register, value), "restart ulps=<n>" (the device tool), "destroy" (the
    AMD library context closed). Reads are left out."""
    out = []
    for lib, call, f in calls:
        if call == "NvAPI_GPU_SetCoolerLevels":
            out.append("fan1 auto" if int(f["policy"], 0) == 0x20 else "fan1 %s" % f["level"])
        elif call == "ADL_Overdrive5_FanSpeedToDefault_Set":
            out.append("fan1 auto")
        elif call == "ADL_Overdrive5_FanSpeed_Set":
            out.append("fan1 %s" % f["speed"])
        elif lib.startswith("devcon") and call == "restart":
            out.append("restart ulps=%s" % f.get("ulps"))
        elif call == "ADL_Main_Control_Destroy":
            out.append("destroy")
        else:
            out.extend(t for t in h.controller_transfers([(lib, call, f)]) if t[0] == "write")
    return out


class Guarded:
    """One run of the program on a simulated card, with its guardian found."""

    def __init__(self, test, card, scenario=None, device_tools=False, name=None, trace=(),
                 support_cfg=tr.support_cfg):
        """`name` tells the work area apart from the test's other runs."""
        setup = tr.CARDS[card]
        self.library = setup["library"]
        self.sim, self.program = h.start_on_simulated_card(
            "guardian-" + (name or test.id().split(".")[-1]), setup["pci"],
            h.journal_pid_scenario(scenario or setup["scenario"]), support_cfg(h.adapter_key(*setup["pci"])),
            device_tools=device_tools, trace=trace)
        test.addCleanup(self.program.kill)
        test.addCleanup(h.reg_delete_key, h.VANTREL_KEY)
        self.window = h.MainWindow(self.program)
        self.window.focus()
        self.pid = h.windows_pid()
        self.guardian = h.wait_for_guardian(self.pid)

    def mark(self):
        return len(self.sim.journal_lines())

    def calls_by(self, pid, since=0, with_device_tool=False):
        """The calls of process `pid` from journal line `since` on; with the device
        tool's restarts too (the tool is a process of its own, started by `pid` when
        nobody else restarts the device meanwhile)."""
        if not with_device_tool:
            return h.calls_of(self.sim, pid, since)
        out = []
        for line in self.sim.journal_lines()[since:]:
            lib, call, *rest = line.split()
            fields = dict(f.split("=", 1) for f in rest if "=" in f)
            if (fields.get("pid") == str(pid) or lib.startswith("devcon")) and call != "nvapi_QueryInterface":
                out.append((lib, call, fields))
        return out

    def type_duties_and_apply(self, fan1, fan2=None):
        """Fan 1 manual at `fan1` (and fan 2 at `fan2`), typed, Enter, APPLY clicked;
        the journal mark from just before APPLY."""
        for fan, edit, duty in ((1, h.EDIT_FAN1, fan1), (2, h.EDIT_FAN2, fan2)):
            if duty is None:
                continue
            self.window.make_manual(fan)
            self.window.click(edit)
            self.window.keys("BackSpace", "BackSpace", "BackSpace")
            h.xdotool("type", "--delay", "60", str(duty))
        self.window.keys("Return")
        since = self.mark()
        self.window.click(h.APPLY)
        return since

    def apply_manual(self, fan1, fan2=None):
        """As type_duties_and_apply; waits for the last command to reach the card."""
        since = self.type_duties_and_apply(fan1, fan2)
        last = ("write", 0x60, FAN2_BYTE[self.library]) if fan2 is not None else "fan1 %d" % fan1
        deadline = time.monotonic() + 20
        while last not in sends(self.calls_by(self.pid, since)):
            if time.monotonic() > deadline:
                raise TimeoutError("APPLY did not reach the card: %s" % self.sim.journal_lines()[since:])
            time.sleep(0.1)
        return since

    def wait_for_restore(self, guardian, since, started):
        """Waits for the guardian's write of fan 2 back to automatic; returns the
        seconds from `started` to seeing it in the journal."""
        deadline = started + RESTORE_LIMIT_S + 5
        while time.monotonic() < deadline:
            if ("write", 0x64, 1) in sends(self.calls_by(guardian, since)):
                return time.monotonic() - started
            time.sleep(0.02)
        raise TimeoutError("no restore by guardian %d: %s" % (guardian, self.sim.journal_lines()[since:]))

    def card(self):
        return self.sim.card_state()["card0"]


class AbnormalEnd(unittest.TestCase):
    measured = []

    @classmethod
    def tearDownClass(cls):
        if cls.measured:
            print("\nkill to restore: %s s" % ", ".join("%s %.3f" % m for m in cls.measured))

    def assert_restored(self, run, guardian, since, started, how, extra=()):
        elapsed = run.wait_for_restore(guardian, since, started)
        self.measured.append((how, elapsed))
        self.assertLess(elapsed, RESTORE_LIMIT_S, "the card was not handed back within 2 s")
        h.wait_until_gone(guardian, timeout=15)
        calls = run.calls_by(guardian, since, with_device_tool=True)
        # On AMD the guardian closes the library's context last, as CLOSE does.
        self.assertEqual(sends(calls), RESET_SENDS + list(extra) + (["destroy"] if run.library == "atiadlxx" else []))
        # Every call succeeded, except the CrossFire query of a card without CrossFire,
        # which gets the empty combination list back as it was returned.
        failed = [(c, f) for _, c, f in calls if f.get("status") != "0" and c != "ADL_Adapter_Crossfire_Get"]
        self.assertEqual(failed, [])
        # The program sent nothing more (a monitoring tick may still have read the card
        # while the kill was on its way).
        self.assertEqual(sends(run.calls_by(run.pid, since)), [])
        state = run.card()
        self.assertTrue(state["fan1"].startswith("auto"), state)
        self.assertTrue(state["fan2"].startswith("auto") and "mode=1" in state["fan2"], state)
        self.assertEqual(state["curve"], POWER_ON_CURVE)

    def run_and_end(self, card, how, idle_check=False):
        run = Guarded(self, card)
        run.apply_manual(fan1=60, fan2=FAN2_DUTY)
        state = run.card()
        self.assertTrue(state["fan1"].startswith("manual") and state["fan2"].startswith("manual"), state)
        if idle_check:
            # While it waits the guardian uses no processor time.
            unix_pid = h.guardian_unix_pid(run.pid)
            self.assertIsNotNone(unix_pid)
            before = h.cpu_ticks(unix_pid)
            time.sleep(1.5)
            self.assertEqual(h.cpu_ticks(unix_pid) - before, 0)
        # While it waits the guardian holds no driver library and sends nothing.
        self.assertEqual(run.calls_by(run.guardian), [])
        since = run.mark()
        started = h.end_abnormally(run.program, how)
        self.assertIsNotNone(run.program.wait(timeout=10))
        self.assert_restored(run, run.guardian, since, started, how)

    def test_killed_from_outside(self):
        self.run_and_end("nvidia", "signal", idle_check=True)

    def test_taskkill_inside_wine(self):
        self.run_and_end("amd", "taskkill")

    def test_crash(self):
        self.run_and_end("nvidia", "crash")

    def test_amd_crossfire_gets_ulps_back(self):
        h.reg_delete_key(ULPS_KEY)  # the card installs EnableUlps = 1 afresh
        run = Guarded(self, "amd", scenario=CROSSFIRE_SCENARIO, device_tools=True)
        applied = run.apply_manual(fan1=60, fan2=FAN2_DUTY)
        self.assertEqual(sends(run.calls_by(run.pid, applied, with_device_tool=True))[0], "restart ulps=0")
        self.assertEqual(h.reg_query(ULPS_KEY + r"\0000", "EnableUlps"), "0x0")
        since = run.mark()
        started = h.end_abnormally(run.program, "signal")
        self.assert_restored(run, run.guardian, since, started, "signal, AMD CrossFire",
                             extra=["restart ulps=1"])
        self.assertEqual(h.reg_query(ULPS_KEY + r"\0000", "EnableUlps"), "0x1")

    def test_guardian_killed_is_replaced_and_still_restores(self):
        run = Guarded(self, "amd")
        first = run.guardian
        started = time.monotonic()
        h.wine("taskkill", "/f", "/pid", str(first))
        second = h.wait_for_guardian(run.pid, timeout=5, other_than=(first,))
        replaced = time.monotonic() - started
        print("\nguardian killed to replaced: %.3f s" % replaced)
        self.assertLess(replaced, REPLACE_LIMIT_S)
        self.assertEqual(h.guardians_of(run.pid), [second])
        # The program kept working meanwhile.
        run.apply_manual(fan1=55, fan2=FAN2_DUTY)
        since = run.mark()
        started = h.end_abnormally(run.program, "signal")
        self.assert_restored(run, second, since, started, "signal after replacement")
        self.assertEqual(run.calls_by(first), [])

    def test_session_end_called_off_arms_a_new_guardian(self):
        run = Guarded(self, "nvidia")
        self.assertEqual(run.window.send(h.WM_QUERYENDSESSION, 0, 0), 1)
        h.wait_until_gone(run.guardian)
        self.assertEqual(h.guardians_of(run.pid), [])
        run.window.send(WM_ENDSESSION, 0, 0)  # another application said no
        second = h.wait_for_guardian(run.pid, timeout=5)
        run.apply_manual(fan1=60, fan2=FAN2_DUTY)
        since = run.mark()
        started = h.end_abnormally(run.program, "signal")
        self.assert_restored(run, second, since, started, "signal after a session end called off")
        self.assertEqual(run.calls_by(run.guardian), [])


class CleanExit(unittest.TestCase):
    """Every clean way out: the program's own RESET, then the guardian goes without a
    call."""

    def leave(self, how):
        run = Guarded(self, "nvidia")
        run.apply_manual(fan1=60, fan2=FAN2_DUTY)
        since = run.mark()
        if how == "CLOSE":
            run.window.click(h.CLOSE)
        elif how == "Esc":
            run.window.focus()
            run.window.keys("Escape")
        else:
            self.assertEqual(run.window.send(h.WM_QUERYENDSESSION, 0, 0), 1)
            run.window.send(WM_ENDSESSION, 1, 0)
            h.wait_until_gone(run.guardian)
            # Windows ends the process after the session's end.
            run.program.process.kill()
        self.assertIsNotNone(run.program.wait(timeout=30))
        h.wait_until_gone(run.guardian)
        self.assertEqual(run.calls_by(run.guardian), [], how)
        self.assertEqual(sends(run.calls_by(run.pid, since))[-len(RESET_SENDS):], RESET_SENDS, how)
        self.assertEqual(run.card()["curve"], POWER_ON_CURVE)

    def test_close(self):
        self.leave("CLOSE")

    def test_escape(self):
        self.leave("Esc")

    def test_session_end(self):
        self.leave("session end")


class DriverReset(unittest.TestCase):
    def test_device_restart_while_fan_1_is_manual(self):
        scenario = tr.CARDS["nvidia"]["scenario"].replace("restart_ms = 200", "restart_ms = 2500")
        run = Guarded(self, "nvidia", scenario=scenario)
        run.apply_manual(fan1=65)
        self.assertTrue(run.card()["fan1"].startswith("manual 65 %"), run.card())
        since = run.mark()
        tool = os.path.join(os.environ["VANTREL_STANDINS"], "devcon86.exe")
        h.wine(tool, "restart", "*DEV_1B80*", env=h.wine_env(run.sim.env()))
        restarted = time.monotonic()
        # The restart handed fan 1 to the driver and the program's readings failed
        # meanwhile; once the card answers the program sends fan 1's duty again.
        journal = run.sim.journal_lines()[since:]
        self.assertTrue(any(" restart " in line and "matched=card0" in line for line in journal), journal)
        self.assertTrue(any("reason=restarting" in line for line in journal), journal)
        deadline = restarted + 5
        while "fan1 65" not in sends(run.calls_by(run.pid, since)):
            self.assertLess(time.monotonic(), deadline, run.sim.journal_lines()[since:])
            time.sleep(0.1)
        print("\ndevice restart over to fan 1 manual again: %.2f s" % (time.monotonic() - restarted))
        self.assertEqual(sends(run.calls_by(run.pid, since)), ["fan1 65", ("write", 0x64, 1)])
        self.assertTrue(run.card()["fan1"].startswith("manual 65 %"), run.card())
        self.assertIsNone(run.program.process.poll())
        self.assertEqual(run.calls_by(run.guardian), [])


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

    def test_on_windows_xp_taskkill_is_aimed_at_a_copy_never_at_a_guardian(self):
        h.reg_set(self.APP_DEFAULTS, "Version", "REG_SZ", "winxp")
        run = Guarded(self, "nvidia")
        second = h.Program(extra_env=run.sim.env(), trace=("exec",))
        self.addCleanup(second.kill)
        deadline = time.monotonic() + 40
        match = None
        while match is None and time.monotonic() < deadline:
            match = re.search(r'SHELL_execute .*file=L"taskkill" parm=L"/pid (\d+)"', second.log())
            time.sleep(0.2)
        self.assertIsNotNone(match, second.log())
        copies = [pid for pid, _, exe in h.processes() if exe == h.EXE_NAME]
        self.assertIn(int(match.group(1)), copies + [run.pid])
        self.assertNotEqual(int(match.group(1)), run.guardian)
        # Whichever copy the request ended, the guardians left all watch a running copy
        # and none of them touched the card.
        time.sleep(2)
        running = {pid for pid, _, exe in h.processes() if exe == h.EXE_NAME}
        guardians = [(pid, ppid) for pid, ppid, exe in h.processes() if exe == h.GUARDIAN_NAME]
        self.assertTrue(running)
        self.assertTrue(all(ppid in running for _, ppid in guardians), (running, guardians))
        for pid, _ in guardians + [(run.guardian, None)]:
            self.assertEqual(run.calls_by(pid), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
