/*
 * Turns template JSON into a checked Node tree and builds live object trees from such nodes.
 * FromJson parses the text, lets Reader fill the nodes recursively until the first error, and
 * passes the result to FromNode, which itself checks nothing. Instantiate creates an inactive
 * root, fills in components and children, and activates it as the last step. Component type names
 * are looked up only then, so a template with an unknown type still loads.
 */
#include "platform/engine/GameObjectTemplate.h"
#include "platform/engine/BoundedJson.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/GameObject.h"

namespace Engine {

namespace {

using nlohmann::json;

// Use one Reader per document: nodes_ counts objects across the whole recursion. The error string
// is held by reference and written only on failure.
class Reader {
 public:
  explicit Reader(std::string& error) : error_(error) {}

  // `where` is the parent's path and `here` adds this node's name: a child Gun under the root Tank
  // reports errors at /Tank/Gun. Errors found before the name is read carry the parent's path. The
  // depth test comes first and so bounds the recursion; with the root at 1, level 64 passes and 65
  // fails. A failed read may leave the node half filled, and FromJson then drops the whole tree.
  bool ReadNode(const json& j, GameObjectTemplate::Node& node, const std::string& where, int depth) {
    if (depth > GameObjectTemplate::kMaxDepth) return Fail(where, "nested deeper than " + std::to_string(GameObjectTemplate::kMaxDepth));
    if (++nodes_ > GameObjectTemplate::kMaxNodes) return Fail(where, "more than " + std::to_string(GameObjectTemplate::kMaxNodes) + " objects");
    if (!j.is_object()) return Fail(where, "an object must be a JSON object");
    if (!j.contains("name") || !j["name"].is_string()) return Fail(where, "\"name\" must be a text");
    node.name = j["name"].get<std::string>();
    const std::string here = where + "/" + node.name;
    if (j.contains("active")) {
      if (!j["active"].is_boolean()) return Fail(here, "\"active\" must be true or false");
      node.active = j["active"].get<bool>();
    }
    if (j.contains("layer")) {
      // Compared as 64-bit before narrowing to int: 4294967296 would otherwise wrap to 0 and pass
      // as a valid layer. A number written as 3.0 is refused, since it is not stored as an
      // integer.
      if (!j["layer"].is_number_integer() || j["layer"].get<int64_t>() < 0 || j["layer"].get<int64_t>() > 31)
        return Fail(here, "\"layer\" must be an integer 0..31");
      node.layer = j["layer"].get<int>();
    }
    if (j.contains("tag")) {
      if (!j["tag"].is_string()) return Fail(here, "\"tag\" must be a text");
      node.tag = j["tag"].get<std::string>();
    }
    if (j.contains("transform") && !ReadTransform(j["transform"], node, here)) return false;
    if (j.contains("components")) {
      const json& list = j["components"];
      if (!list.is_array()) return Fail(here, "\"components\" must be a list");
      for (const json& c : list) {
        GameObjectTemplate::ComponentData data;
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
          return Fail(here, "a component needs a \"type\" text");
        data.type = c["type"].get<std::string>();
        if (c.contains("enabled")) {
          if (!c["enabled"].is_boolean()) return Fail(here, "component " + data.type + ": \"enabled\" must be true or false");
          data.enabled = c["enabled"].get<bool>();
        }
        if (c.contains("fields")) {
          if (!c["fields"].is_object()) return Fail(here, "component " + data.type + ": \"fields\" must be an object");
          data.fields = c["fields"];
        }
        node.components.push_back(std::move(data));
      }
    }
    if (j.contains("children")) {
      const json& list = j["children"];
      if (!list.is_array()) return Fail(here, "\"children\" must be a list");
      // Sized once up front, so the element each recursive call fills is never moved by the vector
      // growing.
      node.children.resize(list.size());
      for (size_t i = 0; i < list.size(); ++i)
        if (!ReadNode(list[i], node.children[i], here, depth + 1)) return false;
    }
    return true;
  }

 private:
  // A member that is left out keeps the node's default, so each part of the placement can be given
  // alone.
  bool ReadTransform(const json& t, GameObjectTemplate::Node& node, const std::string& here) {
    if (!t.is_object()) return Fail(here, "\"transform\" must be an object");
    float v[4];
    if (t.contains("position")) {
      if (!Numbers(t["position"], v, 3)) return Fail(here, "\"position\" must be [x, y, z]");
      node.position = Vector3(v[0], v[1], v[2]);
    }
    if (t.contains("rotation")) {
      // The element count picks the form: three numbers are Euler angles, four a quaternion. The
      // quaternion is normalized, so [0, 0, 0, 2] is stored as [0, 0, 0, 1].
      if (Numbers(t["rotation"], v, 3))
        node.rotation = Quaternion::Euler(v[0], v[1], v[2]);
      else if (Numbers(t["rotation"], v, 4))
        node.rotation = Quaternion(v[0], v[1], v[2], v[3]).normalized();
      else
        return Fail(here, "\"rotation\" must be Euler angles [x, y, z] or a quaternion [x, y, z, w]");
    }
    if (t.contains("scale")) {
      if (!Numbers(t["scale"], v, 3)) return Fail(here, "\"scale\" must be [x, y, z]");
      node.scale = Vector3(v[0], v[1], v[2]);
    }
    return true;
  }

  // Needs exactly n numbers; integers are accepted and converted. A failure partway leaves earlier
  // elements of `out` overwritten, so callers use it only on success.
  static bool Numbers(const json& j, float* out, size_t n) {
    if (!j.is_array() || j.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
      if (!j[i].is_number()) return false;
      out[i] = j[i].get<float>();
    }
    return true;
  }

  // Returns false in every case so that callers can fail in one statement. An empty path, meaning
  // the root before its name is known, is shown as "/".
  bool Fail(const std::string& where, const std::string& what) {
    error_ = "template " + (where.empty() ? std::string("/") : where) + ": " + what;
    return false;
  }

  std::string& error_;
  int nodes_ = 0;
};

void Place(Transform& t, const GameObjectTemplate::Node& node) {
  t.SetLocalPosition(node.position);
  t.SetLocalRotation(node.rotation);
  t.SetLocalScale(node.scale);
}

// A component that can't be added or configured is logged and the loop goes on, so one bad entry
// doesn't stop the rest of the tree.
void AddComponents(GameObject& go, const GameObjectTemplate::Node& node) {
  for (const auto& data : node.components) {
    Ref<Component> c = go.AddComponent(data.type);
    if (!c) {
      EngineLog::LogError("Template object '" + node.name + "': component type '" + data.type + "' could not be added");
      continue;
    }
    // Null means the template gave no fields; an empty object {} still goes to the setter.
    if (!data.fields.is_null()) {
      try {
        if (!ComponentRegistry::SetFields(*c, data.fields))
          EngineLog::LogError("Template object '" + node.name + "': component type '" + data.type +
                              "' takes no fields; its fields are ignored");
      } catch (const std::exception& e) {
        EngineLog::LogError("Template object '" + node.name + "': fields of '" + data.type + "' refused: " + e.what());
      }
    }
    // Applied after the fields and also when they were refused, so the component stays attached
    // with its enabled flag settled before activation.
    c->SetEnabled(data.enabled);
  }
}

// Builds `node`'s children under `go`, which is not active in the hierarchy, so nothing wakes yet.
void BuildChildren(GameObject& go, const GameObjectTemplate::Node& node) {
  for (const auto& childNode : node.children) {
    Ref<GameObject> child = GameObject::Create(childNode.name);
    // Must come before AddComponents: Create returns an active object, and only its place under
    // the inactive parent keeps Awake from running as components are attached.
    child->transform()->SetParent(go.transform(), false);
    child->SetActive(childNode.active);
    child->layer = childNode.layer;
    child->tag = childNode.tag;
    Place(*child->transform(), childNode);
    AddComponents(*child, childNode);
    BuildChildren(*child, childNode);
  }
}

}  // namespace

std::shared_ptr<GameObjectTemplate> GameObjectTemplate::FromJson(std::string_view text, std::string& error) {
  json doc = BoundedJson::Parse(text);
  if (doc.is_discarded()) {
    error = "template is not JSON";
    return nullptr;
  }
  Node root;
  Reader reader(error);
  if (!reader.ReadNode(doc, root, "", 1)) return nullptr;
  return FromNode(std::move(root));
}

// The name is copied before the node is moved from.
std::shared_ptr<GameObjectTemplate> GameObjectTemplate::FromNode(Node root) {
  auto t = std::make_shared<GameObjectTemplate>();
  t->name = root.name;
  t->root_ = std::move(root);
  return t;
}

Ref<GameObject> GameObjectTemplate::Instantiate(Transform* parent, bool worldPositionStays) const {
  if (IsDestroyed()) return {};
  Ref<GameObject> root = GameObject::Create(root_.name + "(Clone)");
  root->SetActive(false);  // the whole tree exists before the first Awake
  root->layer = root_.layer;
  root->tag = root_.tag;
  Place(*root->transform(), root_);
  AddComponents(*root, root_);
  BuildChildren(*root, root_);
  // Done while the root is still inactive, so components first wake in their final place in the
  // hierarchy.
  if (parent) root->transform()->SetParent(parent, worldPositionStays);
  // Awake can first run here. For a template stored as inactive this changes nothing, because the
  // root is already off, and its components stay asleep until someone activates it.
  root->SetActive(root_.active);
  return root;
}

}  // namespace Engine
