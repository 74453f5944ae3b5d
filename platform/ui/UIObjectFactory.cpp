/*
 * Chooses and makes the UI object for a package item or a plain child. Registrations by url come
 * first, then the kind, which is mapped to a type name and looked up in the type table. Since
 * built-in kinds go through that table too, registering a type under a built-in name changes what
 * those kinds produce.
 */
#include "platform/ui/UIObjectFactory.h"

#include "platform/ui/GButton.h"
#include "platform/ui/GGraph.h"
#include "platform/ui/GGroup.h"
#include "platform/ui/GImage.h"
#include "platform/ui/GList.h"
#include "platform/ui/GLoader.h"
#include "platform/ui/GProgressBar.h"
#include "platform/ui/GRichTextField.h"
#include "platform/ui/PackageItem.h"

namespace UIPackage {

namespace {
template <class T>
UIObjectFactory::Creator Make() {
  return [] { return std::make_shared<T>(); };
}
}  // namespace

std::map<std::string, UIObjectFactory::Creator>& UIObjectFactory::Types() {
  static std::map<std::string, Creator> types = {
      {"GObject", Make<GObject>()},         {"GComponent", Make<GComponent>()},
      {"GTextField", Make<GTextField>()},   {"GRichTextField", Make<GRichTextField>()},
      {"GLoader", Make<GLoader>()},         {"GImage", Make<GImage>()},
      {"GGraph", Make<GGraph>()},           {"GGroup", Make<GGroup>()},
      {"GButton", Make<GButton>()},         {"GProgressBar", Make<GProgressBar>()},
      {"GList", Make<GList>()},
  };
  return types;
}

std::shared_ptr<GObject> UIObjectFactory::NewOfType(const std::string& typeName) {
  auto it = Types().find(typeName);
  return it == Types().end() ? nullptr : it->second();
}

std::shared_ptr<GLoader> UIObjectFactory::NewLoader() {
  // A configured type that is unknown, or whose object is no GLoader, falls through to the
  // built-in loader.
  if (!loaderType_.empty())
    if (auto loader = std::dynamic_pointer_cast<GLoader>(NewOfType(loaderType_))) return loader;
  return std::make_shared<GLoader>();
}

std::shared_ptr<GObject> UIObjectFactory::NewObject(const std::string& url) {
  // A creator hides an extension for the same url, and an empty creator yields null without trying
  // the extension.
  if (auto it = creators_.find(url); it != creators_.end()) return it->second ? it->second() : nullptr;
  if (auto it = extensions_.find(url); it != extensions_.end()) return NewOfType(it->second);
  return nullptr;
}

std::shared_ptr<GObject> UIObjectFactory::NewObject(const PackageItem& item) {
  // The id form is tried before the name form. The first registered url decides, even if its
  // result is null; the built-in class is then not used.
  for (const std::string& url : {item.url(), "ui://" + item.ownerName + "/" + item.name}) {
    if (creators_.count(url) || extensions_.count(url)) return NewObject(url);
  }
  if (item.type == PackageItemType::Image) return std::make_shared<GImage>();
  return NewOfKind(item.objectType);
}

std::shared_ptr<GObject> UIObjectFactory::NewOfKind(const std::string& kind) {
  static const std::map<std::string, std::string> typeOfKind = {
      {"text", "GTextField"}, {"richtext", "GRichTextField"}, {"image", "GImage"},
      {"graph", "GGraph"},    {"group", "GGroup"},            {"component", "GComponent"},
      {"label", "GComponent"}, {"button", "GButton"},         {"progressBar", "GProgressBar"},
      {"list", "GList"},
  };
  // Loaders bypass the table so that the configured loader class applies.
  if (kind == "loader") return NewLoader();
  auto it = typeOfKind.find(kind);
  return it == typeOfKind.end() ? nullptr : NewOfType(it->second);
}

}  // namespace UIPackage
