// Lua surface of KTool (Halvorn.KTool), its range record (Halvorn.KTool.FromToNumber) and the
// dates its time operations take and give (Halvorn.DateTime). The generic members and
// MD5_Stream (Lua has no streams) stay on the C++ side.
#include <lua.hpp>

#include "core/KTool.h"
#include "core/ToolkitEngineLua.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Rect.h"
#include "platform/lua/Class.h"

namespace Halvorn {

namespace {

using Engine::GameObject;
using Engine::Transform;
using Engine::Vector2;
using Engine::Vector3;
using Text = std::optional<std::string>;

// (source, args): args a table read as an array, or the values after source; a lone nil (or
// nothing) is no arguments at all.
int FormatArgsLua(lua_State* L) {
  // Raises a Lua error when the first value is neither a string nor a number. It runs before args
  // exists, so that error leaves no half-filled list behind. Going through a C string, the text
  // ends at its first zero byte.
  const std::string source = luaL_checkstring(L, 1);
  // Taken before anything is pushed, so top stays the number of values the script passed, trailing
  // nils included.
  const int top = lua_gettop(L);
  std::optional<std::vector<Lua::Value>> args;
  // A table counts as the list only when it is the sole value after source. Format("{0}-{1}",
  // {"a", "b"}) gives "a-b", while with a further value, as in Format("{0} {1}", t, 5), the table
  // itself is the argument for {0}.
  if (top == 2 && lua_istable(L, 2)) {
    args.emplace();
    // The raw length ignores a __len metamethod and named fields. For a table with nil gaps Lua
    // may report any border, so a list with holes can be cut short.
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, 2));
    for (lua_Integer i = 1; i <= n; ++i) {
      // Lua counts from 1 and the placeholders from 0, so item i serves {i-1}. Each item is popped
      // once read, because a long list would otherwise outgrow the stack slots Lua guarantees to a
      // C function.
      lua_rawgeti(L, 2, i);
      args->push_back(Lua::Value::FromStack(L, -1));
      lua_pop(L, 1);
    }
  } else if (top > 2 || (top == 2 && !lua_isnil(L, 2))) {
    // Stack slot 2 becomes args[0]. With more than one value, nils keep their place:
    // Format("{0}{1}", nil, 5) builds two entries, so 5 still belongs to {1} and only {0} is
    // skipped.
    args.emplace();
    for (int i = 2; i <= top; ++i) args->push_back(Lua::Value::FromStack(L, i));
  }
  // When neither branch ran, args is still none and the source comes back unchanged. The 1
  // returned below tells Lua that one result lies on the stack.
  Lua::Stack<std::string>::Push(L, KTool::FormatArgs(source, args));
  return 1;
}

}  // namespace

// Registers the engine types first, then the two value types, and last KTool, whose methods take
// and return them.
void RegisterKToolLua() {
  RegisterToolkitEngineLua();

  // C++ default arguments do not carry over to the bound constructors, so each accepted argument
  // count is listed: 1 for ticks, 3 for a date, 6 with a time, 7 with milliseconds.
  // DateTime(10000000) is one second past the epoch. Ticks is the only stored state, so writing it
  // changes what every calendar property reads. Lua evaluates a > b as b < a, so __lt serves both
  // directions.
  Lua::Class<DateTime>("Halvorn.DateTime")
      .Constructor<int64_t>()
      .Constructor<int, int, int>()
      .Constructor<int, int, int, int, int, int>()
      .Constructor<int, int, int, int, int, int, int>()
      .StaticProperty("UtcNow", &DateTime::UtcNow)
      .Field("Ticks", &DateTime::Ticks)
      .Property("Year", &DateTime::Year)
      .Property("Month", &DateTime::Month)
      .Property("Day", &DateTime::Day)
      .Property("Hour", &DateTime::Hour)
      .Property("Minute", &DateTime::Minute)
      .Property("Second", &DateTime::Second)
      .Property("Millisecond", &DateTime::Millisecond)
      .Method("ToString", &DateTime::ToString)
      .MetaMethod("__tostring", &DateTime::ToString)
      .MetaMethod("__eq", [](const DateTime& a, const DateTime& b) { return a.Ticks == b.Ticks; })
      .MetaMethod("__lt", [](const DateTime& a, const DateTime& b) { return a.Ticks < b.Ticks; });

  // Without arguments both ends are 0. ParseMinMaxNumber hands this record out: "3~8" gives From 3
  // and To 8, while "5" gives From 5 and leaves To at 0.
  Lua::Class<KTool::FromToNumber>("Halvorn.KTool.FromToNumber")
      .Constructor<>()
      .Constructor<float, float>()
      .Field("From", &KTool::FromToNumber::From)
      .Field("To", &KTool::FromToNumber::To);

  // Everything here is static and no constructor is bound. Lambdas stand where a member's address
  // would be ambiguous between overloads, and where a text parameter is a view that needs an
  // owning string for the length of the call. A Text parameter lets a script pass nil, which is
  // read as the empty text, so GetWaveRandomNumber(nil) is 0. CacheShaders returns a copy of the
  // map, so changes a script makes to it do not reach FindShader.
  Lua::Class<KTool>("Halvorn.KTool")
      .StaticProperty("CacheShaders", [] { return KTool::CacheShaders; })
      // Numbers and bits
      .StaticMethod("GetNearestPower2", &KTool::GetNearestPower2)
      .StaticMethod("CheckPow2", &KTool::CheckPow2)
      .StaticMethod("GetGCD", &KTool::GetGCD)
      .StaticMethod("IntLerp", &KTool::IntLerp)
      .StaticMethod("MakeDword", &KTool::MakeDword)
      .StaticMethod("LoWord", &KTool::LoWord)
      .StaticMethod("HiWord", &KTool::HiWord)
      .StaticMethod("MakeLong", &KTool::MakeLong)
      .StaticMethod("HiInt", &KTool::HiInt)
      .StaticMethod("LowInt", &KTool::LowInt)
      .StaticMethod("Probability", [](uint8_t chance) { return KTool::Probability(chance); })
      .StaticMethod("Probability", [](float chance) { return KTool::Probability(chance); })
      .StaticMethod("GetNormalizedAngle", &KTool::GetNormalizedAngle)
      .StaticMethod("IsNumber", [](const Text& s) { return KTool::IsNumber(s.value_or("")); })
      .StaticMethod("HumanizeNumber", &KTool::HumanizeNumber)
      .StaticMethod("NumberFormatTo3", &KTool::NumberFormatTo3)
      // Range texts
      .StaticMethod("GetWaveRandomNumber", [](const Text& s) { return KTool::GetWaveRandomNumber(s.value_or("")); })
      .StaticMethod("GetWaveRandomNumberInt", [](const Text& s) { return KTool::GetWaveRandomNumberInt(s.value_or("")); })
      .StaticMethod("ParseMinMaxNumber", [](const Text& s) { return KTool::ParseMinMaxNumber(s.value_or("")); })
      .StaticMethod("IsBetweenWave",
                    [](const Text& s, int32_t test) { return KTool::IsBetweenWave(s.value_or(""), test); })
      .StaticMethod("IsContains",
                    [](const Text& s, const std::string& test, const std::string& sp) {
                      // Lua has no character type, so the separator arrives as a string. The size
                      // counts bytes: the empty text and a multi-byte character such as "，" are
                      // both refused, since sp[0] below would otherwise split at a stray byte.
                      if (sp.size() != 1) throw std::invalid_argument("KTool.IsContains: the separator is one character");
                      // A nil list is read as empty and gives false. IsContains("1,2,3", "2", ",")
                      // is true.
                      return KTool::IsContains(s.value_or(""), test, sp[0]);
                    })
      // Time
      .StaticMethod("HumanizeTimeString", &KTool::HumanizeTimeString)
      .StaticMethod("GetUtcDay", &KTool::GetUtcDay)
      .StaticMethod("GetDeltaMinutes", &KTool::GetDeltaMinutes)
      .StaticMethod("GetDeltaHours", &KTool::GetDeltaHours)
      .StaticMethod("GetDeltaDay", &KTool::GetDeltaDay)
      .StaticMethod("GetDateTimeByUtcMilliseconds", &KTool::GetDateTimeByUtcMilliseconds)
      .StaticMethod("GetDateTimeByUtcSeconds", &KTool::GetDateTimeByUtcSeconds)
      .StaticMethod("GetUtcMilliseconds", [] { return KTool::GetUtcMilliseconds(); })
      .StaticMethod("GetUtcMilliseconds", [](DateTime d) { return KTool::GetUtcMilliseconds(d); })
      .StaticMethod("GetUtcSeconds", [] { return KTool::GetUtcSeconds(); })
      .StaticMethod("GetUtcSeconds", [](DateTime d) { return KTool::GetUtcSeconds(d); })
      // Text
      .StaticMethod("Format", &FormatArgsLua)
      .StaticMethod("FormatArgs", &FormatArgsLua)
      .StaticMethod("Match", [](const std::string& find, const std::string& pattern) { return KTool::Match(find, pattern); })
      .StaticMethod("ToTitleCase", [](const std::string& s) { return KTool::ToTitleCase(s); })
      .StaticMethod("ToSentenceCase", [](const std::string& s) { return KTool::ToSentenceCase(s); })
      .StaticMethod("FormatToAssetUrl", [](const std::string& s) { return KTool::FormatToAssetUrl(s); })
      // MD5
      .StaticMethod("MD5_File", &KTool::MD5_File)
      .StaticMethod("MD5_bytes", [](const std::string& s) { return KTool::MD5_bytes(s); })
      .StaticMethod("MD5_16bit", [](const std::string& s) { return KTool::MD5_16bit(s); })
      // Scene objects and rendering
      .StaticMethod("ResetLocalTransform", &KTool::ResetLocalTransform)
      .StaticMethod("ResetTransform", &KTool::ResetTransform, Lua::Defaults(false, false))
      .StaticMethod(
          "SetChild",
          [](GameObject& child, GameObject& parent, bool r, bool s) { KTool::SetChild(child, parent, r, s); },
          Lua::Defaults(false, false))
      .StaticMethod(
          "SetChild", [](Transform& child, Transform& parent, bool r, bool s) { KTool::SetChild(child, parent, r, s); },
          Lua::Defaults(false, false))
      .StaticMethod("CopyTransformToTarget", &KTool::CopyTransformToTarget)
      .StaticMethod("DestroyGameObjectChildren", &KTool::DestroyGameObjectChildren)
      .StaticMethod("SetLayer", &KTool::SetLayer)
      .StaticMethod("SetStaticRecursively", &KTool::SetStaticRecursively)
      .StaticMethod("DFSFindObject", [](Transform& parent, const std::string& name) { return KTool::DFSFindObject(parent, name); })
      .StaticMethod(
          "GetGameObject",
          [](const std::string& name, Transform& findTrans, bool isLog) { return KTool::GetGameObject(name, findTrans, isLog); },
          Lua::Defaults(true))
      .StaticMethod("GetRootPathName", &KTool::GetRootPathName)
      .StaticMethod("AdjustCollidersCenterZ", &KTool::AdjustCollidersCenterZ)
      .StaticMethod("ScaleParticleSystem", &KTool::ScaleParticleSystem)
      .StaticMethod("SetParticleSystemRenderQueue", &KTool::SetParticleSystemRenderQueue)
      .StaticMethod("FindShader", &KTool::FindShader)
      // Formations and plane geometry
      .StaticMethod("GetSmartNpcPoints", &KTool::GetSmartNpcPoints)
      .StaticMethod("GetParallelPoints", &KTool::GetParallelPoints)
      .StaticMethod("LineIntersectionPoint",
                    [](Vector2 ps1, Vector2 pe1, Vector2 ps2, Vector2 pe2) {
                      // The C++ method fills a reference, which Lua cannot pass, so the point is
                      // kept here and returned beside the flag.
                      Vector2 point;
                      // The lines are endless, so (0,0)-(1,0) and (5,1)-(5,2) cross at (5,0)
                      // although the segments never touch.
                      const bool crossing = KTool::LineIntersectionPoint(point, ps1, pe1, ps2, pe2);
                      // The flag comes first and must be tested before the point is used, because
                      // (0, 0) is also what parallel lines give.
                      return std::make_tuple(crossing, point);
                    })
      .StaticMethod("GetRelativePositionOfEllipse", &KTool::GetRelativePositionOfEllipse)
      .StaticMethod("Angle", &KTool::Angle)
      // System and network
      .StaticMethod("IsWifi", &KTool::IsWifi)
      .StaticMethod("FindType",
                    [](const std::string& name) -> Text {
                      // Scripts get the registered name rather than the registry entry, so no
                      // pointer into the registry reaches Lua.
                      const auto* entry = KTool::FindType(name);
                      // The explicit Text gives both branches of the conditional one type; an
                      // unknown name becomes none.
                      return entry ? Text(entry->name) : std::nullopt;
                    })
      .StaticMethod("StructToBytes", [](const Vector2& v) { return KTool::StructToBytes(v); })
      .StaticMethod("StructToBytes", [](const Vector3& v) { return KTool::StructToBytes(v); })
      .StaticMethod("StructToBytes", [](const Engine::Quaternion& q) { return KTool::StructToBytes(q); })
      .StaticMethod("StructToBytes", [](const Engine::Rect& r) { return KTool::StructToBytes(r); })
      .StaticMethod("HasWriteAccessToFolder", &KTool::HasWriteAccessToFolder)
      .StaticMethod("GetIpAddressFromIpHostEntry", &KTool::GetIpAddressFromIpHostEntry)
      .StaticMethod("GetIpAddress", [](const std::string& host, std::optional<Lua::Function> callback) {
        // Leaves before the optional is dereferenced below. The host is still passed on, with an
        // empty callback instead of a wrapper around nothing.
        if (!callback || callback->IsNil()) return KTool::GetIpAddress(host, nullptr);
        // The environment may be gone (a restart) by the time a looked-up answer comes.
        KTool::GetIpAddress(host, [fn = std::move(*callback)](std::optional<std::string> address) {
          // An IP text gets here before GetIpAddress returns, a host name at a later frame's task
          // point, so scripts must not rely on either order. The worker thread never enters Lua. A
          // failed lookup passes none as the address.
          if (fn.IsAlive()) fn.Call<void>(address);
        });
      });
}

}  // namespace Halvorn
