"""End-to-end harness: runs the real program under Wine on an X display, with a chosen
registry, Support.cfg and reported graphics adapter; finds its windows with xdotool,
clicks and types, takes screenshots and reads what its message boxes said.

The simulated card's driver libraries are installed in the prefix's system folder,
where a graphics driver puts them (scripts/driver-libraries.sh); a test takes them out
for a machine without the driver with `driver_libraries_removed()`.

Environment (set by CTest or by scripts/test.sh):
  VANTREL_WINEPREFIX  the private Wine prefix
  VANTREL_BIN_DIR     folder of VantrelZEVOvuZizorev.exe
  VANTREL_STANDINS    folder of the simulated driver libraries and device tools as built
  VANTREL_E2E_WORK    scratch folder for work directories and screenshots
  VANTREL_E2E_DIALOG_PROBE  the tool that reads the program's controls from outside
                      (tests/e2e/DialogProbe.cpp)
  DISPLAY             the X display (Xvfb)
"""

import contextlib
import os
import re
import shutil
import subprocess
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
EXE_NAME = "VantrelZEVOvuZizorev.exe"
VANTREL_KEY = r"HKLM\Software\Vantrel\ZEVOvuZizorev"
DIRECT3D_KEY = r"HKCU\Software\Wine\Direct3D"
DRIVER_LIBRARIES = ("atiadlxx.dll", "atiadlxy.dll", "nvapi.dll")


def unix_to_wine_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def wine_env(extra=None):
    """Environment for a Wine process in the private prefix (never ~/.wine). No
    WINEPATH unless `extra` sets one: libraries never come from a search path."""
    env = dict(os.environ)
    prefix = env.get("VANTREL_WINEPREFIX")
    if not prefix:
        raise RuntimeError("VANTREL_WINEPREFIX is not set")
    env["WINEPREFIX"] = prefix
    env["WINEARCH"] = "win32"
    env["WINEDLLOVERRIDES"] = "mscoree,mshtml=;winedbg.exe=d;nvapi,atiadlxx,atiadlxy=n"
    env.setdefault("WINEDEBUG", "-all")
    env.pop("WINEPATH", None)
    if extra:
        env.update(extra)
    return env


def wine(*args, check=True, timeout=60, env=None):
    result = subprocess.run(["wine", *args], env=env or wine_env(), stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
    if check and result.returncode != 0:
        raise RuntimeError("wine %s failed (%d): %s" % (" ".join(args), result.returncode,
                                                         result.stderr.decode(errors="replace")))
    return result


# ---------------------------------------------------------------- registry

def reg_set(key, name, kind, data):
    wine("reg", "add", key, "/v", name, "/t", kind, "/d", str(data), "/f")


def reg_delete_value(key, name):
    wine("reg", "delete", key, "/v", name, "/f", check=False)


def reg_delete_key(key):
    wine("reg", "delete", key, "/f", check=False)


def reg_query(key, name):
    """The value's data as text, or None when it is missing."""
    result = wine("reg", "query", key, "/v", name, check=False)
    if result.returncode != 0:
        return None
    for line in result.stdout.decode(errors="replace").splitlines():
        parts = line.strip().split(None, 2)
        if len(parts) >= 2 and parts[0].lower() == name.lower() and parts[1].startswith("REG_"):
            return parts[2].strip() if len(parts) == 3 else ""
    return None


def set_work_dir(path):
    """Points the program at a work directory (a Unix path), or removes WorkDir (None).
    A Windows-form text can be given with raw=True semantics by passing a str that
    starts with a drive letter."""
    if path is None:
        reg_delete_value(VANTREL_KEY, "WorkDir")
    elif re.match(r"^[A-Za-z]:", path):
        reg_set(VANTREL_KEY, "WorkDir", "REG_SZ", path)
    else:
        reg_set(VANTREL_KEY, "WorkDir", "REG_SZ", unix_to_wine_path(path))


def set_reported_adapter(vendor_id, device_id):
    """Chooses the PCI ids that WMI's Win32_VideoController reports (ids Wine knows)."""
    reg_set(DIRECT3D_KEY, "VideoPciVendorID", "REG_DWORD", "0x%04x" % vendor_id)
    reg_set(DIRECT3D_KEY, "VideoPciDeviceID", "REG_DWORD", "0x%04x" % device_id)


def adapter_key(vendor_id, device_id):
    """The AdapterKey the program builds for a card reported through Wine's WMI (Wine
    always reports a zero subsystem)."""
    return "%04X_%04X_0000_0000" % (vendor_id, device_id)


# ---------------------------------------------------------------- files

def work_area(name):
    base = os.environ.get("VANTREL_E2E_WORK") or os.path.join(ROOT, "build", "e2e-work")
    path = os.path.join(base, name)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def support_section(key, skin="red", pn="N/A"):
    """A Support.cfg section that configures the card `key` with every curve."""
    return ("[%s]\r\nPN=%s\r\nName=Test card\r\nSkin=%s\r\n"
            "Curve=40/30;60/45;75/70;85/100\r\nSmartOne=40/30;60/45;75/70;85/100\r\n"
            "SmartTwo=40/30;60/45;75/70;85/100\r\n" % (key, pn, skin))


def write_support_cfg(work_dir, text, encoding="utf-8"):
    with open(os.path.join(work_dir, "Support.cfg"), "wb") as f:
        f.write(text.encode(encoding) if isinstance(text, str) else text)


# ---------------------------------------------------------------- driver libraries

_libraries_state = None  # None: not checked yet; "installed"; "removed" on purpose


def system_folder():
    """The prefix's system folder (Unix path), where the driver libraries belong."""
    return os.path.join(os.environ["VANTREL_WINEPREFIX"], "drive_c", "windows", "system32")


def _driver_libraries(action):
    script = os.path.join(ROOT, "scripts", "driver-libraries.sh")
    args = [os.environ["VANTREL_WINEPREFIX"]]
    if action == "install":
        args.append(os.environ["VANTREL_STANDINS"])
    subprocess.run(["bash", script, action, *args], check=True, timeout=60)


def install_driver_libraries():
    """Puts the simulated card's libraries into the system folder (only those that are
    missing or changed)."""
    global _libraries_state
    _driver_libraries("install")
    _libraries_state = "installed"


@contextlib.contextmanager
def driver_libraries_removed():
    """A machine without the graphics driver for the duration: the libraries are taken
    out of the system folder and installed again afterwards."""
    global _libraries_state
    _driver_libraries("remove")
    _libraries_state = "removed"
    try:
        yield
    finally:
        install_driver_libraries()


# ---------------------------------------------------------------- X and windows

def xdotool(*args, check=True, timeout=30):
    result = subprocess.run(["xdotool", *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            timeout=timeout)
    if check and result.returncode != 0:
        raise RuntimeError("xdotool %s failed: %s" % (" ".join(args), result.stderr.decode()))
    return result.stdout.decode().split()


def find_windows(title_regex, visible=True):
    args = ["search"]
    if visible:
        args.append("--onlyvisible")
    args += ["--name", title_regex]
    return xdotool(*args, check=False)


def wait_for_window(title_regex, timeout=30.0, process=None):
    """Window id of the first visible window whose title matches; raises on time-out
    or when `process` ends first."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        ids = find_windows(title_regex)
        if ids:
            return ids[0]
        if process is not None and process.poll() is not None:
            raise RuntimeError("program ended (code %s) before a window %r appeared"
                               % (process.returncode, title_regex))
        time.sleep(0.2)
    raise TimeoutError("no window %r within %.0f s" % (title_regex, timeout))


def window_geometry(wid):
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", wid], stdout=subprocess.PIPE,
                         check=True).stdout.decode()
    values = dict(line.split("=", 1) for line in out.split() if "=" in line)
    return {k: int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT")}


def press_keys(wid, *keys):
    """Real key presses into the window (synthetic events to a window are ignored by
    Wine, so focus it first)."""
    xdotool("windowactivate", "--sync", wid, check=False)
    xdotool("windowfocus", "--sync", wid, check=False)
    time.sleep(0.1)
    xdotool("key", *keys)


def mouse_location():
    out = subprocess.run(["xdotool", "getmouselocation", "--shell"], stdout=subprocess.PIPE).stdout.decode()
    values = dict(line.split("=", 1) for line in out.split() if "=" in line)
    return int(values.get("X", -1)), int(values.get("Y", -1))


def click(x, y):
    # A synchronous move to where the pointer already is waits for a motion that
    # never comes (15 s).
    if mouse_location() != (x, y):
        xdotool("mousemove", "--sync", str(x), str(y))
    xdotool("click", "1")


def click_in_window(wid, x, y):
    g = window_geometry(wid)
    click(g["X"] + x, g["Y"] + y)


def screenshot(path, wid=None):
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    subprocess.run(["import", "-window", wid or "root", path], check=True, timeout=30)
    return path


def pixel(path, x, y):
    out = subprocess.run(["convert", path, "-format", "%%[pixel:p{%d,%d}]" % (x, y), "info:"],
                         stdout=subprocess.PIPE, check=True).stdout.decode()
    return out.strip()


class Image:
    """Raw 8-bit RGB pixels of a picture file, or of a rectangle (x, y, w, h) of one."""

    def __init__(self, path, rect=None):
        args = ["convert", path]
        if rect:
            args += ["-crop", "%dx%d+%d+%d" % (rect[2], rect[3], rect[0], rect[1]), "+repage"]
        ppm = subprocess.run(args + ["-depth", "8", "ppm:-"], stdout=subprocess.PIPE, check=True).stdout
        # The header ends with exactly one blank; the pixels may start with any byte.
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", ppm)
        self.width, self.height = int(header.group(1)), int(header.group(2))
        self.data = ppm[header.end():]
        if len(self.data) != 3 * self.width * self.height:
            raise RuntimeError("short image read from %s" % path)

    def at(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.data[i:i + 3])


_skin_pictures = {}


def skin_picture(name):
    """A skin bitmap as built ("skin180.bmp"), read once."""
    if name not in _skin_pictures:
        _skin_pictures[name] = Image(os.path.join(os.environ["VANTREL_ART_DIR"], name))
    return _skin_pictures[name]


TRANSPARENT = (255, 0, 0)


def picture_mismatches(seen, pic, skip=(), enough=None):
    """Pixels where the window image `seen` does not show picture `pic`, leaving out
    the client rectangles `skip` (controls that paint themselves); where the picture
    is pure red the window must be see-through (anything but that red). Counting
    stops past `enough`. A window of another size matches nowhere."""
    if (seen.width, seen.height) != (pic.width, pic.height):
        return pic.width * pic.height
    count = 0
    for y in range(pic.height):
        cuts = sorted((x, x + w) for x, top, w, hh in skip if top <= y < top + hh)
        start = 0
        for a, b in cuts + [(pic.width, pic.width)]:
            if a > start:
                lo, hi = 3 * (y * pic.width + start), 3 * (y * pic.width + a)
                if seen.data[lo:hi] != pic.data[lo:hi]:
                    for x in range(start, a):
                        want, got = pic.at(x, y), seen.at(x, y)
                        if (got == TRANSPARENT) if want == TRANSPARENT else (got != want):
                            count += 1
            start = max(start, b)
        if enough is not None and count > enough:
            break
    return count


def look(window, name):
    """The main window at one moment: its controls by id, each with its client
    rectangle as "rect", and an Image of the window (the screenshot is kept as
    `name`)."""
    controls = window.controls()
    ox, oy = controls[0]["x"], controls[0]["y"]
    for c in controls.values():
        c["rect"] = (c["x"] - ox, c["y"] - oy, c["w"], c["h"])
    shot = window.screenshot(name)
    return controls, Image(shot, (ox, oy, controls[0]["w"], controls[0]["h"]))


def painted_rects(controls):
    """Client rectangles of the visible controls that paint over the background (the
    click zones are see-through)."""
    return [c["rect"] for cid, c in controls.items()
            if cid and c["visible"] and cid not in (ZONE_LEFT, ZONE_RIGHT, ZONE_CENTRE)]


# ---------------------------------------------------------------- the program

class Program:
    """One run of the real program. Message-box texts are read from Wine's msgbox
    trace, which prints the text of every system message box."""

    def __init__(self, extra_env=None, exe_dir=None, trace=(), exe_name=EXE_NAME, cwd=None):
        if _libraries_state is None:
            install_driver_libraries()
        bin_dir = exe_dir or os.environ["VANTREL_BIN_DIR"]
        self.exe = os.path.join(bin_dir, exe_name)
        env = wine_env(extra_env)
        env["WINEDEBUG"] = ",".join(["-all", "trace+msgbox"] + ["trace+" + c for c in trace])
        self.log_path = os.path.join(work_area_root(), "program-%d-%d.log" % (os.getpid(), id(self)))
        self._log = open(self.log_path, "wb")
        self._messages_seen = 0
        self.process = subprocess.Popen(["wine", self.exe], env=env, stdin=subprocess.DEVNULL,
                                        stdout=self._log, stderr=subprocess.STDOUT, cwd=cwd)

    def log(self):
        if not self._log.closed:
            self._log.flush()
        with open(self.log_path, "rb") as f:
            return f.read().decode("utf-8", errors="replace")

    def message_texts(self):
        """Texts of the message boxes shown so far, in order."""
        texts = []
        for match in re.finditer(r'MSGBOX_OnInit L"((?:[^"\\]|\\.)*)"', self.log()):
            texts.append(decode_wine_string(match.group(1)))
        return texts

    def wait_for_message(self, timeout=30.0):
        """Waits for the program's next message box (the first one not returned by an
        earlier call) to be on screen; returns (window id, text)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            texts = self.message_texts()
            if len(texts) > self._messages_seen:
                boxes = [w for w in find_windows(".+") if is_dialog_box(w)]
                if boxes:
                    text = texts[self._messages_seen]
                    self._messages_seen += 1
                    return boxes[-1], text
            if self.process.poll() is not None:
                raise RuntimeError("program ended (code %s) without a message box: %s"
                                   % (self.process.returncode, self.log()))
            time.sleep(0.2)
        raise TimeoutError("no message box within %.0f s" % timeout)

    def wait(self, timeout=30.0):
        try:
            return self.process.wait(timeout=timeout)
        finally:
            self._log.flush()

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self._log.close()


def work_area_root():
    base = os.environ.get("VANTREL_E2E_WORK") or os.path.join(ROOT, "build", "e2e-work")
    os.makedirs(base, exist_ok=True)
    return base


def decode_wine_string(text):
    """Undoes the escapes of Wine's debug string printer: \\n, \\t, \\r, \\\\, \\",
    and \\ followed by four hex digits for any other character outside ASCII."""
    simple = {"n": "\n", "t": "\t", "r": "\r"}

    def repl(m):
        s = m.group(1)
        if len(s) == 4:
            return chr(int(s, 16))
        return simple.get(s, s)
    return re.sub(r"\\([0-9a-fA-F]{4}|.)", repl, text)


def is_dialog_box(wid):
    """A message box is a small top-level window; the program's main window is the
    only other candidate and carries the title "Vantrel Fan Control"."""
    name = subprocess.run(["xdotool", "getwindowname", wid], stdout=subprocess.PIPE).stdout.decode().strip()
    return name not in ("", "Vantrel Fan Control", "Default IME")


def loaded_libraries(log):
    """The files Wine's loaddll trace (trace=("loaddll",)) reports as loaded, as
    Windows paths in load order."""
    return [decode_wine_string(m.group(1)) for m in re.finditer(r'Loaded L"((?:[^"\\]|\\.)*)" at', log)]


def window_name(wid):
    return subprocess.run(["xdotool", "getwindowname", wid], stdout=subprocess.PIPE).stdout.decode().strip()


def wineserver_wait():
    subprocess.run(["wineserver", "-w"], env=wine_env(), timeout=60)


# ---------------------------------------------------------------- the simulated card

class SimCard:
    """The simulated machine of one test: its scenario, state and journal files live in
    the test's work area; `env()` points the stand-ins and the state tool at them."""

    def __init__(self, work_dir, scenario_text):
        self.scenario = os.path.join(work_dir, "scenario.ini")
        self.state = os.path.join(work_dir, "scenario.state")
        self.journal = os.path.join(work_dir, "scenario.journal")
        with open(self.scenario, "w") as f:
            f.write(scenario_text)
        for path in (self.state, self.journal):
            if os.path.exists(path):
                os.remove(path)

    def env(self):
        return {"VANTREL_SIM_SCENARIO": unix_to_wine_path(self.scenario),
                "VANTREL_SIM_STATE": unix_to_wine_path(self.state),
                "VANTREL_SIM_JOURNAL": unix_to_wine_path(self.journal)}

    def clear_journal(self):
        if os.path.exists(self.journal):
            os.remove(self.journal)

    def journal_lines(self):
        if not os.path.exists(self.journal):
            return []
        with open(self.journal, encoding="ascii", errors="replace") as f:
            return [line.rstrip("\r\n") for line in f if line.strip()]

    def calls(self, library=None, skip=("load", "nvapi_QueryInterface")):
        """The journal as (library, call, fields) with the fields as a dict; lines of
        loading and interface look-ups are left out unless asked for."""
        result = []
        for line in self.journal_lines():
            lib, call, *rest = line.split()
            if library and lib != library:
                continue
            if call in skip:
                continue
            result.append((lib, call, dict(f.split("=", 1) for f in rest if "=" in f)))
        return result

    def simctl(self, *args):
        tool = os.path.join(os.environ["VANTREL_STANDINS"], "vantrel-simctl.exe")
        return wine(tool, *args, env=wine_env(self.env())).stdout.decode(errors="replace")

    def mark(self):
        """A position in the journal: calls after it are `calls(since=mark)`."""
        return len(self.journal_lines())

    def calls_since(self, mark, library=None, skip=("load", "nvapi_QueryInterface")):
        lines = self.journal_lines()[mark:]
        result = []
        for line in lines:
            lib, call, *rest = line.split()
            if (library and lib != library) or call in skip:
                continue
            result.append((lib, call, dict(f.split("=", 1) for f in rest if "=" in f)))
        return result

    def wait_for_calls(self, mark, predicate, timeout=15.0, library=None):
        """Waits until predicate(calls since mark) is true; returns those calls."""
        deadline = time.monotonic() + timeout
        while True:
            calls = self.calls_since(mark, library)
            if predicate(calls):
                return calls
            if time.monotonic() > deadline:
                raise TimeoutError("journal condition not met within %.0f s; calls: %s"
                                   % (timeout, [c for _, c, _ in calls][-40:]))
            time.sleep(0.1)

    def wait_started(self, timeout=30.0):
        """Waits for the program's first monitoring tick (its only read of the board
        temperature register): the start-up, with the configured curve programmed,
        is over and the timers run. Returns the journal position after it."""
        def board_read(calls):
            return any(t[:2] == ("read", 0x02) for t in controller_transfers(calls))
        self.wait_for_calls(0, board_read, timeout=timeout)
        return self.mark()

    def install_device_tools(self, work_dir):
        """The device-restart tool in the work directory, where the program runs it."""
        for name in ("devcon86.exe", "devcon64.exe"):
            shutil.copy(os.path.join(os.environ["VANTREL_STANDINS"], name), os.path.join(work_dir, name))

    def card_state(self):
        """`vantrel-simctl show` as {card: {first word: rest of the line}}, e.g.
        state["card0"]["fan1"] == "auto 40 % 1280 rpm" and state["card0"]["curve"] ==
        "40/77 55/115 70/178 85/255 (C/duty)"."""
        return parse_sim_show(self.simctl("show"))


# ---------------------------------------------------------------- reading windows from outside

def tools_dir():
    """Folder of the window probe, its GDI-count hook and the bare dialog."""
    return os.environ.get("VANTREL_TOOLS") or os.path.join(os.path.dirname(os.environ["VANTREL_BIN_DIR"]), "tools")


def window_controls(title, env=None):
    """The child controls of the visible top-level window `title`, by control id:
    {id: {"class", "x", "y", "w", "h" (screen pixels), "visible", "enabled",
    "checked", "text"}}; id 0 is the window itself. Empty when it is not there."""
    result = wine(os.path.join(tools_dir(), "vantrel-winprobe.exe"), "controls", title, check=False, env=env)
    controls = {}
    for line in result.stdout.decode(errors="replace").splitlines():
        fields = dict(f.split("=", 1) for f in line.split() if "=" in f)
        if "id" not in fields:
            continue
        info = {k: int(fields[k]) for k in ("x", "y", "w", "h", "visible", "enabled", "checked")}
        info["class"] = fields["class"]
        info["text"] = decode_percent(fields.get("text", ""))
        controls[int(fields["id"])] = info
    return controls


def decode_percent(text):
    return re.sub(rb"%([0-9A-F]{2})", lambda m: bytes([int(m.group(1), 16)]),
                  text.encode()).decode("utf-8", errors="replace")


def gdi_free_slots(title, env=None):
    """Free slots of the GDI table in the process of window `title`, counted inside it
    (tests/e2e/GdiCountHook.cpp); None when the count did not come back."""
    result = wine(os.path.join(tools_dir(), "vantrel-winprobe.exe"), "gdi", title,
                  unix_to_wine_path(os.path.join(tools_dir(), "vantrel-gdicount.dll")), check=False, env=env)
    match = re.search(r"free=(\d+)", result.stdout.decode(errors="replace"))
    return int(match.group(1)) if match else None


def click_control(control, fx=0.5, fy=0.5):
    """A real click at a fraction of a control's rectangle (from window_controls)."""
    click(control["x"] + int(control["w"] * fx), control["y"] + int(control["h"] * fy))


def parse_sim_show(text):
    cards, current = {}, None
    for raw in text.splitlines():
        words = raw.split()
        if not words:
            continue
        if not raw.startswith((" ", "\t")):
            current = words[0] if words[0].startswith("card") else None
            if current:
                cards[current] = {"header": " ".join(words[1:])}
        elif current is not None:
            cards[current][words[0]] = " ".join(words[1:])
    return cards


# ---------------------------------------------------------------- controller transfers

def controller_transfers(calls):
    """(action, register, data) of every fan-controller transfer in `calls`, in order;
    data is None for a read that failed."""
    out = []
    for _, call, f in calls:
        if call == "ADL_Display_WriteAndReadI2C":
            out.append((f["action"], int(f["offset"], 16), int(f["data"], 16) if "data" in f else None))
        elif call in ("NvAPI_I2CRead", "NvAPI_I2CWrite"):
            action = "read" if call == "NvAPI_I2CRead" else "write"
            out.append((action, int(f["register"], 16), int(f["data"], 16) if "data" in f else None))
    return out


# ---------------------------------------------------------------- the main window

MAIN_TITLE = "Vantrel Fan Control"

# Control ids of the main window.
MINI, CLOSE = 1000, 1001
GPU_TEMP, DUTY_LEFT, DUTY_RIGHT, DUTY_CENTRE = 1002, 1003, 1004, 1005
EDIT_FAN1, EDIT_FAN2 = 1010, 1011
RESET, APPLY = 1012, 1013
SLIDER_FAN1, SLIDER_FAN2 = 1014, 1015
AUTO1, AUTO2 = 1017, 1018
ZONE_LEFT, ZONE_RIGHT, ZONE_CENTRE = 1021, 1022, 1023
SMART_FAN = 1024

WM_QUERYENDSESSION = 0x0011
WM_COMMAND = 0x0111
WM_POWERBROADCAST = 0x0218
PBT_APMRESUMESUSPEND = 7


def dialog_probe(*args, check=True):
    """Runs tests/e2e/DialogProbe.cpp's tool; its standard output as text."""
    result = wine(os.environ["VANTREL_E2E_DIALOG_PROBE"], *[str(a) for a in args], check=check)
    return result.stdout.decode(errors="replace")


_disclaimer_value = None


def skip_disclaimer():
    """Stores the disclaimer's "Don't show again" answer, as a user who ticked it once."""
    import json
    global _disclaimer_value
    if _disclaimer_value is None:
        _disclaimer_value = json.loads(dialog_probe("disclaimer-value").strip())
    reg_set(VANTREL_KEY, _disclaimer_value, "REG_DWORD", "0x04000001")


def start_on_simulated_card(name, pci, scenario, support_cfg_text, device_tools=False, env=None, trace=()):
    """A fresh work directory with Support.cfg (and the device tools), the disclaimer
    answered long ago, WMI reporting `pci`, and the program started on the simulated
    card of `scenario` (with Wine's `trace` channels in its log). Returns (sim,
    program); the caller kills the program."""
    work = work_area(name)
    reg_delete_key(VANTREL_KEY)
    set_work_dir(work)
    set_reported_adapter(*pci)
    write_support_cfg(work, support_cfg_text)
    skip_disclaimer()
    sim = SimCard(work, scenario)
    if device_tools:
        sim.install_device_tools(work)
    program = Program(extra_env=dict(sim.env(), **(env or {})), trace=trace)
    return sim, program


def split_at(calls, starts):
    """Splits `calls` into runs that each begin with a call named in `starts` (the
    temperature read that opens every tick); calls before the first are dropped."""
    runs = []
    for call in calls:
        if call[1] in starts:
            runs.append([call])
        elif runs:
            runs[-1].append(call)
    return runs


class MainWindow:
    """The program's main window seen from outside: its controls as Win32 reports them
    (read by the probe tool, so tests never depend on where a skin puts a control),
    clicked and typed into with real input."""

    def __init__(self, program, timeout=40):
        self.program = program
        self.wid = wait_for_window("^%s$" % MAIN_TITLE, timeout=timeout, process=program.process)

    def controls(self):
        import json
        out = dialog_probe("controls", MAIN_TITLE)
        return {c["id"]: c for c in (json.loads(line) for line in out.splitlines() if line.strip())}

    def control(self, cid):
        return self.controls()[cid]

    def text(self, cid):
        return self.control(cid)["text"]

    def click(self, cid):
        """A real click in the middle of the control."""
        c = self.control(cid)
        if not c["visible"]:
            raise AssertionError("control %d is not visible: %r" % (cid, c))
        click(c["x"] + c["w"] // 2, c["y"] + c["h"] // 2)
        time.sleep(0.2)

    def keys(self, *keys):
        """Real key presses into the window's focused control."""
        xdotool("key", "--delay", "30", *keys)
        time.sleep(0.2)

    def focus(self):
        xdotool("windowactivate", "--sync", self.wid, check=False)
        xdotool("windowfocus", "--sync", self.wid, check=False)
        time.sleep(0.1)

    def type_duty(self, edit, text):
        """Clicks into an edit box (which empties itself for fresh typing) and types."""
        self.click(edit)
        xdotool("type", "--delay", "60", text)
        time.sleep(0.2)

    def make_manual(self, fan):
        """Switches a fan to manual with its Auto button when it is automatic (its
        edit box disabled)."""
        edit, auto = (EDIT_FAN1, AUTO1) if fan == 1 else (EDIT_FAN2, AUTO2)
        if not self.control(edit)["enabled"]:
            self.click(auto)
        if not self.control(edit)["enabled"]:
            raise AssertionError("fan %d did not become manual" % fan)

    def send(self, message, wparam=0, lparam=0):
        return int(dialog_probe("send", MAIN_TITLE, message, wparam, lparam).strip())

    def post(self, message, wparam=0, lparam=0):
        return dialog_probe("post", MAIN_TITLE, message, wparam, lparam)

    def screenshot(self, name):
        return screenshot(os.path.join(work_area_root(), "shots", name + ".png"))

    # ---------------------------------------------------------------- the tray icon
    TRAY_TITLE = "^Wine System Tray$"
    TRAY_ITEMS = {"Show": 32771, "Close": 32772}

    def tray_command(self, item):
        """Chooses "Show" or "Close" from the tray icon's menu: a real right-click on
        the icon in Wine's tray window and a real click on the menu entry. Without an
        icon (the program created none) the entry's command is posted to the window
        instead. Returns which of the two happened."""
        trays = find_windows(self.TRAY_TITLE)
        if not trays:
            self.post(WM_COMMAND, self.TRAY_ITEMS[item], 0)
            time.sleep(0.5)
            return "no icon shown: %s posted as WM_COMMAND %d" % (item, self.TRAY_ITEMS[item])
        g = window_geometry(trays[0])
        before = set(all_visible_windows())
        xdotool("mousemove", "--sync", str(g["X"] + 10), str(g["Y"] + 10))
        xdotool("click", "3")
        menu = None
        deadline = time.monotonic() + 5
        while menu is None and time.monotonic() < deadline:
            new = [w for w in all_visible_windows() if w not in before]
            menu = new[0] if new else None
            time.sleep(0.1)
        if menu is None:
            raise AssertionError("the tray icon's menu did not open")
        m = window_geometry(menu)
        # Two entries of equal height, "Show" above "Close".
        row = 0 if item == "Show" else 1
        click(m["X"] + m["WIDTH"] // 2, m["Y"] + m["HEIGHT"] * (2 * row + 1) // 4)
        time.sleep(0.5)
        return "real right-click on the icon, %s clicked in its menu" % item


    def tray_double_click(self):
        """A real double-click on the tray icon (command 32768), or that command posted
        when the program shows no icon. Returns which of the two happened."""
        trays = find_windows(self.TRAY_TITLE)
        if not trays:
            self.post(WM_COMMAND, 32768, 0)
            time.sleep(0.5)
            return "no icon shown: WM_COMMAND 32768 posted"
        g = window_geometry(trays[0])
        xdotool("mousemove", "--sync", str(g["X"] + 10), str(g["Y"] + 10))
        xdotool("click", "--repeat", "2", "--delay", "80", "1")
        time.sleep(0.5)
        return "real double-click on the icon"


def all_visible_windows():
    return xdotool("search", "--onlyvisible", "--name", ".*", check=False)


# ---------------------------------------------------------------- processes and the guardian

GUARDIAN_NAME = "VantrelZEVOvuZizorevGuard.exe"


def process_tool(*args, check=True):
    """Runs tests/e2e/ProcessTool.cpp's tool inside Wine."""
    return wine(os.environ["VANTREL_E2E_PROCESS_TOOL"], *[str(a) for a in args], check=check)


def processes():
    """The prefix's Windows processes as (pid, parent pid, file name)."""
    out = process_tool("list").stdout.decode(errors="replace")
    result = []
    for line in out.splitlines():
        parts = line.strip().split(None, 2)
        if len(parts) == 3:
            result.append((int(parts[0]), int(parts[1]), parts[2]))
    return result


def windows_pid(name=EXE_NAME):
    """The Windows process id of the one running process of that file name."""
    found = [pid for pid, _, exe in processes() if exe == name]
    if len(found) != 1:
        raise AssertionError("expected one %s, found %r" % (name, found))
    return found[0]


def guardians_of(parent):
    return [pid for pid, ppid, exe in processes() if exe == GUARDIAN_NAME and ppid == parent]


def wait_for_guardian(parent, timeout=10.0, other_than=()):
    """The pid of a guardian started by `parent` (and not one of `other_than`)."""
    deadline = time.monotonic() + timeout
    while True:
        found = [pid for pid in guardians_of(parent) if pid not in other_than]
        if found:
            return found[0]
        if time.monotonic() > deadline:
            raise TimeoutError("no guardian of process %d within %.0f s" % (parent, timeout))
        time.sleep(0.1)


def wait_until_gone(pid, timeout=10.0):
    deadline = time.monotonic() + timeout
    while any(p == pid for p, _, _ in processes()):
        if time.monotonic() > deadline:
            raise TimeoutError("process %d still runs after %.0f s" % (pid, timeout))
        time.sleep(0.1)


def end_abnormally(program, how):
    """Ends the program without its own RESET: "signal" kills its Wine process from
    outside, "taskkill" runs `taskkill /f` inside Wine, "crash" makes it run into an
    access violation. Returns the monotonic time just before."""
    pid = windows_pid()
    start = time.monotonic()
    if how == "signal":
        program.process.kill()
    elif how == "taskkill":
        wine("taskkill", "/f", "/pid", str(pid))
    elif how == "crash":
        process_tool("crash", pid)
    else:
        raise ValueError(how)
    return start


def journal_pid_scenario(scenario):
    """The scenario with every journal line naming its calling process."""
    if "[sim]\n" in scenario:
        return scenario.replace("[sim]\n", "[sim]\njournal_pid = 1\n", 1)
    return "[sim]\njournal_pid = 1\n" + scenario


def calls_of(sim, pid, since=0, skip=("nvapi_QueryInterface",)):
    """The journal's calls made by process `pid` (journal_pid scenarios), from line
    `since` on, as (library, call, fields)."""
    result = []
    for line in sim.journal_lines()[since:]:
        lib, call, *rest = line.split()
        fields = dict(f.split("=", 1) for f in rest if "=" in f)
        if fields.get("pid") == str(pid) and call not in skip:
            result.append((lib, call, fields))
    return result


def guardian_unix_pid(parent):
    """The Unix process behind the guardian that program `parent` (a Windows pid)
    started from this build's program folder in this prefix, or None. Other prefixes
    (another test lane) run the same guardian and may hand out the same Windows pids."""
    needle = "%s\\%s --parent-pid %d " % (unix_to_wine_path(os.environ["VANTREL_BIN_DIR"]), GUARDIAN_NAME, parent)
    prefix = ("WINEPREFIX=" + wine_env()["WINEPREFIX"]).encode()
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                cmdline = f.read().replace(b"\0", b" ").decode(errors="replace")
            if not cmdline.lower().startswith(needle.lower()):
                continue
            with open("/proc/%s/environ" % entry, "rb") as f:
                if prefix in f.read().split(b"\0"):
                    return int(entry)
        except OSError:
            continue
    return None


def cpu_ticks(unix_pid):
    """User and system clock ticks a Unix process has used so far."""
    with open("/proc/%d/stat" % unix_pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])
