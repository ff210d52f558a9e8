"""Runs the program natively on a Wayland compositor: it shows a picture given
on its command line, opens the full-screen view from the toolbar and closes it
with a click on the picture, all through the accessibility bus, and says no
word about its platform on the way. Run by run_wayland.sh under weston's
headless backend, inside a private D-Bus session.

That backend has no seat (no keyboard: no Ctrl+C, and no clipboard to paste
from), and weston's desktop shell puts each new window at a random place,
whatever parent it names; so where the dialogs open and what Ctrl+C puts on
the clipboard are checked under X (two_screens.sh, accessibility_test.py)."""
import subprocess
import sys

import accessibility_test as walk_tools
from accessibility_test import check, controls, find_app, press, wait_for, window

MAIN = walk_tools.MAIN


def full_screen_windows(app):
    """The top-level windows other than the main one that show a picture."""
    tops = [app.getChildAtIndex(i) for i in range(app.childCount)]
    return [top for top in tops
            if top is not None and walk_tools.showing(top) and not top.name.startswith(MAIN)
            and controls(top, 'push button', 'Picture')]


def main():
    pictures = walk_tools.WORK / 'pictures'
    pictures.mkdir()
    picture = pictures / 'red.bmp'
    walk_tools.bmp(picture, 40, 30, (255, 0, 0))
    walk_tools.HIVE.parent.mkdir(parents=True)
    walk_tools.HIVE.write_text('qp-hive 1\n\n[Software\\Quorvane Preview]\n"Toolbar" 1 "1"\n')

    errors = walk_tools.WORK / 'program.err'
    with open(errors, 'w') as stderr:
        program = subprocess.Popen([sys.argv[1], str(picture)], cwd=pictures, stderr=stderr)
    try:
        app = wait_for(find_app, 'the program on the accessibility bus')
        main_form = app and wait_for(lambda: window(app, f'{MAIN} - red.bmp'), 'the picture to be previewed')
        if main_form:
            buttons = wait_for(lambda: controls(main_form, 'push button', 'Full Screen View'), 'the toolbar')
            if buttons:
                press(buttons[0])
                views = wait_for(lambda: full_screen_windows(app), 'the full-screen view to show')
                if views:
                    press(controls(views[0], 'push button', 'Picture')[0])
                    wait_for(lambda: not full_screen_windows(app), 'the full-screen view to close')
        check(program.poll() is None, f'the program ended with {program.returncode}')
    finally:
        program.terminate()
        program.wait(walk_tools.TIMEOUT)
    said = [line for line in errors.read_text().splitlines()
            if 'qpa' in line.lower() or 'wayland' in line.lower()]
    check(not said, f'the program warned about its platform: {said}')
    failures = walk_tools.failures
    print(f'{len(failures)} failures' if failures else 'the program runs natively on Wayland')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
