#!/usr/bin/python3
# A stand-in for systemd's time service: owns org.freedesktop.timedate1 on the bus that
# DBUS_SYSTEM_BUS_ADDRESS names and, instead of setting any clock, prints each SetTime call as
# "SetTime <usec_utc> <relative> <interactive>" (numbers) on standard output. It prints
# "ready" once it owns the name. With the argument "refuse" it answers every call with
# org.freedesktop.DBus.Error.AccessDenied, as the real service does for want of the right.
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

REFUSE = len(sys.argv) > 1 and sys.argv[1] == "refuse"


class AccessDenied(dbus.DBusException):
    _dbus_error_name = "org.freedesktop.DBus.Error.AccessDenied"


class TimeService(dbus.service.Object):
    @dbus.service.method("org.freedesktop.timedate1", in_signature="xbb", out_signature="")
    def SetTime(self, usec_utc, relative, interactive):
        print("SetTime %d %d %d" % (usec_utc, relative, interactive), flush=True)
        if REFUSE:
            raise AccessDenied("not allowed")


DBusGMainLoop(set_as_default=True)
bus = dbus.SystemBus()
service = TimeService(bus, "/org/freedesktop/timedate1")
name = dbus.service.BusName("org.freedesktop.timedate1", bus)
print("ready", flush=True)
GLib.MainLoop().run()
