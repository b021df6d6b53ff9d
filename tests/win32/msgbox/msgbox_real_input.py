#!/usr/bin/python3
"""Real keyboard and mouse input on the message box, through the X server.

Starts msgbox_demo under Wine, waits for the box, clicks and types with xdotool
and checks the answers, the stored registry value and the clipboard text that
the demo prints. Leaves a screenshot of the box in the --shots folder.
"""
import argparse
import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no cache files in the source tree
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from real_input_demo import DemoProcess, check, failures  # noqa: E402

MODULE = ".\\MsgBoxRealInput"
LINE = "808"
CAPTION = "ZIVIVAREVOV OVA VIDIRAD"
MESSAGE = ("The fans are now under your control.\n"
           "Press OK to go on; tick the box to skip this next time.")
SEPARATOR = "---------------------------\r\n"

class Demo(DemoProcess):
    def __init__(self, args, *extra):
        super().__init__([args.wine_run, args.demo, "--module", MODULE, "--line", LINE, *extra])

    def wait_line(self, prefix, timeout=20):
        return super().wait_line(prefix, timeout)

    def rect(self, name):
        line = self.wait_line(name + " ")
        if line is None:
            raise RuntimeError("the box did not appear (no '%s' line)" % name)
        return [int(v) for v in line.split()[1:]]

    def result(self):
        """answer, stored, owner enabled, clipboard text."""
        line = self.wait_line("answer=")
        clip = self.wait_line("clip=")
        self.proc.wait(timeout=20)
        if line is None or clip is None:
            raise RuntimeError("the demo printed no result")
        fields = dict(f.split("=") for f in line.split())
        hexed = clip[len("clip="):]
        text = "".join(chr(int(hexed[i:i + 4], 16)) for i in range(0, len(hexed), 4))
        return int(fields["answer"], 16), int(fields["stored"], 16), fields["enabled"] == "1", text


def xdo(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True).stdout.strip()


def box_window():
    return xdo("search", "--sync", "--onlyvisible", "--name", "^%s$" % CAPTION).split()[0]


def click_centre(rect):
    left, top, right, bottom = rect
    xdo("mousemove", "--sync", str((left + right) // 2), str((top + bottom) // 2), "click", "1")


def key(wid, *keys):
    # Wine ignores synthetic key events sent to a window: focus it, then type.
    xdo("windowfocus", "--sync", wid)
    time.sleep(0.2)
    xdo("key", *keys)


def clear(args):
    subprocess.run([args.wine_run, args.demo, "--module", MODULE, "--line", LINE, "--clear"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def tick_and_ok(args):
    clear(args)
    demo = Demo(args)
    check_rect, ok_rect = demo.rect("check"), demo.rect("ok")
    wid = box_window()
    time.sleep(0.5)
    subprocess.run(["import", "-window", "root", os.path.join(args.shots, "msgbox.png")], check=False)
    click_centre(check_rect)
    time.sleep(0.3)
    subprocess.run(["import", "-window", wid, os.path.join(args.shots, "msgbox-ticked.png")], check=False)
    click_centre(ok_rect)
    answer, stored, enabled, _ = demo.result()
    check(answer == 0x04000001, "tick + OK answers 0x04000001 (got 0x%08X)" % answer)
    check(stored == 0x04000001, "tick + OK stores 0x04000001 (got 0x%08X)" % stored)
    check(enabled, "owner enabled again after the box")

    start = time.time()
    again = Demo(args)
    answer, stored, _, _ = again.result()
    check(answer == 0x04000001, "next call answers the stored value at once (got 0x%08X)" % answer)
    check(again.wait_line("box ", timeout=0.1) is None and time.time() - start < 15,
          "next call shows no window")


def escape_ticked(args):
    clear(args)
    demo = Demo(args)
    check_rect = demo.rect("check")
    wid = box_window()
    click_centre(check_rect)
    key(wid, "Escape")
    answer, stored, _, _ = demo.result()
    check(answer == 1, "Escape answers 1 (got 0x%08X)" % answer)
    check(stored == 0, "Escape with the tick stores nothing (got 0x%08X)" % stored)


def other_keys_do_not_copy(args):
    demo = Demo(args)
    demo.rect("ok")
    wid = box_window()
    key(wid, "c")
    key(wid, "ctrl+v")
    time.sleep(0.3)
    key(wid, "Escape")
    answer, _, _, text = demo.result()
    check(answer == 1 and text == "", "C alone and Ctrl+V copy nothing (clipboard %r)" % text)


def ctrl_c(args):
    clear(args)
    demo = Demo(args)
    demo.rect("ok")
    wid = box_window()
    key(wid, "ctrl+c")
    time.sleep(0.3)
    key(wid, "Escape")
    _, stored, _, text = demo.result()
    expected = (SEPARATOR + CAPTION + "\r\n" + SEPARATOR + MESSAGE + "\r\n" + SEPARATOR +
                "OK   Don't show again   \r\n" + SEPARATOR)
    check(text == expected, "Ctrl+C puts the text block on the clipboard (got %r)" % text)
    check(stored == 0, "nothing stored")


def disclaimer_look(args):
    """The start-up disclaimer under its real identity: look only, Escape stores nothing.
    Other tests of this prefix may have stored its answer, so forget it first."""
    subprocess.run([args.wine_run, args.demo, "--module", ".\\VantrelZEVOvuZizorevDlg", "--line", "12345",
                    "--clear"], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    demo = Demo(args, "--disclaimer")
    box = demo.rect("box")
    wid = box_window()
    time.sleep(0.5)
    subprocess.run(["import", "-window", wid, os.path.join(args.shots, "disclaimer.png")], check=False)
    key(wid, "Escape")
    answer, stored, _, _ = demo.result()
    check(answer == 1 and stored & 0x07000000 == 0, "disclaimer dismissed with Escape stores nothing")
    check(box[2] - box[0] > 300, "disclaimer box is %d pixels wide" % (box[2] - box[0]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine-run", required=True)
    parser.add_argument("--demo", required=True)
    parser.add_argument("--shots", required=True)
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        print("no DISPLAY: this test needs an X server")
        return 1
    os.makedirs(args.shots, exist_ok=True)
    try:
        for scenario in (tick_and_ok, escape_ticked, other_keys_do_not_copy, ctrl_c, disclaimer_look):
            print("--", scenario.__name__, flush=True)
            scenario(args)
    except (RuntimeError, subprocess.SubprocessError) as error:
        failures.append(str(error))
        print("FAIL", error)
    finally:
        clear(args)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
