/*
 * Reads package descriptions, keeps the packages in a registry by name, and builds object trees
 * from their items. A description is parsed and checked as a whole before it is registered;
 * CreateObject then walks an item's children, calling itself for those made from other items.
 * Textures and sounds are fetched when first asked for, either at once through the global texture
 * loader or through the package's own loader, which delivers by SetItemAsset. Removing a package
 * takes it out of the registry before its assets are released.
 */
#include "platform/ui/UIPackage.h"

#include <algorithm>
#include <cfloat>
#include <limits>
#include <set>
#include <type_traits>

#include "platform/engine/AudioClip.h"
#include "platform/engine/BoundedJson.h"
#include "platform/engine/EngineLog.h"
#include "platform/ui/GButton.h"
#include "platform/ui/GGraph.h"
#include "platform/ui/GImage.h"
#include "platform/ui/GList.h"
#include "platform/ui/GLoader.h"
#include "platform/ui/GProgressBar.h"
#include "platform/ui/GTextField.h"
#include "platform/ui/UIObjectFactory.h"

namespace UIPackage {

namespace {

// The outermost component runs at nesting 0, so 32 levels are built and a component at the next
// one is refused.
constexpr int kMaxNesting = 32;  // components inside components; deeper is a loop in the art
// Objects one CreateObject may build: nested items multiply, so a small description could
// otherwise ask for more objects than memory holds.
constexpr int kMaxObjects = 1 << 16;
// Shared by the whole recursion of CreateObject. Zero means no component is being filled, which is
// how a call knows that it is the outermost one.
int nesting = 0;
int built = 0;  // objects built by the outermost CreateObject so far

const std::map<std::string, FillType>& FillTypes() {
  static const std::map<std::string, FillType> fills = {
      {"none", FillType::None},
      {"scale", FillType::Scale},
      {"scaleMatchHeight", FillType::ScaleMatchHeight},
      {"scaleMatchWidth", FillType::ScaleMatchWidth},
      {"scaleFree", FillType::ScaleFree},
      {"scaleNoBorder", FillType::ScaleNoBorder},
  };
  return fills;
}

// The kinds accepted both as a component's extension and as a child's type; Parse refuses the
// whole package for others.
bool IsKind(const std::string& type) {
  static const std::set<std::string> kinds = {"text",  "richtext",  "loader", "image",       "graph",
                                              "group", "component", "button", "progressBar", "list"};
  return kinds.count(type) != 0;
}

// A member, or `fallback` when absent. Floats saturate at their range (a double past it does
// not convert); integers out of their range are refused.
template <class T>
T Get(const nlohmann::json& j, const char* key, T fallback) {
  auto it = j.find(key);
  // An explicit null counts as absent. A value of the wrong type makes get throw, which Parse
  // turns into its error text.
  if (it == j.end() || it->is_null()) return fallback;
  if constexpr (std::is_same_v<T, float>) {
    return static_cast<float>(std::clamp(it->get<double>(), -double{FLT_MAX}, double{FLT_MAX}));
  } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
    const double d = it->get<double>();
    // The test is negated so that a NaN, for which both comparisons are false, is refused too. For
    // an int, 3000000000 is refused here.
    if (!(d >= double{std::numeric_limits<T>::min()} && d <= double{std::numeric_limits<T>::max()}))
      throw std::runtime_error(std::string("\"") + key + "\" is out of range: " + it->dump());
    // A number written with a fraction is cut toward zero: 2.7 becomes 2.
    return it->is_number_integer() ? it->get<T>() : static_cast<T>(d);
  } else {
    return it->get<T>();
  }
}

// Fills in the defaults only. The type and the src are checked by Parse, which knows the package's
// items.
ChildSpec ReadChild(const nlohmann::json& c) {
  ChildSpec s;
  s.type = Get<std::string>(c, "type", "");
  s.name = Get<std::string>(c, "name", "");
  s.id = Get<std::string>(c, "id", "");
  s.src = Get<std::string>(c, "src", "");
  s.x = Get<float>(c, "x", 0);
  s.y = Get<float>(c, "y", 0);
  s.width = Get<float>(c, "width", -1);
  s.height = Get<float>(c, "height", -1);
  s.scaleX = Get<float>(c, "scaleX", 1);
  s.scaleY = Get<float>(c, "scaleY", 1);
  s.pivotX = Get<float>(c, "pivotX", 0);
  s.pivotY = Get<float>(c, "pivotY", 0);
  s.visible = Get<bool>(c, "visible", true);
  s.touchable = Get<bool>(c, "touchable", true);
  s.group = Get<std::string>(c, "group", "");
  s.text = Get<std::string>(c, "text", "");
  s.fontSize = Get<float>(c, "fontSize", 0);
  s.url = Get<std::string>(c, "url", "");
  s.fill = Get<std::string>(c, "fill", "");
  s.shape = Get<std::string>(c, "shape", "");
  s.color = Get<std::string>(c, "color", "");
  s.value = Get<double>(c, "value", -1);
  s.max = Get<double>(c, "max", -1);
  s.defaultItem = Get<std::string>(c, "defaultItem", "");
  return s;
}

// Lays a child's own settings over an object that already exists. For a child made from an item
// this runs after the item's build, so the name, size and title given here replace the item's.
void Apply(GObject& o, const ChildSpec& s) {
  o.name = s.name;
  o.id = s.id;
  o.SetXY(s.x, s.y);
  // A side left out keeps the object's present size: an 80 x 30 object given only width 200
  // becomes 200 x 30.
  if (s.width >= 0 || s.height >= 0) o.SetSize(s.width >= 0 ? s.width : o.width(), s.height >= 0 ? s.height : o.height());
  o.SetScale(s.scaleX, s.scaleY);
  o.SetPivot(s.pivotX, s.pivotY);
  o.SetVisible(s.visible);
  o.touchable = s.touchable;
  o.groupName = s.group;
  if (auto* text = dynamic_cast<GTextField*>(&o)) {
    if (s.fontSize > 0) text->fontSize = s.fontSize;
    if (!s.color.empty()) text->color = s.color;
    text->SetText(s.text);
  } else if (auto* button = dynamic_cast<GButton*>(&o)) {
    // An empty text or url leaves what the button's item set, whereas a text field takes its text
    // even when empty.
    if (!s.text.empty()) button->SetTitle(s.text);
    if (!s.url.empty()) button->SetIcon(s.url);
  } else if (auto* bar = dynamic_cast<GProgressBar*>(&o)) {
    // Negative means not given, so a maximum or value of 0 is applied.
    if (s.max >= 0) bar->SetMax(s.max);
    if (s.value >= 0) bar->SetValue(s.value);
  } else if (auto* list = dynamic_cast<GList*>(&o)) {
    list->defaultItem = s.defaultItem;
  } else if (auto* graph = dynamic_cast<GGraph*>(&o)) {
    if (!s.shape.empty()) graph->shape = s.shape;
    if (!s.color.empty()) graph->fillColor = s.color;
  } else if (auto* image = dynamic_cast<GImage*>(&o)) {
    if (!s.color.empty()) image->color = s.color;
  }
  if (auto* loader = dynamic_cast<GLoader*>(&o)) {
    // An unknown or empty fill name leaves the loader's own fill. The fill is set before the url,
    // so it is in place when the url is assigned.
    if (auto it = FillTypes().find(s.fill); it != FillTypes().end()) loader->fill = it->second;
    loader->SetUrl(s.url);
  }
}

}  // namespace

// Returns a complete package or null with `error` set, and never touches the registry. Inside the
// try block, failures of the JSON library and the checks' own exceptions both end in the one
// catch, where the half-filled package is dropped.
std::unique_ptr<UIPackage> UIPackage::Parse(const std::string& description, std::string& error) {
  const auto json = Engine::BoundedJson::Parse(description);
  if (json.is_discarded() || !json.is_object()) {
    error = "not a JSON object";
    return nullptr;
  }
  auto package = std::make_unique<UIPackage>();
  try {
    package->name_ = json.at("name").get<std::string>();
    package->id_ = json.at("id").get<std::string>();
    if (package->name_.empty() || package->id_.empty()) throw std::runtime_error("empty package name or id");
    for (const auto& i : json.at("items")) {
      auto item = std::make_shared<PackageItem>();
      item->ownerName = package->name_;
      item->ownerId = package->id_;
      item->id = i.at("id").get<std::string>();
      item->name = i.at("name").get<std::string>();
      if (item->id.empty() || item->name.empty()) throw std::runtime_error("an item without id or name");
      // Ids and names must each be unique within the package, because lookups go by either one. An
      // item whose id is new but whose name is taken still fails the whole package.
      if (!package->byId_.try_emplace(item->id, item).second || !package->byName_.try_emplace(item->name, item).second)
        throw std::runtime_error("item " + item->name + " given twice");
      const std::string type = i.at("type").get<std::string>();
      if (type == "image") {
        item->type = PackageItemType::Image;
        item->file = Get<std::string>(i, "file", "");
      } else if (type == "sound") {
        item->type = PackageItemType::Sound;
        item->file = Get<std::string>(i, "file", "");
      } else if (type == "component") {
        item->type = PackageItemType::Component;
        item->objectType = Get<std::string>(i, "extension", "component");
        if (!IsKind(item->objectType)) throw std::runtime_error("item " + item->name + ": unknown extension " + item->objectType);
      } else {
        throw std::runtime_error("item " + item->name + ": unknown type " + type);
      }
      item->width = Get<float>(i, "width", 0);
      item->height = Get<float>(i, "height", 0);
      item->title = Get<std::string>(i, "title", "");
      item->value = Get<double>(i, "value", 50);
      item->max = Get<double>(i, "max", 100);
      // A missing list reads as empty, but an entry that is present must have its name and pages,
      // or the package is refused.
      for (const auto& c : i.value("controllers", nlohmann::json::array())) {
        ControllerSpec spec;
        spec.name = c.at("name").get<std::string>();
        spec.pages = c.at("pages").get<std::vector<std::string>>();
        spec.selected = Get<int>(c, "selected", 0);
        item->controllers.push_back(std::move(spec));
      }
      item->transitions = i.value("transitions", std::vector<std::string>{});
      for (const auto& c : i.value("children", nlohmann::json::array())) {
        ChildSpec spec = ReadChild(c);
        if (!IsKind(spec.type)) throw std::runtime_error("item " + item->name + ": child " + spec.name + " of unknown type " + spec.type);
        item->children.push_back(std::move(spec));
      }
      package->items_.push_back(std::move(item));
    }
    // Children made from items must name items of this package.
    for (const auto& item : package->items_)
      for (const auto& child : item->children)
        if (!child.src.empty() && !package->GetItem(child.src) && !package->GetItemByName(child.src))
          throw std::runtime_error("item " + item->name + ": child " + child.name + " names no item " + child.src);
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
  return package;
}

// Registers under the name inside the description. A package already there is replaced, after the
// texture files it loaded have been handed back; holders of the old pointer keep the old object.
std::shared_ptr<UIPackage> UIPackage::AddPackageFromDescription(const std::string& description, std::string* error) {
  std::string why;
  auto package = Parse(description, why);
  if (!package) {
    Engine::EngineLog::LogError("UIPackage: bad package description: " + why);
    if (error) *error = why;
    return nullptr;
  }
  // Indexing creates an empty slot for a new name, so a null slot means there is nothing to
  // replace.
  auto& slot = packages_[package->name_];
  if (slot) Unload(*slot);
  slot = std::move(package);
  return slot;
}

// A registered package is returned as it is, without asking the description loader again.
std::shared_ptr<UIPackage> UIPackage::AddPackage(const std::string& name) {
  if (auto added = GetByName(name)) return added;
  std::optional<std::string> description;
  if (descriptionLoader) description = descriptionLoader(name);
  if (!description) {
    Engine::EngineLog::LogError("UIPackage: package " + name + " not found");
    return nullptr;
  }
  auto package = AddPackageFromDescription(*description);
  // The package was registered under its inner name by the call above, so on a mismatch that entry
  // has to be taken out again.
  if (package && package->name_ != name) {
    Engine::EngineLog::LogError("UIPackage: package " + name + " is named " + package->name_ + " inside");
    packages_.erase(package->name_);
    return nullptr;
  }
  return package;
}

// Unlike AddPackageFromDescription, this keeps a package already registered under the same name.
// The new description, prefix and loader are then discarded.
std::shared_ptr<UIPackage> UIPackage::AddPackage(std::string_view description, const std::string& assetNamePrefix,
                                                LoadResourceAsync loadFunc) {
  std::string why;
  auto parsed = Parse(std::string(description), why);
  if (!parsed) {
    Engine::EngineLog::LogError("UIPackage: bad package description: " + why);
    return nullptr;
  }
  if (auto added = GetByName(parsed->name_)) return added;
  parsed->assetNamePrefix_ = assetNamePrefix;
  parsed->loadFunc_ = std::move(loadFunc);
  auto& slot = packages_[parsed->name_];
  slot = std::move(parsed);
  return slot;
}

// Asks the package's loader for an item's file. The loading flag lets one request be outstanding
// per item, so repeated calls for an asset that has not arrived do not ask again.
void UIPackage::RequestAsset(PackageItem& item, const Engine::AssetType& type) {
  if (!loadFunc_ || item.loading || item.file.empty()) return;
  const std::string file = assetNamePrefix_ + item.file;
  const size_t dot = file.rfind('.');
  // A dot counts as an extension only if no slash follows it. "ui/icon.png" splits into "ui/icon"
  // and ".png", while "v1.2/icon" is passed whole with an empty extension.
  const bool hasExtension = dot != std::string::npos && file.find('/', dot) == std::string::npos;
  // Set before the call, because a loader may deliver at once through SetItemAsset, which clears
  // the flag. Setting it afterwards would leave the item marked as loading and block later
  // requests.
  item.loading = true;
  loadFunc_(hasExtension ? file.substr(0, dot) : file, hasExtension ? file.substr(dot) : std::string(), type, item);
}

// Takes delivery of an asset. The flag is cleared before the type is checked, so a null or wrongly
// typed asset leaves the item as it was and a later GetTexture or GetSound can ask again.
void UIPackage::SetItemAsset(PackageItem& item, std::shared_ptr<Engine::Asset> asset, DestroyMethod method) {
  item.loading = false;
  if (item.type == PackageItemType::Image) {
    auto texture = std::dynamic_pointer_cast<Engine::Texture2D>(asset);
    if (!texture) return;
    // A live wrapper is refilled instead of replaced, so objects holding it get the new texture. A
    // disposed one stays disposed after a reload, so it gives way to a new wrapper.
    if (item.texture && !item.texture->disposed()) {
      item.texture->Reload(std::move(texture));
      item.texture->destroyMethod = method;
    } else {
      item.texture = std::make_shared<NTexture>(std::move(texture), method);
    }
  } else if (item.type == PackageItemType::Sound) {
    auto clip = std::dynamic_pointer_cast<Engine::AudioClip>(asset);
    if (!clip) return;
    if (item.audioClip)
      item.audioClip->Reload(std::move(clip), method);
    else
      item.audioClip = std::make_shared<NAudioClip>(std::move(clip), method);
  }
}

// Returns null while the clip is on its way; the caller has to ask again later. A loader that
// delivers during the request makes the clip available in this same call.
std::shared_ptr<NAudioClip> UIPackage::GetSound(PackageItem& item) {
  if (item.type != PackageItemType::Sound) return nullptr;
  if (!item.audioClip || !item.audioClip->nativeClip)
    if (auto package = GetByName(item.ownerName)) package->RequestAsset(item, Engine::AudioClip::StaticType());
  return item.audioClip && item.audioClip->nativeClip ? item.audioClip : nullptr;
}

// Lets go of the contents but leaves the wrappers on the items, so a later delivery can refill
// them. Clearing the loading flag allows a new request even if the earlier one was never answered.
void UIPackage::UnloadAssets() {
  for (const auto& item : items_) {
    if (item->texture && !item->texture->unloaded()) item->texture->Release();
    if (item->audioClip) item->audioClip->Destroy();
    item->loading = false;
  }
}

void UIPackage::Unload(UIPackage& package) {
  // The list is taken out before the callbacks run, so a nested Unload of the same package finds
  // it empty and no file is handed back twice. Each file is handed back once, however many items
  // share it.
  auto files = std::move(package.loadedFiles_);
  package.loadedFiles_.clear();
  if (textureUnloader)
    for (const auto& [file, texture] : files) textureUnloader(package, file);
}

void UIPackage::RemovePackage(const std::string& nameOrId) {
  // Names win over ids when one string matches both. The local pointer also keeps the package
  // alive once the registry entry is erased.
  auto package = GetByName(nameOrId);
  if (!package) package = GetById(nameOrId);
  if (!package) return;
  packages_.erase(package->name_);
  Unload(*package);
  package->UnloadAssets();
}

void UIPackage::RemoveAllPackages() {
  // The registry is emptied first, so unload callbacks that look up a package find none of those
  // being removed, and the loop is unaffected if they change the registry.
  auto all = std::move(packages_);
  packages_.clear();
  for (auto& [name, package] : all) {
    Unload(*package);
    package->UnloadAssets();
  }
}

std::shared_ptr<UIPackage> UIPackage::GetByName(const std::string& name) {
  auto it = packages_.find(name);
  return it == packages_.end() ? nullptr : it->second;
}

std::shared_ptr<UIPackage> UIPackage::GetById(const std::string& id) {
  // The registry is keyed by name, so this is a linear search; if two packages share an id, the
  // first in name order is returned.
  for (auto& [name, package] : packages_)
    if (package->id_ == id) return package;
  return nullptr;
}

std::vector<std::string> UIPackage::GetPackageNames() {
  std::vector<std::string> names;
  for (const auto& [name, package] : packages_) names.push_back(name);
  return names;
}

std::shared_ptr<PackageItem> UIPackage::GetItem(const std::string& itemId) const {
  auto it = byId_.find(itemId);
  return it == byId_.end() ? nullptr : it->second;
}

std::shared_ptr<PackageItem> UIPackage::GetItemByName(const std::string& itemName) const {
  auto it = byName_.find(itemName);
  return it == byName_.end() ? nullptr : it->second;
}

std::shared_ptr<PackageItem> UIPackage::GetItemByURL(const std::string& url) {
  if (url.rfind("ui://", 0) != 0) return nullptr;
  const std::string rest = url.substr(5);
  if (auto slash = rest.find('/'); slash != std::string::npos) {
    auto package = GetByName(rest.substr(0, slash));
    return package ? package->GetItemByName(rest.substr(slash + 1)) : nullptr;
  }
  for (const auto& [name, package] : packages_)
    if (rest.size() > package->id_.size() && rest.compare(0, package->id_.size(), package->id_) == 0)
      if (auto item = package->GetItem(rest.substr(package->id_.size()))) return item;
  return nullptr;
}

std::string UIPackage::GetItemURL(const std::string& packageName, const std::string& itemName) {
  auto package = GetByName(packageName);
  auto item = package ? package->GetItemByName(itemName) : nullptr;
  return item ? item->url() : "";
}

std::shared_ptr<GObject> UIPackage::CreateObject(const std::string& packageName, const std::string& itemName) {
  auto package = GetByName(packageName);
  auto item = package ? package->GetItemByName(itemName) : nullptr;
  if (!item) {
    Engine::EngineLog::LogError("UIPackage: no item " + itemName + " in package " + packageName);
    return nullptr;
  }
  return CreateObject(item);
}

std::shared_ptr<GObject> UIPackage::CreateObjectFromURL(const std::string& url) {
  auto item = GetItemByURL(url);
  if (!item) {
    Engine::EngineLog::LogError("UIPackage: no item " + url);
    return nullptr;
  }
  return CreateObject(item);
}

// Works in two ways. A package with its own loader is asked again whenever the texture is missing
// or unloaded, and null is returned until it arrives. Otherwise the global texture loader is tried
// once per item and the outcome is kept.
std::shared_ptr<NTexture> UIPackage::GetTexture(PackageItem& item) {
  if (item.type != PackageItemType::Image) return nullptr;
  if (auto package = GetByName(item.ownerName); package && package->loadFunc_) {
    // Loaded on demand through the package's resource loader, again after an unload.
    if (!item.texture || item.texture->unloaded()) package->RequestAsset(item, Engine::Texture2D::StaticType());
    return item.texture && !item.texture->unloaded() ? item.texture : nullptr;
  }
  if (!item.textureTried) {
    // Marked before loading, so a failed load is not repeated on later calls.
    item.textureTried = true;
    auto package = GetByName(item.ownerName);
    std::shared_ptr<Engine::Texture2D> texture;
    if (package && !item.file.empty()) {
      // Items sharing an image file share one load of it.
      if (auto it = package->loadedFiles_.find(item.file); it != package->loadedFiles_.end())
        texture = it->second;
      else if (textureLoader && (texture = textureLoader(*package, item.file)))
        package->loadedFiles_[item.file] = texture;
    }
    // Each item gets its own wrapper, even when the engine texture behind it is shared through
    // loadedFiles_.
    if (texture) item.texture = std::make_shared<NTexture>(std::move(texture), DestroyMethod::Custom);
  }
  return item.texture;
}

// Builds an item's object and, for a component, everything inside it. Null comes back for a null
// item, an exceeded limit or a factory that makes nothing; a parent skips such a child and goes
// on.
std::shared_ptr<GObject> UIPackage::CreateObject(const std::shared_ptr<PackageItem>& item) {
  if (!item) return nullptr;
  // Only the outermost call resets the count, so the object limit covers the whole tree and not
  // each component separately.
  if (nesting == 0) built = 0;
  if (nesting >= kMaxNesting || built >= kMaxObjects) {
    Engine::EngineLog::LogError("UIPackage: " + item->url() + (nesting >= kMaxNesting ? " nests too deep" : " makes too many objects"));
    return nullptr;
  }
  ++built;
  auto object = UIObjectFactory::NewObject(*item);
  if (!object) return nullptr;
  object->packageItem = item;
  object->name = item->name;
  object->SetSize(item->width, item->height);
  // The texture can still be null here if the package's loader has not delivered yet.
  if (auto* image = dynamic_cast<GImage*>(object.get())) image->texture = GetTexture(*item);
  auto* component = dynamic_cast<GComponent*>(object.get());
  if (!component || item->type != PackageItemType::Component) return object;

  ++nesting;
  // Lowers the depth on every way out, including an exception. A depth left raised would stop the
  // count from being reset and use up levels for later builds.
  struct Unnest { ~Unnest() { --nesting; } } unnest;
  // Pages are added before the selection, since the selected index refers to them.
  for (const auto& spec : item->controllers) component->AddController(spec.name, spec.pages).SetSelectedIndex(spec.selected);
  for (const auto& name : item->transitions) component->AddTransition(name);
  if (auto* bar = dynamic_cast<GProgressBar*>(component)) {
    bar->SetMax(item->max);
    bar->SetValue(item->value);
  }
  for (const auto& spec : item->children) {
    std::shared_ptr<GObject> child;
    // A src decides what is made, and the child's type is then not consulted. It is looked up as
    // an item id first and as an item name second, in the package that owns the parent.
    if (!spec.src.empty()) {
      auto package = GetByName(item->ownerName);
      auto source = package ? package->GetItem(spec.src) : nullptr;
      if (!source && package) source = package->GetItemByName(spec.src);
      child = CreateObject(source);
    } else {
      child = UIObjectFactory::NewOfKind(spec.type);
    }
    if (!child) continue;
    ++built;
    // The child is complete by now, its own children included, so the parent's settings are
    // applied last and it joins the parent already placed.
    Apply(*child, spec);
    component->AddChild(child);
  }
  // This default title is set before an enclosing component applies its child settings, so a text
  // given there replaces it.
  if (auto* button = dynamic_cast<GButton*>(component); button && !item->title.empty()) button->SetTitle(item->title);
  // Runs once controllers, transitions and children are in place, and for inner components before
  // outer ones. The depth is still raised, so objects created from inside it count toward the same
  // limits.
  component->ConstructFromResource();
  return object;
}

}  // namespace UIPackage
