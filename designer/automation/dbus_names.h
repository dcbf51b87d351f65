// The names of the automation interface on the D-Bus session bus, which hosts program against.
//
// The class is a well-known bus name owned by a server process until its one object exists; the
// class factory creates that object; the object's interface carries the methods and properties;
// the host's sink carries the events. The error name is the one every failure is returned with,
// its message the failure's text. Constants only.
#pragma once

namespace plenvo::dbus {

inline constexpr char kClassName[] = "Plenvo.PlenvoItf";
inline constexpr char kFactoryPath[] = "/Factory";
inline constexpr char kFactoryInterface[] = "Plenvo.ClassFactory";
inline constexpr char kObjectPath[] = "/PlenvoItf";
inline constexpr char kObjectInterface[] = "Plenvo.IPlenvoItf";
inline constexpr char kEventsInterface[] = "Plenvo.IPlenvoItfEvents";
inline constexpr char kErrorName[] = "Plenvo.Error";

}  // namespace plenvo::dbus
