#pragma once
// A UI package object: what the package builds for an item. It holds state only; it draws nothing.
// Its peer table is the Lua object that the package's Lua bindings give for it.
#include <optional>
#include <string>

#include "platform/lua/Table.h"

namespace UIPackage {

class GObject {
 public:
  virtual ~GObject() = default;

  std::string name;
  std::optional<Lua::Table> peerTable;
};

class GComponent : public GObject {};

}  // namespace UIPackage
