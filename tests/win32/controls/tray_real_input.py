#!/usr/bin/python3
"""Real mouse input on the tray icon, through the X server.

With no tray manager on the X display, Wine shows notification-area icons in its
own top-level window "Wine System Tray", one 20-pixel slot per icon from its left
edge. The test starts tray_demo (a main window and the program's tray icon),
right-clicks the icon there, picks "Show" and "Close" from the real menu, closes
the menu with a click outside it, double-clicks the icon, and checks the commands
the demo's main window received (the demo prints them). Then it loses the icon
the way a restarting shell does (another process deletes it), announces a new
taskbar, and checks that the icon is back within a second and works.
Leaves screenshots in the --shots folder.
"""
import argparse
import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no cache files in the source tree
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from real_input_demo import DemoProcess, check, failures  # noqa: E402

TRAY_TITLE = "^Wine System Tray$"
DEMO_TITLE = "^Tray Demo$"
SHOW, CLOSE, SHOW_ICON, MINI = 32771, 32772, 32768, 100
OUTSIDE = (700, 600)  # on no window: away from the tray, its menu and the demo

def xdo(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=20).stdout.strip()


def visible(title):
    return xdo("search", "--onlyvisible", "--name", title) != ""


def wait_visible(title, wanted, timeout):
    """Seconds until the window's visibility is `wanted`, or None."""
    start = time.time()
    while time.time() - start < timeout:
        if visible(title) == wanted:
            return time.time() - start
        time.sleep(0.05)
    return None


def screenshot(args, name):
    subprocess.run(["import", "-window", "root", os.path.join(args.shots, name)], check=False)


class Demo(DemoProcess):
    def __init__(self, args):
        super().__init__([args.wine_run, args.demo])

    def wait_line(self, prefix, timeout=10):
        return super().wait_line(prefix, timeout)

    def fields(self, prefix):
        line = self.wait_line(prefix + " ")
        if line is None:
            raise RuntimeError("the demo printed no '%s' line" % prefix)
        return [int(v) for v in line.split()[1:]]

    def command(self, timeout=5):
        line = self.wait_line("command ", timeout)
        return int(line.split()[1]) if line else None


def icon_point():
    """The centre of the first icon slot of Wine's tray window."""
    if wait_visible(TRAY_TITLE, True, 10) is None:
        raise RuntimeError("Wine's tray window did not appear")
    wid = xdo("search", "--onlyvisible", "--name", TRAY_TITLE).split()[0]
    geometry = dict(line.split("=") for line in xdo("getwindowgeometry", "--shell", wid).splitlines())
    return int(geometry["X"]) + 10, int(geometry["Y"]) + 10


def click(point, button=1, repeat=1):
    xdo("mousemove", "--sync", str(point[0]), str(point[1]),
        "click", "--repeat", str(repeat), "--delay", "80", str(button))


def open_menu(demo):
    """Right-clicks the icon; the menu items' ids and centres."""
    click(icon_point(), button=3)
    items = [demo.fields("item") for _ in range(2)]
    return [(item[1], ((item[2] + item[4]) // 2, (item[3] + item[5]) // 2)) for item in items]


def mini(demo, mini_centre):
    click(mini_centre)
    check(demo.command() == MINI and wait_visible(DEMO_TITLE, False, 5) is not None, "MINI hides the main window")


def menu_show(args, demo, mini_centre):
    # The usual way back: the window was hidden with MINI, the icon is all there is.
    mini(demo, mini_centre)
    items = open_menu(demo)
    check([item[0] for item in items] == [SHOW, CLOSE], "the menu holds Show and Close (%s)" % items)
    time.sleep(0.3)
    screenshot(args, "tray-menu.png")
    click(items[0][1])
    # The menu loop ends before the command that it posted arrives.
    check(demo.wait_line("menu closed") is not None, "the menu closed after the choice")
    check(demo.command() == SHOW, "Show sends WM_COMMAND 32771")
    check(wait_visible(DEMO_TITLE, True, 5) is not None, "the main window is shown again")


def outside_click(args, demo):
    open_menu(demo)
    click(OUTSIDE)
    check(demo.wait_line("menu closed") is not None, "a click outside closes the menu")
    check(demo.command(timeout=1) is None, "a click outside sends no command")


def double_click(args, demo, mini_centre):
    mini(demo, mini_centre)
    click(icon_point(), repeat=2)
    check(demo.command() == SHOW_ICON, "a double-click sends WM_COMMAND 32768")
    check(wait_visible(DEMO_TITLE, True, 5) is not None, "the main window is shown again")


def taskbar_restart(args, demo, mini_centre, tray_hwnd):
    mini(demo, mini_centre)
    deleted = subprocess.run([args.wine_run, args.demo, "--delete", str(tray_hwnd), "1"],
                             capture_output=True, text=True, timeout=30).stdout
    check("deleted 1" in deleted, "another process deleted the icon (%r)" % deleted.strip())
    check(wait_visible(TRAY_TITLE, False, 5) is not None, "Wine's tray window went with its last icon")

    start = time.time()
    sent = subprocess.run([args.wine_run, args.demo, "--broadcast"], capture_output=True, text=True,
                          timeout=30).stdout
    back = wait_visible(TRAY_TITLE, True, 5)
    elapsed = None if back is None else time.time() - start
    check("broadcast 1" in sent, "\"TaskbarCreated\" broadcast to every top-level window")
    check(elapsed is not None and elapsed < 1.0,
          "the icon is back within a second of the broadcast (%s s)" %
          ("never" if elapsed is None else "%.2f" % elapsed))
    screenshot(args, "tray-back.png")

    # A second announcement while the shell holds the icon shows no second one: the
    # tray window's second slot stays empty (one colour).
    subprocess.run([args.wine_run, args.demo, "--broadcast"], capture_output=True, timeout=30)
    time.sleep(0.3)
    wid = xdo("search", "--onlyvisible", "--name", TRAY_TITLE).split()[0]
    shot = os.path.join(args.shots, "tray-window-twice.png")
    subprocess.run(["import", "-window", wid, shot], check=False)
    first, second = (subprocess.run(["convert", shot, "-crop", "20x20+%d+0" % x, "+repage", "-format", "%k",
                                     "info:"], capture_output=True, text=True).stdout.strip() for x in (0, 20))
    check(first not in ("", "1") and second == "1",
          "a second announcement adds no second icon (colours in slots 1 and 2: %s, %s)" % (first, second))

    click(icon_point(), repeat=2)
    check(demo.command() == SHOW_ICON, "a double-click on the icon that came back sends WM_COMMAND 32768")
    check(wait_visible(DEMO_TITLE, True, 5) is not None, "the main window is shown again")


def menu_close(args, demo):
    items = open_menu(demo)
    click(items[1][1])
    check(demo.command() == CLOSE, "Close sends WM_COMMAND 32772")
    check(demo.wait_line("exit") is not None and demo.proc.wait(timeout=20) == 0, "the demo ended")
    check(wait_visible(TRAY_TITLE, False, 5) is not None, "the icon went with the program")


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
    demo = Demo(args)
    try:
        tray_hwnd, _ = demo.fields("tray")
        left, top, right, bottom = demo.fields("mini")
        mini_centre = ((left + right) // 2, (top + bottom) // 2)
        if demo.wait_line("ready") is None:
            raise RuntimeError("the demo did not start")
        for name, scenario in (("menu_show", lambda: menu_show(args, demo, mini_centre)),
                               ("outside_click", lambda: outside_click(args, demo)),
                               ("double_click", lambda: double_click(args, demo, mini_centre)),
                               ("taskbar_restart", lambda: taskbar_restart(args, demo, mini_centre, tray_hwnd)),
                               ("menu_close", lambda: menu_close(args, demo))):
            print("--", name, flush=True)
            scenario()
    except (RuntimeError, subprocess.SubprocessError) as error:
        failures.append(str(error))
        print("FAIL", error, flush=True)
    finally:
        if demo.proc.poll() is None:
            demo.proc.kill()
            demo.proc.wait()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
