#pragma once
// How an item's result (any value) reaches a caller that asked for one type: a value of another
// type reaches it as "null" (a value-initialised TResultT). Engine objects that an item stores as
// std::shared_ptr<Engine::Object> or Engine::Ref<Engine::Object> reach a caller asking for a
// derived type through a dynamic cast, like a reference conversion would.
#include <any>
#include <memory>
#include <type_traits>

#include "platform/engine/Object.h"

namespace Halvorn::Framework::Utility::AsyncQueue {

namespace detail {
template <class T>
struct ResultCast {
  static T From(const std::any& value) {
    if (auto* exact = std::any_cast<T>(&value)) return *exact;
    return T{};
  }
};

template <>
struct ResultCast<std::any> {
  static std::any From(const std::any& value) { return value; }
};

template <class U>
struct ResultCast<std::shared_ptr<U>> {
  static std::shared_ptr<U> From(const std::any& value) {
    if (auto* exact = std::any_cast<std::shared_ptr<U>>(&value)) return *exact;
    if constexpr (std::is_class_v<U>) {
      if (auto* object = std::any_cast<std::shared_ptr<Engine::Object>>(&value))
        return std::dynamic_pointer_cast<U>(*object);
    }
    return nullptr;
  }
};

template <class U>
struct ResultCast<Engine::Ref<U>> {
  static Engine::Ref<U> From(const std::any& value) {
    if (auto* exact = std::any_cast<Engine::Ref<U>>(&value)) return *exact;
    if (auto* object = std::any_cast<Engine::Ref<Engine::Object>>(&value)) return object->template As<U>();
    return nullptr;
  }
};
}  // namespace detail

template <class TResultT>
TResultT ResultAs(const std::any& value) {
  return detail::ResultCast<TResultT>::From(value);
}

}  // namespace Halvorn::Framework::Utility::AsyncQueue
