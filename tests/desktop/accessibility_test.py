"""Walks the running program through AT-SPI, as a screen reader sees it.

Checks that every visible control carries a name and a role, operates the
toolbar, the dialogs' buttons and the message boxes through their actions,
follows keyboard focus through each window's tab order, and pastes what Ctrl+C
puts on the clipboard. Run by
run_accessibility.sh inside a private D-Bus session and virtual screen.
"""
import os
import pathlib
import struct
import subprocess
import sys
import time
import zlib

import pyatspi
from gi.repository import GLib

MAIN = 'Quorvane Preview by Dervin'
SPEED = 'Adjust the Speed of Slide Show'
ABOUT = 'About...'
COPY = 'Select the Destination Folder'
TOOLBAR = ['Open Folder in File Manager', 'Edit File by your image editor', 'Full Screen View',
           'Copy File to Folder', 'Run SlideShow', 'Adjust Speed of Slideshow', 'Pause SlideShow',
           'Cancel SlideShow', 'About...']
# Containers group controls and say nothing themselves; items speak for their list.
SILENT_ROLES = {'panel', 'filler', 'table column header'}
ITEM_ROLES = {'list item', 'table cell'}
WORK = pathlib.Path(os.environ['QP_A11Y_WORK'])
HIVE = WORK / 'home/.config/quorvane-preview/registry.hive'
SHELL_LOG = WORK / 'shell.log'
# How long anything may take on a loaded machine. Every wait polls for what it
# waits for, so a quick machine never waits this long.
TIMEOUT = 30.0
# The main window's timer first ticks this long after the window is made.
START_UP_TICK = 0.6

# The library gives up on a call after 0.8 s once a program has run 15 s; a
# busy machine may take longer to answer.
pyatspi.setTimeout(int(TIMEOUT * 1000), -1)

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print('FAIL:', message, flush=True)
    return condition


def wait_for(probe, what, timeout=TIMEOUT):
    """Polls probe until it gives something true. An entry that vanishes while
    the probe reads it (a list re-reading itself) only means: not yet. what may
    be a function, to say what was last seen."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            result, error = probe(), None
        except GLib.GError as vanished:
            result, error = None, vanished
        if result or time.monotonic() > deadline:
            said = what() if callable(what) else what
            check(result, f'timed out after {timeout:.0f} s waiting for {said}' + (f' ({error})' if error else ''))
            return result
        time.sleep(0.1)


def bmp(path, width, height, rgb):
    """A 24-bit BMP of one colour."""
    stride = (width * 3 + 3) & ~3
    pixels = (bytes(rgb[::-1]) * width + bytes(stride - width * 3)) * height
    header = struct.pack('<2sIHHI', b'BM', 54 + len(pixels), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    path.write_bytes(header + info + pixels)


def dos_path(path):
    return 'C:' + str(path).replace('/', '\\')


def shell_log():
    """The complete lines the shell stand-in has written so far."""
    text = SHELL_LOG.read_text() if SHELL_LOG.exists() else ''
    return text[:text.rfind('\n') + 1].splitlines()


def hive_values():
    values = {}
    if HIVE.exists():
        for line in HIVE.read_text().splitlines():
            if line.startswith('"'):
                name, _, data = line[1:].partition('" 1 "')
                values[name] = data[:-1]
    return values


# --- the accessibility tree --------------------------------------------------

def walk(node):
    """The node and everything below it; entries that a refresh replaces while
    they are read (the folder list re-reads itself) are passed over."""
    yield node
    try:
        count = node.childCount
    except GLib.GError:
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except GLib.GError:
            continue
        if child is not None:
            yield from walk(child)


def has_state(node, state):
    try:
        return node.getState().contains(state)
    except GLib.GError:
        return False


def showing(node):
    return has_state(node, pyatspi.STATE_SHOWING)


def matches(node, role, name):
    try:
        return (role is None or node.getRoleName() == role) and (name is None or node.name == name)
    except GLib.GError:
        return False


def describe(node):
    return f'{node.getRoleName()} "{node.name}" at {place(node)}'


def place(node):
    """Where the node sits in its window's tree: the same for the same control."""
    indices = []
    while node is not None and node.getRoleName() != 'application':
        indices.append(node.getIndexInParent())
        node = node.parent
    return '/'.join(map(str, reversed(indices)))


def find_app():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == 'quorvane-preview':
            return app
    return None


def window(app, title):
    for i in range(app.childCount):
        top = app.getChildAtIndex(i)
        if top is not None and top.name == title and showing(top):
            return top
    return None


def windows(app, title):
    return [app.getChildAtIndex(i) for i in range(app.childCount)
            if app.getChildAtIndex(i).name == title and showing(app.getChildAtIndex(i))]


def controls(top, role=None, name=None):
    return [n for n in walk(top) if showing(n) and n is not top and matches(n, role, name)]


def one(top, role, name):
    found = controls(top, role, name)
    check(len(found) == 1, f'{top.name}: expected one showing {role} "{name}", found {len(found)}')
    return found[0] if found else None


def press(node):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if check('Press' in names, f'{describe(node)} has no Press action, only {names}'):
        action.doAction(names.index('Press'))


def press_button(top, name):
    button = one(top, 'push button', name)
    if button is not None:
        press(button)


def check_named(top):
    """Every visible control speaks: a role, and a name unless it is an empty label
    (a label's name is its text)."""
    spoken = wait_for(lambda: [(n.getRoleName(), n.name) for n in controls(top)], f'{top.name}: its controls')
    for role, name in spoken or []:
        check(role not in ('', 'unknown', 'invalid'), f'{top.name}: control "{name}" has no role')
        if role in SILENT_ROLES or role in ITEM_ROLES:
            continue
        check(name.strip() != '' or role == 'label', f'{top.name}: a visible {role} has no name')


def focused(top):
    found = [n for n in walk(top) if has_state(n, pyatspi.STATE_FOCUSED)
             and not any(matches(n, role, None) for role in ITEM_ROLES)]
    return found[0] if len(found) == 1 else None


def focus_window(title):
    pattern = '^' + ''.join('\\' + c if c in '.^$*+?()[]{}|\\' else c for c in title) + '$'
    ids = wait_for(lambda: subprocess.run(['xdotool', 'search', '--onlyvisible', '--name', pattern],
                                          capture_output=True, text=True).stdout.split(),
                   f'an X window named "{title}" to be mapped')
    if ids:
        subprocess.run(['timeout', str(int(TIMEOUT)), 'xdotool', 'windowfocus', '--sync', ids[0]], check=False)


def check_tab_order(top, expected):
    """Tab moves the focus round expected, in that order, from wherever it is."""
    focus_window(top.name)
    wait_for(lambda: focused(top) is not None, f'{top.name}: a focused control')
    seen = [focused(top)]
    for _ in range(len(expected)):
        before = seen[-1]
        subprocess.run(['xdotool', 'key', 'Tab'], check=True)
        if len(expected) > 1:
            wait_for(lambda: focused(top) is not None and place(focused(top)) != place(before),
                     f'{top.name}: focus to move on from {describe(before) if before else "nothing"}')
        else:
            await_keys(expected[0])
        seen.append(focused(top))
    places = [place(n) for n in expected]
    start = places.index(place(seen[0])) if seen[0] is not None and place(seen[0]) in places else 0
    want = expected[start:] + expected[:start + 1]
    check([place(n) if n else None for n in seen] == [place(n) for n in want],
          f'{top.name}: tab order {[describe(n) if n else None for n in seen]}, '
          f'expected {[describe(n) for n in want]}')


def await_keys(button):
    """Waits until the keys sent so far are handled, where they leave nothing to
    see. Keys are handled in order and Space holds the focused button down, so
    once button shows pressed the earlier keys are done (and it had the focus).
    Escape then lets it go without a click."""
    subprocess.run(['xdotool', 'keydown', 'space'], check=True)
    if wait_for(lambda: has_state(button, pyatspi.STATE_PRESSED), f'Space to hold {describe(button)} down'):
        subprocess.run(['xdotool', 'key', 'Escape'], check=True)
        wait_for(lambda: not has_state(button, pyatspi.STATE_PRESSED), f'Escape to let {describe(button)} go')
    subprocess.run(['xdotool', 'keyup', 'space'], check=True)


def check_first_focus(top, expected):
    got = wait_for(lambda: focused(top), f'{top.name} to take the focus')
    check(got is not None and place(got) == place(expected),
          f'{top.name} opens with the focus on {describe(got) if got else "nothing"}, '
          f'expected {describe(expected)}')


def answer_message(app, text, title):
    alert = wait_for(lambda: next((n for n in (app.getChildAtIndex(i) for i in range(app.childCount))
                                   if n.getRoleName() == 'alert' and showing(n)), None),
                     f'the message "{text}"')
    if alert is None:
        return
    check(alert.name == title, f'message "{text}" titled "{alert.name}", expected "{title}"')
    check(controls(alert, 'label', text), f'message box shows {[n.name for n in controls(alert, "label")]}'
                                          f', expected "{text}"')
    press_button(alert, 'OK')
    wait_for(lambda: not showing(alert), f'the message "{text}" to close')


# --- the windows ---------------------------------------------------------------

def main_window(app, pictures):
    main = wait_for(lambda: window(app, MAIN), 'the main window')
    # The start-up tick re-reads the lists, and nothing outside shows it. Its
    # timer starts before the window is made, so the tick is due by now; one a
    # busy machine holds back replaces entries under a reader, who reads again.
    time.sleep(START_UP_TICK)
    check_named(main)
    for role, name in [('push button', 'Show or hide the toolbar'), ('tree', 'Folders'),
                       ('combo box', 'ALL Readable Format'), ('frame', 'Preview'),
                       ('label', "File's Size"), ('label', "File's Date:"), ('label', "Pic's Size:")]:
        check(controls(main, role, name), f'main window lacks a showing {role} "{name}"')
    check(not any(controls(main, 'push button', name) for name in TOOLBAR),
          'the toolbar shows on a first run')

    combos = controls(main, 'combo box')
    drive = next((c for c in combos if c.name.lower() == 'c:'), None)
    combo1 = next((c for c in combos if c.name == 'ALL Readable Format'), None)
    if not check(drive is not None, f'no drive list showing c:, combo boxes: {[c.name for c in combos]}'):
        return None
    # Qt names a drop-down list by its text; what it is for is its description.
    check(drive.description == 'Drive', f'the drive list is described as "{drive.description}"')
    check(combo1 is not None and combo1.description == 'Filter',
          f'the filter is described as "{combo1.description if combo1 else None}"')
    check_first_focus(main, drive)

    # The slide show's hidden list lies beneath the file list and is never
    # announced; nor is the interval text beneath the toolbar.
    everything = list(walk(main))
    check(sum(matches(n, 'list', 'Files') for n in everything) == 1, 'the hidden list is in the accessibility tree')
    check(not any(matches(n, 'label', '1500') for n in everything), 'the hidden interval text is in the tree')
    lists = controls(main, 'list', 'Files')
    if not check(len(lists) == 1, f'expected only the file list, found {len(lists)}'):
        return None
    box = lists[0].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    focus_window(MAIN)
    subprocess.run(['xdotool', 'mousemove', str(box.x + box.width // 2), str(box.y + box.height - 5),
                    'click', '1'], check=True)
    file1 = wait_for(lambda: next((n for n in lists if n.getState().contains(pyatspi.STATE_FOCUSED)), None),
                     'a click to focus the file list')
    if file1 is None:
        return None
    wanted = sorted(p.name for p in pictures)
    names = []

    def shows_wanted():
        names[:] = sorted(item.name for item in controls(file1, 'list item'))
        return names == wanted
    wait_for(shows_wanted, lambda: f'the file list to show {wanted}; it shows {names}')

    # The toolbar follows the preview box; on a first run only its logo shows.
    check_tab_order(main, [drive, file1, one(main, 'tree', 'Folders'), combo1, one(main, 'frame', 'Preview'),
                           one(main, 'push button', 'Show or hide the toolbar')])
    return main, file1


def toolbar(app, main, folder):
    logo = one(main, 'push button', 'Show or hide the toolbar')
    press(logo)
    wait_for(lambda: controls(main, 'push button', 'About...'), 'the toolbar to show')
    for name in TOOLBAR:
        check(len(controls(main, 'push button', name)) == 1, f'toolbar button "{name}" is not shown')
    check(not controls(main, 'push button', 'Play SlideShow'), '"Play SlideShow" shows with no show paused')
    check(hive_values().get('Toolbar') == '1', f'toolbar shown but stored {hive_values()}')
    check_named(main)
    press(logo)
    wait_for(lambda: not controls(main, 'push button', 'About...'), 'the toolbar to hide')
    check(hive_values().get('Toolbar') == '0', f'toolbar hidden but stored {hive_values()}')
    press(logo)
    wait_for(lambda: controls(main, 'push button', 'About...'), 'the toolbar to show again')

    press_button(main, 'Open Folder in File Manager')
    handed = wait_for(shell_log, 'the folder to be handed to the shell')
    check(handed == [str(folder)], f'"Open Folder in File Manager" handed {handed} to the shell, not {folder}')


def preview(main, file1, picture):
    items = [n for n in controls(file1, 'list item') if n.name == picture.name]
    if not check(items, f'no list item "{picture.name}"'):
        return
    action = items[0].queryAction()
    action.doAction([action.getName(i) for i in range(action.nActions)].index('Toggle'))
    wait_for(lambda: main.name == f'{MAIN} - {picture.name}' or main.name.endswith(picture.name),
             f'the caption to name {picture.name}, it reads "{main.name}"')
    check(controls(main, 'label', '40 X 30'), f'pixel size not shown: '
                                              f'{[n.name for n in controls(main, "label")]}')
    check_named(main)


def png_facts(data):
    """The size of a PNG of 8-bit RGB(A) and its first pixel's red, green and blue
    (which no row filter changes: it has nothing before or above it)."""
    if data is None or not data.startswith(b'\x89PNG\r\n\x1a\n'):
        return None
    width, height, depth, kind = struct.unpack('>IIBB', data[16:26])
    chunks, at = b'', 8
    while at < len(data):
        length, name = struct.unpack('>I4s', data[at:at + 8])
        if name == b'IDAT':
            chunks += data[at + 8:at + 8 + length]
        at += 12 + length
    if depth != 8 or kind not in (2, 6):
        return width, height, None
    return width, height, tuple(zlib.decompress(chunks)[1:4])


def clipboard(main, picture):
    """Ctrl+C puts the file on the clipboard as file managers paste it, and
    the picture as editors do."""
    from clipboard import Clipboard  # python3-xlib: only this walk, on X, needs it
    pasting = Clipboard()
    try:
        focus_window(main.name)
        subprocess.run(['xdotool', 'key', 'ctrl+c'], check=True)
        if not wait_for(pasting.owned, 'Ctrl+C to fill the clipboard'):
            return
        offered = pasting.targets()
        for target in ['text/uri-list', 'x-special/gnome-copied-files', 'image/png']:
            check(target in offered, f'the clipboard lacks {target}: it offers {offered}')
        uri = picture.as_uri()
        listed = pasting.read('text/uri-list')
        check(listed is not None and listed.decode().split() == [uri], f'the clipboard lists {listed}, not {uri}')
        copied = pasting.read('x-special/gnome-copied-files')
        check(copied == f'copy\n{uri}'.encode(), f'file managers would paste {copied}')
        facts = png_facts(pasting.read('image/png'))
        check(facts == (40, 30, (255, 0, 0)), f'the pasted picture is {facts}, not the red 40 x 30 of {picture.name}')
    finally:
        pasting.close()


def speed_dialog(app, main):
    press_button(main, 'Adjust Speed of Slideshow')
    dialog = wait_for(lambda: window(app, SPEED), 'the speed dialog')
    if dialog is None:
        return
    # The toolbar's pictures act before their press returns: a second dialog would show now.
    press_button(main, 'Adjust Speed of Slideshow')
    check(len(windows(app, SPEED)) == 1, 'a second click opened a second speed dialog')
    check_named(dialog)
    for text in ['Speed:', 'Current :']:
        check(controls(dialog, 'label', text), f'speed dialog lacks the label "{text}"')
    order = ['Fastest', 'Slowest', 'Slow', 'Medium', 'Fast']
    buttons = {name: one(dialog, 'push button', name) for name in order}
    if None in buttons.values():
        return
    check(marked_speed(dialog, buttons) == 'Medium', 'on a first run the marker is not under Medium')
    check_first_focus(dialog, buttons['Fastest'])
    check_tab_order(dialog, [buttons[name] for name in order])

    press(buttons['Slowest'])
    answer_message(app, 'The Speed of Slide Show is Slowest Now', 'Quorvane Preview')
    wait_for(lambda: not window(app, SPEED), 'the speed dialog to close')
    check(hive_values().get('Speed') == '5500', f'Slowest stored {hive_values()}')

    press_button(main, 'Adjust Speed of Slideshow')
    dialog = wait_for(lambda: window(app, SPEED), 'the speed dialog again')
    if dialog is not None:
        buttons = {name: one(dialog, 'push button', name) for name in order}
        check(marked_speed(dialog, buttons) == 'Slowest', 'after Slowest the marker is not under it')
        press(buttons['Medium'])
        answer_message(app, 'The Speed of Slide Show is Medium Now', 'Quorvane Preview')
        check(hive_values().get('Speed') == '1500', f'Medium stored {hive_values()}')


def marked_speed(dialog, buttons):
    markers = [n for n in controls(dialog, 'image') if n.name.startswith('Now is')]
    if len(markers) != 1:
        return None
    marker = markers[0].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    centre = marker.x + marker.width // 2
    for name, button in buttons.items():
        box = button.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        if box.x <= centre < box.x + box.width:
            check(markers[0].name == f'Now is {name}', f'the marker under {name} is heard as "{markers[0].name}"')
            return name
    return None


def about_dialog(app, main):
    press_button(main, 'About...')
    dialog = wait_for(lambda: window(app, ABOUT), 'the About dialog')
    if dialog is None:
        return
    check_named(dialog)
    for text in ['Quorvane Preview 1.0', 'Preview images in an efficient mode!!',
                 'Click the button beside to browse my homepage for the Latest QRV information',
                 'No Technical Support is provided in this software. ']:
        check(controls(dialog, 'label', text), f'About dialog lacks the text "{text}"')
    home = one(dialog, 'push button', 'Home page')
    check_first_focus(dialog, home)
    check_tab_order(dialog, [home])
    before = shell_log()
    press(home)
    wait_for(lambda: len(shell_log()) > len(before), 'the home page to be handed to the shell')
    handed = shell_log()[len(before):]
    check(handed and handed[0].startswith('http'), f'the home-page button handed {handed} to the shell')


def copy_dialog(app, main, picture, destination):
    press_button(main, 'Copy File to Folder')
    dialog = wait_for(lambda: window(app, COPY), 'the copy dialog')
    if dialog is None:
        return
    check_named(dialog)
    check(controls(dialog, 'label', dos_path(destination)),
          f'the copy dialog does not show the stored folder {dos_path(destination)}')
    buttons = [one(dialog, 'push button', 'Cancel'), one(dialog, 'push button', 'OK'),
               one(dialog, 'tree', 'Folders'), next(iter(controls(dialog, 'combo box')), None),
               one(dialog, 'frame', 'To')]
    # Cancel has the lowest tab index of the controls that take the focus.
    check_first_focus(dialog, buttons[0])
    check_tab_order(dialog, buttons)
    press(buttons[1])
    answer_message(app, 'Process Completed!', 'Copy...')
    copied = destination / picture.name
    check(copied.exists() and copied.read_bytes() == picture.read_bytes(),
          f'OK did not copy {picture.name} into {destination}')
    press(buttons[0])
    wait_for(lambda: not window(app, COPY), 'the copy dialog to close on Cancel')
    check(hive_values().get('CopyPath') == dos_path(destination), f'Cancel stored {hive_values()}')


def main():
    pictures_dir = WORK / 'pictures'
    destination = WORK / 'copies'
    pictures_dir.mkdir()
    destination.mkdir()
    pictures = [pictures_dir / 'red.bmp', pictures_dir / 'blue.bmp']
    bmp(pictures[0], 40, 30, (255, 0, 0))
    bmp(pictures[1], 20, 50, (0, 0, 255))
    HIVE.parent.mkdir(parents=True)
    HIVE.write_text(f'qp-hive 1\n\n[Software\\Quorvane Preview]\n"CopyPath" 1 "{dos_path(destination)}"\n')

    program = subprocess.Popen([sys.argv[1]], cwd=pictures_dir)
    try:
        app = wait_for(find_app, 'the program on the accessibility bus')
        if app is not None:
            found = main_window(app, pictures)
            if isinstance(found, tuple):
                main_form, file1 = found
                toolbar(app, main_form, pictures_dir)
                preview(main_form, file1, pictures[0])
                clipboard(main_form, pictures[0])
                speed_dialog(app, main_form)
                about_dialog(app, main_form)
                copy_dialog(app, main_form, pictures[0], destination)
        check(program.poll() is None, f'the program ended with {program.returncode}')
    finally:
        program.terminate()
        program.wait(TIMEOUT)
    print(f'{len(failures)} failures' if failures else 'all accessibility checks passed')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
