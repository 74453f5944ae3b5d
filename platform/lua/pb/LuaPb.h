#pragma once

// The Lua library "pb": protocol-buffer messages as Lua tables, over libprotobuf's dynamic messages.
//
//   pb.load(bytes)          loads a serialized google.protobuf.FileDescriptorSet; true, or false and
//                           an error text. Files already loaded with the same content are skipped; a
//                           conflict or a missing import fails the load and loads none of its files.
//   pb.encode(type, table)  the message's bytes. Raises for an unknown type, a value of the wrong
//                           type (the error names the field path), a closed enum's unknown value,
//                           invalid UTF-8 in a proto3 string, two members of one oneof, or a missing
//                           required field.
//   pb.decode(type, bytes)  a table of the fields that are set. Raises for an unknown type; returns
//                           nil and an error text for bytes that do not parse or lack a required field.
//   pb.clear()              unloads every file.
//   pb.clear(name)          unloads the file of that name ("game/login.proto"), or the file defining
//                           that message or enum type, with every file importing it; true if
//                           anything was unloaded.
//
// Type names are full names, with or without a leading ".". Descriptor sets and messages larger than
// 64 MiB are rejected before parsing. Each lua_State has its own types, shared by every copy of the
// module opened in it.
//
// Field mapping (tables are read raw: metamethods are not consulted, and keys that name no field
// are ignored):
//   int32, sint32, sfixed32, uint32, fixed32   Lua integers, range-checked on encode; floats with an
//                                              exact integer value are accepted
//   int64, sint64, sfixed64                    Lua integers, full range
//   uint64, fixed64                            Lua integers holding the same 64 bits: values above
//                                              math.maxinteger read as negative integers; encode also
//                                              takes floats up to 2^64
//   float, double                              Lua numbers
//   bool                                       booleans
//   string, bytes                              Lua strings
//   enum                                       encode from the value's name or number; decode to the
//                                              name (to the number for a proto3 value with no name)
//   message                                    sub-table
//   repeated                                   array 1..#t
//   map                                        table keyed by the map key
//   oneof                                      its members are plain fields; at most one may be set
// Decoding leaves out every field that is not set: proto2 fields at their declared default, proto3
// scalars equal to zero or "", empty repeated fields and maps. A proto3 `optional` field that was
// set reads back even when zero. Extensions are not read or written.

#include <lua.hpp>

int luaopen_pb(lua_State* L);
