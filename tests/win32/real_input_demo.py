"""Shared pieces of the real-input scripts: the ok/FAIL checklist they print, and a
demo program under Wine whose printed lines are read as they come."""
import queue
import subprocess
import threading
import time

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


class DemoProcess:
    """Runs `command`; a reader thread queues its output lines (None at the end)."""

    def __init__(self, command, stdin=False):
        self.proc = subprocess.Popen(command, stdin=subprocess.PIPE if stdin else None,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line.rstrip("\r\n"))
        self.lines.put(None)

    def next_line(self, timeout):
        """The next line, or None when none came within `timeout` or the demo ended."""
        try:
            return self.lines.get(timeout=timeout)
        except queue.Empty:
            return None

    def wait_line(self, prefix, timeout):
        """The next line starting with `prefix`; lines before it are dropped."""
        end = time.time() + timeout
        while time.time() < end:
            line = self.next_line(max(0.05, end - time.time()))
            if line is None:
                return None
            if line.startswith(prefix):
                return line
        return None
