#!/usr/bin/env python3
"""Takes a picture of the desktop program as it is used: started on FILE on a
private Xvfb display with openbox, "Vektorizace" and "Pospojovat" clicked and
their messages closed, then the given keys pressed; the window, frame
included, is written to OUT.png.

usage: docs/take_screenshot.py BIN_DIR FILE OUT.png [--keys KEY ...] [--lang cs|en]
                               [--screen WxH]
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "app"))
import drive_under_xvfb as drive  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bin_dir")
    parser.add_argument("file")
    parser.add_argument("out")
    parser.add_argument("--keys", nargs="*", default=[])
    parser.add_argument("--lang", default="cs")
    parser.add_argument("--screen", default="1280x1024")
    args = parser.parse_args()
    folder = tempfile.mkdtemp(prefix="mezorin-shot-")
    desktop = drive.Desktop(folder, args.screen)
    program = None
    try:
        env = dict(desktop.env, XDG_CONFIG_HOME=os.path.join(folder, "config"), ASAN_OPTIONS="detect_leaks=0")
        program = subprocess.Popen([os.path.join(os.path.abspath(args.bin_dir), "mezorin"), "--lang", args.lang,
                                    os.path.abspath(args.file)], env=env, cwd=folder)
        window = desktop.new_window({}, "the main window")
        time.sleep(1)
        drive.click_for_message(desktop, window, 96, {window}, 'the message "Hotovo"')
        drive.click_for_message(desktop, window, 128, {window}, 'the message "Počet chyb"')
        for key in args.keys:
            desktop.keys(key)
            time.sleep(0.5)
        time.sleep(1)
        subprocess.run(["import", "-frame", "-window", window, "-strip", "PNG8:" + os.path.abspath(args.out)],
                       env=desktop.env, check=True, timeout=60)
        print("wrote %s (%d bytes)" % (args.out, os.path.getsize(args.out)))
        return 0
    finally:
        if program is not None:
            program.terminate()
            program.wait()
        desktop.close()


if __name__ == "__main__":
    sys.exit(main())
