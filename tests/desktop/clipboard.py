"""Reads the X clipboard as a program pasting from it does: the targets its
owner offers, and the data of one of them."""
import time

from Xlib import X, display


class Clipboard:
    def __init__(self):
        self.x = display.Display()
        self.window = self.x.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        self.clipboard = self.x.intern_atom('CLIPBOARD')

    def close(self):
        self.x.close()

    def owned(self):
        return self.x.get_selection_owner(self.clipboard) != X.NONE

    def targets(self):
        reply = self.convert('TARGETS')
        return [self.x.get_atom_name(atom) for atom in reply.value] if reply else []

    def read(self, target):
        """The bytes the owner gives for target, or None."""
        reply = self.convert(target)
        return bytes(reply.value) if reply else None

    def convert(self, target, timeout=10.0):
        """The owner's answer for target, or None when it refuses or does not
        answer in time. What is pasted here is small: sent at once, not in parts."""
        into = self.x.intern_atom('QP_PASTED')
        self.window.convert_selection(self.clipboard, self.x.intern_atom(target), into, X.CurrentTime)
        self.x.flush()
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            while self.x.pending_events():
                event = self.x.next_event()
                if event.type == X.SelectionNotify:
                    return None if event.property == X.NONE else self.window.get_full_property(
                        into, X.AnyPropertyType, sizehint=1 << 20)
            time.sleep(0.01)
        return None
