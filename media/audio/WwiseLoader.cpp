/*
 * Turns the sound project's information file into lookup tables and loads banks through the audio
 * engine when they are asked for. LoadSoundbanksInfo fetches the text and ReadSoundbanksInfo fills
 * the event, switch, state and game parameter tables, each record carrying the name of its bank.
 * LoadSound goes from an event name through its record to LoadBank, so the information has to be
 * read before events can be found. ClearBanks empties the banks and the tables together, after
 * which both must be loaded again. LoadSettings and SetSearchPath serve the start of the
 * middleware.
 */
#include "media/audio/WwiseLoader.h"

#include <charconv>

#include <nlohmann/json.hpp>

#include "media/audio/WwiseDefine.h"
#include "platform/audio/SoundEngine.h"
#include "platform/engine/BoundedJson.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "resources/ResMgr.h"
#include "resources/ResMgrAssets.h"

namespace Halvorn {

namespace {

using nlohmann::json;
using Engine::EngineLog;

// The caller builds the text before the check here, so its cost is paid in release builds as well.
void DebugBuildLog(const std::string& text) {
  if (Engine::Application::isDebugBuild) EngineLog::Log(text);
}

// An unsigned 32-bit decimal, as text or number; throws otherwise.
uint32_t ParseId(const json& element) {
  // The exceptions thrown here do not leave the parser: `each` in ReadSoundbanksInfo catches them
  // and counts the entry as skipped.
  auto it = element.find("Id");
  if (it == element.end()) throw std::runtime_error("no Id");
  if (it->is_number_unsigned()) {
    // Read at 64 bits first so that a too large id is refused instead of wrapped; 4294967296 would
    // otherwise become 0.
    const uint64_t v = it->get<uint64_t>();
    if (v > UINT32_MAX) throw std::runtime_error("Id out of range");
    return static_cast<uint32_t>(v);
  }
  if (!it->is_string()) throw std::runtime_error("Id is not a number");
  const std::string& s = it->get_ref<const std::string&>();
  uint32_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars stops at the first character it cannot use and still reports success, so the end
  // has to be compared too: "12a" would pass as 12. Values above 32 bits come back as an error
  // code.
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) throw std::runtime_error("Id is not a number");
  return v;
}

std::string ParseName(const json& element) {
  auto it = element.find("Name");
  // A missing name or one that is not text gives "", which callers treat as an entry to leave out,
  // not as a malformed one.
  return it != element.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A decimal number, as number or invariant-culture text; throws otherwise.
float ParseFloat(const json& element, const char* key) {
  // A missing key throws here, and a value that is neither number nor text throws at get_ref
  // below; both make the whole entry count as malformed.
  const json& v = element.at(key);
  if (v.is_number()) return v.get<float>();
  const std::string& s = v.get_ref<const std::string&>();
  float f = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), f);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) throw std::runtime_error("not a number");
  return f;
}

const json* Array(const json& object, const char* key) {
  auto it = object.find(key);
  // The pointer goes into the parsed document and is valid only as long as that document lives
  // unchanged. Null stands for a missing key as well as for a value of another type.
  return it != object.end() && it->is_array() ? &*it : nullptr;
}

}  // namespace

std::string WwiseLoader::GetSoundbanksInfoPath() const {
  const std::string folder =
      ResMgr::IsReadDirect() ? WwiseDefine::GetSoundBanksInfoWorkPath() : WwiseDefine::GetSoundBanksInfoReleasePath();
  // The result is WwiseBundles/Infos/SoundbanksInfo, without an extension.
  return folder + "/" + WwiseDefine::SoundBankInfos;
}

bool WwiseLoader::LoadSoundbanksInfo() {
  const std::string path = GetSoundbanksInfoPath();
  DebugBuildLog("[wwise] SoundbanksInfo path:" + path);
  std::optional<std::string> text = ResMgr::Instance().GetText(path);
  // The text is copied out: the asset's reference goes back at once.
  if (text) ResMgr::Instance().ReleaseTextAsset(path, 1);
  // A missing asset and an empty one end the same way, before the parser runs, so records read
  // earlier stay in the tables.
  if (!text || text->empty()) {
    EngineLog::LogError("[wwise] Load SoundBankInfo.json error :" + path);
    return false;
  }
  return ReadSoundbanksInfo(*text, path);
}

bool WwiseLoader::ReadSoundbanksInfo(const std::string& text, const std::string& path) {
  json root;
  try {
    // Parsing and the search for the bank array both finish before the first Add, which is why a
    // failure cannot leave the tables half filled.
    root = Engine::BoundedJson::ParseOrThrow(text);
  } catch (const std::exception& e) {
    EngineLog::LogError("[wwise] Load SoundBankInfo.json error :" + path + " " + e.what());
    return false;
  }
  const json* banks = nullptr;
  // The contains test has to come before the brackets: on a non-const json object, operator[]
  // would insert a missing key.
  if (root.is_object() && root.contains("SoundBanksInfo") && root["SoundBanksInfo"].is_object())
    banks = Array(root["SoundBanksInfo"], "SoundBanks");
  if (!banks) {
    EngineLog::LogError("[wwise] Load SoundBankInfo.json error :" + path + " no SoundBanksInfo.SoundBanks");
    return false;
  }
  int skipped = 0;
  // Runs `read` on each element of the array, counting (not propagating) malformed ones.
  auto each = [&skipped](const json* array, auto&& read) {
    // A bank without this section is normal, so a null array is not counted as skipped.
    if (!array) return;
    for (const json& element : *array) {
      // The try is inside the loop, so one bad element costs only itself. Nested calls share the
      // counter: a malformed switch is counted by the inner call and its group is still added.
      try {
        if (element.is_object()) read(element);
        else ++skipped;
      } catch (const std::exception&) {
        ++skipped;
      }
    }
  };
  // Id and name of an element; false for the elements the file means to leave out.
  auto named = [](const json& e, uint32_t& id, std::string& name) {
    // The id is parsed first, so an element with a broken id counts as malformed even when it has
    // no name. Id 0 or an empty name with a readable id is dropped without being counted.
    id = ParseId(e);
    name = ParseName(e);
    return id != 0 && !name.empty();
  };
  for (const json& bank : *banks) {
    // An entry that is no object is passed over here without raising the counter.
    if (!bank.is_object()) continue;
    // Stored in each record below; LoadSound and the manager use it to find the bank they have to
    // load.
    const std::string bankName = bank.contains("ShortName") && bank["ShortName"].is_string()
                                     ? bank["ShortName"].get<std::string>()
                                     : std::string();
    each(Array(bank, "Events"), [&](const json& e) {
      uint32_t id;
      std::string name;
      if (!named(e, id, name)) return;
      auto type = e.find("DurationType");
      // A missing or unknown DurationType counts as infinite.
      const bool oneShot = type != e.end() && type->is_string() && type->get<std::string>() == WwiseDefine::DT_OneShot;
      // Only one-shot events read their durations, e.g. "1.5" and "2" become 1.5 and 2. Infinite
      // ones get -1 for both, and their duration fields are not looked at. If a one-shot duration
      // is unreadable, the exception comes before Add and the event is left out.
      auto event = oneShot ? std::make_shared<Sound_Event>(id, name, bankName, SOUND_DURATION_TYPE::SDT_OneShot,
                                                           ParseFloat(e, "DurationMin"), ParseFloat(e, "DurationMax"))
                           : std::make_shared<Sound_Event>(id, name, bankName, SOUND_DURATION_TYPE::SDT_Infinite, -1.f,
                                                           -1.f);
      m_SoundEventDic.Add(std::move(event));
    });
    each(Array(bank, "SwitchGroups"), [&](const json& e) {
      uint32_t id;
      std::string name;
      if (!named(e, id, name)) return;
      auto group = std::make_shared<Sound_Switch>();
      group->Init(id, name, bankName);
      each(Array(e, "Switches"), [&](const json& s) {
        const std::string switchName = ParseName(s);
        // The name is tested before the id is parsed, so a switch without a name is dropped
        // uncounted even if its id is broken.
        if (!switchName.empty()) group->AddSwitch(ParseId(s), switchName);
      });
      // A switch group is added even when it has no switches, unlike a state group without states.
      m_SoundSwitchDic.Add(std::move(group));
    });
    each(Array(bank, "StateGroups"), [&](const json& e) {
      uint32_t id;
      std::string name;
      if (!named(e, id, name)) return;
      const json* states = Array(e, "States");
      // A state group with no states is left out, so looking it up by name later finds nothing.
      if (!states || states->empty()) return;
      auto group = std::make_shared<Sound_State>();
      group->Init(id, name, bankName);
      each(states, [&](const json& s) {
        const std::string stateName = ParseName(s);
        if (!stateName.empty()) group->AddState(ParseId(s), stateName);
      });
      m_SoundStateDic.Add(std::move(group));
    });
    each(Array(bank, "GameParameters"), [&](const json& e) {
      uint32_t id;
      std::string name;
      if (!named(e, id, name)) return;
      auto parameter = std::make_shared<Sound_GameParameter>();
      parameter->Init(id, name, bankName);
      m_SoundGameParamDic.Add(std::move(parameter));
    });
  }
  // One summary line instead of one per entry. Skipped entries do not make the read fail; the
  // records that could be read are in use.
  if (skipped > 0)
    EngineLog::LogError("[wwise] SoundBankInfo.json: " + std::to_string(skipped) + " malformed entries skipped in " +
                        path);
  DebugBuildLog("[wwise] SoundbanksInfo Loaded");
  return true;
}

bool WwiseLoader::LoadSound(const std::string& eventName) {
  if (eventName.empty()) {
    EngineLog::LogError("[wwise] eventName不能为null");
    return false;
  }
  const Sound_Event* event = GetEvent(eventName);
  if (!event) {
    EngineLog::LogError("[wwise] 加载event（" + eventName + "）失败,没有找到所属的SoundEvent");
    return false;
  }
  // Banks that are already loaded return at once in LoadBank, so calling this before each sound
  // costs two lookups.
  return LoadBank(event->BankName);
}

bool WwiseLoader::LoadBank(const std::string& bankName) {
  // Keeps the engine from being asked twice for the same bank.
  if (m_LoadBankList.count(bankName)) return true;
  const AudioEngine::Result result = AudioEngine::Current().LoadBank(bankName);
  if (result != AudioEngine::Result::Success) {
    // insert reports true only for a name not yet in the set, so a bank that keeps failing is
    // logged once while each call still tries it.
    if (m_FailedBankList.insert(bankName).second)
      EngineLog::LogError("[wwise] load soundbank error: " + bankName + " " + AudioEngine::ResultName(result));
    return false;
  }
  // A success forgets the earlier failure; if the bank is unloaded and then fails again, that is
  // logged anew.
  m_FailedBankList.erase(bankName);
  m_LoadBankList.insert(bankName);
  m_LoadBankArray.push_back(bankName);
  return true;
}

void WwiseLoader::LoadInitBank() {
  const AudioEngine::Result result = AudioEngine::Current().LoadInitBank(true);
  if (result == AudioEngine::Result::Success) {
    // Entered in the set but not in the array: IsBankLoaded("Init") is true, while GetBankList
    // does not contain it.
    m_LoadBankList.insert(WwiseDefine::InitBankName);
  } else {
    EngineLog::LogError("[wwise] load soundbank error: " + WwiseDefine::InitBankName + " " +
                        AudioEngine::ResultName(result));
  }
}

void WwiseLoader::UnloadBank(const std::string& bankName) {
  if (!m_LoadBankList.count(bankName)) return;
  AudioEngine::Current().UnloadBank(bankName);
  // Only the set forgets the bank, so the next LoadBank goes to the engine again. The array keeps
  // its entry because it records the order of loads, not the present state.
  m_LoadBankList.erase(bankName);
}

void WwiseLoader::ClearBanks() {
  AudioEngine::Current().ClearBanks();
  m_LoadBankList.clear();
  m_LoadBankArray.clear();
  m_FailedBankList.clear();
  // Pointers obtained from GetEvent and the other getters do not keep their records alive and must
  // not be used past this point.
  m_SoundEventDic.Clear();
  m_SoundSwitchDic.Clear();
  m_SoundStateDic.Clear();
  m_SoundGameParamDic.Clear();
}

void WwiseLoader::DisplayInfos() const {
  auto id = [](uint32_t v) { return std::to_string(v); };
  EngineLog::Log("--------------------------Sound Events----------------------------");
  for (const auto& e : m_SoundEventDic.Records())
    EngineLog::Log("Event Name: " + e->Name + " Id: " + id(e->Id) + " Bank: " + e->BankName);
  EngineLog::Log("--------------------------Switchs----------------------------");
  for (const auto& g : m_SoundSwitchDic.Records()) {
    EngineLog::Log("Switch Group Name: " + g->Name + " Id: " + id(g->Id) + " Bank: " + g->BankName);
    for (const auto& [name, sid] : g->switchs.Entries()) EngineLog::Log("  Switch Name: " + name + " Id: " + id(sid));
  }
  EngineLog::Log("--------------------------States----------------------------");
  for (const auto& g : m_SoundStateDic.Records()) {
    EngineLog::Log("State Group Name: " + g->Name + " Id: " + id(g->Id) + " Bank: " + g->BankName);
    for (const auto& [name, sid] : g->states.Entries()) EngineLog::Log("  State Name: " + name + " Id: " + id(sid));
  }
  EngineLog::Log("--------------------------GameParameter----------------------------");
  for (const auto& p : m_SoundGameParamDic.Records())
    EngineLog::Log("GameParameter Name: " + p->Name + " Id: " + id(p->Id) + " Bank: " + p->BankName);
}

void WwiseLoader::DisplayBanks() const {
  EngineLog::Log("--------------------------Banks----------------------------");
  // The set is sorted and holds each name once, so this shows the banks loaded now, by name, and
  // not the load order.
  for (const std::string& name : m_LoadBankList) EngineLog::Log("Bank Name: " + name);
}

std::shared_ptr<AudioEngine::AudioInitSettings> WwiseLoader::LoadSettings(const std::string& platform) {
  // Registration stands ahead of both GetAsset calls for the settings types.
  AudioEngine::AudioInitSettings::RegisterTypes();
  const std::string defaultPath = WwiseDefine::GetWwiseSettingPath(WwiseDefine::SettingDefault);
  DebugBuildLog("[wwise] settings: " + defaultPath);
  auto settings = ResMgr::Instance().GetAsset<AudioEngine::AudioInitSettings>(defaultPath, LoadQueuePriority::Normal, false);
  if (!settings) {
    EngineLog::LogError("[wwise] Wwise defaultSettings load error.");
    return nullptr;
  }
  // Emptied first so that the settings end up with no platform entry other than the one added
  // below, whatever the asset held and however often this is called.
  settings->platformNames.clear();
  settings->platformSettings.clear();
  std::string path;
  const char* error = nullptr;
  if (platform == WwiseDefine::PlatformName_iOS) {
    path = WwiseDefine::GetWwiseSettingPath(WwiseDefine::SettingiOS);
    error = "[wwise] Wwise iOSSettings load error.";
  } else if (platform == WwiseDefine::PlatformName_Android) {
    path = WwiseDefine::GetWwiseSettingPath(WwiseDefine::SettingAndroid);
    error = "[wwise] Wwise androidSettings load error.";
  } else {
    // Other platforms, Windows among them, run on the default settings with both platform lists
    // empty.
    return settings;
  }
  DebugBuildLog("[wwise] settings: " + path);
  auto platformSettings =
      ResMgr::Instance().GetAsset<AudioEngine::AudioPlatformSettings>(path, LoadQueuePriority::Normal, false);
  if (!platformSettings) {
    EngineLog::LogError(error);
    return nullptr;
  }
  // The two lists are filled side by side; the same index in both means the same platform.
  settings->platformNames.push_back(platform);
  settings->platformSettings.push_back(std::move(platformSettings));
  return settings;
}

void WwiseLoader::SetSearchPath(const std::string& platform) {
  // For "Android" this folder ends in Android/dynamicres/soundbanks/android, the next one in
  // Android/SoundBanks/Android.
  AddBasePath(WwiseDefine::GetDynamicSoundBanksDocPath(platform));
  AddBasePath(WwiseDefine::GetDefaultSoundBanksDocPath(platform));
}

void WwiseLoader::AddBasePath(const std::string& folder) {
  const bool added = AudioEngine::Current().AddBasePath(folder) == AudioEngine::Result::Success;
  // A refused folder is not treated as an error: it is only noted in debug builds, and the caller
  // is not told.
  DebugBuildLog(added ? "[wwise] Add search path:" + folder : "[wwise] 不存在此音频路径: " + folder);
}

}  // namespace Halvorn
