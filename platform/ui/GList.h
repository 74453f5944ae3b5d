#pragma once
// A list component: its children are items made from the default item url (or another package
// url), kept in a pool when removed. numItems with itemRenderer makes or reuses as many items.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/GComponent.h"

namespace UIPackage {

class GList : public GComponent {
 public:
  const char* kind() const override { return "list"; }
  std::string defaultItem;
  std::string layout = "column";
  std::function<void(int index, const std::shared_ptr<GObject>& item)> itemRenderer;

  // An item of url ("" the default item) from the pool or the package, added at the end.
  std::shared_ptr<GObject> AddItemFromPool(const std::string& url = "");
  void RemoveChildToPool(const std::shared_ptr<GObject>& child);
  void RemoveChildrenToPool();
  int numItems() const { return numChildren(); }
  void SetNumItems(int count);
  int poolSize() const;

 private:
  std::map<std::string, std::vector<std::shared_ptr<GObject>>> pool_;
};

}  // namespace UIPackage
