#pragma once
// One item of a UI package as its description gives it: an image (a file of the package) or a
// component with its children, controllers and transitions.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/NAudioClip.h"
#include "platform/ui/NTexture.h"

namespace UIPackage {

enum class PackageItemType { Image, Component, Sound, Misc };

// A component's child as the description gives it. Numbers left out keep the object's defaults.
struct ChildSpec {
  std::string type;  // text, richtext, loader, image, graph, group, component, button, progressBar, list
  std::string name;
  std::string id;
  std::string src;   // for component children and images: the item id (or name) in this package
  float x = 0, y = 0;
  float width = -1, height = -1;  // -1: the item's own size
  float scaleX = 1, scaleY = 1, pivotX = 0, pivotY = 0;
  bool visible = true;
  bool touchable = true;
  std::string group;  // the name of the group it belongs to
  std::string text;   // text fields, button titles
  float fontSize = 0;
  std::string url;    // loaders, button icons
  std::string fill;   // loaders
  std::string shape;  // graphs
  std::string color;
  double value = -1, max = -1;  // progress bars; -1: the item's own
  std::string defaultItem;      // lists
};

struct ControllerSpec {
  std::string name;
  std::vector<std::string> pages;
  int selected = 0;
};

class PackageItem {
 public:
  std::string ownerName;  // the package's name and id
  std::string ownerId;
  std::string id;
  std::string name;
  PackageItemType type = PackageItemType::Misc;
  // For components: component, button, progressBar, list, label (the built-in class to make).
  std::string objectType = "component";
  float width = 0, height = 0;
  std::string file;  // images: the image file of the package
  std::vector<ChildSpec> children;
  std::vector<ControllerSpec> controllers;
  std::vector<std::string> transitions;
  std::string title;                 // buttons: the default title
  double value = 50, max = 100;      // progress bars
  // Images: the texture, loaded on first use through UIPackage::textureLoader.
  std::shared_ptr<NTexture> texture;
  bool textureTried = false;
  // Sounds: the clip, once its package's resource loader delivered it.
  std::shared_ptr<NAudioClip> audioClip;
  // A package with a resource loader has asked it for this item's asset and not had it yet.
  bool loading = false;

  // "ui://" + package id + item id.
  std::string url() const { return "ui://" + ownerId + id; }
};

}  // namespace UIPackage
