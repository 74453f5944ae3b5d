/*
 * Keeps component types in two maps, by name and by C++ type, which share one constant entry.
 * Registering and unregistering update both. Find returns a raw pointer that lasts until that
 * entry's name is unregistered or registered again.
 */
#include "platform/engine/ComponentRegistry.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include <nlohmann/json.hpp>

namespace Engine {

namespace {

struct RegistryState {
  std::map<std::string, std::shared_ptr<const ComponentRegistry::Entry>> byName;
  std::unordered_map<std::type_index, std::shared_ptr<const ComponentRegistry::Entry>> byType;
};

RegistryState& State() {
  static RegistryState* state = new RegistryState;  // lives as long as the process
  return *state;
}

}  // namespace

void ComponentRegistry::Register(Entry entry) {
  // Clears both maps first: if a name moves from one type to another, the old type would otherwise
  // still be found.
  Unregister(entry.name);
  auto e = std::make_shared<const Entry>(std::move(entry));
  State().byName[e->name] = e;
  State().byType[e->type] = e;
}

void ComponentRegistry::Unregister(const std::string& name) {
  auto& st = State();
  auto it = st.byName.find(name);
  if (it == st.byName.end()) return;
  auto t = st.byType.find(it->second->type);
  // A type registered under two names is found by type through the later one, so removing the
  // earlier name must leave that slot alone.
  if (t != st.byType.end() && t->second == it->second) st.byType.erase(t);
  st.byName.erase(it);
}

const ComponentRegistry::Entry* ComponentRegistry::Find(const std::string& name) {
  auto it = State().byName.find(name);
  return it == State().byName.end() ? nullptr : it->second.get();
}

const ComponentRegistry::Entry* ComponentRegistry::Find(std::type_index type) {
  auto it = State().byType.find(type);
  return it == State().byType.end() ? nullptr : it->second.get();
}

std::unique_ptr<Component> ComponentRegistry::Create(const std::string& name) {
  const Entry* e = Find(name);
  return e ? e->create() : nullptr;
}

bool ComponentRegistry::SetFields(Component& component, const nlohmann::json& fields) {
  // Looks up the exact runtime type, so a registered base does not serve an unregistered derived
  // class.
  const Entry* e = Find(std::type_index(typeid(component)));
  if (!e || !e->setFields) return false;
  e->setFields(component, fields);
  return true;
}

std::vector<std::string> ComponentRegistry::Names() {
  std::vector<std::string> out;
  for (auto& [name, e] : State().byName) out.push_back(name);
  return out;
}

}  // namespace Engine
