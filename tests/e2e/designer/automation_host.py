#!/usr/bin/env python3
"""A scripted automation host over D-Bus, for the end-to-end tests of the designer's server.

It creates an object through the class factory of Plenvo.PlenvoItf (the bus activates a server
process), exports its event sink, sets the properties, calls one method asynchronously and serves
the events meanwhile from a GLib main loop. Records: OnGetFirst answers non-zero, OnGetNext
non-zero for the next RECORDS-1 calls and then 0, OnGetEof always 0; OnGetExpr answers
"<expression>|<record number>", and for an expression containing "ean" the record's EAN-13.
Everything it saw is printed as one JSON object on stdout.
"""
import argparse
import json
import os
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

CLASS = "Plenvo.PlenvoItf"
ITF = "Plenvo.IPlenvoItf"
EVENTS = "Plenvo.IPlenvoItfEvents"
FOREVER = 2147483.0  # seconds, the longest time-out libdbus takes: none in practice


def ean13(n):
    code = "400" + "%09d" % n
    total = sum(int(d) * (3 if i % 2 else 1) for i, d in enumerate(code))
    return code + str((10 - total % 10) % 10)


class Sink(dbus.service.Object):
    def __init__(self, bus, path, records, log):
        super().__init__(bus, path)
        self.records, self.current, self.log = records, 0, log

    @dbus.service.method(EVENTS, in_signature="", out_signature="i")
    def OnGetFirst(self):
        self.current = 1
        self.log.append("OnGetFirst")
        return 1 if self.records > 0 else 0

    @dbus.service.method(EVENTS, in_signature="", out_signature="i")
    def OnGetNext(self):
        self.current += 1
        self.log.append("OnGetNext")
        return 1 if self.current <= self.records else 0

    @dbus.service.method(EVENTS, in_signature="", out_signature="i")
    def OnGetEof(self):
        self.log.append("OnGetEof")
        return 0

    @dbus.service.method(EVENTS, in_signature="s", out_signature="s")
    def OnGetExpr(self, sexpr):
        self.log.append("OnGetExpr " + sexpr)
        if "ean" in sexpr:
            return ean13(self.current)
        return "%s|%d" % (sexpr, self.current)

    @dbus.service.method(EVENTS, in_signature="s", out_signature="s")
    def OnEditExpr(self, sexpr):
        self.log.append("OnEditExpr " + sexpr)
        return sexpr


def server_pid(bus, name):
    daemon = bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")
    return int(daemon.GetConnectionUnixProcessID(name, dbus_interface="org.freedesktop.DBus"))


def create(bus):
    factory = bus.get_object(CLASS, "/Factory")
    name, path = factory.CreateInstance(dbus_interface="Plenvo.ClassFactory", timeout=60)
    return str(name), str(path), bus.get_object(name, path)


def error_text(e):
    return "%s: %s" % (e.get_dbus_name(), e.get_dbus_message())


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--template", default="")
    p.add_argument("--method", default="Print", choices=["Print", "PreView", "Edit", "none"])
    p.add_argument("--records", type=int, default=5)
    p.add_argument("--no-sink", action="store_true")
    p.add_argument("--second-sink", action="store_true")
    p.add_argument("--doc-name")
    p.add_argument("--printer")
    p.add_argument("--hosts", type=int, default=1, help="hosts on connections of their own")
    p.add_argument("--create-twice", action="store_true")
    p.add_argument("--release", action="store_true")
    p.add_argument("--leave-without-release", action="store_true")
    p.add_argument("--introspect", action="store_true")
    a = p.parse_args()

    DBusGMainLoop(set_as_default=True)
    address = os.environ["DBUS_SESSION_BUS_ADDRESS"]
    out = {"events": []}
    bus = dbus.bus.BusConnection(address)
    name, path, obj = create(bus)
    out["bus_name"], out["object_path"], out["pid"] = name, path, server_pid(bus, name)
    # Further hosts, each on a connection of its own.
    others = []
    for _ in range(a.hosts - 1):
        b = dbus.bus.BusConnection(address)
        n, _, _ = create(b)
        others.append({"bus_name": n, "pid": server_pid(b, n)})
        out.setdefault("others", []).append(others[-1])
    if a.create_twice:
        try:
            bus.get_object(name, "/Factory").CreateInstance(dbus_interface="Plenvo.ClassFactory")
            out["create_twice"] = "ok"
        except dbus.DBusException as e:
            out["create_twice"] = error_text(e)
    if a.introspect:
        intro = "org.freedesktop.DBus.Introspectable"
        out["introspect_object"] = str(obj.Introspect(dbus_interface=intro))
        # The name is released once the object exists: ask the process by its own name.
        factory = bus.get_object(name, "/Factory")
        out["introspect_factory"] = str(factory.Introspect(dbus_interface=intro))
    if a.leave_without_release:
        print(json.dumps(out))
        sys.stdout.flush()
        os._exit(0)

    props = dbus.Interface(obj, "org.freedesktop.DBus.Properties")
    itf = dbus.Interface(obj, ITF)
    props.Set(ITF, "FileName", a.template)
    out["filename_before"] = str(props.Get(ITF, "FileName"))
    out["docname_before"] = str(props.Get(ITF, "PrintDocName"))
    if a.doc_name is not None:
        props.Set(ITF, "PrintDocName", a.doc_name)
    if a.printer is not None:
        props.Set(ITF, "PrinterName", a.printer)
    if not a.no_sink:
        Sink(bus, "/Sink", a.records, out["events"])
        itf.Advise(dbus.ObjectPath("/Sink"))
        if a.second_sink:
            Sink(bus, "/Sink2", a.records, out["events"])
            try:
                itf.Advise(dbus.ObjectPath("/Sink2"))
                out["second_sink"] = "ok"
            except dbus.DBusException as e:
                out["second_sink"] = error_text(e)

    if a.method != "none":
        loop = GLib.MainLoop()

        def done(*_):
            out["result"] = "ok"
            loop.quit()

        def failed(e):
            out["result"] = error_text(e)
            loop.quit()

        getattr(itf, a.method)(reply_handler=done, error_handler=failed, timeout=FOREVER)
        loop.run()
    out["filename_after"] = str(props.Get(ITF, "FileName"))
    out["docname_after"] = str(props.Get(ITF, "PrintDocName"))
    if a.release:
        itf.Release()
    print(json.dumps(out))


if __name__ == "__main__":
    main()
