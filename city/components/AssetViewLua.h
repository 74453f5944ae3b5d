#pragma once
// Lua's window into the nested values of a data asset, so that `cfg.lines[1].waitTime = 5`
// changes the asset itself rather than a copy. A view finds its value again on every use (the
// asset, then each member and index on the way), so it never points into storage that has moved
// since; once the asset is destroyed or the index is gone, using the view is a Lua error. Lists
// reach Lua as tables of views. Assigning a nested value or a list takes values and views alike
// and copies them in. Main thread only.
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/lua/Class.h"
#include "platform/lua/Table.h"
#include "platform/lua/Value.h"

namespace Halvorn {

template <class T>
class AssetView {
 public:
  using Locate = std::function<T*(Engine::Object&)>;
  AssetView(Engine::Ref<Engine::Object> asset, Locate locate) : asset_(std::move(asset)), locate_(std::move(locate)) {}

  // The asset's value now; throws when it is gone.
  T& operator*() const {
    Engine::Object* asset = asset_.Get();
    if (!asset) throw std::runtime_error("the data asset of this value was destroyed");
    T* value = locate_(*asset);
    if (!value) throw std::runtime_error("the data asset no longer has this value");
    return *value;
  }
  template <class M, class C = T>
  AssetView<M> Member(M C::*member) const {
    return {asset_, [locate = locate_, member](Engine::Object& a) -> M* {
              C* p = locate(a);
              return p ? &(p->*member) : nullptr;
            }};
  }
  // Element i (from 0) of a list.
  template <class U = T, class E = typename U::value_type>
  AssetView<E> At(size_t i) const {
    return {asset_, [locate = locate_, i](Engine::Object& a) -> E* {
              U* p = locate(a);
              return p && i < p->size() ? &(*p)[i] : nullptr;
            }};
  }
  // The view of an asset's own object.
  template <class A>
  static AssetView<A> Of(A& asset) {
    return {Engine::Ref<Engine::Object>(&asset), [](Engine::Object& o) { return dynamic_cast<A*>(&o); }};
  }

 private:
  Engine::Ref<Engine::Object> asset_;
  Locate locate_;
};

namespace AssetViewLua {

template <class T>
struct IsList : std::false_type {};
template <class E, class A>
struct IsList<std::vector<E, A>> : std::true_type {};

// A nested value, reached through a view: a record of its own (not text, not a list).
template <class M>
constexpr bool kRecord = std::is_class_v<M> && !std::is_same_v<M, std::string> && !IsList<M>::value;

// A value of M from Lua: a value, a view's current value, or for a list a table of either.
template <class M>
M Take(const Lua::Value& v) {
  if constexpr (IsList<M>::value) {
    using E = typename M::value_type;
    const auto table = v.As<Lua::Table>();
    M out;
    for (int64_t i = 1, n = table.Length(); i <= n; ++i) out.push_back(Take<E>(table.Get<Lua::Value>(i)));
    return out;
  } else if constexpr (kRecord<M>) {
    if (v.Is<AssetView<M>>()) return *v.As<AssetView<M>>();
    return v.As<M>();
  } else {
    return v.As<M>();
  }
}

// What Lua reads for a member reached through `view`: a view for a record, a table of views for
// a list of records, the value itself otherwise.
template <class M>
constexpr bool ListOfRecords() {
  if constexpr (IsList<M>::value) return kRecord<typename M::value_type>;
  return false;
}

template <class M>
auto Read(const AssetView<M>& view) {
  if constexpr (ListOfRecords<M>()) {
    std::vector<AssetView<typename M::value_type>> out;
    const size_t n = (*view).size();
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) out.push_back(view.At(i));
    return out;
  } else if constexpr (kRecord<M>) {
    return view;
  } else {
    return M(*view);
  }
}

// Adds `name` for the member to a class whose objects give their view through `viewOf`.
template <class C, class T, class M, class ViewOf>
void Member(Lua::Class<C>& cls, const std::string& name, M T::*member, ViewOf viewOf) {
  cls.Property(
      name, [member, viewOf](const C& self) { return Read(viewOf(self).Member(member)); },
      [member, viewOf](const C& self, const Lua::Value& value) { *viewOf(self).Member(member) = Take<M>(value); });
}

// Adds `name` for a member of the data asset class A itself, read and written through the asset.
template <class A, class M>
void AssetMember(Lua::Class<A>& cls, const std::string& name, M A::*member) {
  Member(cls, name, member, [](const A& asset) { return AssetView<A>::Of(const_cast<A&>(asset)); });
}

// Registers T both as a value class at `path` (made by Lua, read and written as a copy) and as
// the view class at `path` + "View", with the same fields.
template <class T>
class Record {
 public:
  explicit Record(const std::string& path) : value_(path), view_(path + "View") { value_.template Constructor<>(); }
  template <class M>
  Record& Field(const std::string& name, M T::*member) {
    value_.Field(name, member);
    Member(view_, name, member, [](const AssetView<T>& v) { return v; });
    return *this;
  }
  // A method of T; views run it on the asset's value.
  template <class R, class... A>
  Record& Method(const std::string& name, R (T::*method)(A...) const) {
    value_.Method(name, method);
    view_.Method(name, [method](const AssetView<T>& v, A... a) { return ((*v).*method)(a...); });
    return *this;
  }

 private:
  Lua::Class<T> value_;
  Lua::Class<AssetView<T>> view_;
};

}  // namespace AssetViewLua
}  // namespace Halvorn
