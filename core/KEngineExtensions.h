#pragma once
// Extension operations on transforms, scene objects, animations, vectors and texts for framework
// code: single coordinates of positions, scales, component checks, the default clip's speed, and
// the strict text-to-number conversions the version parsers rely on. Main thread only (the text
// conversions: any thread).
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/Log.h"
#include "core/ValueText.h"
#include "platform/engine/Animation.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/lua/Value.h"

namespace Halvorn {

class KEngineExtensions {
 public:
  // The width or height of the size delta, keeping the other.
  static void SetWidth(Engine::RectTransform& rt, float width) { rt.sizeDelta.x = width; }
  static void SetHeight(Engine::RectTransform& rt, float height) { rt.sizeDelta.y = height; }

  // One coordinate of the world (or local) position, keeping the other two.
  static void SetPositionX(Engine::Transform& t, float x) { Set(t, 0, x, false); }
  static void SetPositionY(Engine::Transform& t, float y) { Set(t, 1, y, false); }
  static void SetPositionZ(Engine::Transform& t, float z) { Set(t, 2, z, false); }
  static void SetLocalPositionX(Engine::Transform& t, float x) { Set(t, 0, x, true); }
  static void SetLocalPositionY(Engine::Transform& t, float y) { Set(t, 1, y, true); }
  static void SetLocalPositionZ(Engine::Transform& t, float z) { Set(t, 2, z, true); }
  static void SetLocalScale(Engine::Transform& t, Engine::Vector3 newScale) { t.SetLocalScale(newScale); }
  static void SetLocalScaleZero(Engine::Transform& t) { t.SetLocalScale(Engine::Vector3::zero); }
  static float GetPositionX(const Engine::Transform& t) { return t.position().x; }
  static float GetPositionY(const Engine::Transform& t) { return t.position().y; }
  static float GetPositionZ(const Engine::Transform& t) { return t.position().z; }
  static float GetLocalPositionX(const Engine::Transform& t) { return t.localPosition().x; }
  static float GetLocalPositionY(const Engine::Transform& t) { return t.localPosition().y; }
  static float GetLocalPositionZ(const Engine::Transform& t) { return t.localPosition().z; }

  static bool HasRigidbody(const Engine::GameObject& obj);
  static bool HasAnimation(const Engine::GameObject& obj);
  // The speed of the state of the default clip; std::runtime_error without a clip or its state.
  static void SetSpeed(Engine::Animation& anim, float newSpeed);
  static Engine::Vector2 ToVector2(Engine::Vector3 vec) { return {vec.x, vec.y}; }

  // 0 for the empty text; otherwise the text as an unsigned 8-bit, signed 32-bit or 64-bit
  // integer or a 32-bit float in the invariant culture, blanks around allowed.
  // FormatException for a text that is not such a number, OverflowException beyond the range.
  static uint8_t ToByte(std::string_view val) { return val.empty() ? 0 : ValueText::ParseInteger<uint8_t>(val); }
  static int32_t ToInt32(std::string_view val) { return val.empty() ? 0 : ValueText::ParseInteger<int32_t>(val); }
  static int64_t ToInt64(std::string_view val) { return val.empty() ? 0 : ValueText::ParseInteger<int64_t>(val); }
  static float ToFloat(std::string_view val) { return val.empty() ? 0.f : ValueText::ParseSingle(val); }

  // The argument at `offset` converted to T (ValueText::ChangeType); T's default for nil, for an
  // offset past the end (logged when isLog) and for a failed conversion (logged, unless the
  // argument is the empty text).
  template <class T>
  static T Get(const std::vector<Lua::Value>& openArgs, int offset, bool isLog);

 private:
  static void Set(Engine::Transform& t, int axis, float value, bool local) {
    Engine::Vector3 p = local ? t.localPosition() : t.position();
    p[axis] = value;
    if (local) t.SetLocalPosition(p);
    else t.SetPosition(p);
  }
};

template <class T>
T KEngineExtensions::Get(const std::vector<Lua::Value>& openArgs, int offset, bool isLog) {
  if (offset < 0 || static_cast<size_t>(offset) >= openArgs.size()) {
    if (isLog) Log::Error("[GetArg] {0} args - offset: {1}", ValueText::Of(openArgs), offset);
    return T{};
  }
  const Lua::Value& arg = openArgs[static_cast<size_t>(offset)];
  if (arg.IsNil()) return T{};
  try {
    return ValueText::ChangeType<T>(arg);
  } catch (const std::exception&) {
    const bool emptyText = arg.GetType() == Lua::Value::Type::String && arg.As<std::string>().empty();
    if (!emptyText) Log::Error("[Error get from object[],  '{0}' change to type {1}", ValueText::Of(arg), ValueText::TypeName<T>());
    return T{};
  }
}

}  // namespace Halvorn
