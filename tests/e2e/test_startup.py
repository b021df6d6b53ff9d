"""Start-up outcomes of the real program under Wine: the early exits with their exact
messages and captions, ending cleanly after OK, and a second copy giving way."""

import os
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


class SecondCopy(unittest.TestCase):
    """A copy that starts while another runs. The Windows version decides: 6.1-6.3 end
    the starting copy at once with code 0; 5.1 has "taskkill" end the second copy in
    the process list; 6.0 lets both run."""

    APP_DEFAULTS = r"HKCU\Software\Wine\AppDefaults\VantrelZEVOvuZizorev.exe"

    def setUp(self):
        work = h.work_area("second-copy")
        h.set_work_dir(work)  # no Support.cfg: each copy waits in its message box
        h.set_reported_adapter(*NVIDIA)
        self.programs = []

    def tearDown(self):
        for program in self.programs:
            program.kill()
        h.reg_delete_key(self.APP_DEFAULTS)

    def start(self, trace=()):
        program = h.Program(trace=trace)
        self.programs.append(program)
        return program

    def pretend_windows(self, version):
        h.reg_set(self.APP_DEFAULTS, "Version", "REG_SZ", version)

    def test_on_windows_7_the_starting_copy_ends_itself(self):
        self.pretend_windows("win7")
        first = self.start()
        wid, text = first.wait_for_message(timeout=40)
        self.assertEqual(text, MSG_DATA_LOST)
        second = self.start()
        self.assertEqual(second.wait(timeout=30), 0)
        self.assertEqual(second.message_texts(), [])
        self.assertIsNone(first.process.poll())
        h.press_keys(wid, "Return")
        self.assertEqual(first.wait(timeout=30), 0)

    def test_on_windows_vista_both_copies_run(self):
        self.pretend_windows("vista")
        first = self.start()
        first.wait_for_message(timeout=40)
        second = self.start()
        second.wait_for_message(timeout=40)
        self.assertIsNone(first.process.poll())
        self.assertIsNone(second.process.poll())

    def test_on_windows_xp_taskkill_is_started_hidden_and_start_up_goes_on(self):
        self.pretend_windows("winxp")
        first = self.start()
        first.wait_for_message(timeout=40)
        second = self.start(trace=("exec",))
        second.wait_for_message(timeout=40)
        self.assertRegex(second.log(), r'SHELL_execute .*verb=L"open" file=L"taskkill" '
                                        r'parm=L"/pid \d+" dir=\(null\) show=0x00000000')
        self.assertIsNone(first.process.poll())


if __name__ == "__main__":
    unittest.main(verbosity=2)
