#pragma once
// Registration of C++ classes, enums and function tables for Lua. Registrations are recorded
// process-wide and installed into every environment: those open now (when the registering
// expression ends) and every one made later. Lua reaches a class at the global path of its
// name: instance members with ':', static ones with '.', fields and properties as table fields.
//
//   Lua::Class<ResMgr>("Halvorn.ResMgr")
//       .StaticProperty("Instance", &ResMgr::Instance)
//       .Method("GetPrefab", &ResMgr::GetPrefab)
//       .Method("ReleasePrefab", &ResMgr::ReleasePrefab, Lua::Defaults(1u))
//       .Property("DoLogInfo", &ResMgr::GetDoLogInfo, &ResMgr::SetDoLogInfo);
//   Lua:  Halvorn.ResMgr.Instance:GetPrefab("prefabs/x")
//
// Members:
//   Constructor<A...>()        Lua: T(a...) or T.New(a...): a new value owned by Lua
//   Constructor(f)             the same through f(a...), which makes the object and returns it
//                              (Lua::Pushed when it pushed it itself): engine objects Lua may make
//   Method(name, f[, Defaults])  f is a member function, or any callable whose first parameter
//                              is the object (T&, const T&, T*); also a raw lua_CFunction
//   StaticMethod(name, f[, Defaults])
//   Property(name, getter[, setter]), StaticProperty(name, getter[, setter])
//   Field(name, &T::x), StaticField(name, &variable)   (const ones are read-only)
//   MetaMethod("__add", f)     arithmetic, comparison, __tostring, __len, __call...
//   Base<B>()                  the object also has B's members; B* parameters accept it
// Registering the same name again adds an overload, chosen by argument count and then by
// argument types; an overload with the same parameter list replaces the earlier one. Default
// arguments apply to trailing parameters when the argument is absent or nil.
//
// A parameter of type lua_State* takes no Lua argument: it receives the calling thread. A
// callable returning Lua::Pushed{n} pushed its n results itself.
//
// Engine objects (deriving Engine::Object) reach Lua as Engine::Ref handles: destroyed ones
// read as nil where a pointer is taken and raise "attempt to use a destroyed <class>" where the
// object itself is used. Other classes go by pointer (not owned: the object must outlive the
// environment), by shared_ptr (kept alive while Lua holds it) or by value (a copy owned by Lua).
// Main thread only.
#include <initializer_list>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/lua/Stack.h"
#include "platform/lua/State.h"

namespace Lua {

class ClassRegistry {
 public:
  // Every registered class, enum and function table with its members, sorted by path.
  static std::string Describe();
};

namespace detail {

// Declares (or finds) the record of a class; its path must not change.
ClassInfo& DeclareClass(std::type_index type, const std::string& path);
// Declares (or finds) a function table ("" is the global table).
ClassInfo& DeclareNamespace(const std::string& path);
void DeclareEnum(const std::string& path, std::vector<std::pair<std::string, lua_Integer>> values);
// Installs a changed record into every open environment.
void Commit(const ClassInfo& info);
// Bookkeeping of open environments; a new one receives every registration.
void AttachState(StateCore* core);
void DetachState(StateCore* core);

template <class R>
std::string ValueName() {
  return Stack<std::remove_cvref_t<R>>::Name();
}

template <class V>
bool Accepts(lua_State* L, int index) {
  return Stack<V>::Is(L, index);
}

// The parameters of a member function (without the object) or of another callable.
template <class F, class = void>
struct ParamsOf {
  using type = typename FnTraits<std::decay_t<F>>::Args;
};
template <class F>
struct ParamsOf<F, std::enable_if_t<std::is_member_function_pointer_v<F>>> {
  using type = typename MemberFn<F>::Args;
};
template <class F, class = void>
struct ResultOf {
  using type = typename FnTraits<std::decay_t<F>>::Ret;
};
template <class F>
struct ResultOf<F, std::enable_if_t<std::is_member_function_pointer_v<F>>> {
  using type = typename MemberFn<F>::Ret;
};

// Builds an accessor from a getter and an optional setter, both bound as `make` binds them.
template <class Getter, class Setter, class Make>
Accessor MakeAccessor(Getter getter, Setter setter, bool field, Make make) {
  Accessor a;
  a.field = field;
  a.get = make(std::move(getter));
  a.valueName = &ValueName<typename ResultOf<Getter>::type>;
  if constexpr (!std::is_same_v<Setter, std::nullptr_t>) {
    using Args = typename ParamsOf<Setter>::type;
    // The assigned value is the setter's last parameter.
    using V = std::remove_cvref_t<std::tuple_element_t<std::tuple_size_v<Args> - 1, Args>>;
    a.accepts = &Accepts<V>;
    a.set = make(std::move(setter));
  }
  return a;
}

void CheckMetaName(const std::string& name);
// The binding's own registrations (IsNull, await, the task class); once per process.
void RegisterBuiltins();

}  // namespace detail

template <class T>
class Class {
 public:
  explicit Class(const std::string& path) : info_(&detail::DeclareClass(typeid(T), path)) {
    detail::ClassSlot<T>::info = info_;
    if constexpr (std::is_base_of_v<Engine::Object, T>) {
      info_->engine = true;
      info_->asObject = [](void* p) -> Engine::Object* { return static_cast<T*>(p); };
    } else if constexpr (!std::is_abstract_v<T> && std::is_destructible_v<T>) {
      info_->size = sizeof(T);
      info_->align = alignof(T);
      info_->destroy = [](void* p) { static_cast<T*>(p)->~T(); };
    }
  }
  // Installs the registration into the open environments.
  ~Class() { detail::Commit(*info_); }
  Class(const Class&) = delete;
  Class& operator=(const Class&) = delete;

  template <class... A>
  Class& Constructor() {
    static_assert(!std::is_base_of_v<Engine::Object, T>, "engine objects are made by the engine");
    static_assert(std::is_constructible_v<T, A...>, "no such constructor");
    const detail::ClassInfo* cls = info_;
    info_->ctors.Add("New", detail::MakeFunction([cls](lua_State* L, A... a) -> Pushed {
      void* storage = detail::PushValueStorage(L, cls);
      new (storage) T(std::forward<A>(a)...);
      detail::FinishValue(L, storage);
      return {1};
    }));
    return *this;
  }

  template <class F>
  Class& Constructor(F make) {
    info_->ctors.Add("New", detail::MakeFunction(std::move(make)));
    return *this;
  }

  template <class F, class... D>
  Class& Method(const std::string& name, F f, DefaultArgs<D...> defaults = {}) {
    info_->methods[name].Add(name, detail::MakeMethod<T>(std::move(f), std::move(defaults)));
    return *this;
  }

  template <class F, class... D>
  Class& StaticMethod(const std::string& name, F f, DefaultArgs<D...> defaults = {}) {
    info_->statics[name].Add(name, detail::MakeFunction(std::move(f), std::move(defaults)));
    return *this;
  }

  // getter: R (T::*)() const or a callable taking the object; setter: void (T::*)(V) or a
  // callable taking (object, value); no setter: read-only.
  template <class G, class S = std::nullptr_t>
  Class& Property(const std::string& name, G getter, S setter = nullptr) {
    info_->props[name] = detail::MakeAccessor(std::move(getter), std::move(setter), false,
                                              [](auto f) { return detail::MakeMethod<T>(std::move(f)); });
    return *this;
  }

  // getter: R() ; setter: void(V).
  template <class G, class S = std::nullptr_t>
  Class& StaticProperty(const std::string& name, G getter, S setter = nullptr) {
    info_->staticProps[name] = detail::MakeAccessor(std::move(getter), std::move(setter), false,
                                                    [](auto f) { return detail::MakeFunction(std::move(f)); });
    return *this;
  }

  template <class M, class C>
  Class& Field(const std::string& name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>, "field of another class");
    auto get = [member](const T& o) -> const M& { return o.*member; };
    auto make = [](auto f) { return detail::MakeMethod<T>(std::move(f)); };
    if constexpr (std::is_const_v<M>) {
      info_->props[name] = detail::MakeAccessor(get, nullptr, true, make);
    } else {
      info_->props[name] = detail::MakeAccessor(get, [member](T& o, const M& v) { o.*member = v; }, true, make);
    }
    return *this;
  }

  template <class V>
  Class& StaticField(const std::string& name, V* variable) {
    auto get = [variable]() -> const V& { return *variable; };
    auto make = [](auto f) { return detail::MakeFunction(std::move(f)); };
    if constexpr (std::is_const_v<V>) {
      info_->staticProps[name] = detail::MakeAccessor(get, nullptr, true, make);
    } else {
      info_->staticProps[name] = detail::MakeAccessor(get, [variable](const V& v) { *variable = v; }, true, make);
    }
    return *this;
  }

  template <class F>
  Class& MetaMethod(const std::string& name, F f) {
    detail::CheckMetaName(name);
    info_->metas[name].Add(name, detail::MakeMethod<T>(std::move(f)));
    return *this;
  }

  template <class B>
  Class& Base() {
    static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "not a base class");
    info_->bases.push_back({[]() { return detail::ClassOf<B>(); },
                            [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); }});
    return *this;
  }

 private:
  detail::ClassInfo* info_;
};

// A table of free functions (and properties) at a global path; "" is the global table itself.
class Namespace {
 public:
  explicit Namespace(const std::string& path) : info_(&detail::DeclareNamespace(path)) {}
  ~Namespace() { detail::Commit(*info_); }
  Namespace(const Namespace&) = delete;
  Namespace& operator=(const Namespace&) = delete;

  template <class F, class... D>
  Namespace& Function(const std::string& name, F f, DefaultArgs<D...> defaults = {}) {
    info_->statics[name].Add(name, detail::MakeFunction(std::move(f), std::move(defaults)));
    return *this;
  }

  template <class G, class S = std::nullptr_t>
  Namespace& Property(const std::string& name, G getter, S setter = nullptr) {
    info_->staticProps[name] = detail::MakeAccessor(std::move(getter), std::move(setter), false,
                                                    [](auto f) { return detail::MakeFunction(std::move(f)); });
    return *this;
  }

 private:
  detail::ClassInfo* info_;
};

// An enum's names as a table of integers at a global path; E then reads and writes as integers.
template <class E>
void Enum(const std::string& path, std::initializer_list<std::pair<const char*, lua_Integer>> values) {
  static_assert(std::is_enum_v<E>);
  detail::EnumSlot<E>::path = path;
  std::vector<std::pair<std::string, lua_Integer>> list;
  for (const auto& [name, value] : values) list.emplace_back(name, value);
  detail::DeclareEnum(path, std::move(list));
}

}  // namespace Lua
