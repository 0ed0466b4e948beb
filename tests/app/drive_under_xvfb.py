#!/usr/bin/env python3
"""The desktop program as a person uses it: started on a private Xvfb display
with a window manager, driven by simulated keys and clicks (open through the
dialog, "Vektorizace", "Pospojovat", the next unjoined end with N, two
unjoined ends connected by clicking them, save through the dialog), and what
it saved compared with the command-line program's output for open, vectorize,
join and save: the lines byte for byte, the table of ends the same but for the
two ends now linked to each other.

usage: drive_under_xvfb.py BIN_DIR SAMPLE.bis [--keep DIR]
Exits 77 (skipped) when Xvfb, openbox or xdotool is missing.
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
TIMEOUT = 120  # seconds for any one window to come or go (sanitized builds are slow)


class Failure(Exception):
    pass


class Desktop:
    """Xvfb on a free display (chosen by the server: -displayfd) and openbox."""

    def __init__(self, folder, screen="1280x1024"):
        self.processes = []
        self.folder = folder
        read_end, write_end = os.pipe()
        self.processes.append(subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen + "x24", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=open(os.path.join(folder, "xvfb.log"), "w")))
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 30
        while not number.endswith(b"\n"):
            if time.monotonic() > deadline or self.processes[0].poll() is not None:
                raise Failure("Xvfb did not start (see xvfb.log)")
            chunk = os.read(read_end, 16)
            if not chunk:
                raise Failure("Xvfb closed its display pipe")
            number += chunk
        os.close(read_end)
        self.env = dict(os.environ, DISPLAY=":" + number.decode().strip())
        self.env.pop("QT_QPA_PLATFORM", None)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.processes.append(subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL,
                                               stderr=open(os.path.join(folder, "openbox.log"), "w")))
        # The window manager is up once it announces its desktops.
        self.wait(lambda: self.xdotool("get_num_desktops", check=False).strip().isdigit(), "the window manager")

    def xdotool(self, *args, check=True):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True, timeout=30)
        if check and result.returncode != 0:
            raise Failure("xdotool %s failed: %s" % (" ".join(args), result.stderr.strip()))
        return result.stdout

    def wait(self, condition, what, timeout=TIMEOUT):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            value = condition()
            if value:
                return value
            time.sleep(0.2)
        self.screenshot("timeout")
        raise Failure("timed out waiting for " + what)

    def windows(self):
        """The visible top-level windows, by id, with their names."""
        ids = self.xdotool("search", "--onlyvisible", "--name", ".", check=False).split()
        return {i: self.xdotool("getwindowname", i, check=False).strip() for i in ids}

    def new_window(self, known, what, timeout=TIMEOUT):
        """Waits for a visible window not in `known`; returns its id."""
        def found():
            fresh = [i for i in self.windows() if i not in known]
            return fresh[0] if fresh else None
        window = self.wait(found, what, timeout)
        self.xdotool("windowactivate", "--sync", window, check=False)
        self.wait(lambda: self.xdotool("getactivewindow", check=False).strip() == window, what + " to get focus")
        return window

    def gone(self, window, what):
        self.wait(lambda: window not in self.windows(), what + " to close")

    def keys(self, *keys):
        self.xdotool("key", "--clearmodifiers", *keys)

    def type(self, text):
        self.xdotool("type", "--delay", "15", text)

    def screenshot(self, name):
        if shutil.which("import"):
            subprocess.run(["import", "-window", "root", os.path.join(self.folder, name + ".png")], env=self.env,
                           capture_output=True, timeout=30)

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()


def geometry(desktop, window):
    values = {}
    for line in desktop.xdotool("getwindowgeometry", "--shell", window).splitlines():
        key, _, value = line.partition("=")
        values[key] = int(value) if value.lstrip("-").isdigit() else value
    return values


def click_button(desktop, window, top):
    """Clicks the command button whose top edge is `top` (0, 32, ..., 128 below
    the menu bar): the buttons stand 87 px left of the window's outer right edge."""
    size = geometry(desktop, window)
    menu_bar = 24  # the button is 25 px high: the click lands for a bar of 12 to 36 px
    desktop.xdotool("mousemove", "--window", window, str(size["WIDTH"] - 87 + 37 + 1), str(menu_bar + top + 12))
    desktop.xdotool("click", "1")


def click_for_message(desktop, window, top, known, what):
    """Clicks the button at `top` until the message box it leads to comes, at
    most three times: a click can be lost while the window is still taking
    focus back from a dialog. A second click on the same button is harmless,
    since the command disables its button."""
    for attempt in range(3):
        desktop.xdotool("windowactivate", "--sync", window, check=False)
        click_button(desktop, window, top)
        try:
            return close_message(desktop, known, what, timeout=TIMEOUT if attempt == 2 else 15)
        except Failure:
            if attempt == 2:
                raise
    return None


def read_kon(path):
    """The records of a .kon file: lists of the TAB-separated fields."""
    with open(path, "rb") as f:
        return [line.split(b"\t") for line in f.read().split(b"\r\n") if line]


def two_free_ends(records):
    """Two unjoined ends (partner -1) of different lines, each with no other
    end within 20 pixels, so that a click on one picks it alone."""
    ends = [(int(r[0]), int(r[1]), int(r[2]), int(r[6])) for r in records]
    def alone(e):
        return all(o[0] == e[0] or (o[1] - e[1]) ** 2 + (o[2] - e[2]) ** 2 > 400 for o in ends)
    free = [e for e, r in zip(ends, records) if int(r[4]) == -1 and alone(e)]
    for a in free:
        for b in free:
            if a[3] != b[3]:
                return a, b
    raise Failure("the sample has no two lone unjoined ends on different lines")


def view_top(desktop, window, folder):
    """The view's top edge in the window: the first of 5 white rows (the
    raster's background) down the view's left column, below the menu bar."""
    shot = os.path.join(folder, "column.txt")
    subprocess.run(["import", "-window", window, "-crop", "1x120+1+0", "+repage", "txt:" + shot], env=desktop.env,
                   check=True, capture_output=True, timeout=60)
    white = []
    with open(shot) as f:
        for line in f:
            if line.startswith("#"):
                continue
            position, _, rest = line.partition(":")
            white.append("#FFFFFF" in rest.upper())
    for y in range(len(white) - 5):
        if all(white[y:y + 5]):
            return y
    raise Failure("cannot find the view in the window")


def click_at(desktop, window, x, y):
    desktop.xdotool("mousemove", "--window", window, str(x), str(y))
    desktop.xdotool("click", "1")
    time.sleep(0.5)


def answer_file_dialog(desktop, known, path, what):
    dialog = desktop.new_window(known, what)
    desktop.keys("ctrl+a")
    desktop.type(path)
    desktop.keys("Return")
    desktop.gone(dialog, what)


def close_message(desktop, known, what, timeout=TIMEOUT):
    box = desktop.new_window(known, what, timeout)
    name = desktop.xdotool("getwindowname", box, check=False).strip()
    desktop.keys("Return")
    desktop.gone(box, what)
    return name


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bin_dir")
    parser.add_argument("sample")
    parser.add_argument("--keep", help="keep the screenshots and logs in this folder")
    args = parser.parse_args()
    args.bin_dir = os.path.abspath(args.bin_dir)
    missing = [tool for tool in ("Xvfb", "openbox", "xdotool") if shutil.which(tool) is None]
    if missing:
        print("skipped: not installed: " + ", ".join(missing))
        return SKIPPED

    folder = args.keep or tempfile.mkdtemp(prefix="mezorin-xvfb-")
    os.makedirs(folder, exist_ok=True)
    sample = os.path.join(folder, os.path.basename(args.sample))
    shutil.copyfile(args.sample, sample)
    saved = os.path.join(folder, "window.car")
    program = None
    desktop = None
    try:
        desktop = Desktop(folder, "1600x1200")
        env = dict(desktop.env, XDG_CONFIG_HOME=os.path.join(folder, "config"),
                   ASAN_OPTIONS="detect_leaks=0")
        program = subprocess.Popen([os.path.join(args.bin_dir, "mezorin")], env=env, cwd=folder,
                                   stdout=open(os.path.join(folder, "mezorin.out"), "w"), stderr=subprocess.STDOUT)
        expected = os.path.join(folder, "cli.car")
        subprocess.run([os.path.join(args.bin_dir, "mezorin-cli"), "open", sample, "vectorize", "join", "save",
                        expected], env=env, check=True, capture_output=True, timeout=600)
        cli_ends = read_kon(expected[:-3] + "kon")
        first, second = two_free_ends(cli_ends)

        main_window = desktop.new_window({}, "the main window")
        known = {main_window}

        desktop.keys("ctrl+o")
        answer_file_dialog(desktop, known, sample, "the open dialog")
        desktop.xdotool("windowactivate", "--sync", main_window, check=False)

        click_for_message(desktop, main_window, 96, known, 'the message "Hotovo"')  # "Vektorizace"
        click_for_message(desktop, main_window, 128, known, 'the message "Počet chyb"')  # "Pospojovat"

        # Large enough for the whole raster at 100 % (the window keeps itself
        # no larger): raster pixel (x, y) is then at (x, top + y) in the window.
        desktop.xdotool("windowsize", main_window, "1590", "1000")
        time.sleep(2)
        desktop.xdotool("windowactivate", "--sync", main_window, check=False)
        top = view_top(desktop, main_window, folder)
        desktop.keys("n")  # the first unjoined end; the whole raster is in view, so nothing moves
        click_at(desktop, main_window, 3, top + 3)  # nothing there: takes the click that gives focus
        click_at(desktop, main_window, first[1], top + first[2])
        click_at(desktop, main_window, second[1], top + second[2])
        desktop.screenshot("joined")

        desktop.keys("ctrl+s")
        answer_file_dialog(desktop, known, saved, "the save dialog")
        kon = saved[:-3] + "kon"
        desktop.wait(lambda: os.path.exists(saved) and os.path.exists(kon), "the saved files")
        if program.poll() is not None:
            raise Failure("the program ended early (exit %d)" % program.returncode)

        with open(saved, "rb") as a, open(expected, "rb") as b:
            if a.read() != b.read():
                raise Failure("%s differs from the command-line program's %s" % (saved, expected))
        ours = read_kon(kon)
        if len(ours) != len(cli_ends):
            raise Failure("%s has %d records, the command line's %d" % (kon, len(ours), len(cli_ends)))
        linked = {first[0]: second, second[0]: first}
        for record, theirs in zip(ours, cli_ends):
            index = int(record[0])
            if index not in linked:
                if record != theirs:
                    raise Failure("record %d of %s differs: %r, not %r" % (index, kon, record, theirs))
                continue
            other = linked[index]
            if record[:4] + record[6:7] != theirs[:4] + theirs[6:7] or int(record[4]) != other[0] \
                    or int(record[7]) != other[3] or float(record[5]) <= 0:
                raise Failure("record %d of %s is not linked to end %d: %r" % (index, kon, other[0], record))
        print("ok: the window saved the command line's lines and ends, with ends %d and %d connected by hand (%s)"
              % (first[0], second[0], saved))
        return 0
    except Failure as failure:
        print("FAILED: %s (screenshots and logs in %s)" % (failure, folder))
        args.keep = folder
        return 1
    finally:
        if program is not None and program.poll() is None:
            program.send_signal(signal.SIGTERM)
            try:
                program.wait(20)
            except subprocess.TimeoutExpired:
                program.kill()
                program.wait()
        if desktop is not None:
            desktop.close()
        if not args.keep:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
