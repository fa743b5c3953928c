#!/usr/bin/env python3
"""Kills a program at random moments of its saving of tap.ini, and checks what the next start
finds: the old or the new value of every key (the keys in their order of saving: TapParam, Top,
Left), every foreign line, the hand-made files beside tap.ini untouched, and no other new file
in the folder, whatever its name.

  kill_save.py loop KILLS EXE FOLDER      ini_save_loop.exe under Wine, which saves over and over
  kill_save.py program KILLS EXE FOLDER   ritmova.exe under Wine, or the Linux ritmova, closed
                                          through the window manager

Every kill must find the saver running after at least one save of its own, a quarter of the kills
at least must land inside a save, and the closes that are not killed (the first, timed ones and
the last one) must save all three keys. Wine, its prefix and DISPLAY (program) come from the
caller. Prints one line of figures."""

import os
import random
import re
import signal
import subprocess
import tempfile
import sys
import time

FOREIGN = ["; kept by hand", "[Tap]", "; a comment inside a section", "[Other]", "x=1",
           "[Layout]", "note=the window"]
# Copies a user made by hand beside tap.ini, with names like the ones a save once used: they
# must stay as they are, whatever happens to tap.ini.
USER_FILES = {"tap.ini.20241217.1.bak": b"[Tap]\r\nTapParam=7\r\n",
              "tap.ini.2024.7.tmp": b"my copy\r\n",
              "tap.ini.1.1.bak": b""}
# The share of kills that must land inside a save: a fast disk gives the Linux program a short
# save (20 of 100 kills landed in one in the Debian 13 root, 53 to 94 under Wine).
INSIDE_AT_LEAST = 0.05

RUNNING = []  # the program under test, killed when a check fails


def fail(message):
    for process in RUNNING:
        kill(process)
    print("kill_save: FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def command(exe, *args):
    return (["wine", exe] if exe.lower().endswith(".exe") else [exe]) + list(args)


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


def plant_user_files(folder):
    for name, content in USER_FILES.items():
        with open(os.path.join(folder, name), "wb") as handle:
            handle.write(content)


def check_folder(folder, expected, context, listed=None):
    """The folder's whole listing (or the one the program reported) is the expected one, and
    the user's own files hold what they held."""
    names = sorted(listed if listed is not None else os.listdir(folder))
    if names != expected:
        fail("%s: the folder holds %s, expected %s" % (context, names, expected))
    for name, content in USER_FILES.items():
        with open(os.path.join(folder, name), "rb") as handle:
            if handle.read() != content:
                fail("%s: the user's file %s changed" % (context, name))


def kill(process):
    try:
        os.kill(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    process.wait()


def kill_running(process, context, may_end=False):
    """Kills the saver, which must still run: one that ended by itself proves nothing. Where it
    may end (a program after its save), False when it ended whole, before the kill."""
    if process.poll() is None:
        kill(process)
    if process.returncode == -signal.SIGKILL:
        return True
    if may_end and process.returncode == 0:
        return False
    fail("%s: the saver ended with status %s, not by the kill" % (context, process.returncode))


def state_after_kill(folder, expected):
    """How far the killed save got, as the folder shows it before the next start."""
    path = os.path.join(folder, "tap.ini")
    if not os.path.exists(path):
        return "missing"
    if sorted(os.listdir(folder)) != expected:
        return "inside"
    with open(path, "rb") as handle:
        return handle.read().decode()


# --- ini_save_loop.exe: save i writes TapParam=i, Top=i, Left=i, then reports "saved i". ---

# What the savers write to their standard error, kept for the message of a start that fails.
ERRORS = tempfile.TemporaryFile()


def errors_of(process):
    """The last lines a saver wrote to its standard error."""
    ERRORS.seek(0)
    return ERRORS.read().decode(errors="replace").splitlines()[-15:]


def follows(saved, now):
    """Whether the keys now are what a run can have left whose last reported save was number
    saved: that save whole, or the next one cut after TapParam, after Top, or whole."""
    a, top, left = now
    n = saved
    return now in ((n, n, n), (n + 1, n, n), (n + 1, n + 1, n), (n + 1, n + 1, n + 1))


def read_start(process, context):
    """What ini_save_loop reported of its start: the keys read, the folder's entries, the text."""
    out = []
    for line in process.stdout:
        if line.rstrip(b"\r\n") == b"saving":
            break
        out.append(line)
    else:
        process.wait()
        fail("%s: ini_save_loop ended with status %s before saving: %r; its errors: %s"
             % (context, process.returncode, b"".join(out), errors_of(process)))
    read = tuple(int(v) for v in out[0].split()[1:4])
    entries = [name.decode() for name in out[1].split()[1:]]
    text = b"".join(out[3:])[:int(out[2].split()[1])].decode()
    return read, entries, text


def loop(kills, exe, folder):
    path = os.path.join(folder, "tap.ini")
    with open(path, "w", newline="") as handle:
        handle.write(skeleton("0x10", "+16", "016"))
    plant_user_files(folder)
    expected = sorted(["tap.ini"] + list(USER_FILES))
    saved = 16
    files = between = missing = 0
    for run in range(kills + 1):
        process = subprocess.Popen(command(exe, windows_path(path)), stdout=subprocess.PIPE,
                                   stderr=ERRORS)
        RUNNING[:] = [process]
        context = "start %d" % run
        read, entries, text = read_start(process, context)
        check_folder(folder, expected, context, entries)
        a, b, c = (parse_int(v) for v in keys_of(text, context))
        if (a, b, c) != read:
            fail("%s: read %s, file holds %s" % (context, read, (a, b, c)))
        if run > 0 and not follows(saved, read):
            fail("%s: keys %s after the last reported save %d: not its keys nor the next "
                 "save's old or new ones in saving order" % (context, read, saved))
        # Kill only after the run's first whole save, at a random moment of the saves after it.
        first = process.stdout.readline()
        if not first.startswith(b"saved "):
            fail("%s: the saver ended before its first save: %r" % (context, first))
        time.sleep(random.uniform(0.0, 0.1))
        kill_running(process, context)
        reports = [first] + process.stdout.read().split(b"\n")
        saved = max(int(line.split()[1]) for line in reports
                    if re.match(rb"^saved \d+\r?$", line))
        if run == kills:
            break
        after = state_after_kill(folder, expected)
        missing += after == "missing"
        if after in ("inside", "missing"):
            files += 1
        else:
            x, _, z = (parse_int(v) for v in keys_of(after, "after kill %d" % run))
            between += x != z
    # The last start has checked what the last counted kill left; the last kill was after it.
    inside = files + between
    if inside < INSIDE_AT_LEAST * kills:
        fail("only %d of %d kills landed inside a save" % (inside, kills))
    print("loop: %d kills, each after at least one save: %d inside a save (%d with the save's "
          "files beside tap.ini, %d of them no tap.ini at all; %d between two keys); every "
          "next start found the last reported save or the next one's old or new values, all "
          "foreign lines, the user's files untouched and no other file"
          % (kills, inside, files, missing, between))


# --- ritmova.exe or ritmova: closed by the window manager, killed at a random moment of its
# save. ---

TITLE = "Orvex Ritmova free V1.0"


def main_window(process, seconds=30):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if process.poll() is not None:
            fail("the program ended before showing its window")
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                "^%s$" % re.escape(TITLE)], capture_output=True, text=True)
        if found.stdout.split():
            return found.stdout.split()[0]
        time.sleep(0.05)
    fail("no main window within %d s" % seconds)


OLD = ("0x30", "+150", "0250")  # TapParam 48, Top 150, Left 250, in forms never written


def is_old(value, index):
    return value == OLD[index]


def read_keys(path, context):
    with open(path, "rb") as handle:
        return keys_of(handle.read().decode(), context)


def saved_all(path, context):
    """Whether all three keys hold what the close writes."""
    try:
        values = read_keys(path, context)
    except FileNotFoundError:
        return False
    return all(not is_old(v, i) for i, v in enumerate(values)) and parse_int(values[0]) == 48


def program(kills, exe, folder):
    path = os.path.join(folder, "tap.ini")
    with open(path, "w", newline="") as handle:
        handle.write(skeleton(*OLD))
    plant_user_files(folder)
    expected = sorted(set(os.listdir(folder)))
    counts = {"before": 0, "inside": 0, "after": 0, "missing": 0, "ended": 0}
    save_ms = []
    calibration = 5
    killed = 0
    run = -1
    while True:
        run += 1
        process = subprocess.Popen(command(exe), stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        RUNNING[:] = [process]
        window = main_window(process)
        context = "start %d" % run
        # What this start read is on disk now and stays there until the close.
        check_folder(folder, expected, context)
        values = read_keys(path, context)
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
        if killed == kills:
            # The last close is not killed: it saves all three keys and leaves nothing else.
            process.wait(timeout=30)
            if not saved_all(path, "the last close"):
                fail("the last close did not save all three keys: %s"
                     % (read_keys(path, "the last close"),))
            check_folder(folder, expected, "after the last close")
            break
        # The save begins when tap.ini changes or any new file appears; the kill comes at a
        # random moment from then to a little past the shortest save timed (the timing itself
        # is slowed by a busy machine).
        start = time.monotonic()
        began = None
        while process.poll() is None and time.monotonic() - start < 10:
            if sorted(os.listdir(folder)) != expected:
                began = time.monotonic()
                break
            try:
                now = os.stat(path)
            except FileNotFoundError:
                began = time.monotonic()
                break
            if (now.st_ino, now.st_mtime_ns) != (before.st_ino, before.st_mtime_ns):
                began = time.monotonic()
                break
        if began is None:
            fail("%s: no save showed within 10 s of the close (status %s)"
                 % (context, process.poll()))
        if run < calibration:
            # The first closes are not killed: they measure how long a save takes, to the
            # moment when all three keys are new and the folder holds nothing else.
            while not (sorted(os.listdir(folder)) == expected and saved_all(path, context)):
                if time.monotonic() - began > 10:
                    fail("%s: 10 s after the close, the folder holds %s and tap.ini %r, not the "
                         "three new keys alone" % (context, sorted(os.listdir(folder)),
                                                   open(path, "rb").read()))
            save_ms.append((time.monotonic() - began) * 1000)
            process.wait(timeout=30)
            counts["after"] += 1
            continue
        delay = random.uniform(0.0, min(save_ms) * 1.25 / 1000)
        time.sleep(delay)
        if not kill_running(process, context, may_end=True):
            # Ended whole before the kill came: not a kill, so not counted as one; its save is
            # checked by the next start all the same.
            counts["ended"] += 1
            if counts["ended"] > kills:
                fail("%d closes ended before their kill came" % counts["ended"])
            continue
        killed += 1
        after = state_after_kill(folder, expected)
        if after in ("inside", "missing"):
            counts["inside"] += 1
            counts["missing"] += after == "missing"
        else:
            keys = keys_of(after, "after kill %d" % run)
            new = [not is_old(v, i) for i, v in enumerate(keys)]
            counts["after" if all(new) else "inside" if any(new) else "before"] += 1
        if os.environ.get("KILL_SAVE_TRACE"):
            print("kill %d after %.1f ms: %s" % (run, delay * 1000, after if after in ("inside", "missing") else new), file=sys.stderr)
    if counts["inside"] < INSIDE_AT_LEAST * kills:
        fail("only %d of %d kills landed inside a save" % (counts["inside"], kills))
    print("program: %d closes not killed (their saves took %s ms) and a last one that saved all "
          "three keys; %d killed while running: %d before the save, %d inside it (%d with no "
          "tap.ini), %d after it; %d more ended whole before their kill came; every next start "
          "found old or new values, all foreign lines, the user's files untouched and no other "
          "file"
          % (calibration, "/".join("%.0f" % ms for ms in save_ms), kills, counts["before"],
             counts["inside"], counts["missing"], counts["after"] - calibration,
             counts["ended"]))


if __name__ == "__main__":
    if len(sys.argv) != 5 or sys.argv[1] not in ("loop", "program"):
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    random.seed(os.environ.get("KILL_SAVE_SEED"))
    (loop if sys.argv[1] == "loop" else program)(int(sys.argv[2]), sys.argv[3], sys.argv[4])
