"""The Windows package as a user gets it: the zip unpacked into a fresh Wine prefix,
install.cmd run there, the simulated card's libraries put into that prefix's system
folder (as a graphics driver would), the program started from where install.cmd put
it; then uninstall.cmd takes away what install.cmd made."""

import os
import shutil
import subprocess
import unittest
import zipfile

import harness as h

MAIN_TITLE = "Vantrel Fan Control"
DISCLAIMER_CAPTION = "ZIVIVAREVOV OVA VIDIRAD"
INSTALLED_DIR = r"C:\Program Files\Vantrel\ZEVOvuZizorev"
SCENARIO = ("[sim]\nrestart_ms = 200\n[card0]\nid = 10DE_1B80_0000_0000\nname = GeForce GTX 1080\n"
            "display = 1\nvbios_revision = 0x86\nvbios_oem_revision = 0x4\nload = 10\n")
# Nothing of the simulated card may be shipped.
SIMULATION_FILES = ("atiadlxx.dll", "atiadlxy.dll", "nvapi.dll", "devcon64.exe", "devcon86.exe",
                    "vantrel-simctl.exe")


class Package(unittest.TestCase):
    def setUp(self):
        self.prefix = os.path.join(h.work_area_root(), "package-prefix")
        shutil.rmtree(self.prefix, ignore_errors=True)
        self.env = h.wine_env({"WINEPREFIX": self.prefix})
        subprocess.run(["wineboot", "-i"], env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=180)

    def tearDown(self):
        subprocess.run(["wineserver", "-k"], env=self.env, timeout=60)
        shutil.rmtree(self.prefix, ignore_errors=True)

    def drive_c(self, *parts):
        return os.path.join(self.prefix, "drive_c", *parts)

    def wine(self, *args, **kwargs):
        return h.wine(*args, env=dict(self.env, **kwargs.pop("extra", {})), **kwargs)

    def work_dir_value(self):
        result = self.wine("reg", "query", h.VANTREL_KEY, "/v", "WorkDir", check=False)
        if result.returncode != 0:
            return None
        return result.stdout.decode(errors="replace").split("REG_SZ", 1)[1].strip()

    def test_zip_installs_runs_and_uninstalls(self):
        with zipfile.ZipFile(os.environ["VANTREL_PACKAGE"]) as package:
            names = package.namelist()
            package.extractall(self.drive_c("Users", "Public", "Downloads"))
        files = sorted(os.path.basename(n) for n in names if not n.endswith("/"))
        self.assertEqual(files, ["README.txt", "Support.cfg", "VantrelZEVOvuZizorev.exe",
                                 "VantrelZEVOvuZizorevGuard.exe", "install.cmd", "uninstall.cmd"])
        self.assertFalse(set(n.lower() for n in files) & set(SIMULATION_FILES))

        unpacked = r"C:\Users\Public\Downloads\VantrelFanControl"
        installed = self.drive_c("Program Files", "Vantrel", "ZEVOvuZizorev")
        out = self.wine("cmd", "/c", unpacked + r"\install.cmd").stdout.decode(errors="replace")
        self.assertIn("install: Vantrel Fan Control is in", out)
        self.assertEqual(sorted(os.listdir(installed)), ["Support.cfg", "VantrelZEVOvuZizorev.exe",
                                                         "VantrelZEVOvuZizorevGuard.exe"])
        self.assertEqual(self.work_dir_value(), INSTALLED_DIR)

        # The graphics driver's part: its libraries in the system folder.
        subprocess.run(["bash", os.path.join(h.ROOT, "scripts", "driver-libraries.sh"), "install", self.prefix,
                        os.environ["VANTREL_STANDINS"]], check=True, timeout=60)
        self.wine("reg", "add", h.DIRECT3D_KEY, "/v", "VideoPciVendorID", "/t", "REG_DWORD", "/d", "0x10de", "/f")
        self.wine("reg", "add", h.DIRECT3D_KEY, "/v", "VideoPciDeviceID", "/t", "REG_DWORD", "/d", "0x1b80", "/f")
        sim = h.SimCard(h.work_area("package-card"), SCENARIO)
        program = h.Program(extra_env=dict(sim.env(), WINEPREFIX=self.prefix), exe_dir=installed)
        try:
            box = h.wait_for_window("^%s$" % DISCLAIMER_CAPTION, timeout=60, process=program.process)
            self.assertEqual(program.message_texts(), [], "a start-up message instead of the disclaimer")
            h.press_keys(box, "Return")
            main = h.wait_for_window("^%s$" % MAIN_TITLE, timeout=30, process=program.process)
            h.screenshot(os.path.join(h.work_area_root(), "shots", "package-main.png"))
            # The installed guardian watches the installed program.
            listed = self.wine(os.environ["VANTREL_E2E_PROCESS_TOOL"], "list").stdout.decode(errors="replace")
            processes = [line.split(None, 2) for line in listed.splitlines() if line.strip()]
            copies = [pid for pid, _, exe in processes if exe == h.EXE_NAME]
            self.assertEqual([ppid for _, ppid, exe in processes if exe == h.GUARDIAN_NAME], copies)
            h.press_keys(main, "Escape")
            self.assertEqual(program.wait(timeout=30), 0, program.log())
        finally:
            program.kill()
        calls = [c for _, c, _ in sim.calls("nvapi")]
        self.assertEqual(calls[:2], ["NvAPI_Initialize", "NvAPI_EnumPhysicalGPUs"])
        # Initialised from the installed Support.cfg, and handed fan 1 back on the way out.
        self.assertIn("NvAPI_GPU_SetCoolerLevels", calls)
        self.assertEqual(sim.calls("nvapi")[-1][1], "NvAPI_I2CWrite")

        # Another product of the vendor keeps the vendor key alive; the program's goes.
        self.wine("reg", "add", r"HKLM\Software\Vantrel\Other", "/v", "Kept", "/t", "REG_SZ", "/d", "1", "/f")
        out = self.wine("cmd", "/c", unpacked + r"\uninstall.cmd").stdout.decode(errors="replace")
        self.assertIn("uninstall: Vantrel Fan Control removed.", out)
        self.assertFalse(os.path.exists(self.drive_c("Program Files", "Vantrel")))
        self.assertIsNone(self.work_dir_value())
        self.assertEqual(self.wine("reg", "query", r"HKLM\Software\Vantrel\Other", "/v", "Kept",
                                   check=False).returncode, 0)
        self.wine("reg", "delete", r"HKLM\Software\Vantrel\Other", "/f")
        self.wine("cmd", "/c", unpacked + r"\uninstall.cmd")
        self.assertNotEqual(self.wine("reg", "query", r"HKLM\Software\Vantrel", check=False).returncode, 0)


if __name__ == "__main__":
    unittest.main()
