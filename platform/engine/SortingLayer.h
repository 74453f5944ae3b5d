#pragma once
// The project's sorting layers: names with ids, "Default" (id 0) always first. A game adds its
// own layers at start-up. Main thread only.
#include <string>
#include <utility>
#include <vector>

namespace Engine {

class SortingLayer {
 public:
  // Adds a layer (or finds it) and returns its id.
  static int Add(const std::string& name) {
    if (int id = NameToID(name); id != 0 || name == "Default") return id;
    int id = static_cast<int>(Layers().size());
    Layers().push_back({name, id});
    return id;
  }
  // 0 (the default layer) for an unknown name, as the engine answers.
  static int NameToID(const std::string& name) {
    for (const auto& [n, id] : Layers())
      if (n == name) return id;
    return 0;
  }
  // "" for an unknown id.
  static std::string IDToName(int id) {
    for (const auto& [n, i] : Layers())
      if (i == id) return n;
    return {};
  }

 private:
  static std::vector<std::pair<std::string, int>>& Layers() {
    static std::vector<std::pair<std::string, int>> layers{{"Default", 0}};
    return layers;
  }
};

}  // namespace Engine
