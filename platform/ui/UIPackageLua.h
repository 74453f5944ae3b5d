#pragma once
namespace UIPackage {
// The UI tree for Lua: UIPackage.UIPackage, the object classes (UIPackage.GObject, GComponent,
// GTextField, ...), controllers, transitions, UIPackage.GRoot.inst and UIPackage.Stage.
void RegisterUIPackageLua();
}  // namespace UIPackage
