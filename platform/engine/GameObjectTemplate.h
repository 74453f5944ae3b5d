#pragma once
// A scene-object template (the engine's prefab): a tree of objects and components stored as JSON,
// from which Instantiate builds live scene objects.
//
//   node:      {"name": text, "active": bool, "layer": 0..31, "tag": text,
//               "transform": {"position": [x, y, z], "rotation": [x, y, z] (Euler degrees) or
//                             [x, y, z, w] (quaternion), "scale": [x, y, z]},
//               "components": [{"type": text, "enabled": bool, "fields": {...}}],
//               "children": [node, ...]}
// Everything but "name" may be left out (active, layer 0, "Untagged", identity placement, no
// components, no children). Placements are local to the parent. Component types are names in the
// ComponentRegistry; "fields" go to the type's field setter.
//
// The tree is checked when the template is read (shape, at most kMaxDepth levels and kMaxNodes
// objects), so Instantiate never meets malformed data. Main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Asset.h"
#include "platform/engine/Object.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

namespace Engine {

class GameObject;
class Transform;

class GameObjectTemplate : public Asset {
  HALVORN_ASSET_TYPE(GameObjectTemplate, Asset)

 public:
  static constexpr int kMaxDepth = 64;
  static constexpr int kMaxNodes = 100000;

  struct ComponentData {
    std::string type;
    bool enabled = true;
    nlohmann::json fields;  // null when the template gives none
  };
  struct Node {
    std::string name;
    bool active = true;
    int layer = 0;
    std::string tag = "Untagged";
    Vector3 position;
    Quaternion rotation = Quaternion::identity;
    Vector3 scale = Vector3::one;
    std::vector<ComponentData> components;
    std::vector<Node> children;
  };

  // None, with an error text naming the place, when the text is not a template.
  static std::shared_ptr<GameObjectTemplate> FromJson(std::string_view text, std::string& error);
  static std::shared_ptr<GameObjectTemplate> FromNode(Node root);

  const Node& root() const { return root_; }

  // A new scene object tree, its root named "<name>(Clone)": a root of the active scene at the
  // template's placement, or under `parent` (the template's placement taken as local to the
  // parent unless `worldPositionStays`). Every object and component exists, with its fields set,
  // before the first Awake runs; Awake and OnEnable then run as activation runs them. A component
  // type the registry does not know is skipped with an engine error log, as is a type without a
  // field setter that was given fields. Empty when the template is destroyed.
  Ref<GameObject> Instantiate(Transform* parent = nullptr, bool worldPositionStays = false) const;

 private:
  Node root_;
};

}  // namespace Engine
