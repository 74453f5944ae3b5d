#pragma once
// General operations for the Lua code (Halvorn.KTool): numbers and bits, wave texts of the game
// data (a value or a min-max range as text), humanised numbers and durations in Chinese units,
// UTC time, placeholder formatting, upper-case MD5 texts, scene-object trees, particle scaling,
// fan and row formations, plane geometry and a few system queries. The generic members serve
// framework code. Random draws come from the process's one random engine. Main thread only,
// except that the name lookup of GetIpAddress runs on a worker thread of its own.
#include <cstdint>
#include <cstring>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/Debuger.h"
#include "core/KEngineExtensions.h"
#include "core/KEngineToolExtensions.h"
#include "core/Log.h"
#include "core/TextEncoding.h"
#include "core/ValueText.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Shader.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/lua/Value.h"

namespace Halvorn {

// A UTC-free calendar date and time (no time-zone kind), in 100-nanosecond ticks from the Unix
// epoch, as the toolkit's time operations hand them to Lua.
struct DateTime {
  int64_t Ticks = 0;

  static constexpr int64_t TicksPerMillisecond = 10'000;
  static constexpr int64_t TicksPerSecond = 10'000'000;

  DateTime() = default;
  explicit DateTime(int64_t ticks) : Ticks(ticks) {}
  // std::out_of_range for a field outside its range (month 1..12, day within the month...).
  DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0);
  // The current UTC time (through Util::Clock when a test sets it).
  static DateTime UtcNow();

  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const;
  int Minute() const;
  int Second() const;
  int Millisecond() const;
  // "MM/dd/yyyy HH:mm:ss", the invariant culture's form.
  std::string ToString() const;
};

class KTool {
 public:
  // The two ends of a range text.
  class FromToNumber {
   public:
    FromToNumber() = default;
    FromToNumber(float from, float to) : From(from), To(to) {}
    float From = 0.f;
    float To = 0.f;
  };

  // Shaders FindShader looked up, misses (none) included; never cleared.
  static inline std::map<std::string, std::shared_ptr<Engine::Shader>> CacheShaders;

  // --- Numbers and bits ---
  // 2^ceil(ln num / ln 2) in 32-bit floats (the smallest power of two not below num for
  // ordinary values); 0 for num <= 0; saturated at the 32-bit maximum.
  static int32_t GetNearestPower2(int32_t num);
  // num is one of 1, 2, 4, ..., 2^30.
  static bool CheckPow2(int32_t num);
  // Euclid's greatest common divisor; the larger value when the smaller is below 1.
  static int32_t GetGCD(int32_t a, int32_t b);
  // One unit step from `from` towards `to`.
  static int32_t IntLerp(int32_t from, int32_t to);
  static uint32_t MakeDword(uint16_t high, uint16_t low) { return (uint32_t{high} << 16) | low; }
  static uint16_t LoWord(uint32_t low) { return static_cast<uint16_t>(low & 0xFFFF); }
  static uint16_t HiWord(uint32_t high) { return static_cast<uint16_t>(high >> 16); }
  static uint64_t MakeLong(uint32_t high, uint32_t low) { return (uint64_t{high} << 32) | low; }
  static uint32_t HiInt(uint64_t l) { return static_cast<uint32_t>(l >> 32); }
  static uint32_t LowInt(uint64_t l) { return static_cast<uint32_t>(l & 0xFFFFFFFFu); }
  // A float drawn from 0 to 100 (both included) is at most chancePercent.
  static bool Probability(float chancePercent);
  // An integer drawn from 1 to 100 is at most chancePercent.
  static bool Probability(uint8_t chancePercent);
  // The angle brought into [0, 360).
  static float GetNormalizedAngle(float _anyAngle);
  // Decimal digits only; the empty text warns "传入的值为空！请检查" and is false.
  static bool IsNumber(std::string_view str);
  // Above 100000000 in 亿; strictly between 10000000 and 100000000 in 千万, between 1000000 and
  // 10000000 in 百万, between 10000 and 1000000 in 万 (integer quotients); else the plain number.
  static std::string HumanizeNumber(int32_t number);
  // num in the invariant custom pattern "##" + sp + "###" (sp "," groups by threes; 0 gives "").
  static std::string NumberFormatTo3(int64_t num, const std::string& sp);

  // --- Range texts ---
  // 0 for the empty text; split at "-" and "~": one part as a float, else a float drawn between
  // the first two parts, both ends included (so a leading minus acts as a separator).
  static float GetWaveRandomNumber(std::string_view waveNumberStr);
  // The above rounded half to even.
  static int32_t GetWaveRandomNumberInt(std::string_view waveNumberStr);
  // Parts split at "~" and "-", trimmed, empty ones dropped: From and To (0 when missing).
  static FromToNumber ParseMinMaxNumber(std::string_view str);
  // "a~b": a <= testNumber <= b; "a": equal to a; false for the empty text.
  static bool IsBetweenWave(std::string_view waveNumberStr, int32_t testNumber);
  // Whether one of the parts of numberStr split at sp is testValue; false for the empty text.
  static bool IsContains(std::string_view numberStr, std::string_view testValue, char sp);

  // --- Time (UTC, from 1970-01-01 00:00:00) ---
  // "1天2小时3分钟4秒", parts of 0 left out; "" for 0.
  static std::string HumanizeTimeString(int32_t seconds);
  static int32_t GetUtcDay();
  // The minutes (0-59), hours (0-23) or whole days part of the span from origin to now.
  static int32_t GetDeltaMinutes(DateTime origin);
  static int32_t GetDeltaHours(DateTime origin);
  static int32_t GetDeltaDay(DateTime origin);
  static DateTime GetDateTimeByUtcMilliseconds(int64_t utcTime, int32_t zone);
  static DateTime GetDateTimeByUtcSeconds(double unixTimeStamp, int32_t zone);
  static double GetUtcMilliseconds();
  static double GetUtcMilliseconds(DateTime date);
  static double GetUtcSeconds();
  static double GetUtcSeconds(DateTime date);

  // --- Text ---
  static std::string Format(std::string_view source, const std::optional<std::vector<Lua::Value>>& args) {
    return FormatArgs(source, args);
  }
  // Each "{n}" of the source (in order of appearance) with n below the number of args replaces
  // every occurrence of itself in the result by the text of args[n]; others stay. A failing
  // placeholder (index beyond 32 bits, a nil argument) logs an error and is skipped. No args:
  // the source unchanged.
  static std::string FormatArgs(std::string_view source, const std::optional<std::vector<Lua::Value>>& args);
  // The capture groups of the first match of `pattern` (PCRE2, with a match limit) in `find`:
  // none when the pattern has no group; else one slot per group, filled in order up to the first
  // empty group. std::invalid_argument for a bad pattern, std::runtime_error when the match limit
  // is reached.
  static std::optional<std::vector<std::optional<std::string>>> Match(std::string_view find, std::string_view pattern);
  // First character upper-cased, the rest lower-cased.
  static std::string ToTitleCase(std::string_view word);
  // First character lower-cased, then each "aB" becomes "a_b" (CamelCase to snake case).
  static std::string ToSentenceCase(std::string_view str);
  // "\" to "/", "//" to "/" (one pass), trimmed, "///" to "/", trimmed.
  static std::string FormatToAssetUrl(std::string_view filePath);

  // --- MD5, upper-case hexadecimal ---
  static std::string MD5_Stream(std::istream& stream);
  // None (and an error log) when the file cannot be read.
  static std::optional<std::string> MD5_File(const std::string& filePath);
  // The 16-byte MD5 of the text's UTF-16 little-endian bytes.
  static std::string MD5_bytes(std::string_view str);
  // Bytes 4 to 11 of MD5_bytes as 16 hexadecimal digits.
  static std::string MD5_16bit(std::string_view str);

  // --- Scene objects and rendering ---
  static void ResetLocalTransform(Engine::Transform& t);
  // Local position 0; local rotation 0 unless selfRotation; local scale 1 unless selfScale.
  static void ResetTransform(Engine::Transform& t, bool selfRotation, bool selfScale);
  // Puts child under parent, then ResetTransform.
  static void SetChild(Engine::Transform& child, Engine::Transform& parent, bool selfRotation, bool selfScale);
  static void SetChild(Engine::GameObject& child, Engine::GameObject& parent, bool selfRotation, bool selfScale) {
    SetChild(*child.transform(), *parent.transform(), selfRotation, selfScale);
  }
  static void CopyTransformToTarget(const Engine::Transform& sourceTrans, Engine::Transform& targetTrans);
  // Detaches every child and destroys it: at once in the editor outside play, otherwise at
  // the end of the frame.
  static void DestroyGameObjectChildren(Engine::GameObject& go);
  static void SetLayer(Engine::GameObject& go, int32_t layer);
  // The object and every descendant, level by level.
  static void SetStaticRecursively(Engine::GameObject& obj);
  // The first descendant named `name`, depth first, each child before its children.
  static Engine::Transform* DFSFindObject(Engine::Transform& parent, std::string_view name);
  static Engine::GameObject* GetGameObject(std::string_view name, Engine::Transform& findTrans, bool isLog);
  // "/" + the object's name, then "/" + each ancestor's name up to the root.
  static std::string GetRootPathName(const Engine::Transform& transform);
  // Box and sphere colliders of the object and its active descendants: centre z += the
  // collider's world z - z.
  static void AdjustCollidersCenterZ(Engine::GameObject& gameObj, float z);
  // Start size, speed and rotation and the local scale of every particle system below (inactive
  // included) times scale; without any, the object's local scale becomes (scale, scale, 1).
  static void ScaleParticleSystem(Engine::GameObject& gameObj, float scale);
  // The render queue of the shared material of every particle system's renderer below parent
  // (children first, depth first), parent last.
  static void SetParticleSystemRenderQueue(Engine::Transform& parent, int32_t renderQueue);
  // The shader of that name through CacheShaders; a miss logs "缺少Shader：..." once.
  static std::shared_ptr<Engine::Shader> FindShader(const std::string& shaderName);

  // --- Formations and plane geometry ---
  static std::vector<Engine::Vector3> GetSmartNpcPoints(Engine::Vector3 startDirection, int32_t nNum,
                                                        Engine::Vector3 pAnchorPos, float fAngle, float nRadius);
  static std::vector<Engine::Vector3> GetParallelPoints(Engine::Vector3 startPos, Engine::Vector3 startDirection,
                                                        int32_t nNum, float meterInterval);
  // The crossing of the infinite lines ps1-pe1 and ps2-pe2; false with (0, 0) when parallel.
  static bool LineIntersectionPoint(Engine::Vector2& intersectPoint, Engine::Vector2 ps1, Engine::Vector2 pe1,
                                    Engine::Vector2 ps2, Engine::Vector2 pe2);
  static Engine::Vector2 GetRelativePositionOfEllipse(float a, float b, float angle);
  // The counter-clockwise angle in [0, 360) from from's direction to to's.
  static float Angle(Engine::Vector2 from, Engine::Vector2 to);

  // --- System and network ---
  // Reachable through a local-area link (Wi-Fi or cable).
  static bool IsWifi();
  // The registered component type of that name, or none.
  static const Engine::ComponentRegistry::Entry* FindType(const std::string& qualifiedTypeName);
  // The memory image of a value record.
  template <class T>
  static std::string StructToBytes(const T& structObject);
  // A file of a random name can be created anew in the folder, written and deleted.
  static bool HasWriteAccessToFolder(const std::string& folderPath);
  // The first IPv4 address of a lookup's address list, or none.
  static std::optional<std::string> GetIpAddressFromIpHostEntry(const std::vector<std::string>& addressList);
  using IpCallback = std::function<void(std::optional<std::string>)>;
  // An IP address text goes to callback at once; a host name is looked up on a worker thread
  // and its first address (none on failure) reaches callback on the main thread, at the frame's
  // task point.
  static void GetIpAddress(const std::string& host, IpCallback callback);

  // --- Generic members ---
  template <class A>
  static bool ArraysEqual(const A* a1, const A* a2);
  // The record T from its memory image at offset; std::out_of_range past the end.
  template <class T>
  static T BytesToStruct(std::string_view bytes, int32_t offset);
  // The text's UTF-16 little-endian bytes read as arraySize little-endian values of T (16-,
  // 32- or 64-bit integers; other types log and fail Debuger::Assert).
  template <class T>
  static std::vector<T> StrBytesToArray(std::string_view str, int32_t arraySize);
  // key, delimeter2, value, delimeter1 for every pair, in the map's order.
  template <class Map>
  static std::string DictToSplitStr(const Map& dict, char delimeter1, char delimeter2);
  // The reverse: pairs split at delimeter1 (trimmed, empty ones skipped), each split at
  // delimeter2 into key and value (the first two parts; std::out_of_range without delimeter2).
  template <class TKey, class TValue>
  static std::map<TKey, TValue> SplitToDict(std::string_view str, char delimeter1, char delimeter2);
  // Parts split at any of `args`, trimmed, empty ones dropped, converted to T.
  template <class T>
  static std::vector<T> Split(std::string_view str, std::string_view args);
  // std::out_of_range for an empty list.
  template <class T>
  static const T& GetRandomItemFromList(const std::vector<T>& list);
  // The T of the child at `uri`; none when missing (logged "Get Child Error: " + uri when isLog).
  template <class T>
  static T* GetChildComponent(Engine::Transform* findTrans, const std::string& uri, bool isLog);
  template <class T>
  static T* GetChildComponent(const std::string& uri, Engine::Transform* findTrans, bool isLog) {
    return GetChildComponent<T>(findTrans, uri, isLog);
  }
  // The value of E named exactly e, from `names`; std::invalid_argument for another name.
  template <class E, class Names>
  static E ToEnum(std::string_view e, const Names& names);

 private:
  // The parts of `s` between the separators (empty parts kept).
  static std::vector<std::string_view> SplitAny(std::string_view s, std::string_view separators);
};

template <class T>
std::string KTool::StructToBytes(const T& structObject) {
  static_assert(std::is_trivially_copyable_v<T>, "a value record is copied as its memory image");
  return std::string(reinterpret_cast<const char*>(&structObject), sizeof(T));
}

template <class A>
bool KTool::ArraysEqual(const A* a1, const A* a2) {
  if (a1 == a2) return true;
  if (!a1 || !a2 || a1->size() != a2->size()) return false;
  for (size_t i = 0; i < a1->size(); ++i)
    if (!((*a1)[i] == (*a2)[i])) return false;
  return true;
}

template <class T>
T KTool::BytesToStruct(std::string_view bytes, int32_t offset) {
  static_assert(std::is_trivially_copyable_v<T>, "a value record is read from its memory image");
  if (offset < 0 || static_cast<size_t>(offset) + sizeof(T) > bytes.size())
    throw std::out_of_range("KTool.BytesToStruct: " + std::to_string(sizeof(T)) + " bytes at " +
                            std::to_string(offset) + " reach past " + std::to_string(bytes.size()));
  T record;
  std::memcpy(&record, bytes.data() + offset, sizeof(T));
  return record;
}

template <class T>
std::vector<T> KTool::StrBytesToArray(std::string_view str, int32_t arraySize) {
  constexpr bool supported = std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                             (sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);
  if constexpr (!supported) {
    Log::Error("Unsupport Type {0} in StrBytesToArray(), You can custom this.", ValueText::TypeName<T>());
    Debuger::Assert(false);
    return {};
  } else {
    const std::string bytes = TextEncoding::Utf8ToUtf16Le(str);
    if (arraySize < 0 || static_cast<size_t>(arraySize) * sizeof(T) > bytes.size())
      throw std::out_of_range("KTool.StrBytesToArray: " + std::to_string(arraySize) + " values need more than the " +
                              std::to_string(bytes.size()) + " bytes of the text");
    std::vector<T> out(static_cast<size_t>(arraySize));
    for (size_t i = 0; i < out.size(); ++i) {
      std::make_unsigned_t<T> v = 0;
      for (size_t b = 0; b < sizeof(T); ++b)
        v |= static_cast<std::make_unsigned_t<T>>(static_cast<uint8_t>(bytes[i * sizeof(T) + b])) << (8 * b);
      out[i] = static_cast<T>(v);
    }
    return out;
  }
}

template <class Map>
std::string KTool::DictToSplitStr(const Map& dict, char delimeter1, char delimeter2) {
  std::string out;
  for (const auto& [key, value] : dict) {
    out += ValueText::Of(key);
    out += delimeter2;
    out += ValueText::Of(value);
    out += delimeter1;
  }
  return out;
}

template <class TKey, class TValue>
std::map<TKey, TValue> KTool::SplitToDict(std::string_view str, char delimeter1, char delimeter2) {
  std::map<TKey, TValue> out;
  for (std::string_view pair : SplitAny(str, std::string_view(&delimeter1, 1))) {
    pair = ValueText::Trim(pair);
    if (pair.empty()) continue;
    const auto kv = SplitAny(pair, std::string_view(&delimeter2, 1));
    if (kv.size() < 2)
      throw std::out_of_range("KTool.SplitToDict: \"" + std::string(pair) + "\" has no \"" + delimeter2 + "\"");
    out[ValueText::Parse<TKey>(kv[0])] = ValueText::Parse<TValue>(kv[1]);
  }
  return out;
}

template <class T>
std::vector<T> KTool::Split(std::string_view str, std::string_view args) {
  std::vector<T> out;
  for (std::string_view part : SplitAny(str, args)) {
    part = ValueText::Trim(part);
    if (!part.empty()) out.push_back(ValueText::Parse<T>(part));
  }
  return out;
}

template <class T>
const T& KTool::GetRandomItemFromList(const std::vector<T>& list) {
  if (list.empty()) throw std::out_of_range("KTool.GetRandomItemFromList: the list is empty");
  return list[static_cast<size_t>(ProcessRandom::Between(0, static_cast<int64_t>(list.size()) - 1))];
}

template <class T>
T* KTool::GetChildComponent(Engine::Transform* findTrans, const std::string& uri, bool isLog) {
  if (!findTrans) return nullptr;
  Engine::Transform* child = findTrans->Find(uri);
  if (!child) {
    if (isLog) Log::Error("Get Child Error: " + uri);
    return nullptr;
  }
  return child->gameObject()->GetComponent<T>();
}

template <class E, class Names>
E KTool::ToEnum(std::string_view e, const Names& names) {
  for (const auto& [name, value] : names)
    if (std::string_view(name) == e) return static_cast<E>(value);
  throw std::invalid_argument("KTool.ToEnum: no value named \"" + std::string(e) + "\"");
}

// Installs the Lua surface of KTool (Halvorn.KTool, Halvorn.KTool.FromToNumber, Halvorn.DateTime);
// once per process.
void RegisterKToolLua();

}  // namespace Halvorn
