#!/usr/bin/env python3
"""Kills a Windows program under Wine at random moments of its saving of tap.ini, and checks
what the next start finds: the old or the new value of every key (the keys in their order of
saving: TapParam, Top, Left), every foreign line, and no file of the save beside it.

  kill_save.py loop KILLS EXE FOLDER      ini_save_loop.exe, which saves over and over
  kill_save.py program KILLS EXE FOLDER   ritmova.exe, closed through the window manager

Wine, its prefix and DISPLAY (program) come from the caller. Prints one line of figures."""

import os
import random
import re
import signal
import subprocess
import sys
import time

FOREIGN = ["; kept by hand", "[Tap]", "; a comment inside a section", "[Other]", "x=1",
           "[Layout]", "note=the window"]
LEFT_OVER = re.compile(r"^tap\.ini\.\d+\.\d+\.(tmp|bak)$")


RUNNING = []  # the program under test, killed when a check fails


def fail(message):
    for process in RUNNING:
        kill(process)
    print("kill_save: FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def skeleton(tap_param, top, left):
    """The file: foreign lines around the three keys, the keys in forms that the program reads
    but never writes, so that a key the save has reached shows."""
    return ("; kept by hand\r\n[Tap]\r\n; a comment inside a section\r\nTapParam=%s\r\n"
            "[Other]\r\nx=1\r\n[Layout]\r\nTop=%s\r\nnote=the window\r\nLeft=%s\r\n"
            % (tap_param, top, left))


def parse_int(text):
    text = text.strip()
    if text.lower().startswith("0x"):
        return int(text, 16)
    return int(text)


def keys_of(text, context):
    """The three keys' value texts, after checking that every foreign line is there, in order."""
    lines = [line for line in text.replace("\r", "").split("\n") if line]
    values = {}
    rest = []
    for line in lines:
        name, _, value = line.partition("=")
        if name in ("TapParam", "Top", "Left"):
            if name in values:
                fail("%s: %s twice in %r" % (context, name, text))
            values[name] = value
        else:
            rest.append(line)
    if rest != FOREIGN:
        fail("%s: foreign lines changed: %r" % (context, text))
    if set(values) != {"TapParam", "Top", "Left"}:
        fail("%s: a key is missing: %r" % (context, text))
    return values["TapParam"], values["Top"], values["Left"]


def left_overs(folder):
    return sorted(name for name in os.listdir(folder) if LEFT_OVER.match(name))


def kill(process):
    try:
        os.kill(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    process.wait()


def state_after_kill(folder):
    """How far the killed save got, as the folder shows it before the next start."""
    path = os.path.join(folder, "tap.ini")
    if not os.path.exists(path):
        return "missing"
    if left_overs(folder):
        return "inside"
    with open(path, "rb") as handle:
        return handle.read().decode()


# --- ini_save_loop.exe: save i writes TapParam=i, Top=i, Left=i. ---

def follows(last, now):
    """Whether the keys now are what the run that started from the keys last can have left: the
    same, or save i cut after TapParam, after Top, or complete, where the keys not yet written
    by save i hold what save i-1 (or, for the run's first save, the start) left."""
    if now == last:
        return True
    a, top, left = now
    if a <= last[0]:
        return False
    before = (last[1], last[2]) if a == last[0] + 1 else (a - 1, a - 1)
    return (top, left) in (before, (a, before[1]), (a, a))


def loop(kills, exe, folder):
    path = os.path.join(folder, "tap.ini")
    with open(path, "w", newline="") as handle:
        handle.write(skeleton("0x10", "+16", "016"))
    done = (16, 16, 16)
    inside = between = missing = 0
    for run in range(kills + 1):
        process = subprocess.Popen(["wine", exe, windows_path(path)], stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL)
        RUNNING[:] = [process]
        out = []
        for line in process.stdout:
            if line.rstrip(b"\r\n") == b"saving":
                break
            out.append(line)
        else:
            fail("ini_save_loop ended before saving: %r" % b"".join(out))
        read = tuple(int(v) for v in out[0].split()[1:4])
        found = int(out[1].split()[1])
        text = b"".join(out[3:])[:int(out[2].split()[1])].decode()
        context = "start %d" % run
        if found:
            fail("%s: %d left-over files after the start" % (context, found))
        a, b, c = (parse_int(v) for v in keys_of(text, context))
        if (a, b, c) != read:
            fail("%s: read %s, file holds %s" % (context, read, (a, b, c)))
        if not follows(done, read):
            fail("%s: keys %s after %s: not the old or the new values" % (context, read, done))
        done = read
        if run == kills:
            kill(process)
            break
        time.sleep(random.uniform(0.0, 0.15))
        kill(process)
        after = state_after_kill(folder)
        missing += after == "missing"
        if after in ("inside", "missing"):
            inside += 1
        else:
            x, y, z = (parse_int(v) for v in keys_of(after, "after kill %d" % run))
            between += x != z
    print("loop: %d kills; %d left the save's own files beside tap.ini (%d of them no tap.ini at "
          "all), %d cut the save between two keys; every next start found old or new values, all "
          "foreign lines and no left-over file" % (kills, inside, missing, between))


# --- ritmova.exe: closed by the window manager, killed at a random moment of its save. ---

TITLE = "Orvex Ritmova free V1.0"


def main_window(process, seconds=30):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if process.poll() is not None:
            fail("ritmova.exe ended before showing its window")
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                "^%s$" % re.escape(TITLE)], capture_output=True, text=True)
        if found.stdout.split():
            return found.stdout.split()[0]
        time.sleep(0.05)
    fail("no main window within %d s" % seconds)


OLD = ("0x30", "+150", "0250")  # TapParam 48, Top 150, Left 250, in forms never written


def is_old(value, index):
    return value == OLD[index]


def program(kills, exe, folder):
    path = os.path.join(folder, "tap.ini")
    with open(path, "w", newline="") as handle:
        handle.write(skeleton(*OLD))
    counts = {"before": 0, "inside": 0, "after": 0, "missing": 0}
    save_ms = []
    calibration = 5
    for run in range(calibration + kills + 1):
        process = subprocess.Popen(["wine", exe], stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        RUNNING[:] = [process]
        window = main_window(process)
        context = "start %d" % run
        # What this start read is on disk now and stays there until the close.
        if left_overs(folder):
            fail("%s: left-over files %s" % (context, left_overs(folder)))
        with open(path, "rb") as handle:
            values = keys_of(handle.read().decode(), context)
        new = [not is_old(v, i) for i, v in enumerate(values)]
        if new not in ([False] * 3, [True, False, False], [True, True, False], [True] * 3):
            fail("%s: keys %s: not the old or the new values in saving order" % (context, values))
        if new[0] and parse_int(values[0]) != 48:
            fail("%s: TapParam %s" % (context, values[0]))
        # Every run saves over the old forms again.
        with open(path, "w", newline="") as handle:
            handle.write(skeleton(*OLD))
        before = os.stat(path)
        subprocess.run(["wmctrl", "-i", "-c", window], check=True)
        if run == calibration + kills:
            process.wait(timeout=30)
            break
        # The save begins when the first file of it appears or tap.ini changes; the kill comes
        # at a random moment from then to a little past the shortest save timed (the timing
        # itself is slowed by a busy machine).
        start = time.monotonic()
        while process.poll() is None and time.monotonic() - start < 10:
            if left_overs(folder):
                break
            try:
                now = os.stat(path)
                if (now.st_ino, now.st_mtime_ns) != (before.st_ino, before.st_mtime_ns):
                    break
            except FileNotFoundError:
                break
        began = time.monotonic()
        if process.poll() is not None:
            fail("%s: the program ended before its save showed" % context)
        if run < calibration:
            # The first closes are not killed: they measure how long a save takes, to the
            # moment when all three keys are new and the save's own files are gone.
            while time.monotonic() - began < 10:
                try:
                    with open(path, "rb") as handle:
                        text = handle.read().decode()
                except FileNotFoundError:
                    continue
                if not left_overs(folder) and all(
                        not is_old(v, i) for i, v in enumerate(keys_of(text, context))):
                    break
            save_ms.append((time.monotonic() - began) * 1000)
            process.wait(timeout=30)
            counts["after"] += 1
            continue
        delay = random.uniform(0.0, min(save_ms) * 1.25 / 1000)
        time.sleep(delay)
        kill(process)
        after = state_after_kill(folder)
        if after in ("inside", "missing"):
            counts["inside"] += 1
            counts["missing"] += after == "missing"
        else:
            keys = keys_of(after, "after kill %d" % run)
            new = [not is_old(v, i) for i, v in enumerate(keys)]
            counts["after" if all(new) else "inside" if any(new) else "before"] += 1
        if os.environ.get("KILL_SAVE_TRACE"):
            print("kill %d after %.1f ms: %s" % (run, delay * 1000, after if after in ("inside", "missing") else new), file=sys.stderr)
    print("program: %d closes not killed (their saves took %s ms), %d killed: %d before the "
          "save, %d inside it (%d with no tap.ini), %d after it; every next start found old or "
          "new values, all foreign lines and no left-over file"
          % (calibration, "/".join("%.0f" % ms for ms in save_ms), kills, counts["before"],
             counts["inside"], counts["missing"], counts["after"] - calibration))


if __name__ == "__main__":
    if len(sys.argv) != 5 or sys.argv[1] not in ("loop", "program"):
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    random.seed(os.environ.get("KILL_SAVE_SEED"))
    (loop if sys.argv[1] == "loop" else program)(int(sys.argv[2]), sys.argv[3], sys.argv[4])
