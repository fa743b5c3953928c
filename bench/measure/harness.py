"""The benchmarks' X harness: private desktops, the programs under test, Debian's taptempo on a
pseudo-terminal, and the clipboard."""

import errno
import os
import pty
import re
import select
import shutil
import signal
import subprocess
import tempfile
import time
from pathlib import Path

RITMOVA_TITLE = "Orvex Ritmova free V1.0"
BARE_TITLE = "Bare Qt 6 Widgets window"
E2E = Path(__file__).resolve().parents[2] / "tests" / "e2e"
CLIPBOARD_PLACEHOLDER = "none"


def run(cmd, **kwargs):
    return subprocess.run(cmd, check=False, capture_output=True, text=True, **kwargs)


def wait_until(condition, timeout, step=0.02):
    """Calls condition every step seconds until it returns true; False after timeout."""
    end = time.monotonic() + timeout
    while not condition():
        if time.monotonic() >= end:
            return False
        time.sleep(step)
    return True


def read_controls(path=E2E / "controls.sh"):
    """Where a user clicks each control: {"COPY": (x, y), ...} in client coordinates, from the
    table that the end-to-end tests source."""
    found = re.findall(r'^CONTROL_(\w+)="(\d+) (\d+)"', path.read_text(), re.MULTILINE)
    return {name: (int(x), int(y)) for name, x, y in found}


CONTROLS = read_controls()


def clipboard(display):
    return run(["xclip", "-o", "-selection", "clipboard"], env=display.env,
               timeout=5).stdout.strip()


def set_clipboard(display, text):
    """Puts text on the clipboard and waits until xclip holds it: xclip takes the clipboard from
    a background child after the command has returned, and a child that came after the
    program's copy would take the clipboard back from the program."""
    subprocess.run(["xclip", "-i", "-selection", "clipboard"], input=text, text=True,
                   env=display.env, timeout=5, check=False, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    if not wait_until(lambda: clipboard(display) == text, 5):
        raise RuntimeError(f"xclip did not take the clipboard of {display.name} within 5 s")


def copied_text(display, placeholder=CLIPBOARD_PLACEHOLDER, timeout=5):
    """The clipboard once the program has replaced the placeholder, or the placeholder."""
    wait_until(lambda: clipboard(display) not in ("", placeholder), timeout)
    return clipboard(display)


def start(cmd, **kwargs):
    """Popen, tried again while the executable is busy: a child that another thread forks
    holds the copy's file open until it execs."""
    end = time.monotonic() + 5
    while True:
        try:
            return subprocess.Popen(cmd, **kwargs)
        except OSError as error:
            if error.errno != errno.ETXTBSY or time.monotonic() >= end:
                raise
            time.sleep(0.01)


class Display:
    """A private Xvfb with openbox from tests/e2e/xdesktop.sh, which returns the display once
    openbox manages windows on it; prefix (e.g. chrt -f 50) is what Xvfb runs under."""

    def __init__(self, prefix=()):
        env = dict(os.environ, XDESKTOP_XVFB_PREFIX=" ".join(prefix))
        self.desktop = subprocess.Popen([str(E2E / "xdesktop.sh")], env=env,
                                        stdout=subprocess.PIPE, text=True)
        self.name = self.desktop.stdout.readline().strip()
        if not self.name:
            self.close()
            raise RuntimeError("tests/e2e/xdesktop.sh started no X desktop")
        self.env = dict(os.environ, DISPLAY=self.name)

    def close(self):
        """xdesktop.sh stops openbox and Xvfb when it gets TERM."""
        self.desktop.terminate()
        try:
            self.desktop.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.desktop.kill()
            self.desktop.wait()
        self.desktop.stdout.close()


class App:
    """One program under test, started from a copy of its executable in a temporary folder."""

    def __init__(self, display, executable, tap_param=None, probe=None, probe_env=None,
                 stamp=None, arguments=(), prefix=()):
        self.display = display
        self.folder = Path(tempfile.mkdtemp(prefix="ritmova-bench-"))
        self.executable = self.folder / Path(executable).name
        shutil.copy2(executable, self.executable)
        if tap_param is not None:
            (self.folder / "tap.ini").write_text(f"[Tap]\nTapParam={tap_param}\n")
        self.probe_out = self.folder / "probe.out"
        env = dict(display.env, LC_ALL="C.UTF-8", LANG="C.UTF-8",
                   XDG_RUNTIME_DIR=str(self.folder))
        if probe:
            env.update(LD_PRELOAD=str(probe), RITMOVA_PROBE_OUT=str(self.probe_out))
            env.update(probe_env or {})
        cmd = [*prefix, *([str(stamp)] if stamp else []), str(self.executable), *arguments]
        self.process = start(cmd, env=env, cwd=self.folder, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
        self.pid = self.process.pid
        self.window = None

    def probe_lines(self):
        if not self.probe_out.exists():
            return []
        return self.probe_out.read_text().splitlines()

    def wait_probe(self, word, timeout):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            for line in self.probe_lines():
                if line.startswith(word + " "):
                    return line.split()[1:]
            if self.process.poll() is not None:
                return None
            time.sleep(0.02)
        return None

    def find_window(self, title, timeout=15):
        result = run(["timeout", str(timeout), "xdotool", "search", "--sync", "--onlyvisible",
                      "--pid", str(self.pid), "--name", "^" + re.escape(title)],
                     env=self.display.env)
        ids = result.stdout.split()
        self.window = ids[0] if ids else None
        return self.window

    def activate(self):
        run(["xdotool", "windowactivate", "--sync", self.window], env=self.display.env,
            timeout=10)

    def click(self, control):
        """Clicks the control of that name in tests/e2e/controls.sh, e.g. "COPY"."""
        x, y = CONTROLS[control]
        run(["xdotool", "mousemove", "--window", self.window, str(x), str(y), "click", "1"],
            env=self.display.env, timeout=10)

    def cpu_ns(self):
        """CPU time of all threads, in ns, from the scheduler's own accounting."""
        total = 0
        for task in Path(f"/proc/{self.pid}/task").iterdir():
            try:
                total += int((task / "schedstat").read_text().split()[0])
            except (OSError, ValueError, IndexError):
                pass
        return total

    def ticks(self):
        fields = Path(f"/proc/{self.pid}/stat").read_text().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])  # utime + stime

    def wakeups(self):
        total = 0
        for task in Path(f"/proc/{self.pid}/task").iterdir():
            try:
                for line in (task / "status").read_text().splitlines():
                    if "ctxt_switches" in line:
                        total += int(line.split()[1])
            except OSError:
                pass
        return total

    def stop(self):
        if self.process.poll() is None:
            os.kill(self.pid, signal.SIGCONT)
            self.process.terminate()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


class TapTempo:
    """Debian's taptempo on a pseudo-terminal: each newline written is one tap."""

    PROMPT = b"Hit enter key for each beat"

    def __init__(self, samples):
        self.pid, self.master = pty.fork()
        if self.pid == 0:
            os.execvp("taptempo", ["taptempo", "-p", "2", "-s", str(samples)])
        self.output = b""
        # Taps count from when it reads them: wait until it asks for the first.
        wait_until(lambda: self.drain(0.02) or self.PROMPT in self.output, 5)

    def drain(self, seconds):
        end = time.monotonic() + seconds
        while True:
            ready, _, _ = select.select([self.master], [], [], max(0.0, end - time.monotonic()))
            if not ready:
                return
            try:
                chunk = os.read(self.master, 4096)
            except OSError:
                return
            if not chunk:
                return
            self.output += chunk

    def tempos(self):
        return re.findall(rb"Tempo: ([0-9.]+) bpm", self.output)

    def last_tempo(self, expected):
        """The last tempo shown, once it has shown expected tempos (or after 2 s)."""
        wait_until(lambda: self.drain(0.02) or len(self.tempos()) >= expected, 2)
        found = self.tempos()
        return float(found[-1]) if found else None

    def stop(self):
        try:
            os.kill(self.pid, signal.SIGCONT)
            os.kill(self.pid, signal.SIGTERM)
            os.waitpid(self.pid, 0)
        except (ProcessLookupError, ChildProcessError):
            pass
        os.close(self.master)
