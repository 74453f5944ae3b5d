#pragma once
// Makes the bindings of the UI package "HotUpdate" the object classes of their items, so every
// object the package makes for one of them (also objects Lua makes) is of that class.
namespace HotUpdate {

class HotUpdateBinder {
 public:
  static void BindAll();
};

}  // namespace HotUpdate
