#pragma once
// Marks a field as a sorting-layer name for the editor and offers the names to choose from.
#include <string>
#include <utility>
#include <vector>

class HasSortingLayerName {
 public:
  HasSortingLayerName() = default;
  explicit HasSortingLayerName(std::vector<std::string> names) : _names(std::move(names)) {}
  const std::vector<std::string>& Names() const { return _names; }

 private:
  std::vector<std::string> _names;
};
