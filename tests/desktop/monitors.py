"""monitors.py WxH+X+Y...: divides the X screen into these monitors, the first
the primary one, as RandR 1.5 gives them to programs (Qt among them) and
through its Xinerama answers to window managers. Xvfb's own +xinerama lays
its screens over each other at 0,0, so a desk of several is made this way.
The monitors last while the server does: start it with -noreset, since it
forgets them when its last client leaves."""
import re
import sys

from Xlib import display
from Xlib.ext import randr
from Xlib.protocol import rq


class SetMonitor(rq.Request):
    """The request as the protocol has it (python-xlib's own cannot pack its monitor)."""
    _request = rq.Struct(
        rq.Card8('opcode'), rq.Opcode(43), rq.RequestLength(), rq.Window('window'),
        rq.Card32('name'), rq.Bool('primary'), rq.Bool('automatic'), rq.LengthOf('outputs', 2),
        rq.Int16('x'), rq.Int16('y'), rq.Card16('width'), rq.Card16('height'),
        rq.Card32('width_mm'), rq.Card32('height_mm'), rq.List('outputs', rq.Card32Obj))


def main():
    x = display.Display()
    root = x.screen().root
    # The server's one output goes to the primary monitor, which so replaces the automatic one.
    outputs = randr.get_screen_resources(root).outputs[:1]
    for index, geometry in enumerate(sys.argv[1:]):
        width, height, left, top = map(int, re.fullmatch(r'(\d+)x(\d+)\+(\d+)\+(\d+)', geometry).groups())
        SetMonitor(display=x.display, opcode=x.display.get_extension_major(randr.extname), window=root,
                   name=x.intern_atom(f'MONITOR-{index}'), primary=index == 0, automatic=False,
                   x=left, y=top, width=width, height=height, width_mm=width * 254 // 960,
                   height_mm=height * 254 // 960, outputs=outputs if index == 0 else [])
    x.sync()
    made = [(m.x, m.y, m.width_in_pixels, m.height_in_pixels) for m in randr.get_monitors(root).monitors]
    if len(made) != len(sys.argv) - 1:
        sys.exit(f'the server made the monitors {made}')


if __name__ == '__main__':
    main()
