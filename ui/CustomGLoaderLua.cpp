// Lua surface of the app's loader class. Lua makes one with Halvorn.UI.CustomGLoader() (a shared
// object), and adds handlers to its events with Add (the answer removes them with Remove):
//   local l = Halvorn.UI.CustomGLoader(); local id = l.onTextureLoad:Add(function() end); l.url = "icons/a"
#include "platform/lua/Class.h"
#include "ui/CustomGLoader.h"
#include "ui/UILua.h"

namespace Halvorn::UI {

namespace {
// An event of the loader that keeps the loader alive while Lua holds it.
std::shared_ptr<UIPackage::EventListener> EventOf(CustomGLoader& l, UIPackage::EventListener CustomGLoader::*e) {
  if (auto shared = l.weak_from_this().lock()) return std::shared_ptr<UIPackage::EventListener>(shared, &(l.*e));
  return std::shared_ptr<UIPackage::EventListener>(std::shared_ptr<UIPackage::EventListener>(), &(l.*e));
}
}  // namespace

void RegisterCustomGLoaderLua() {
  using Info = CustomGLoader::NTextureLoadInfo;
  Lua::Class<Info>("Halvorn.UI.CustomGLoader.NTextureLoadInfo")
      .Property("url", [](const Info& i) { return i.url; })
      .Property("refCount", [](const Info& i) { return i.refCount; })
      .Property("texture", [](const Info& i) { return i.texture; })
      .Property("isLoaded", [](const Info& i) { return i.isLoaded; })
      .Property("isDisposed", [](const Info& i) { return i.isDisposed; })
      .Property("isLoadError", [](const Info& i) { return i.isLoadError; });
  Lua::Class<CustomGLoader>("Halvorn.UI.CustomGLoader")
      .Base<UIPackage::GLoader>()
      .Base<UIPackage::GObject>()
      .StaticMethod("New", [] { return std::make_shared<CustomGLoader>(); })
      .StaticMethod("ClearCache", &CustomGLoader::ClearCache)
      .Method("Dispose", [](CustomGLoader& l) { l.Dispose(); })
      .Property("url", [](const CustomGLoader& l) { return l.url(); },
                [](CustomGLoader& l, const std::string& v) { l.SetUrl(v); })
      // The cache by url, read-only (diagnostics).
      .StaticProperty("cached", [] { return CustomGLoader::cached; })
      .StaticProperty("callbacks", [] { return CustomGLoader::callbacks; },
                      [](std::map<std::string, std::vector<std::shared_ptr<CustomGLoader>>> v) {
                        CustomGLoader::callbacks = std::move(v);
                      })
      .Property("onTextureLoad", [](CustomGLoader& l) { return EventOf(l, &CustomGLoader::onTextureLoad); })
      .Property("onUrlChanged", [](CustomGLoader& l) { return EventOf(l, &CustomGLoader::onUrlChanged); });
}

}  // namespace Halvorn::UI
