#!/usr/bin/env python3
"""Where the desktop program's window stands and how large it is, under a real
X server with a window manager (Xvfb and openbox): started three times without
a file, and moved once, it opens each time where it was closed (Ctrl+Q closes
it); a large raster opened from the small empty window makes the window as
large as the screen allows; started on a file, its title names the file.

usage: window_place_under_xvfb.py BIN_DIR [--keep DIR]
Exits 77 (skipped) when Xvfb, openbox or xdotool is missing.
"""
import argparse
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import drive_under_xvfb as drive  # noqa: E402

SCREEN = (1280, 1024)


def write_selection(path, width, height):
    """A selection file of width x height: background with one stroke across."""
    bits = bytearray(b"\xff" * (width * height // 8 + 1))
    row = height // 2
    for x in range(width):
        k = row * width + x
        bits[k >> 3] &= ~(1 << (k & 7)) & 0xFF
    with open(path, "wb") as f:
        f.write(struct.pack("<ii", height, width))
        f.write(bits)


def screen_pixel(desktop, folder, x, y):
    """The colour of the screen at (x, y) as (red, green, blue)."""
    out = os.path.join(folder, "pixel.txt")
    subprocess.run(["import", "-window", "root", "-crop", "1x1+%d+%d" % (x, y), "+repage", "txt:" + out],
                   env=desktop.env, check=True, capture_output=True, timeout=60)
    with open(out) as f:
        for line in f:
            if not line.startswith("#"):
                values = line.partition("(")[2].partition(")")[0].split(",")
                return tuple(int(float(v)) for v in values[:3])
    raise drive.Failure("cannot read the screen at %d,%d" % (x, y))


class Program:
    def __init__(self, desktop, args, env, folder, known):
        self.desktop = desktop
        self.process = subprocess.Popen(args, env=env, cwd=folder, stdout=open(os.path.join(folder, "mezorin.out"), "a"),
                                        stderr=subprocess.STDOUT)
        self.window = desktop.new_window(known, "the main window")
        # The window manager and the program settle the frame and the size.
        time.sleep(1.5)

    def geometry(self):
        g = drive.geometry(self.desktop, self.window)
        return g["X"], g["Y"], g["WIDTH"], g["HEIGHT"]

    def quit(self):
        self.desktop.xdotool("windowactivate", "--sync", self.window, check=False)
        self.desktop.keys("ctrl+q")
        try:
            code = self.process.wait(drive.TIMEOUT)
        except subprocess.TimeoutExpired:
            raise drive.Failure("Ctrl+Q did not end the program")
        if code != 0:
            raise drive.Failure("the program ended with %d" % code)
        self.desktop.gone(self.window, "the main window")

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bin_dir")
    parser.add_argument("--keep", help="keep the screenshots and logs in this folder")
    args = parser.parse_args()
    missing = [tool for tool in ("Xvfb", "openbox", "xdotool") if shutil.which(tool) is None]
    if missing:
        print("skipped: not installed: " + ", ".join(missing))
        return drive.SKIPPED
    folder = args.keep or tempfile.mkdtemp(prefix="mezorin-place-")
    os.makedirs(folder, exist_ok=True)
    program = None
    desktop = None
    mezorin = os.path.join(os.path.abspath(args.bin_dir), "mezorin")
    try:
        desktop = drive.Desktop(folder, "%dx%d" % SCREEN)
        config = os.path.join(folder, "config")
        shutil.rmtree(config, ignore_errors=True)  # no memory of an earlier run
        env = dict(desktop.env, XDG_CONFIG_HOME=config, ASAN_OPTIONS="detect_leaks=0")
        big = os.path.join(folder, "velka.bis")
        write_selection(big, 3000, 2400)

        # Three runs without a file; the first one is moved.
        placed = None
        for run in range(3):
            program = Program(desktop, [mezorin], env, folder, {})
            where = program.geometry()
            if run == 0:
                desktop.xdotool("windowmove", program.window, str(where[0] + 150), str(where[1] + 100))
                desktop.wait(lambda: program.geometry() != where, "the window to move")
                time.sleep(1)
            elif program.geometry()[:2] != placed[:2]:
                desktop.screenshot("run%d" % run)
                raise drive.Failure("run %d opened at %r, not where the last one was closed: %r"
                                    % (run + 1, program.geometry()[:2], placed[:2]))
            placed = program.geometry()
            if run < 2:
                program.quit()
                program = None

        # From the small empty window, a large raster through the open dialog.
        if placed[2] > 200 or placed[3] > 300:
            raise drive.Failure("the empty window is %dx%d, not the small empty window" % placed[2:])
        desktop.xdotool("windowactivate", "--sync", program.window, check=False)
        desktop.keys("ctrl+o")
        drive.answer_file_dialog(desktop, {program.window}, big, "the open dialog")
        desktop.wait(lambda: program.geometry()[2] > 1000, "the window to grow")
        time.sleep(1.5)
        x, y, width, height = program.geometry()
        # The frame and the title bar take their share; openbox keeps no panel,
        # so the window covers the whole screen, corners included (the empty
        # desktop is black).
        corners = [screen_pixel(desktop, folder, cx, cy) for cx, cy in
                   ((1, 1), (SCREEN[0] - 2, 1), (1, SCREEN[1] - 2), (SCREEN[0] - 2, SCREEN[1] - 2))]
        if width < SCREEN[0] - 20 or height < SCREEN[1] - 120 or (0, 0, 0) in corners:
            desktop.screenshot("grown")
            raise drive.Failure("after opening a 3000x2400 raster the window is %dx%d on a %dx%d screen "
                                "(corners %r)" % (width, height, SCREEN[0], SCREEN[1], corners))
        title = desktop.xdotool("getwindowname", program.window).strip()
        if title != "velka.bis – Mezorin":
            raise drive.Failure("the title after opening is %r" % title)
        program.quit()
        program = None

        # Started on a file: the title names it.
        small = os.path.join(folder, "mala.bis")
        write_selection(small, 300, 200)
        program = Program(desktop, [mezorin, small], env, folder, {})
        title = desktop.xdotool("getwindowname", program.window).strip()
        if title != "mala.bis – Mezorin":
            raise drive.Failure("started on mala.bis the title is %r" % title)
        program.quit()
        program = None
        print("ok: the window opened where it was closed (%d,%d), grew to %dx%d for a large raster, "
              "and its title named the file" % (placed[0], placed[1], width, height))
        return 0
    except drive.Failure as failure:
        print("FAILED: %s (screenshots and logs in %s)" % (failure, folder))
        args.keep = folder
        return 1
    finally:
        if program is not None:
            program.stop()
        if desktop is not None:
            desktop.close()
        if not args.keep:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
