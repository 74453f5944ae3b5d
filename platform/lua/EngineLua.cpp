/*
 * Publishes the engine's value types, scene objects and services to Lua under "Engine.".
 * RegisterEngineLua is the way in: once per process it runs three registration groups, then the
 * routine bindings, then makes sure SpriteRenderer is in the component registry. Each group fills
 * class records through Class and Namespace objects whose destructors install them into the open
 * environments. A record built in a single expression is therefore installed at its semicolon,
 * while one held in a named variable waits until its function returns.
 */
#include "platform/lua/EngineLua.h"

#include <cmath>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/engine/Application.h"
#include "platform/engine/AssetBundleManifest.h"
#include "platform/engine/AudioClip.h"
#include "platform/engine/Component.h"
#include "platform/engine/DataAsset.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/GameObjectTemplate.h"
#include "platform/engine/Material.h"
#include "platform/engine/Object.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Shader.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SpriteAtlas.h"
#include "platform/engine/TextAsset.h"
#include "platform/engine/Texture2D.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/Input.h"
#include "platform/lua/Class.h"
#include "platform/lua/RoutineLua.h"

namespace Lua {
namespace {

using Engine::Application;
using Engine::AssetBundleManifest;
using Engine::AudioClip;
using Engine::DataAsset;
using Engine::Material;
using Engine::Shader;
using Engine::Sprite;
using Engine::SpriteAtlas;
using Engine::TextAsset;
using Engine::Texture;
using Engine::Texture2D;
using Engine::Component;
using Engine::GameObject;
using Engine::GameObjectTemplate;
using Engine::Object;
using Engine::Quaternion;
using Engine::Rect;
using Engine::Input;
using Engine::Screen;
using Engine::Time;
using Engine::Transform;
using Engine::Vector2;
using Engine::Renderer;
using Engine::SpriteRenderer;
using Engine::Vector3;

// Debug.Log and friends take any value, written as Lua's tostring writes it.
template <void (*Write)(const std::string&)>
void LogValue(lua_State* L, const Value& /*message*/) {
  // The lua_State* parameter takes no Lua argument, so the message is argument 1 and sits at stack
  // index 1. luaL_tolstring honours __tostring and also accepts nil, booleans and tables. It
  // pushes its result as a new string on the stack.
  size_t n = 0;
  const char* s = luaL_tolstring(L, 1, &n);
  // Copies the text while the Lua string is still on the stack, because s may dangle once it is
  // popped. Passing n keeps embedded zero bytes: "a\0b" stays 3 bytes long.
  std::string text(s, n);
  // Removes the string luaL_tolstring pushed, leaving the stack as it was on entry. Write then
  // works only on the C++ copy.
  lua_pop(L, 1);
  Write(text);
}

// The vector operators Lua code expects: + - (vector, vector), * (either order) and / by a
// number, unary -, == within the engine's tolerance, and tostring.
template <class V>
void VectorOperators(Class<V>& c) {
  // The two __mul entries are overloads with the same argument count, so argument types decide: v
  // * 2 matches (V, float) and 2 * v matches (float, V). Division has only the vector-first form.
  // Lua consults __eq only when both operands are tables or both are full userdata, so comparing a
  // vector with nil or a number is false without reaching this operator.
  c.MetaMethod("__add", [](V a, V b) { return a + b; })
      .MetaMethod("__sub", [](V a, V b) { return a - b; })
      .MetaMethod("__mul", [](V a, float s) { return a * s; })
      .MetaMethod("__mul", [](float s, V a) { return a * s; })
      .MetaMethod("__div", [](V a, float s) { return a / s; })
      .MetaMethod("__unm", [](V a) { return -a; })
      .MetaMethod("__eq", [](V a, V b) { return a == b; })
      .MetaMethod("__tostring", &V::ToString);
}

// vector2 and vector3 are named variables, so their records are installed when this function
// returns, vector3 first because locals are destroyed in reverse order. Quaternion is a temporary
// and is installed before either of them, at its own semicolon.
void RegisterValues() {
  // Needs a name because VectorOperators takes a non-const reference, which cannot bind to a
  // temporary. The operators and the members below go into the same record.
  Class<Vector2> vector2("Engine.Vector2");
  VectorOperators(vector2);
  // magnitude and normalized have no setter and are read-only in Lua. For the fields, the
  // constness of the C++ member or variable decides: a const one gets no setter.
  vector2
      .Constructor<>()
      .Constructor<float, float>()
      .Field("x", &Vector2::x)
      .Field("y", &Vector2::y)
      .Property("magnitude", &Vector2::magnitude)
      .Property("normalized", &Vector2::normalized)
      .StaticField("zero", &Vector2::zero)
      .StaticField("one", &Vector2::one);

  // The constructors differ in argument count, which picks the overload: Vector3(1, 2) runs the
  // two-float constructor, which settles z itself, and Vector3(1, 2, 3) the three-float one.
  Class<Vector3> vector3("Engine.Vector3");
  VectorOperators(vector3);
  // ToString is offered as a method besides the __tostring added above. Both call
  // Vector3::ToString, so v:ToString() and tostring(v) give the same text.
  vector3
      .Constructor<>()
      .Constructor<float, float>()
      .Constructor<float, float, float>()
      .Field("x", &Vector3::x)
      .Field("y", &Vector3::y)
      .Field("z", &Vector3::z)
      .Property("magnitude", &Vector3::magnitude)
      .Property("sqrMagnitude", &Vector3::sqrMagnitude)
      .Property("normalized", &Vector3::normalized)
      .Method("Normalize", &Vector3::Normalize)
      .Method("ToString", &Vector3::ToString)
      .StaticField("zero", &Vector3::zero)
      .StaticField("one", &Vector3::one)
      .StaticField("up", &Vector3::up)
      .StaticField("down", &Vector3::down)
      .StaticField("left", &Vector3::left)
      .StaticField("right", &Vector3::right)
      .StaticField("forward", &Vector3::forward)
      .StaticField("back", &Vector3::back)
      .StaticMethod("Dot", &Vector3::Dot)
      .StaticMethod("Cross", &Vector3::Cross)
      .StaticMethod("Distance", &Vector3::Distance)
      .StaticMethod("Lerp", &Vector3::Lerp)
      .StaticMethod("MoveTowards", &Vector3::MoveTowards)
      .StaticMethod("Scale", &Vector3::Scale)
      .StaticMethod("Angle", &Vector3::Angle);

  // Euler is registered twice and chosen by count: three numbers or one Vector3. The lambdas
  // select the C++ form to call. The two __mul overloads both take two arguments, so the right
  // operand's type decides: another quaternion gives a Quaternion product, a Vector3 goes to q *
  // v.
  Class<Quaternion>("Engine.Quaternion")
      .Constructor<>()
      .Constructor<float, float, float, float>()
      .Field("x", &Quaternion::x)
      .Field("y", &Quaternion::y)
      .Field("z", &Quaternion::z)
      .Field("w", &Quaternion::w)
      .Property("eulerAngles", &Quaternion::eulerAngles)
      .Property("normalized", &Quaternion::normalized)
      .StaticField("identity", &Quaternion::identity)
      .StaticMethod("Euler", [](float x, float y, float z) { return Quaternion::Euler(x, y, z); })
      .StaticMethod("Euler", [](Vector3 e) { return Quaternion::Euler(e); })
      .StaticMethod("AngleAxis", &Quaternion::AngleAxis)
      .StaticMethod("Inverse", &Quaternion::Inverse)
      .StaticMethod("Slerp", &Quaternion::Slerp)
      .StaticMethod("Angle", &Quaternion::Angle)
      .MetaMethod("__mul", [](Quaternion a, Quaternion b) { return a * b; })
      .MetaMethod("__mul", [](Quaternion q, Vector3 v) { return q * v; })
      .MetaMethod("__eq", [](Quaternion a, Quaternion b) { return a == b; });
}

// Each class here is registered after the class it names in Base, for example Object, Component,
// Renderer, then SpriteRenderer. As a record is installed at the end of its own statement, keeping
// this order means a base is already in the open environments when a derived class arrives.
void RegisterObjects() {
  // A destroyed object arrives as a null pointer, so the null checks make destroying it a second
  // time do nothing. Instantiate takes its original by reference instead, so a destroyed original
  // raises an error. Its two overloads have equal argument counts and are told apart by the first
  // argument's type, GameObject or GameObjectTemplate.
  Class<Object>("Engine.Object")
      .Field("name", &Object::name)
      .Method("GetInstanceID", &Object::GetInstanceID)
      .StaticMethod("Destroy", [](Object* o, float delay) { if (o) Object::Destroy(o, delay); }, Defaults(0.f))
      .StaticMethod("DestroyImmediate", [](Object* o) { if (o) Object::DestroyImmediate(o); })
      .StaticMethod("DontDestroyOnLoad", [](Object* o) { if (o) Object::DontDestroyOnLoad(o); })
      .StaticMethod(
          "Instantiate",
          [](const GameObject& original, Transform* parent, bool worldPositionStays) {
            // worldPositionStays matters only with a parent. Instantiate(go) has a null parent and
            // makes the plain copy; Instantiate(go, p) calls the parented form with false. A
            // destroyed parent also reads as null, so the copy is then made without one.
            return parent ? Object::Instantiate(original, parent, worldPositionStays) : Object::Instantiate(original);
          },
          Defaults(static_cast<Transform*>(nullptr), false))
      .StaticMethod(
          "Instantiate",
          [](const GameObjectTemplate& original, Transform* parent, bool worldPositionStays) {
            // Unlike the GameObject overload, this hands a null parent straight on, so
            // GameObjectTemplate::Instantiate has to accept null as "no parent".
            return original.Instantiate(parent, worldPositionStays);
          },
          Defaults(static_cast<Transform*>(nullptr), false));

  // Adds no members of its own, but the record is still needed: Base<Object> gives templates the
  // name field and GetInstanceID, and lets Object* parameters such as Destroy's accept them.
  Class<GameObjectTemplate>("Engine.GameObjectTemplate").Base<Object>();
  // A value type rather than an engine object: Constructor refuses, at compile time, types derived
  // from Engine::Object. A Rect made by a script is owned by Lua.
  Class<Rect>("Engine.Rect")
      .Constructor<>()
      .Constructor<float, float, float, float>()
      .Field("x", &Rect::x)
      .Field("y", &Rect::y)
      .Field("width", &Rect::width)
      .Field("height", &Rect::height);
  // Both properties lack a setter, so scripts can read a texture's size but not assign it.
  // Texture2D below gets them through Base.
  Class<Texture>("Engine.Texture")
      .Base<Object>()
      .Property("width", &Texture::width)
      .Property("height", &Texture::height);
  Class<Texture2D>("Engine.Texture2D").Base<Texture>();
  // A lambda with no declared return type returns by value, even where the accessor it calls
  // returns a reference.
  Class<Sprite>("Engine.Sprite")
      .Base<Object>()
      .Property("texture", [](const Sprite& s) { return s.texture(); })
      .Property("rect", [](const Sprite& s) { return s.rect(); })
      .Property("pivot", &Sprite::pivot)
      .Property("pixelsPerUnit", &Sprite::pixelsPerUnit);
  Class<Shader>("Engine.Shader").Base<Object>();
  // renderQueue is bound as a field, so an assignment from Lua writes the member directly and runs
  // no engine setter. shaderName has a getter only.
  Class<Material>("Engine.Material")
      .Base<Object>()
      .Property("shaderName", [](const Material& m) { return m.shaderName(); })
      .Field("renderQueue", &Material::renderQueue);
  Class<SpriteAtlas>("Engine.SpriteAtlas")
      .Base<Object>()
      .Property("spriteCount", &SpriteAtlas::spriteCount)
      .Method("GetSprite", &SpriteAtlas::GetSprite);
  // Every read of text or bytes calls the getter again, so a script that loops over the content
  // does better to keep it in a local.
  Class<TextAsset>("Engine.TextAsset")
      .Base<Object>()
      .Property("text", [](const TextAsset& t) { return t.text(); })
      .Property("bytes", [](const TextAsset& t) { return t.bytes(); })
      .Property("dataSize", &TextAsset::dataSize);
  Class<AudioClip>("Engine.AudioClip")
      .Base<Object>()
      .Property("length", &AudioClip::length)
      .Property("channels", &AudioClip::channels)
      .Property("frequency", &AudioClip::frequency)
      .Property("samples", &AudioClip::samples);
  Class<AssetBundleManifest>("Engine.AssetBundleManifest")
      .Base<Object>()
      .Method("GetAllAssetBundles", &AssetBundleManifest::GetAllAssetBundles)
      .Method("GetDirectDependencies", &AssetBundleManifest::GetDirectDependencies)
      .Method("GetAllDependencies", &AssetBundleManifest::GetAllDependencies);
  // The stored fields reach Lua as JSON text (CJson decodes them).
  Class<DataAsset>("Engine.DataAsset")
      .Base<Object>()
      .Property("typeName", [](const DataAsset& d) { return d.typeName(); })
      .Property("json", [](const DataAsset& d) { return d.data().dump(); });

  // Creation is the static New, called with '.', because Constructor<A...> rejects engine objects.
  // Only a missing name becomes "New Game Object"; an empty string counts as a name and is kept.
  // activeSelf and activeInHierarchy are read-only, and scripts change the state through
  // SetActive. AddComponent and GetComponent take the component type as a string.
  Class<GameObject>("Engine.GameObject")
      .Base<Object>()
      .StaticMethod("New",
                    [](std::optional<std::string> name) { return GameObject::Create(name.value_or("New Game Object")); })
      .StaticMethod("Find", &GameObject::Find)
      .Property("transform", &GameObject::transform)
      .Property("activeSelf", &GameObject::activeSelf)
      .Property("activeInHierarchy", &GameObject::activeInHierarchy)
      .Field("layer", &GameObject::layer)
      .Field("tag", &GameObject::tag)
      .Method("SetActive", &GameObject::SetActive)
      .Method("CompareTag", &GameObject::CompareTag)
      .Method("AddComponent", [](GameObject& go, const std::string& type) { return go.AddComponent(type); })
      .Method("GetComponent",
              [](const GameObject& go, const std::string& type) { return go.GetComponent(type); });

  // enabled is assigned through SetEnabled, so the engine sees the change; the other properties
  // are read-only.
  Class<Component>("Engine.Component")
      .Base<Object>()
      .Property("gameObject", &Component::gameObject)
      .Property("transform", &Component::transform)
      .Property("enabled", &Component::enabled, &Component::SetEnabled)
      .Property("isActiveAndEnabled", &Component::isActiveAndEnabled)
      .Method("GetComponent", [](const Component& c, const std::string& type) -> Component* {
        // A component without a game object gives a null result instead of a dereference of null.
        // The declared return type Component* lets both branches convert to one type.
        return c.gameObject() ? c.gameObject()->GetComponent(type) : nullptr;
      });

  // The sorting layer can be set by name or by ID, each through its own setter, whereas
  // sortingOrder is written straight to the member.
  Class<Renderer>("Engine.Renderer")
      .Base<Component>()
      .Field("sortingOrder", &Renderer::sortingOrder)
      .Property("sortingLayerName", &Renderer::sortingLayerName, &Renderer::SetSortingLayerName)
      .Property("sortingLayerID", &Renderer::sortingLayerID, &Renderer::SetSortingLayerID);
  Class<SpriteRenderer>("Engine.SpriteRenderer").Base<Renderer>().Field("sprite", &SpriteRenderer::sprite);

  // Pointers to member functions carry no C++ default arguments, so Defaults restates them for
  // Lua: t:SetParent(p) calls SetParent(p, true), and t:LookAt(p) adds Vector3::up. Note that
  // SetParent defaults to true while Object.Instantiate defaults to false. Assigning t.parent goes
  // through a lambda that passes the parent alone, so there the C++ default applies; keep the two
  // in step when changing either.
  Class<Transform>("Engine.Transform")
      .Base<Component>()
      .Property("position", &Transform::position, &Transform::SetPosition)
      .Property("localPosition", &Transform::localPosition, &Transform::SetLocalPosition)
      .Property("rotation", &Transform::rotation, &Transform::SetRotation)
      .Property("localRotation", &Transform::localRotation, &Transform::SetLocalRotation)
      .Property("eulerAngles", &Transform::eulerAngles, &Transform::SetEulerAngles)
      .Property("localEulerAngles", &Transform::localEulerAngles, &Transform::SetLocalEulerAngles)
      .Property("localScale", &Transform::localScale, &Transform::SetLocalScale)
      .Property("lossyScale", &Transform::lossyScale)
      .Property("forward", &Transform::forward)
      .Property("right", &Transform::right)
      .Property("up", &Transform::up)
      .Property("parent", &Transform::parent, [](Transform& t, Transform* p) { t.SetParent(p); })
      .Property("root", &Transform::root)
      .Property("childCount", &Transform::childCount)
      .Method("SetParent", &Transform::SetParent, Defaults(true))
      .Method("GetChild", &Transform::GetChild)
      .Method("Find", &Transform::Find)
      .Method("GetSiblingIndex", &Transform::GetSiblingIndex)
      .Method("SetSiblingIndex", &Transform::SetSiblingIndex)
      .Method("SetAsFirstSibling", &Transform::SetAsFirstSibling)
      .Method("SetAsLastSibling", &Transform::SetAsLastSibling)
      .Method("DetachChildren", &Transform::DetachChildren)
      .Method("IsChildOf", [](const Transform& t, const Transform* ancestor) { return t.IsChildOf(ancestor); })
      .Method("Translate", &Transform::Translate, Defaults(true))
      .Method("Rotate", &Transform::Rotate, Defaults(true))
      .Method("LookAt", &Transform::LookAt, Defaults(Vector3::up))
      .Method("TransformPoint", &Transform::TransformPoint)
      .Method("InverseTransformPoint", &Transform::InverseTransformPoint)
      .Method("TransformDirection", &Transform::TransformDirection)
      .Method("InverseTransformDirection", &Transform::InverseTransformDirection);
}

// Everything in this group is static, so scripts use '.' and never need an instance.
void RegisterServices() {
  // StaticField keeps the variable's address, not its value at registration, so each read from Lua
  // sees the current size.
  Class<Screen>("Engine.Screen")
      .StaticField("width", &Screen::width)
      .StaticField("height", &Screen::height);
  // What scripts read, and the device side a headless run scripts its touches and mouse with.
  Class<Input>("Engine.Input")
      .StaticMethod("GetMouseButton", &Input::GetMouseButton)
      .StaticMethod("GetMouseButtonDown", &Input::GetMouseButtonDown)
      .StaticMethod("GetMouseButtonUp", &Input::GetMouseButtonUp)
      .StaticProperty("mousePosition", &Input::mousePosition)
      .StaticProperty("touchCount", &Input::touchCount)
      .StaticField("touchSupported", &Input::touchSupported)
      .StaticMethod("SetMouseButton", &Input::SetMouseButton)
      .StaticMethod("SetMousePosition", &Input::SetMousePosition)
      .StaticMethod("SetTouch", &Input::SetTouch)
      .StaticMethod("EndTouch", &Input::EndTouch)
      .StaticMethod("CancelTouch", &Input::CancelTouch);
  // The getter-only lambdas keep the clock values read-only for scripts although C++ can write
  // them. fixedDeltaTime and maximumDeltaTime are bound to the variables themselves, and timeScale
  // alone goes through a checking setter.
  Class<Time>("Engine.Time")
      .StaticProperty("deltaTime", [] { return Time::deltaTime; })
      .StaticProperty("smoothDeltaTime", [] { return Time::smoothDeltaTime; })
      .StaticProperty("unscaledDeltaTime", [] { return Time::unscaledDeltaTime; })
      .StaticProperty("time", [] { return Time::time; })
      .StaticProperty("unscaledTime", [] { return Time::unscaledTime; })
      .StaticProperty("realtimeSinceStartup", [] { return Time::realtimeSinceStartup; })
      .StaticProperty("frameCount", [] { return Time::frameCount; })
      .StaticField("fixedDeltaTime", &Time::fixedDeltaTime)
      .StaticField("maximumDeltaTime", &Time::maximumDeltaTime)
      // A negative or non-finite scale would run scaled time backwards or poison it.
      .StaticProperty("timeScale", [] { return Time::timeScale; },
                      [](float scale) {
                        // The isfinite test is needed besides the sign test because NaN < 0 is
                        // false and would slip through. So -1, infinity and 0/0 throw, while 0 and
                        // 0.5 pass. Throwing before the assignment leaves the previous scale in
                        // force.
                        if (!std::isfinite(scale) || scale < 0.f)
                          throw std::invalid_argument("Time.timeScale must be a finite number >= 0");
                        Time::timeScale = scale;
                      });

  // These integers are written by hand and the compiler does not compare them with the C++
  // enumerators. Enum values cross to Lua as plain integers, so each number must equal its
  // enumerator: a RuntimePlatform of 0 has to mean Android. Change both together.
  Enum<Engine::RuntimePlatform>("Engine.RuntimePlatform", {{"Android", 0},
                                                           {"IPhonePlayer", 1},
                                                           {"WindowsPlayer", 2},
                                                           {"WindowsEditor", 3},
                                                           {"OSXEditor", 4},
                                                           {"LinuxPlayer", 5}});
  // The same rule holds here: the numbers must follow Engine::NetworkReachability, or script
  // comparisons against these names would pick the wrong case.
  Enum<Engine::NetworkReachability>("Engine.NetworkReachability", {{"NotReachable", 0},
                                                                   {"ReachableViaCarrierDataNetwork", 1},
                                                                   {"ReachableViaLocalAreaNetwork", 2}});
  // The lambdas read the variables at each access and offer no setter. targetFrameRate is bound by
  // address, so it is read and, unless const, written without a function in between.
  Class<Application>("Engine.Application")
      .StaticMethod("Quit", &Application::Quit)
      .StaticProperty("platform", [] { return Application::platform; })
      .StaticProperty("isEditor", [] { return Application::isEditor; })
      .StaticProperty("isPlaying", [] { return Application::isPlaying; })
      .StaticProperty("isFocused", [] { return Application::isFocused; })
      .StaticProperty("version", [] { return Application::version; })
      .StaticProperty("identifier", [] { return Application::identifier; })
      .StaticProperty("systemLanguage", [] { return Application::systemLanguage; })
      .StaticProperty("dataPath", [] { return Application::dataPath; })
      .StaticProperty("streamingAssetsPath", [] { return Application::streamingAssetsPath; })
      .StaticProperty("persistentDataPath", [] { return Application::persistentDataPath; })
      .StaticProperty("temporaryCachePath", [] { return Application::temporaryCachePath; })
      .StaticProperty("internetReachability", [] { return Application::internetReachability; })
      .StaticField("targetFrameRate", &Application::targetFrameRate);

  // The log function is a template argument, so each entry is its own instantiation of LogValue
  // and the target is fixed at compile time. A new entry needs a function of type void(const
  // std::string&).
  Namespace("Engine.Debug")
      .Function("Log", &LogValue<&Engine::EngineLog::Log>)
      .Function("LogWarning", &LogValue<&Engine::EngineLog::LogWarning>)
      .Function("LogError", &LogValue<&Engine::EngineLog::LogError>);
}

}  // namespace

// Can be called repeatedly: later calls return without registering again, and environments opened
// afterwards receive the recorded classes when they attach. If a step throws, call_once leaves the
// flag unset and the next call starts again from the first step. Nothing called from inside may
// call RegisterEngineLua, since re-entering the same once_flag deadlocks.
void RegisterEngineLua() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterValues();
    RegisterObjects();
    RegisterServices();
    RegisterRoutineLua();
    // Registers the type only when the name is still free, so an entry made earlier elsewhere is
    // kept.
    if (!Engine::ComponentRegistry::Find("SpriteRenderer"))
      Engine::ComponentRegistry::Register<Engine::SpriteRenderer>("SpriteRenderer");
  });
}

}  // namespace Lua
