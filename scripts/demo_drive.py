"""Drives one demo run of the real program on a private display, where nobody can
click: answers the disclaimer, shows the window for a while, prints the simulated
card's state and the program's driver calls, takes screenshots, and ends the
program with Esc (which hands the fans back)."""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness as h  # noqa: E402


def main():
    shots = os.environ["VANTREL_DEMO_SHOTS"]
    seconds = float(os.environ.get("VANTREL_DEMO_SECONDS", "10"))
    sim_env = {k: v for k, v in os.environ.items() if k.startswith("VANTREL_SIM_")}
    program = h.Program(extra_env=sim_env)
    try:
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and program.process.poll() is None:
            boxes = h.find_windows("^ZIVIVAREVOV OVA VIDIRAD$")
            main_window = h.find_windows("^Vantrel Fan Control$")
            if main_window:
                break
            if boxes:
                h.screenshot(os.path.join(shots, "disclaimer.png"))
                print("demo: disclaimer shown; answering OK")
                h.press_keys(boxes[0], "Return")
            time.sleep(0.5)
        for text in program.message_texts():
            print("demo: message box: %s" % text)
        if program.process.poll() is not None:
            print("demo: the program ended at start-up (code %s)" % program.process.returncode)
            return 0
        main_window = h.wait_for_window("^Vantrel Fan Control$", timeout=30, process=program.process)
        print("demo: main window up; running for %.0f s" % seconds)
        time.sleep(seconds)
        h.screenshot(os.path.join(shots, "main.png"))
        print(h.wine(os.path.join(os.environ["VANTREL_STANDINS"], "vantrel-simctl.exe"), "show",
                     env=h.wine_env(sim_env)).stdout.decode(errors="replace"))
        h.press_keys(main_window, "Escape")
        code = program.wait(timeout=30)
        print("demo: the program ended with exit code %d" % code)
        return 0
    finally:
        program.kill()


if __name__ == "__main__":
    sys.exit(main())
