"""The program's footprint under Wine, side by side with our bare dialog
(tests/e2e/BareDialog.cpp) started the same way in the same prefix; run by hand
through scripts/footprint.sh, which prepares the prefix and the display.

Figures:
- start: process start to the main window visible (xdotool), median of RUNS starts;
- driver transactions per monitoring tick, from the simulated card's journal: the
  calls between two GPU-temperature reads (one read per tick);
- CPU time (user + system, /proc) of the program's process and of the prefix's
  wineserver over IDLE_S seconds idle and over SMART_S seconds of Smart Fan, against
  the bare dialog idling as long;
- memory: peak resident set (VmHWM, includes the shared Wine libraries) and the
  largest private resident memory seen (smaps_rollup Private_*), sampled each second;
- GDI objects: the free slots of the process's GDI table counted inside the process
  by a message hook (tests/e2e/GdiCountHook.cpp), as the Windows tests count them;
  "in use" is the table's 65,480 slots minus the free ones;
- the .exe's size.
"""

import argparse
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness as h  # noqa: E402

MAIN_TITLE = "Vantrel Fan Control"
BARE_TITLE = "Vantrel Bare Dialog"
DISCLAIMER_CAPTION = "ZIVIVAREVOV OVA VIDIRAD"
GDI_TABLE_SLOTS = 65480
IDC_BTN_APPLY = 1013
IDC_CHK_SMART_FAN = 1024
CARDS = {
    "nvidia": {"pci": (0x10DE, 0x1B80), "minimum": "7 or 6 by NvTransDuty",
               "tick": "NvAPI_GPU_GetThermalSettings", "library": "nvapi",
               "lines": "display = 1\nvbios_revision = 0x86\nvbios_oem_revision = 0x4\n"},
    "amd": {"pci": (0x1002, 0x67DF), "minimum": "5", "tick": "ADL_Overdrive5_Temperature_Get",
            "library": "atiadlxx",
            "lines": "vbios = 113-C9401100-101\ncrossfire_supported = 0\nulps = none\n"},
}


def linux_pid_of(exe_name):
    """The Linux process running the Windows program `exe_name`: Wine puts the .exe's
    path in its argv[0] (the launcher's argv[0] is "wine"). Only processes of our
    prefix count (other prefixes on the machine may run a program of that name); the
    newest wins, so a copy still ending from an earlier run is not taken."""
    prefix = ("WINEPREFIX=" + os.environ["VANTREL_WINEPREFIX"]).encode()
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                first = f.read().split(b"\0")[0]
            with open("/proc/%s/environ" % pid, "rb") as f:
                if prefix not in f.read().split(b"\0"):
                    continue
            with open("/proc/%s/stat" % pid) as f:
                started = int(f.read().rsplit(")", 1)[1].split()[19])
        except (OSError, IndexError, ValueError):
            continue
        if first.lower().endswith(exe_name.lower().encode()):
            found.append((started, int(pid)))
    return max(found)[1] if found else None


def wineserver_pid():
    """The wineserver of our prefix: its working directory is the server folder named
    after the prefix's device and inode."""
    st = os.stat(os.environ["VANTREL_WINEPREFIX"])
    suffix = "server-%x-%x" % (st.st_dev, st.st_ino)
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            if os.readlink("/proc/%s/cwd" % pid).endswith(suffix):
                return int(pid)
        except OSError:
            continue
    return None


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def memory_kib(pid):
    peak = private = 0
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                peak = int(line.split()[1])
    with open("/proc/%d/smaps_rollup" % pid) as f:
        for line in f:
            if line.startswith(("Private_Clean:", "Private_Dirty:")):
                private += int(line.split()[1])
    return peak, private


class Run:
    """One started program: its Linux pid, CPU and memory sampling."""

    def __init__(self, exe_dir, exe_name, title, sim_env):
        self.exe_name, self.title = exe_name, title
        self.program = h.Program(extra_env=sim_env, exe_dir=exe_dir, exe_name=exe_name)
        started = time.monotonic()
        h.wait_for_window("^%s$" % title, timeout=60, process=self.program.process)
        self.start_seconds = time.monotonic() - started
        self.pid = linux_pid_of(exe_name)
        self.server = wineserver_pid()
        self.peak_private = 0

    def cpu(self):
        return cpu_seconds(self.pid), cpu_seconds(self.server)

    def sample_for(self, seconds):
        """CPU seconds (program, wineserver) used over `seconds`, sampling memory."""
        before = self.cpu()
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self.peak_private = max(self.peak_private, memory_kib(self.pid)[1])
            time.sleep(1)
        after = self.cpu()
        return after[0] - before[0], after[1] - before[1]

    def gdi_in_use(self):
        free = h.gdi_free_slots(self.title)
        return None if free is None else GDI_TABLE_SLOTS - free

    def end(self):
        wid = h.find_windows("^%s$" % self.title)
        if wid:
            h.press_keys(wid[0], "Escape")
            try:
                self.program.wait(timeout=20)
            except Exception:  # noqa: BLE001 - a program that does not end is killed below
                pass
        self.program.kill()


def prepare(card):
    work = h.work_area("footprint")
    setup = CARDS[card]
    h.set_work_dir(work)
    h.set_reported_adapter(*setup["pci"])
    h.write_support_cfg(work, h.support_section(h.adapter_key(*setup["pci"])) + "NvTransDuty=0\r\n")
    scenario = "[sim]\nrestart_ms = 200\n[card0]\nid = %s\nload = 30\n%s" % (h.adapter_key(*setup["pci"]),
                                                                          setup["lines"])
    return h.SimCard(work, scenario)


def answer_disclaimer_for_good(sim):
    """Starts the program once and answers the disclaimer with "Don't show again", so
    the timed starts go straight to the main window."""
    program = h.Program(extra_env=sim.env())
    try:
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            if h.find_windows("^%s$" % MAIN_TITLE):
                break
            boxes = h.find_windows("^%s$" % DISCLAIMER_CAPTION)
            if boxes and not program.message_texts():
                h.press_keys(boxes[0], "Tab")
                h.press_keys(boxes[0], "space")
                h.press_keys(boxes[0], "Return")
            if program.process.poll() is not None:
                raise RuntimeError("the program ended at start-up: %s" % program.message_texts())
            time.sleep(0.3)
        main = h.wait_for_window("^%s$" % MAIN_TITLE, timeout=30, process=program.process)
        h.press_keys(main, "Escape")
        program.wait(timeout=30)
    finally:
        program.kill()


def transactions_per_tick(sim, card):
    """Lengths of the runs of driver calls that start with a GPU-temperature read."""
    setup = CARDS[card]
    ticks, current = [], None
    for _, call, _ in sim.calls(setup["library"], skip=("load",)):
        if call == setup["tick"]:
            if current is not None:
                ticks.append(current)
            current = 0
        if current is not None:
            current += 1
    return ticks


def start_smart_fan(run):
    controls = h.window_controls(MAIN_TITLE)
    box = controls.get(IDC_CHK_SMART_FAN)
    if not box or not box["enabled"]:
        return "no Smart Fan box"
    h.click_control(box, fx=0.1)
    time.sleep(0.5)
    apply_button = h.window_controls(MAIN_TITLE).get(IDC_BTN_APPLY)
    if not apply_button or not apply_button["enabled"]:
        return "APPLY is not enabled after checking Smart Fan (fan control not in this build)"
    h.click_control(apply_button)
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--card", choices=sorted(CARDS), default="nvidia")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--idle", type=int, default=60)
    parser.add_argument("--smart", type=int, default=60)
    parser.add_argument("--minutes", type=float, default=10, help="when the second GDI count is taken")
    args = parser.parse_args()
    bin_dir = os.environ["VANTREL_BIN_DIR"]
    exe = os.path.join(bin_dir, h.EXE_NAME)
    sim = prepare(args.card)
    answer_disclaimer_for_good(sim)
    figures = []

    def report(name, value):
        figures.append((name, value))
        print("footprint: %-44s %s" % (name, value), flush=True)

    # Start times, alternating so that both see the same machine load.
    program_starts, bare_starts = [], []
    for _ in range(args.runs):
        for starts, exe_dir, name, title, env in ((program_starts, bin_dir, h.EXE_NAME, MAIN_TITLE, sim.env()),
                                                  (bare_starts, h.tools_dir(), "vantrel-bare-dialog.exe",
                                                   BARE_TITLE, {})):
            run = Run(exe_dir, name, title, env)
            starts.append(run.start_seconds)
            run.end()
    p, b = statistics.median(program_starts), statistics.median(bare_starts)
    report("start to window, program (median of %d)" % args.runs, "%.2f s" % p)
    report("start to window, bare dialog", "%.2f s" % b)
    report("start ratio program / bare dialog", "%.2f" % (p / b))

    # CPU and memory first, in runs that do not count GDI objects: the count fills the
    # process's GDI table with brushes for a moment, which would show as memory.
    bare = Run(h.tools_dir(), "vantrel-bare-dialog.exe", BARE_TITLE, {})
    bare_cpu = bare.sample_for(args.idle)
    bare_mem = memory_kib(bare.pid)[0], bare.peak_private
    bare_gdi = bare.gdi_in_use()
    bare.end()

    sim.clear_journal()
    run = Run(bin_dir, h.EXE_NAME, MAIN_TITLE, sim.env())
    idle_cpu = run.sample_for(args.idle)
    ticks = transactions_per_tick(sim, args.card)
    smart_problem = start_smart_fan(run)
    smart_cpu = None if smart_problem else run.sample_for(args.smart)
    mem = memory_kib(run.pid)[0], run.peak_private
    run.end()

    # GDI objects: at start and after the given minutes, with the Smart Fan running
    # where it can (repaints of changing readouts are where objects leak).
    run = Run(bin_dir, h.EXE_NAME, MAIN_TITLE, sim.env())
    started = time.monotonic()
    time.sleep(3)
    gdi_start = run.gdi_in_use()
    start_smart_fan(run)
    time.sleep(max(0.0, args.minutes * 60 - (time.monotonic() - started)))
    gdi_later = run.gdi_in_use()
    run.end()

    if ticks:
        report("driver transactions per monitoring tick",
               "min %d, median %d, max %d over %d ticks (minimum %s)"
               % (min(ticks), statistics.median(ticks), max(ticks), len(ticks), CARDS[args.card]["minimum"]))
    else:
        report("driver transactions per monitoring tick", "no monitoring ticks (timers not in this build)")
    report("CPU over %d s idle, bare dialog" % args.idle, "%.2f s + wineserver %.2f s" % bare_cpu)
    report("CPU over %d s idle, program" % args.idle, "%.2f s + wineserver %.2f s" % idle_cpu)
    if smart_cpu:
        report("CPU over %d s Smart Fan, program" % args.smart, "%.2f s + wineserver %.2f s" % smart_cpu)
    else:
        report("CPU over %d s Smart Fan, program" % args.smart, "not measured: %s" % smart_problem)
    report("peak resident / peak private, bare dialog", "%d KiB / %d KiB" % bare_mem)
    report("peak resident / peak private, program", "%d KiB / %d KiB" % mem)
    report("GDI objects in use, bare dialog", bare_gdi)
    report("GDI objects in use, program at start", gdi_start)
    report("GDI objects in use, program after %g min%s" % (args.minutes, "" if smart_cpu else " (idle)"), gdi_later)
    report(".exe size", "%d bytes" % os.path.getsize(exe))
    return 0


if __name__ == "__main__":
    sys.exit(main())
