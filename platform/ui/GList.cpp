/*
 * Recycles list items: removed children go to pool_, filed by package url, and AddItemFromPool
 * takes from there before creating a new one. SetNumItems drives both directions and then renders.
 * Pooled items have no parent but are not disposed, and they return with the state they had.
 */
#include "platform/ui/GList.h"

#include "platform/ui/UIPackage.h"

namespace UIPackage {

std::shared_ptr<GObject> GList::AddItemFromPool(const std::string& url) {
  const std::string& wanted = url.empty() ? defaultItem : url;
  const auto packageItem = UIPackage::GetItemByURL(wanted);
  // The item's own url is the key, matching the one RemoveChildToPool files under, however the
  // caller spelled it.
  const std::string key = packageItem ? packageItem->url() : wanted;
  std::shared_ptr<GObject> item;
  auto& pooled = pool_[key];
  if (!pooled.empty()) {
    item = pooled.back();
    pooled.pop_back();
  } else {
    item = UIPackage::CreateObjectFromURL(key);
  }
  if (!item) return nullptr;
  AddChild(item);
  return item;
}

void GList::RemoveChildToPool(const std::shared_ptr<GObject>& child) {
  if (!child || child->parent() != this) return;
  auto keep = child;  // `child` may be the very slot that removing it frees
  RemoveChild(keep);
  pool_[keep->packageItem ? keep->packageItem->url() : ""].push_back(keep);
}

void GList::RemoveChildrenToPool() {
  while (numChildren() > 0) RemoveChildToPool(children().back());
}

void GList::SetNumItems(int count) {
  while (numChildren() > count) RemoveChildToPool(children().back());
  // Stops when no item can be made; otherwise the count would never be reached and the loop would
  // not end.
  while (numChildren() < count)
    if (!AddItemFromPool()) break;
  // Items that stayed in place are rendered again too, not just the added ones.
  if (itemRenderer)
    for (int i = 0; i < numChildren(); ++i) itemRenderer(i, GetChildAt(i));
}

int GList::poolSize() const {
  int n = 0;
  for (const auto& [url, items] : pool_) n += static_cast<int>(items.size());
  return n;
}

}  // namespace UIPackage
