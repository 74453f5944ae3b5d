#pragma once
// Names of the 32 object layers, as the project settings give them. Main thread only.
#include <array>
#include <string>

namespace Engine {

class LayerMask {
 public:
  static constexpr int kLayerCount = 32;
  // -1 for a name no layer has.
  static int NameToLayer(const std::string& name) {
    if (name.empty()) return -1;
    for (int i = 0; i < kLayerCount; ++i)
      if (Names()[i] == name) return i;
    return -1;
  }
  static std::string LayerToName(int layer) { return layer >= 0 && layer < kLayerCount ? Names()[layer] : std::string(); }
  // The project's user layers; a layer outside 0..31 is ignored.
  static void SetLayerName(int layer, const std::string& name) {
    if (layer >= 0 && layer < kLayerCount) Names()[layer] = name;
  }
  static int GetMask(const std::string& name) {
    int layer = NameToLayer(name);
    return layer < 0 ? 0 : 1 << layer;
  }

 private:
  static std::array<std::string, kLayerCount>& Names() {
    static std::array<std::string, kLayerCount> names = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};
    return names;
  }
};

}  // namespace Engine
