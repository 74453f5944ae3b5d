#pragma once
// The soundbank information and the loaded banks. It reads the information file (JSON written by
// the sound project's build) into four name-keyed tables, so that events, switch groups, state
// groups and game parameters can be used by name; it loads the bank that holds an event the first
// time it is needed, and keeps which banks are loaded. Owned by the manager. Main thread only.
//
// Information file: {"SoundBanksInfo": {"SoundBanks": [{"ShortName", "Events": [{"Id", "Name",
// "DurationType", "DurationMin", "DurationMax"}], "SwitchGroups": [{"Id", "Name", "Switches":
// [{"Id", "Name"}]}], "StateGroups": [{"Id", "Name", "States": [...]}], "GameParameters": [{"Id",
// "Name"}]}]}}. Ids are decimal (text or number). The first record of a name wins; entries without
// a name or with id 0, and malformed entries, are skipped.
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "media/audio/Sound_Info.h"
#include "platform/audio/AudioInitSettings.h"

namespace Halvorn {

// Records by name, listed in the order they were added.
template <class T>
class OrderedTable {
 public:
  bool Add(std::shared_ptr<T> record) {
    const std::string name = record->Name;
    if (!index_.emplace(name, record.get()).second) return false;
    records_.push_back(std::move(record));
    return true;
  }
  T* Find(const std::string& name) const {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : it->second;
  }
  const std::vector<std::shared_ptr<T>>& Records() const { return records_; }
  size_t size() const { return records_.size(); }
  void Clear() {
    records_.clear();
    index_.clear();
  }

 private:
  std::vector<std::shared_ptr<T>> records_;
  std::unordered_map<std::string, T*> index_;
};

class WwiseLoader {
 public:
  // Reads the information file into the tables; false (logged) when it is missing, empty or not
  // JSON, leaving the tables as they were.
  bool LoadSoundbanksInfo();
  // Reads information text into the tables (LoadSoundbanksInfo's parser; `path` names it in logs).
  bool ReadSoundbanksInfo(const std::string& text, const std::string& path);
  std::string GetSoundbanksInfoPath() const;

  Sound_Event* GetEvent(const std::string& name) const { return m_SoundEventDic.Find(name); }
  Sound_Switch* GetSwitchGroup(const std::string& name) const { return m_SoundSwitchDic.Find(name); }
  Sound_State* GetStateGroup(const std::string& name) const { return m_SoundStateDic.Find(name); }
  Sound_GameParameter* GetGameParameter(const std::string& name) const { return m_SoundGameParamDic.Find(name); }

  // Loads the bank of the event; false (logged) for an empty or unknown name or a bank that fails.
  bool LoadSound(const std::string& eventName);
  // Loads a bank once; a bank the middleware refuses is logged the first time and tried again at
  // the next use.
  bool LoadBank(const std::string& bankName);
  void LoadInitBank();
  void UnloadBank(const std::string& bankName);
  bool IsBankLoaded(const std::string& bankName) const { return m_LoadBankList.count(bankName) > 0; }
  // The banks in the order they were loaded since the last ClearBanks (a reload appears twice).
  std::vector<std::string> GetBankList() const { return m_LoadBankArray; }
  // Every bank unloaded and all information dropped.
  void ClearBanks();

  void DisplayInfos() const;
  void DisplayBanks() const;

  // The initialisation settings for the platform, with exactly that platform's entry; null
  // (logged) when an asset is missing.
  std::shared_ptr<AudioEngine::AudioInitSettings> LoadSettings(const std::string& platform);
  // The document folders of bank files, on-demand ones first.
  void SetSearchPath(const std::string& platform);
  void AddBasePath(const std::string& folder);

  size_t EventCount() const { return m_SoundEventDic.size(); }

 private:
  OrderedTable<Sound_Event> m_SoundEventDic;
  OrderedTable<Sound_Switch> m_SoundSwitchDic;
  OrderedTable<Sound_State> m_SoundStateDic;
  OrderedTable<Sound_GameParameter> m_SoundGameParamDic;
  std::set<std::string> m_LoadBankList;
  std::vector<std::string> m_LoadBankArray;
  std::set<std::string> m_FailedBankList;  // logged once each until ClearBanks
};

}  // namespace Halvorn
