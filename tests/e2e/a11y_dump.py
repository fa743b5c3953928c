#!/usr/bin/env python3
"""Prints the accessibility tree of one running program, as a screen reader sees it.

Usage: a11y_dump.py PID
One line per object: its depth as indentation, then role, name, description, text and
current value (the last two empty where the object has none), separated by " | ". Talks to the AT-SPI registry over D-Bus (python3-dbus), so the
end-to-end tests can read what a window shows without looking at its pixels.
"""
import sys

import dbus

ACCESSIBLE = "org.a11y.atspi.Accessible"
TEXT = "org.a11y.atspi.Text"
VALUE = "org.a11y.atspi.Value"
PROPS = "org.freedesktop.DBus.Properties"


def a11y_bus():
    session = dbus.SessionBus()
    launcher = session.get_object("org.a11y.Bus", "/org/a11y/bus")
    address = dbus.Interface(launcher, "org.a11y.Bus").GetAddress()
    return dbus.bus.BusConnection(address)


def describe(bus, name, path):
    obj = bus.get_object(name, path, introspect=False)
    role = dbus.Interface(obj, ACCESSIBLE).GetRoleName()
    title = dbus.Interface(obj, PROPS).Get(ACCESSIBLE, "Name")
    properties = dbus.Interface(obj, PROPS)
    fields = [str(role), str(title), str(properties.Get(ACCESSIBLE, "Description"))]
    try:
        fields.append(str(dbus.Interface(obj, TEXT).GetText(0, -1)))
    except dbus.DBusException:
        fields.append("")
    try:
        fields.append(str(properties.Get(VALUE, "CurrentValue")))
    except dbus.DBusException:
        fields.append("")
    return obj, " | ".join(fields)


def walk(bus, name, path, depth, seen):
    if (name, path) in seen or depth > 30:
        return
    seen.add((name, path))
    obj, line = describe(bus, name, path)
    print("  " * depth + line)
    for child_name, child_path in dbus.Interface(obj, ACCESSIBLE).GetChildren():
        walk(bus, str(child_name), str(child_path), depth + 1, seen)


def main():
    pid = int(sys.argv[1])
    bus = a11y_bus()
    root = bus.get_object("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
                          introspect=False)
    for app_name, app_path in dbus.Interface(root, ACCESSIBLE).GetChildren():
        owner_pid = bus.call_blocking("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                      "org.freedesktop.DBus", "GetConnectionUnixProcessID",
                                      "s", (str(app_name),))
        if int(owner_pid) == pid:
            walk(bus, str(app_name), str(app_path), 0, set())
            return 0
    print(f"no accessible application with pid {pid}", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
