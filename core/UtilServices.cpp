// Preference wrappers, platform flags, time stamps and the forwarding switches.
#include <stdexcept>

#include "core/Log.h"
#include "core/Util.h"
#include "platform/engine/Application.h"
#include "platform/engine/PlayerPrefs.h"

namespace Halvorn {
namespace {

// Util::Clock, when set, replaces the system clock for GetTime, GetNowMS and GetTimestamp alike.
std::chrono::system_clock::time_point Now() { return Util::Clock ? Util::Clock() : std::chrono::system_clock::now(); }

int64_t SinceEpoch(std::chrono::system_clock::duration d) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

// Calls a forwarding hook, or says that its subsystem has not set it.
template <class Hook, class... A>
void Forward(const Hook& hook, const char* name, A... args) {
  // Nothing is stored for an unset hook, so a switch used too early has no effect later and must
  // be called again.
  if (hook) hook(args...);
  else Log::Warning("Util.{0}: nothing handles this switch yet", name);
}

}  // namespace

void Util::CleanPlayerData() { Engine::PlayerPrefs::DeleteAll(); }

std::string Util::GetPlayerData(const std::string& key, const std::optional<std::string>& defaultValue) {
  // A stored value wins over the default, even if it is empty.
  if (Engine::PlayerPrefs::HasKey(key)) return Engine::PlayerPrefs::GetString(key);
  if (!defaultValue || defaultValue->empty()) return {};
  // The default is saved on first use, so later calls return it even when they pass another one.
  // An empty default is never saved.
  Engine::PlayerPrefs::SetString(key, *defaultValue);
  return *defaultValue;
}

void Util::SetPlayerData(const std::string& key, const std::string& value) { Engine::PlayerPrefs::SetString(key, value); }

void Util::DeletePlayerData(const std::string& key) { Engine::PlayerPrefs::DeleteKey(key); }

std::string Util::GetPlayformStr() {
  switch (Engine::Application::platform) {
    case Engine::RuntimePlatform::WindowsPlayer: return "WINDOWS";
    case Engine::RuntimePlatform::IPhonePlayer: return "IPHONE";
    case Engine::RuntimePlatform::Android: return "ANDROID";
    case Engine::RuntimePlatform::WindowsEditor: return "EDITOR_WINDOWS";
    // Other platforms, further editors among them, give an empty text that callers must expect.
    default: return {};
  }
}

std::string Util::GetPlatformUrl() { return Engine::Application::persistentDataPath; }

std::string Util::GetBaseVersion(const std::string& version) {
  auto first = version.find('.');
  if (first == std::string::npos) throw std::out_of_range("GetBaseVersion: no \".\" in version \"" + version + "\"");
  // Keeps the first two parts: in "1.4.27" the second point is at index 3, which leaves "1.4".
  // Without a second point find gives npos and the whole text stays.
  return version.substr(0, version.find('.', first + 1));
}

// Milliseconds are cut off, not rounded, unlike the seconds of GetTimestamp.
int64_t Util::GetTime() { return SinceEpoch(Now().time_since_epoch()); }

int64_t Util::GetTimestamp() {
  using namespace std::chrono;
  const auto ns = duration_cast<nanoseconds>(Now().time_since_epoch()).count();
  int64_t whole = ns / 1'000'000'000;
  int64_t rest = ns % 1'000'000'000;
  // Division truncates toward zero, so times before the epoch leave a negative rest. For -1.25 s,
  // whole -1 and rest -0.25 s become -2 and 0.75 s, which then rounds up to -1.
  if (rest < 0) {
    rest += 1'000'000'000;
    --whole;
  }
  // Rounds to the nearest second, a half to the even one: 2.5 gives 2 and 3.5 gives 4.
  if (rest > 500'000'000 || (rest == 500'000'000 && whole % 2 != 0)) ++whole;
  return whole;
}

int64_t Util::GetNowMS() { return GetTime(); }

void Util::SetRenderFrameInterval(int interval) {
  Forward(Forwarding.SetRenderFrameInterval, "SetRenderFrameInterval", interval);
}

void Util::SenRenderFrameEnabled(bool enabled) {
  Forward(Forwarding.SetRenderFrameEnabled, "SenRenderFrameEnabled", enabled);
}

void Util::SetRenderFrameGlobalEnabled(bool enabled) {
  Forward(Forwarding.SetRenderFrameGlobalEnabled, "SetRenderFrameGlobalEnabled", enabled);
}

void Util::DownloadAllDynamicFiles() { Forward(Forwarding.DownloadAllDynamicFiles, "DownloadAllDynamicFiles"); }

}  // namespace Halvorn
