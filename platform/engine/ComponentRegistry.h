#pragma once
// Component types by name: AddComponent(typeName), templates and Instantiate make components
// through it. Registering a type is one line:
//   Engine::ComponentRegistry::Register<MyComponent>("MyComponent");
// A type may offer two optional members, found at registration:
//   void CopyFrom(const MyComponent& source);        Instantiate copies a component with it
//   void SetFields(const nlohmann::json& fields);    templates set a component's fields with it
// Registration is explicit (a static registrar in a static library may never be linked in):
// each subsystem registers its types once at start-up. Registering a name again replaces it.
// Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/Component.h"

namespace Engine {

class ComponentRegistry {
 public:
  struct Entry {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::function<bool(const Component&)> isA;                        // of this type or derived
    std::function<void(const Component& from, Component& to)> clone;  // may be empty
    std::function<void(Component&, const nlohmann::json&)> setFields;  // may be empty
  };

  template <class T>
  static void Register(const std::string& name) {
    static_assert(std::is_base_of_v<Component, T> && std::is_default_constructible_v<T>);
    Entry e;
    e.name = name;
    e.type = typeid(T);
    e.create = [] {
      auto component = std::make_unique<T>();
      FrameStepsOf::Narrow(*component);
      return std::unique_ptr<Component>(std::move(component));
    };
    e.isA = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    if constexpr (requires(T& t, const T& s) { t.CopyFrom(s); })
      e.clone = [](const Component& from, Component& to) {
        static_cast<T&>(to).CopyFrom(static_cast<const T&>(from));
      };
    if constexpr (requires(T& t, const nlohmann::json& j) { t.SetFields(j); })
      e.setFields = [](Component& c, const nlohmann::json& j) { static_cast<T&>(c).SetFields(j); };
    Register(std::move(e));
  }
  static void Register(Entry entry);
  static void Unregister(const std::string& name);

  static const Entry* Find(const std::string& name);
  static const Entry* Find(std::type_index type);
  // A new, unattached component; nullptr for an unknown name.
  static std::unique_ptr<Component> Create(const std::string& name);
  // Sets the fields through the type's hook; false when the type has none or is not registered.
  static bool SetFields(Component& component, const nlohmann::json& fields);
  static std::vector<std::string> Names();
};

}  // namespace Engine
