"""The program runs as administrator, so it takes the driver libraries only from the
system folder, where the graphics driver installs them. Copies of the simulated card's
libraries are planted where the ordinary library search also looks (a folder on
WINEPATH, which Wine puts on the Windows PATH; beside the program; the current
directory). Each stand-in announces every load in the simulated card's journal
("<library> load ...") and Wine's loaddll trace names the file of every load, so a
planted copy cannot be loaded unnoticed. A plain program that loads the same names the
ordinary way, in the same place, shows that each planted copy is within the ordinary
search's reach."""

import os
import shutil
import subprocess
import unittest

import harness as h

DRIVER_CAPTION = "ZIVIVAREVOV OVA VIDIRAD"
MAIN_TITLE = "Vantrel Fan Control"

CARDS = {
    "amd": {
        "pci": (0x1002, 0x67DF),
        "scenario": "[card0]\nid = 1002_67DF_0000_0000\nname = Radeon RX 480\n"
                    "crossfire_supported = 0\nulps = none\n",
        "message": "Please install the latest AMD Catalyst\u2122 drivers.",
        "libraries": ("atiadlxx.dll", "atiadlxy.dll"),
    },
    "nvidia": {
        "pci": (0x10DE, 0x1B80),
        "scenario": "[card0]\nid = 10DE_1B80_0000_0000\nname = GeForce GTX 1080\ndisplay = 1\n",
        "message": "Please install the latest NVIDIA GeForce drivers.",
        "libraries": ("nvapi.dll",),
    },
}

PLACES = ("a folder on WINEPATH", "beside the program", "the current directory")


def windows_folder(path):
    """The folder of a Windows path, in lower case."""
    return path.rsplit("\\", 1)[0].lower()


class DriverLibrarySearch(unittest.TestCase):
    def setUp(self):
        h.reg_delete_key(h.VANTREL_KEY)  # no stored disclaimer answer

    def tearDown(self):
        h.reg_delete_key(h.VANTREL_KEY)

    def prepare(self, card_name, area):
        card = CARDS[card_name]
        work = h.work_area(area)
        h.set_work_dir(work)
        h.set_reported_adapter(*card["pci"])
        h.write_support_cfg(work, h.support_section(h.adapter_key(*card["pci"])))
        return card, h.SimCard(work, card["scenario"])

    def plant(self, place, work):
        """Copies of the driver libraries in `place`. Returns the folder they are in and
        how to start a program there: (folder, program folder or None, extra
        environment, current directory or None)."""
        folder = os.path.join(work, "planted")
        os.makedirs(folder)
        for name in h.DRIVER_LIBRARIES:
            shutil.copy(os.path.join(os.environ["VANTREL_STANDINS"], name), folder)
        if place == "a folder on WINEPATH":
            return folder, None, {"WINEPATH": h.unix_to_wine_path(folder)}, None
        if place == "beside the program":
            shutil.copy(os.path.join(os.environ["VANTREL_BIN_DIR"], h.EXE_NAME), folder)
            shutil.copy(os.environ["VANTREL_E2E_PROBE"], folder)
            return folder, folder, {}, None
        return folder, None, {}, folder

    def probe(self, names, exe_dir, env, cwd):
        """Where the ordinary search finds each name: {name: Windows path or "-"}."""
        probe = os.path.join(exe_dir or os.path.dirname(os.environ["VANTREL_E2E_PROBE"]),
                             os.path.basename(os.environ["VANTREL_E2E_PROBE"]))
        result = subprocess.run(["wine", probe, *names], env=h.wine_env(env), cwd=cwd,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, timeout=60)
        found = {}
        for line in result.stdout.decode(errors="replace").splitlines():
            name, _, path = line.strip().partition(" ")
            found[name] = path
        return found

    def driver_library_loads(self, program):
        """The files of the driver libraries that Wine loaded into the program."""
        return [p for p in h.loaded_libraries(program.log()) if p.rsplit("\\", 1)[-1].lower() in h.DRIVER_LIBRARIES]

    def test_planted_libraries_are_never_loaded(self):
        with h.driver_libraries_removed():
            for place in PLACES:
                for card_name in CARDS:
                    with self.subTest(place=place, card=card_name):
                        card, sim = self.prepare(card_name, "search-%s-%s" % (card_name, place.split()[-1]))
                        folder, exe_dir, env, cwd = self.plant(place, os.path.dirname(sim.journal))
                        env.update(sim.env())

                        # The ordinary search reaches the planted copies.
                        found = self.probe(card["libraries"], exe_dir, env, cwd)
                        for name in card["libraries"]:
                            self.assertEqual(windows_folder(found.get(name, "-")),
                                             h.unix_to_wine_path(folder).lower(), found)
                        sim.clear_journal()

                        program = h.Program(extra_env=env, exe_dir=exe_dir, cwd=cwd, trace=("loaddll",))
                        try:
                            # The driver message, or the disclaimer of a program that
                            # started on a planted library: both carry this caption.
                            box = h.wait_for_window("^%s$" % DRIVER_CAPTION, timeout=40, process=program.process)
                            self.assertEqual(self.driver_library_loads(program), [], "planted library loaded")
                            self.assertEqual(program.message_texts(), [card["message"]])
                            h.press_keys(box, "Return")
                            self.assertEqual(program.wait(timeout=30), 0, program.log())
                        finally:
                            program.kill()
                        self.assertEqual([line for line in sim.journal_lines() if line.split()[1:2] == ["load"]], [])

    def test_the_system_folder_copy_wins_over_copies_everywhere_else(self):
        for card_name in CARDS:
            with self.subTest(card=card_name):
                card, sim = self.prepare(card_name, "search-%s-system" % card_name)
                # Copies beside the program, in its current directory and on WINEPATH,
                # all at once.
                folder, exe_dir, _, _ = self.plant("beside the program", os.path.dirname(sim.journal))
                env = dict(sim.env(), WINEPATH=h.unix_to_wine_path(folder))
                program = h.Program(extra_env=env, exe_dir=exe_dir, cwd=folder, trace=("loaddll",))
                try:
                    box = h.wait_for_window("^%s$" % DRIVER_CAPTION, timeout=40, process=program.process)
                    # The disclaimer, not a driver message (those are system message boxes).
                    self.assertEqual(program.message_texts(), [], "a driver message instead of the disclaimer")
                    h.press_keys(box, "Return")
                    main = h.wait_for_window("^%s$" % MAIN_TITLE, timeout=30, process=program.process)
                    h.press_keys(main, "Escape")
                    self.assertEqual(program.wait(timeout=30), 0, program.log())
                finally:
                    program.kill()
                first = card["libraries"][0]
                self.assertEqual([p.lower() for p in self.driver_library_loads(program)],
                                 ["c:\\windows\\system32\\" + first])
                self.assertIn("%s load status=0" % first[:-4],
                              [" ".join(line.split()[:3]) for line in sim.journal_lines()])


if __name__ == "__main__":
    unittest.main(verbosity=2)
