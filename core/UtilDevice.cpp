// Util: device, language and network facts, the engine's memory counters and collections, and
// the Lua heap leak report.
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "core/Log.h"
#include "core/LuaHooks.h"
#include "core/LuaLeakChecker.h"
#include "core/Util.h"
#include "core/ValueText.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/GC.h"
#include "platform/engine/NetworkInterface.h"
#include "platform/engine/Profiler.h"
#include "platform/engine/Resources.h"

namespace Halvorn {

namespace {

// Milliseconds `work` took, whole, as the engine's stopwatch reports them.
template <class F>
int64_t Milliseconds(F&& work) {
  // The steady clock never runs backwards, so a change of the system time during the work cannot
  // make the result negative or too large.
  const auto start = std::chrono::steady_clock::now();
  work();
  // The cast cuts off the fraction instead of rounding: 2.7 ms is returned as 2, and anything
  // under one millisecond as 0.
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// The three leak checks get their state here. It throws when there is no environment or a disposed
// one, and in the two snapshot methods that happens before the assignment, so lastData and
// CurrentData keep their old values after a failure.
lua_State* LuaHeap() {
  const auto env = LuaHooks::CurrentEnvironment();
  if (!env || env->IsDisposed()) throw std::runtime_error("Util: no Lua environment to check for leaks");
  return env->L();
}

// The name is that of the field the snapshot was just stored in. It prefixes both figures, so one
// log line shows which of the two snapshots it belongs to.
void LogSnapshot(const char* name, const LuaLeakSnapshot& s) {
  Engine::EngineLog::Log(std::string(name) + ".Memroy = " + ValueText::Of(s.Memroy) + name +
                         ".PotentialLeakCount = " + std::to_string(s.PotentialLeakCount));
}

}  // namespace

std::string Util::GetDevice() { return Engine::SystemInfo::deviceModel; }

std::string Util::GetDeviceOS() {
  // These texts are what callers compare against. The iPhone case returns "IOS", while the other
  // cases return the name of their enum value.
  switch (Engine::Application::platform) {
    case Engine::RuntimePlatform::IPhonePlayer: return "IOS";
    case Engine::RuntimePlatform::Android: return "Android";
    case Engine::RuntimePlatform::WindowsPlayer: return "WindowsPlayer";
    case Engine::RuntimePlatform::WindowsEditor: return "WindowsEditor";
    case Engine::RuntimePlatform::OSXEditor: return "OSXEditor";
    case Engine::RuntimePlatform::LinuxPlayer: return "LinuxPlayer";
  }
  // A platform without a case above ends here with an empty string and raises no error, so callers
  // must be ready for it.
  return {};
}

std::string Util::GetDeviceId() { return Engine::SystemInfo::deviceUniqueIdentifier; }

// Same value as GetDeviceId, under a second name that Lua can also call.
std::string Util::GetUdid() { return GetDeviceId(); }

// Returned as decimal text, unlike the memory counters further down, which return numbers.
std::string Util::GetDeviceMemory() { return std::to_string(Engine::SystemInfo::systemMemorySize); }

int32_t Util::GetSystemInfoProcessorFrequency() { return Engine::SystemInfo::processorFrequency; }

int32_t Util::GetProcessorCount() { return Engine::SystemInfo::processorCount; }

std::string Util::GetGraphicsDeviceName() { return Engine::SystemInfo::graphicsDeviceName; }

std::string Util::GetLocalLanguage() { return Engine::Application::systemLanguage; }

// The app runs in the invariant culture, whose region is the invariant one.
std::string Util::GetCountry() { return "IV"; }

// Addfam 0 asks for IPv4 and 1 for IPv6. There are three kinds of answer: no value when IPv6 is
// asked for and the system lacks it, an empty string for any other Addfam or when no address
// matches, and otherwise the address text.
std::optional<std::string> Util::GetLocalIP(int32_t Addfam) {
  if (Addfam == 1 && !Engine::NetworkInterface::OSSupportsIPv6()) return std::nullopt;
  std::string result;
  if (Addfam != 0 && Addfam != 1) return result;
  const auto family = Addfam == 0 ? Engine::AddressFamily::InterNetwork : Engine::AddressFamily::InterNetworkV6;
  // The loops do not stop at a match, so the last one wins: with three IPv4 addresses across the
  // interfaces, the third is returned. The result depends on the order in which the interfaces are
  // listed.
  for (const auto& nic : Engine::NetworkInterface::GetAllNetworkInterfaces())
    for (const auto& address : nic.unicastAddresses)
      if (address.family == family) result = address.text;
  return result;
}

// This counter and those below are converted to double, which holds whole numbers exactly up to
// 2^53, so ordinary memory sizes lose nothing.
double Util::GetMonoHeapSize() { return static_cast<double>(Engine::Profiler::GetMonoHeapSizeLong()); }

double Util::GetMonoUsedSize() { return static_cast<double>(Engine::Profiler::GetMonoUsedSizeLong()); }

double Util::GetTotalReservedMemory() { return static_cast<double>(Engine::Profiler::GetTotalReservedMemoryLong()); }

double Util::GetTotalAllocatedMemory() { return static_cast<double>(Engine::Profiler::GetTotalAllocatedMemoryLong()); }

double Util::GetCSTotalMemory() { return static_cast<double>(Engine::GC::GetTotalMemory(false)); }

double Util::GetUsedHeapMemory() { return static_cast<double>(Engine::Profiler::usedHeapSizeLong()); }

double Util::GetAllocatedMemoryForGraphicsDriver() {
  return static_cast<double>(Engine::Profiler::GetAllocatedMemoryForGraphicsDriver());
}

// The logged time is how long the call kept the caller waiting. The line is written after the
// collection call returns, so an exception from it leaves no log entry.
void Util::MonoGc() {
  const int64_t ms = Milliseconds([] { Engine::GC::Collect(); });
  Engine::EngineLog::Log("MonoGc! use " + std::to_string(ms) + " ms");
}

void Util::ResourcesUnloadUnusedAssets() {
  const int64_t ms = Milliseconds([] { Engine::Resources::UnloadUnusedAssets(); });
  Engine::EngineLog::Log("ResourcesUnloadUnusedAssets! use " + std::to_string(ms) + " ms");
}

// Sets the baseline for the other two checks. The old baseline is passed to Take and is released
// by the assignment only after the new snapshot exists, so the raw pointer stays valid throughout
// the call.
void Util::GetStartMemoryLeakCheck() {
  lastData = std::make_shared<LuaLeakSnapshot>(LuaLeakChecker::Take(LuaHeap(), lastData.get()));
  LogSnapshot("lastData", *lastData);
}

// Takes a second snapshot against the baseline and leaves lastData alone, so it can be repeated
// against the same start. Without a baseline, get() passes null.
void Util::GetCurrentMemoryLeakCheck() {
  CurrentData = std::make_shared<LuaLeakSnapshot>(LuaLeakChecker::Take(LuaHeap(), lastData.get()));
  LogSnapshot("CurrentData", *CurrentData);
}

// Compares the live heap with lastData directly. CurrentData is neither read nor changed, so
// GetCurrentMemoryLeakCheck need not run first.
void Util::GetConpareMemoryLeakCheck() {
  const std::string report = LuaLeakChecker::Report(LuaLeakChecker::Compare(LuaHeap(), lastData.get()), 2);
  const LocalTime now = Log::Now();
  // The text takes 19 characters plus the terminator for a four-digit year, and snprintf cuts off
  // anything beyond the 32 bytes.
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d/%02d/%04d %02d:%02d:%02d", now.month, now.day, now.year, now.hour,
                now.minute, now.second);
  Engine::EngineLog::Log(stamp);
  // The packaged folder is read-only on a device: the report goes with the logs.
  const std::string path = Engine::Application::persistentDataPath + "/logs/" + "泄漏报告_" +
                           std::to_string(now.hour) + "时" + std::to_string(now.minute) + "分" +
                           std::to_string(now.second) + "秒.txt";
  // The file name uses hour, minute and second without padding, so 9:05:03 ends in "9时5分3秒.txt".
  // It carries no day, so the same second on another day gives the same path.
  Engine::EngineLog::Log("Start save:" + path);
  // The writer creates the logs folder when it is missing, and false keeps the report as plain
  // text. If writing throws, the "End save" line is never logged, so a start line without an end
  // line marks a failed save.
  WriteTextFile(path, report + "\n", false);
  Engine::EngineLog::Log("End save:" + path);
}

}  // namespace Halvorn
