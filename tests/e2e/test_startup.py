"""Start-up outcomes of the real program under Wine: the early exits with their exact
messages and captions, ending cleanly after OK, and a second copy giving way."""

import os
import re
import shutil
import time
import unittest

import harness as h

APP_CAPTION = "VantrelZEVOvuZizorev"
DRIVER_CAPTION = "ZIVIVAREVOV OVA VIDIRAD"
MSG_DATA_LOST = "Application data lost, please reinstall again."
MSG_NOT_SUPPORTED = "The Video Card does not support this application."
MSG_NO_DRIVER = "The VGA driver is not installed, please update the newer version."
MSG_AMD_DRIVER = "Please install the latest AMD Catalyst\u2122 drivers."
MSG_NVIDIA_DRIVER = "Please install the latest NVIDIA GeForce drivers."

NVIDIA = (0x10DE, 0x1B80)
AMD = (0x1002, 0x67DF)
INTEL = (0x8086, 0x0412)


section = h.support_section


class StartupOutcomes(unittest.TestCase):
    def run_to_single_message(self, exe_dir=None, exe_name=h.EXE_NAME):
        """Starts the program, expects exactly one message box, answers it with Enter
        and checks that the program then ends with exit code 0."""
        program = h.Program(exe_dir=exe_dir, exe_name=exe_name)
        try:
            wid, text = program.wait_for_message(timeout=40)
            caption = h.window_name(wid)
            h.screenshot(os.path.join(h.work_area_root(), "shots", "%s.png" % self.id().split(".")[-1]))
            h.press_keys(wid, "Return")
            code = program.wait(timeout=30)
            self.assertEqual(code, 0, program.log())
            self.assertEqual(len(program.message_texts()), 1, program.message_texts())
            return caption, text
        finally:
            program.kill()

    def use(self, adapter, cfg_text):
        work = h.work_area(self.id().split(".")[-1])
        if cfg_text is not None:
            h.write_support_cfg(work, cfg_text)
        h.set_work_dir(work)
        h.set_reported_adapter(*adapter)
        return work

    def test_missing_support_file_says_data_lost(self):
        self.use(NVIDIA, None)
        self.assertEqual(self.run_to_single_message(), (APP_CAPTION, MSG_DATA_LOST))

    def test_card_not_listed_is_not_supported(self):
        self.use(NVIDIA, section("10DE_13C0_0000_0000"))
        self.assertEqual(self.run_to_single_message(), (APP_CAPTION, MSG_NOT_SUPPORTED))

    def test_configured_card_without_skin_says_data_lost(self):
        self.use(NVIDIA, section(h.adapter_key(*NVIDIA), skin=""))
        self.assertEqual(self.run_to_single_message(), (APP_CAPTION, MSG_DATA_LOST))

    def test_other_vendor_says_driver_not_installed(self):
        self.use(INTEL, section(h.adapter_key(*INTEL)))
        self.assertEqual(self.run_to_single_message(), (DRIVER_CAPTION, MSG_NO_DRIVER))

    def test_amd_card_without_driver_library(self):
        self.use(AMD, section(h.adapter_key(*AMD), skin="yallow"))
        with h.driver_libraries_removed():
            self.assertEqual(self.run_to_single_message(), (DRIVER_CAPTION, MSG_AMD_DRIVER))

    def test_nvidia_card_without_driver_library(self):
        self.use(NVIDIA, section(h.adapter_key(*NVIDIA)))
        with h.driver_libraries_removed():
            self.assertEqual(self.run_to_single_message(), (DRIVER_CAPTION, MSG_NVIDIA_DRIVER))

    def test_application_message_caption_is_the_executables_current_name(self):
        self.use(NVIDIA, None)
        renamed = h.work_area("renamed-exe")
        shutil.copy(os.path.join(os.environ["VANTREL_BIN_DIR"], h.EXE_NAME),
                    os.path.join(renamed, "Fan Tool.v2.exe"))
        self.assertEqual(self.run_to_single_message(exe_dir=renamed, exe_name="Fan Tool.v2.exe"),
                         ("Fan Tool.v2", MSG_DATA_LOST))

    def test_huge_work_dir_falls_back_to_the_drive_root(self):
        # Longer than the registry helper accepts: the work directory reads as empty,
        # so the file is looked for as "\Support.cfg", which does not exist.
        self.use(NVIDIA, section(h.adapter_key(*NVIDIA)))
        h.set_work_dir("C:\\" + "x" * 3000)
        self.assertEqual(self.run_to_single_message(), (APP_CAPTION, MSG_DATA_LOST))


def own_message_box(program):
    """The message box of this run of the program (several copies may show one)."""
    ids = h.xdotool("search", "--onlyvisible", "--pid", str(program.process.pid), check=False)
    boxes = [w for w in ids if h.is_dialog_box(w)]
    if len(boxes) != 1:
        raise AssertionError("expected one message box of process %d, found %r" % (program.process.pid, boxes))
    return boxes[0]


class SecondCopy(unittest.TestCase):
    """A copy that starts while another runs, on each Windows version the program tells
    apart, as Wine reports it per application. 6.1-6.3 end the starting copy at once
    with code 0; 5.1 has "taskkill" end the second copy in the process list; 6.0 and
    every other version let both run.

    What is checked of the version is Wine's trace of what it set up for the process,
    not what the program read. The program's manifest names no supported Windows
    versions, so, as on Windows, Wine reports a version above 6.2 to it as 6.2: "win81"
    and "win10" take the 6.2 road, and the program's own 6.3 branch cannot be reached
    under Wine at all. The whole version -> action table (6.3 included) is checked
    natively against the decision the program takes (tests/native/app_WindowsReleaseTest.cpp).
    Wine's version trace shows that each name was taken (an unknown name falls back to
    the prefix's default version, which would pass for "win7")."""

    APP_DEFAULTS = r"HKCU\Software\Wine\AppDefaults\VantrelZEVOvuZizorev.exe"
    ENDS = "the starting copy ends with code 0"
    BOTH_RUN = "both copies run"
    TASKKILL = "taskkill is started hidden"
    CASES = [
        # Wine's version name, the version Wine sets up for the process, what happens
        ("win7", "6.1", ENDS),
        ("win8", "6.2", ENDS),
        ("win81", "6.3", ENDS),
        ("win10", "10.0", ENDS),
        ("vista", "6.0", BOTH_RUN),
        ("win2k", "5.0", BOTH_RUN),
        ("win2003", "5.2", BOTH_RUN),
        ("winxp", "5.1", TASKKILL),  # last: the request may end the copy already running
    ]

    def setUp(self):
        work = h.work_area("second-copy")
        h.set_work_dir(work)  # no Support.cfg: each copy waits in its message box
        h.set_reported_adapter(*NVIDIA)
        self.programs = []
        self.first = None

    def tearDown(self):
        for program in self.programs:
            program.kill()
        h.reg_delete_key(self.APP_DEFAULTS)

    def start(self, trace=()):
        program = h.Program(trace=trace)
        self.programs.append(program)
        return program

    def running_first_copy(self):
        """The copy already running, in its message box; started afresh (under the
        prefix's own version) when there is none."""
        h.reg_delete_key(self.APP_DEFAULTS)
        if self.first is None or self.first.process.poll() is not None:
            self.first = self.start()
            self.first_box, text = self.first.wait_for_message(timeout=40)
            self.assertEqual(text, MSG_DATA_LOST)
        return self.first

    def close_first_copy(self):
        """OK in the running copy's message box: it ends with code 0."""
        h.press_keys(self.first_box, "Return")
        self.assertEqual(self.first.wait(timeout=30), 0)
        self.first = None

    def test_second_copy_on_each_windows_version(self):
        for name, version, outcome in self.CASES:
            with self.subTest(windows=name):
                if outcome == self.TASKKILL and self.first is not None:
                    # The request may end either copy: the one that ran all along
                    # is checked first.
                    self.close_first_copy()
                first = self.running_first_copy()
                first_pid = h.windows_pid() if outcome == self.TASKKILL else None
                h.reg_set(self.APP_DEFAULTS, "Version", "REG_SZ", name)
                # "pid" puts the Windows process id before each trace line.
                second = self.start(trace=("ver", "exec", "pid"))
                if outcome == self.TASKKILL:
                    self.taskkill_ends_one_copy(first, first_pid, second)
                    continue
                if outcome == self.ENDS:
                    self.assertEqual(second.wait(timeout=30), 0)
                    self.assertEqual(second.message_texts(), [])
                else:
                    self.assertEqual(second.wait_for_message(timeout=40)[1], MSG_DATA_LOST)
                log = second.log()
                self.assert_version_taken(log, name, version)
                self.assertEqual(self.taskkill_launches(log), [])
                self.assertIsNone(first.process.poll(), "the copy already running goes on")
                if outcome == self.BOTH_RUN:
                    # OK in the second copy's own box ends it cleanly.
                    self.assertIsNone(second.process.poll())
                    h.press_keys(own_message_box(second), "Return")
                    self.assertEqual(second.wait(timeout=30), 0)

    def assert_version_taken(self, log, name, version):
        self.assertIn('got win version L"%s"' % name, log)
        self.assertRegex(log, r"version_init got %s platform" % re.escape(version))

    @staticmethod
    def taskkill_launches(log):
        """(Windows pid of the process that started it, the /pid it names) of each
        hidden "taskkill" start in the log."""
        return [(int(caller, 16), int(target)) for caller, target in
                re.findall(r'(?m)^([0-9a-f]+):[0-9a-f]+:trace:exec:SHELL_execute .*verb=L"open" file=L"taskkill" '
                           r'parm=L"/pid (\d+)" dir=\(null\) show=0x00000000', log)]

    def taskkill_ends_one_copy(self, first, first_pid, second):
        """5.1: the starting copy has "taskkill /pid" (no /F) close the second copy in
        the process list, which may be either copy (snapshot order), so the test
        accepts either one ending; the /pid must name one of the two."""
        deadline = time.monotonic() + 30
        while not self.taskkill_launches(second.log()):
            if time.monotonic() > deadline:
                self.fail("no taskkill started: %s" % second.log()[-2000:])
            time.sleep(0.2)
        launched = self.taskkill_launches(second.log())
        self.assertEqual(len(launched), 1, launched)
        second_pid, target = launched[0]
        self.assertNotEqual(second_pid, first_pid)
        self.assertIn(target, (first_pid, second_pid), "taskkill names neither copy")
        self.assert_version_taken(second.log(), "winxp", "5.1")
        # The starting copy goes on to its own message box; OK there ends it cleanly,
        # unless taskkill's request closed it first.
        if second.process.poll() is None:
            try:
                shown = second.wait_for_message(timeout=40)[1]
            except RuntimeError:
                shown = None  # it ended before showing the box
            if shown is not None:
                self.assertEqual(shown, MSG_DATA_LOST)
                h.press_keys(own_message_box(second), "Return")
        self.assertEqual(second.wait(timeout=30), 0)
        print("\nwinxp: taskkill named the %s copy" % ("running" if target == first_pid else "starting"))

if __name__ == "__main__":
    unittest.main(verbosity=2)
