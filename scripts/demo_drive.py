"""The tour of scripts/run.sh on a private display, where nobody can click: the
disclaimer, a manual duty for fan 1 by its slider, APPLY, the Smart Fan box with the
load raised, and CLOSE. Every step uses the controls' places as the window reports
them (by control id), checks what it should have caused (the window's controls, the
simulated card's journal, the program ending) and prints one line: "done", or
"skipped" with the reason when the window did not react. Screenshots go to
$VANTREL_DEMO_SHOTS."""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness as h  # noqa: E402

MAIN_TITLE = "Vantrel Fan Control"
DISCLAIMER_CAPTION = "ZIVIVAREVOV OVA VIDIRAD"
IDC_BTN_CLOSE = 1001
IDC_LBL_GPU_TEMP = 1002
IDC_EDIT_FAN1 = 1010
IDC_BTN_APPLY = 1013
IDC_SLIDER_FAN1 = 1014
IDC_BTN_AUTO1 = 1017
IDC_ZONE_LEFT = 1021
IDC_CHK_SMART_FAN = 1024
# Fan-1 commands that set a duty (not the hand-back to the driver).
FAN1_SET_CALLS = ("NvAPI_GPU_SetCoolerLevels", "ADL_Overdrive5_FanSpeed_Set")


class Tour:
    def __init__(self):
        self.shots = os.environ["VANTREL_DEMO_SHOTS"]
        self.journal = os.path.join(os.environ["VANTREL_DEMO_WORK"], "scenario.journal")
        self.sim_env = {k: v for k, v in os.environ.items() if k.startswith("VANTREL_SIM_")}
        self.program = h.Program(extra_env=self.sim_env)
        self.shot_number = 0

    # ---------------------------------------------------------------- helpers
    def say(self, step, outcome):
        print("tour: %-12s %s" % (step, outcome), flush=True)

    def shot(self, name):
        self.shot_number += 1
        path = os.path.join(self.shots, "%02d-%s.png" % (self.shot_number, name))
        h.screenshot(path)
        return path

    def controls(self):
        return h.window_controls(MAIN_TITLE)

    def journal_lines(self):
        if not os.path.exists(self.journal):
            return []
        with open(self.journal, encoding="ascii", errors="replace") as f:
            return [line.split() for line in f if line.strip()]

    def fan1_sets_since(self, mark):
        """Duties (percent) of the fan-1 commands that set a level after journal line `mark`."""
        duties = []
        for fields in self.journal_lines()[mark:]:
            if len(fields) < 2 or fields[1] not in FAN1_SET_CALLS:
                continue
            values = dict(f.split("=", 1) for f in fields[2:] if "=" in f)
            if values.get("policy", "1") in ("1", "0x1") and values.get("status") == "0":
                duties.append(int(values.get("level", values.get("speed", "0")), 0))
        return duties

    def wait_until(self, condition, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            value = condition()
            if value:
                return value
            time.sleep(0.25)
        return condition()

    def simctl(self, *args):
        tool = os.path.join(os.environ["VANTREL_STANDINS"], "vantrel-simctl.exe")
        return h.wine(tool, *args, env=h.wine_env(self.sim_env), check=False).stdout.decode(errors="replace")

    # ---------------------------------------------------------------- steps
    def disclaimer(self):
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and self.program.process.poll() is None:
            if h.find_windows("^%s$" % MAIN_TITLE):
                self.say("disclaimer", "not shown: \"Don't show again\" was answered in an earlier run")
                return True
            boxes = h.find_windows("^%s$" % DISCLAIMER_CAPTION)
            if boxes:
                if self.program.message_texts():  # a driver message shares the caption
                    break
                path = self.shot("disclaimer")
                h.press_keys(boxes[0], "Return")
                self.say("disclaimer", "shown and answered OK (%s)" % path)
                return True
            time.sleep(0.3)
        for text in self.program.message_texts():
            self.say("start-up", "message box: %s" % text)
            boxes = [w for w in h.find_windows(".+") if h.is_dialog_box(w)]
            if boxes:
                h.press_keys(boxes[-1], "Return")
        self.say("start-up", "the program ended before its window came up (code %s)" % self.program.process.poll())
        return False

    def main_window(self):
        self.main = h.wait_for_window("^%s$" % MAIN_TITLE, timeout=30, process=self.program.process)
        time.sleep(3)  # a few monitoring ticks
        c = self.controls()
        path = self.shot("main")
        self.say("window", "up; GPU %s C (%s)" % (c.get(IDC_LBL_GPU_TEMP, {}).get("text", "?"), path))

    def manual_duty(self):
        c = self.controls()
        slider, edit = c.get(IDC_SLIDER_FAN1), c.get(IDC_EDIT_FAN1)
        if not slider or not slider["visible"]:
            self.say("manual duty", "skipped: the window shows no fan-1 slider")
            return False
        before = edit["text"] if edit else ""
        if not slider["enabled"]:
            # A fan under automatic control: a click on its zone hands it to the user;
            # skins without fan zones ("dual") have only the Auto button for it.
            zone = c.get(IDC_ZONE_LEFT)
            h.click_control(zone if zone and zone["visible"] else c[IDC_BTN_AUTO1])
            self.wait_until(lambda: self.controls().get(IDC_SLIDER_FAN1, {}).get("enabled"), 2)
            slider = self.controls().get(IDC_SLIDER_FAN1, slider)
        # Press on the knob's track at 75 % and let go: the slider follows the mouse.
        x, y = slider["x"] + slider["w"] * 3 // 4, slider["y"] + slider["h"] // 2
        h.xdotool("mousemove", "--sync", str(x), str(y))
        h.xdotool("mousedown", "1")
        h.xdotool("mousemove", "--sync", str(x + 1), str(y))
        h.xdotool("mouseup", "1")

        def reacted():
            now = self.controls()
            apply_on = now.get(IDC_BTN_APPLY, {}).get("enabled")
            text = now.get(IDC_EDIT_FAN1, {}).get("text", before)
            return (apply_on, text) if apply_on or text != before else None
        result = self.wait_until(reacted, 3)
        if not result:
            self.say("manual duty", "failed: the slider did not change the duty")
            return False
        path = self.shot("manual-duty")
        self.say("manual duty", "fan 1 slider at %s %% (%s)" % (result[1], path))
        return True

    def apply(self, step="APPLY"):
        button = self.controls().get(IDC_BTN_APPLY)
        if not button or not button["enabled"]:
            self.say(step, "failed: APPLY is not enabled")
            return False
        mark = len(self.journal_lines())
        h.click_control(button)
        duties = self.wait_until(lambda: self.fan1_sets_since(mark), 4)
        if not duties:
            self.say(step, "failed: APPLY sent no fan-1 duty to the card")
            return False
        path = self.shot(step.lower().replace(" ", "-"))
        self.say(step, "the card runs fan 1 at %d %% (%s)" % (duties[-1], path))
        return True

    def smart_fan(self):
        box = self.controls().get(IDC_CHK_SMART_FAN)
        if not box or not box["visible"] or not box["enabled"]:
            self.say("Smart Fan", "skipped: the window shows no Smart Fan box")
            return False
        h.click_control(box, fx=0.1)
        if not self.wait_until(lambda: self.controls().get(IDC_CHK_SMART_FAN, {}).get("checked"), 2):
            self.say("Smart Fan", "failed: the box did not take the click")
            return False
        button = self.controls().get(IDC_BTN_APPLY)
        if not button or not button["enabled"]:
            self.say("Smart Fan", "failed: checked, but APPLY is not enabled to start it")
            return False
        mark = len(self.journal_lines())
        h.click_control(button)
        self.simctl("set", "card0.load=95")
        first = self.wait_until(lambda: self.fan1_sets_since(mark), 4)
        if not first:
            self.say("Smart Fan", "failed: no curve duty reached the card")
            return False
        time.sleep(8)
        duties = self.fan1_sets_since(mark)
        path = self.shot("smart-fan")
        self.say("Smart Fan", "on, load raised to 95 %%: fan 1 followed the curve from %d %% to %d %% over %d ticks (%s)"
                 % (duties[0], duties[-1], len(duties), path))
        return True

    def close(self):
        button = self.controls().get(IDC_BTN_CLOSE)
        if button and button["visible"]:
            h.click_control(button)
            try:
                code = self.program.wait(timeout=10)
                self.say("CLOSE", "the program ended (exit code %d)" % code)
                return code == 0
            except Exception:  # noqa: BLE001 - a CLOSE that does nothing is reported, then Esc
                pass
        h.press_keys(self.main, "Escape")
        code = self.program.wait(timeout=30)
        self.say("CLOSE", "failed: CLOSE did not end the program; ended it with Esc (exit code %d)" % code)
        return False

    def run(self):
        """0 when every step did what it shows, else 1 (the steps say which did not)."""
        try:
            if not self.disclaimer():
                return 1
            self.main_window()
            done = self.manual_duty()
            if done:
                done = self.apply()
            else:
                self.say("APPLY", "skipped: no manual duty to send")
            done = self.smart_fan() and done
            done = self.close() and done
            print(self.simctl("show"))
            return 0 if done else 1
        finally:
            self.program.kill()


if __name__ == "__main__":
    sys.exit(Tour().run())
