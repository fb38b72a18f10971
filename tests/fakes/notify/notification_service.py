#!/usr/bin/python3
"""A desktop notification service for tests, on the session bus of DBUS_SESSION_BUS_ADDRESS.

Usage: notification_service.py [--bodies] FATE...
The n-th notification shown gets the n-th FATE, acted out 200 ms after Notify:
  expire   NotificationClosed(id, 1)
  dismiss  NotificationClosed(id, 2)
  click    ActionInvoked(id, "default"), then NotificationClosed(id, 2), as servers do
  keep     nothing
Prints "ready" once the name is owned, and "notify <id> <summary>" for each call
(with --bodies also "body <repr of the body>"). A Notify that replaces a
notification still open keeps its id, as servers do.
"""
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"


class Service(dbus.service.Object):
    def __init__(self, bus, fates, bodies):
        super().__init__(bus, PATH)
        self.fates = list(fates)
        self.bodies = bodies
        self.last = 0
        self.open = set()

    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        if replaces in self.open:
            nid = int(replaces)
        else:
            self.last += 1
            nid = self.last
        self.open.add(nid)
        print("notify", nid, summary, flush=True)
        if self.bodies:
            print("body", repr(str(body)), flush=True)
        fate = self.fates.pop(0) if self.fates else "keep"
        GLib.timeout_add(200, self.act, nid, fate)
        return dbus.UInt32(nid)

    def act(self, nid, fate):
        if fate != "keep":
            self.open.discard(nid)
        if fate == "expire":
            self.NotificationClosed(nid, 1)
        elif fate == "dismiss":
            self.NotificationClosed(nid, 2)
        elif fate == "click":
            self.ActionInvoked(nid, "default")
            self.NotificationClosed(nid, 2)
        return False

    @dbus.service.method(NAME, in_signature="u")
    def CloseNotification(self, nid):
        self.open.discard(nid)
        self.NotificationClosed(nid, 3)

    @dbus.service.method(NAME, out_signature="as")
    def GetCapabilities(self):
        return ["actions", "body"]

    @dbus.service.method(NAME, out_signature="ssss")
    def GetServerInformation(self):
        return ("test-notifications", "ardena", "1", "1.2")

    @dbus.service.signal(NAME, signature="uu")
    def NotificationClosed(self, nid, reason):
        pass

    @dbus.service.signal(NAME, signature="us")
    def ActionInvoked(self, nid, key):
        pass


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName(NAME, bus, do_not_queue=True)
    args = sys.argv[1:]
    bodies = "--bodies" in args
    service = Service(bus, [a for a in args if a != "--bodies"], bodies)
    print("ready", flush=True)
    loop = GLib.MainLoop()
    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_HUP | GLib.IO_IN, lambda *_: loop.quit())
    loop.run()
    del name, service


if __name__ == "__main__":
    main()
