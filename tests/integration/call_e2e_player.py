#!/usr/bin/python3
# A small MPRIS media player for the call test: owns org.mpris.MediaPlayer2.testplayer on the
# session bus and counts PlayPause calls, writing the count to the file given as argument.
import os
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

COUNT_FILE = sys.argv[1]


def write_count(n):
    tmp = COUNT_FILE + ".tmp"
    with open(tmp, "w") as f:
        f.write("%d\n" % n)
    os.replace(tmp, COUNT_FILE)


class Player(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/mpris/MediaPlayer2")
        self.count = 0

    @dbus.service.method("org.mpris.MediaPlayer2.Player")
    def PlayPause(self):
        self.count += 1
        write_count(self.count)


DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
player = Player(bus)
name = dbus.service.BusName("org.mpris.MediaPlayer2.testplayer", bus)
write_count(0)
GLib.MainLoop().run()
