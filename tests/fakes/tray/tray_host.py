#!/usr/bin/python3
"""A notification area for tests: owns _NET_SYSTEM_TRAY_S0 and docks icons by XEmbed.

Usage: tray_host.py  (DISPLAY names the X server)

Prints one line per event on stdout, flushed at once:
  ready                           the selection is ours
  docked <window> <x> <y> <w> <h> an icon was embedded; root coordinates
  undocked <window>               an icon window went away
  mapped <window> <type> <x> <y> <w> <h>
                                  an override-redirect window appeared on the root
                                  (<type>: the tails of _NET_WM_WINDOW_TYPE joined
                                  by commas, e.g. TOOLTIP or NORMAL; NONE without)
Ends on SIGTERM or when stdin closes.
"""
import os
import select
import signal
import sys

from Xlib import X, Xatom, display
from Xlib.protocol import event

SYSTEM_TRAY_REQUEST_DOCK = 0
XEMBED_EMBEDDED_NOTIFY = 0
ICON_SIZE = 24
HOST_X, HOST_Y, HOST_W = 1000, 0, 280


def say(*words):
    print(*words, flush=True)


def main():
    d = display.Display()
    screen = d.screen()
    root = screen.root

    def atom(name):
        return d.intern_atom(name)
    selection = atom("_NET_SYSTEM_TRAY_S%d" % d.get_default_screen())
    opcode = atom("_NET_SYSTEM_TRAY_OPCODE")
    xembed = atom("_XEMBED")
    window_type = atom("_NET_WM_WINDOW_TYPE")

    # The tray: an unmanaged strip along the top right, as a panel shows it.
    host = root.create_window(HOST_X, HOST_Y, HOST_W, ICON_SIZE, 0, screen.root_depth,
                              X.InputOutput, X.CopyFromParent, background_pixel=screen.black_pixel,
                              override_redirect=True,
                              event_mask=X.SubstructureNotifyMask | X.StructureNotifyMask)
    host.change_property(atom("_NET_SYSTEM_TRAY_ORIENTATION"), Xatom.CARDINAL, 32, [0])
    host.change_property(atom("_NET_SYSTEM_TRAY_VISUAL"), Xatom.VISUALID, 32, [screen.root_visual])
    host.map()
    host.set_selection_owner(selection, X.CurrentTime)
    if d.get_selection_owner(selection) != host:
        say("error selection taken")
        return 1
    root.send_event(event.ClientMessage(window=root, client_type=atom("MANAGER"),
                                        data=(32, [X.CurrentTime, selection, host.id, 0, 0])),
                    event_mask=X.StructureNotifyMask)
    root.change_attributes(event_mask=X.SubstructureNotifyMask)
    d.sync()
    say("ready")

    icons = []
    stop = []
    signal.signal(signal.SIGTERM, lambda *_: stop.append(1))

    def dock(wid):
        icon = d.create_resource_object("window", wid)
        x = len(icons) * ICON_SIZE
        icon.change_attributes(event_mask=X.StructureNotifyMask)
        icon.reparent(host, x, 0)
        icon.configure(width=ICON_SIZE, height=ICON_SIZE)
        icon.map()
        icon.send_event(event.ClientMessage(window=icon, client_type=xembed,
                                            data=(32, [X.CurrentTime, XEMBED_EMBEDDED_NOTIFY, 0, host.id, 0])))
        d.sync()
        icons.append(wid)
        say("docked", wid, HOST_X + x, HOST_Y, ICON_SIZE, ICON_SIZE)

    def type_of(window):
        try:
            prop = window.get_full_property(window_type, Xatom.ATOM)
        except Exception:
            return "NONE"
        if not prop or not prop.value:
            return "NONE"
        return ",".join(d.get_atom_name(a).replace("_NET_WM_WINDOW_TYPE_", "") for a in prop.value)

    fd = d.fileno()
    while not stop:
        while d.pending_events():
            e = d.next_event()
            if e.type == X.ClientMessage and e.client_type == opcode:
                fmt, data = e.data
                if data[1] == SYSTEM_TRAY_REQUEST_DOCK:
                    dock(data[2])
            elif e.type == X.DestroyNotify and e.window.id in icons:
                icons.remove(e.window.id)
                say("undocked", e.window.id)
            elif e.type == X.MapNotify and e.event.id == root.id and e.override:
                try:
                    g = e.window.get_geometry()
                    say("mapped", e.window.id, type_of(e.window), g.x, g.y, g.width, g.height)
                except Exception:
                    pass
        readable, _, _ = select.select([fd, sys.stdin], [], [], 0.5)
        if sys.stdin in readable and not os.read(sys.stdin.fileno(), 4096):
            break
    return 0


if __name__ == "__main__":
    sys.exit(main())
