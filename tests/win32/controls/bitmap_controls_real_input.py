#!/usr/bin/python3
"""Real mouse and keys on the skinned host dialog and its bitmap sliders.

Starts controls_bitmap_demo under Wine, presses, drags and types with xdotool
and checks what the sliders posted to the dialog (the demo prints every
message), focus and capture (asked through the demo's standard input), the
pixels of the screen and the window's move by a press anywhere. Leaves
screenshots of the states in the --shots folder.

Slider geometry: 100-pixel track, 10-pixel knob, range 30..100, so value v sits
at trunc((v - 30) / 70 * 90) + 5 and pixel x means trunc((x - 5) / 90 * 70 + 30).
"""
import argparse
import os
import re
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no cache files in the source tree
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from real_input_demo import DemoProcess, check, failures  # noqa: E402

SLIDER1, SLIDER2 = 501, 502
BUTTON1 = 521
ROW = 10  # a row of the track away from its edges and the focus rectangle

KNOB = (50, 100, 230)
PRESSED = (250, 150, 30)
FILLED = (40, 170, 70)
EMPTY = (110, 110, 120)
RED = (255, 0, 0)
BODY_AT_300_250 = (39, 45, 55)

def xdo(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True).stdout.strip()


class Demo(DemoProcess):
    def __init__(self, args):
        super().__init__([args.wine_run, args.demo], stdin=True)
        self.layout = {}
        while True:
            line = self.next_line(30)
            if line is None:
                raise RuntimeError("the demo did not come up")
            if line == "ready":
                break
            fields = line.split()
            self.layout[(fields[0], int(fields[1]))] = [int(v) for v in fields[2:]]
        self.wid = xdo("search", "--sync", "--onlyvisible", "--name", "^Controls Host$").split()[0]

    def send(self, command):
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()

    def messages_until_state(self, settle=0.4):
        """Lets pending input arrive, then returns (slider messages since the last
        call, the state fields)."""
        time.sleep(settle)
        self.send("state")
        messages = []
        while True:
            line = self.next_line(20)
            if line is None:
                raise RuntimeError("no state from the demo")
            if line.startswith("state "):
                state = dict(f.split("=") for f in line.split()[1:])
                return messages, state
            if line.startswith(("moving ", "moved ")):
                name, ident, value = line.split()
                messages.append((name, int(ident), int(value)))

    def command(self, command):
        """Sends a command and waits until the demo has carried it out."""
        self.send(command)
        while True:
            line = self.next_line(20)
            if line is None:
                raise RuntimeError("no answer to " + command)
            if line == "ok":
                return
            check(False, "nothing but the answer comes before it: " + line)

    def wait_messages(self, count, timeout=10):
        """Collects slider messages until `count` have come (or the time is up)."""
        messages = []
        end = time.time() + timeout
        while len(messages) < count and time.time() < end:
            line = self.next_line(max(0.1, end - time.time()))
            if line is None:
                break
            if line.startswith(("moving ", "moved ")):
                name, ident, value = line.split()
                messages.append((name, int(ident), int(value)))
        return messages

    def quit(self):
        self.send("quit")
        try:
            self.proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        return self.proc.returncode


def shot(args, name, expected=(), timeout=5):
    """Takes a screenshot, again until every (x, y, colour) of `expected` shows (the
    window paints after the message that the test waited for), and returns its
    path. The caller checks the pixels of the last one."""
    path = os.path.join(args.shots, name + ".png")
    end = time.time() + timeout
    while True:
        subprocess.run(["import", "-window", "root", "-crop", "640x420+0+0", path], check=True)
        if all(pixel(path, x, y) == colour for x, y, colour in expected) or time.time() > end:
            return path
        time.sleep(0.2)


def pixel(path, x, y):
    out = subprocess.run(["convert", path, "-crop", "1x1+%d+%d" % (x, y), "+repage", "-depth", "8", "txt:-"],
                         check=True, capture_output=True, text=True).stdout
    rgb = re.search(r"#([0-9A-Fa-f]{6})", out).group(1)
    return tuple(int(rgb[i:i + 2], 16) for i in (0, 2, 4))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine-run", required=True)
    parser.add_argument("--demo", required=True)
    parser.add_argument("--shots", required=True)
    args = parser.parse_args()
    os.makedirs(args.shots, exist_ok=True)

    demo = Demo(args)
    try:
        run(args, demo)
    finally:
        code = demo.quit()
    check(code == 0, "the demo ended cleanly")
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    return 0


def run(args, demo):
    s1 = demo.layout[("slider", SLIDER1)]
    s2 = demo.layout[("slider", SLIDER2)]
    cx, cy = demo.layout[("client", 0)]

    def at1(x):  # a point on slider 1's track, x in slider pixels
        return str(s1[0] + x), str(s1[1] + ROW)

    # The look as the window comes up: slider 1 at 65 (knob at 50), slider 2
    # disabled (only the empty track), the background's red cut out of the window.
    xdo("windowfocus", "--sync", demo.wid)
    path = shot(args, "1-initial", [(s1[0] + 50, s1[1] + ROW, KNOB), (s2[0] + 30, s2[1] + ROW, EMPTY)])
    check(pixel(path, s1[0] + 50, s1[1] + ROW) == KNOB, "slider 1 shows its knob at 65")
    check(pixel(path, s1[0] + 20, s1[1] + ROW) == FILLED, "slider 1 is filled left of the knob")
    check(pixel(path, s1[0] + 80, s1[1] + ROW) == EMPTY, "slider 1 is empty right of the knob")
    check(all(pixel(path, s2[0] + x, s2[1] + ROW) == EMPTY for x in (2, 30, 50, 97)),
          "the disabled slider 2 shows only the empty track")
    check(pixel(path, cx + 300, cy + 250) == BODY_AT_300_250, "the background is painted")
    check(pixel(path, cx + 420, cy + 200) != RED and pixel(path, cx + 1, cy + 1) != RED,
          "the background's red is cut out of the window (hole and corner)")

    # A real press on the track away from the knob: the knob jumps under the
    # pointer at once, the release reports the value.
    xdo("mousemove", "--sync", *at1(80), "mousedown", "1")
    got = demo.wait_messages(1)
    check(got == [("moving", SLIDER1, 88)], "a press on the track moves the knob there: %s" % got)
    path = shot(args, "2-pressed", [(s1[0] + 79, s1[1] + ROW, PRESSED)])
    check(pixel(path, s1[0] + 79, s1[1] + ROW) == PRESSED, "the pressed knob is drawn at the press")
    _, state = demo.messages_until_state()
    check(state["capture"] == str(SLIDER1) and state["focus"] == str(SLIDER1),
          "the pressed slider has the capture and the focus: %s" % state)
    xdo("mouseup", "1")
    got = demo.wait_messages(1)
    check(got == [("moved", SLIDER1, 88)], "the release posts the value: %s" % got)

    # A drag that grabs the knob 3 pixels right of its centre (79) keeps it there.
    xdo("mousemove", "--sync", *at1(82), "mousedown", "1")
    got, _ = demo.messages_until_state()
    check(got == [], "a press on the knob does not move it: %s" % got)
    xdo("mousemove", "--sync", *at1(32))  # centre at 29: trunc(24 / 90 * 70 + 30) = 48
    got = demo.wait_messages(1)
    check(got[-1:] == [("moving", SLIDER1, 48)], "dragging keeps the grab offset: %s" % got)
    # Beyond both ends: the value stops at the range's limits.
    xdo("mousemove", "--sync", "0", str(s1[1] + ROW))  # the screen's edge, left of the track
    got = demo.wait_messages(1)
    check(got[-1:] == [("moving", SLIDER1, 30)], "dragging past the left end gives 30: %s" % got)
    xdo("mousemove", "--sync", str(s1[0] + 300), str(s1[1] + 40))
    got = demo.wait_messages(1)
    check(got[-1:] == [("moving", SLIDER1, 100)], "dragging past the right end gives 100: %s" % got)
    path = shot(args, "3-dragged-to-the-end", [(s1[0] + 95, s1[1] + ROW, PRESSED)])
    check(pixel(path, s1[0] + 95, s1[1] + ROW) == PRESSED, "the pressed knob sits at the end of the travel")
    xdo("mouseup", "1")
    got, state = demo.messages_until_state()
    check(got == [("moved", SLIDER1, 100)] and state["capture"] == "none" and state["dragging1"] == "0",
          "the release ends the drag: %s %s" % (got, state))

    # Keys, with the focus that the press gave the slider.
    for key, value in (("End", 100), ("Prior", 80), ("Home", 30), ("Right", 31), ("Left", 30), ("Left", 30),
                       ("Up", 30), ("Down", 31)):
        xdo("key", key)
        got = demo.wait_messages(1)
        check(got == [("moved", SLIDER1, value)], "key %s gives %d and posts it: %s" % (key, value, got))
    demo.command("set %d 95" % SLIDER1)
    xdo("key", "Next")
    got = demo.wait_messages(1)
    check(got == [("moved", SLIDER1, 100)], "Page Down at 95 gives 100 and still posts: %s" % got)
    path = shot(args, "4-focused-after-keys", [(s1[0] + 95, s1[1] + ROW, KNOB)])
    check(pixel(path, s1[0] + 95, s1[1] + ROW) == KNOB, "the knob is at 100 after the keys")
    xdo("key", "Tab")
    _, state = demo.messages_until_state()
    check(state["focus"] == str(BUTTON1), "Tab moves the focus on to the next control: %s" % state)

    # The disabled slider ignores a real click and keys entirely.
    xdo("mousemove", "--sync", str(s2[0] + 70), str(s2[1] + ROW), "click", "1")
    got, state = demo.messages_until_state()
    check(got == [] and state["focus"] == str(BUTTON1) and state["capture"] == "none" and state["value2"] == "50",
          "a click on the disabled slider: no message, focus or capture: %s %s" % (got, state))
    demo.command("focus %d" % SLIDER2)
    xdo("key", "End")
    xdo("key", "Next")
    got, state = demo.messages_until_state()
    check(got == [] and state["value2"] == "50", "the disabled slider ignores keys: %s %s" % (got, state))

    # Disabling during a drag ends it without a message.
    xdo("mousemove", "--sync", *at1(50), "mousedown", "1")
    got = demo.wait_messages(1)
    check(got == [("moving", SLIDER1, 65)], "a press at the middle gives 65: %s" % got)
    demo.command("enable %d 0" % SLIDER1)
    _, state = demo.messages_until_state()
    check(state["capture"] == "none" and state["dragging1"] == "0", "disabling drops the capture: %s" % state)
    xdo("mousemove", "--sync", *at1(90))
    xdo("mouseup", "1")
    path = shot(args, "5-both-disabled", [(s1[0] + 50, s1[1] + ROW, EMPTY)])
    got, state = demo.messages_until_state()
    check(got == [] and state["value1"] == "65", "nothing follows the disabling: %s %s" % (got, state))
    check(all(pixel(path, s1[0] + x, s1[1] + ROW) == EMPTY for x in (2, 30, 50, 97)),
          "the disabled slider 1 shows only the empty track")
    demo.command("enable %d 1" % SLIDER1)

    # A press anywhere on the background moves the window with the pointer.
    window = demo.layout[("window", 0)]
    xdo("mousemove", "--sync", str(cx + 300), str(cy + 250), "mousedown", "1")
    time.sleep(0.3)
    xdo("mousemove", "--sync", str(cx + 340), str(cy + 280))
    time.sleep(0.3)
    xdo("mouseup", "1")
    got, state = demo.messages_until_state()
    check(state["window"] == "%d,%d" % (window[0] + 40, window[1] + 30),
          "dragging the background moves the window by (40, 30): %s" % state)
    check(got == [], "moving the window posts no slider message: %s" % got)
    path = shot(args, "6-moved", [(s1[0] + 40 + 50, s1[1] + 30 + ROW, KNOB)])
    check(pixel(path, s1[0] + 40 + 50, s1[1] + 30 + ROW) == KNOB, "the moved window shows slider 1 at 65")


if __name__ == "__main__":
    sys.exit(main())
