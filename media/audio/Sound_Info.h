#pragma once
// The records of the soundbank information: an event, switch group, state group or game
// parameter, with the middleware's id and the bank that holds it. Names compare exactly.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Halvorn {

enum class SOUND_DURATION_TYPE : int32_t { SDT_OneShot = 0, SDT_Infinite = 1 };

class Sound_Info {
 public:
  virtual ~Sound_Info() = default;
  void Init(uint32_t id, std::string name, std::string bankName) {
    Id = id;
    Name = std::move(name);
    BankName = std::move(bankName);
  }

  uint32_t Id = 0;
  std::string Name;
  std::string BankName;  // the bank's short name
};

class Sound_Event : public Sound_Info {
 public:
  Sound_Event() = default;
  Sound_Event(uint32_t id, std::string name, std::string bankName, SOUND_DURATION_TYPE durationType, float durationMin,
              float durationMax)
      : DurationType(durationType), DurationMin(durationMin), DurationMax(durationMax) {
    Init(id, std::move(name), std::move(bankName));
  }

  SOUND_DURATION_TYPE DurationType = SOUND_DURATION_TYPE::SDT_Infinite;
  float DurationMin = -1.f;  // seconds; -1 unless one-shot
  float DurationMax = -1.f;
};

// Names to ids in the order they were added; the first id of a name stays.
class NamedIds {
 public:
  void Add(uint32_t id, const std::string& name) {
    if (index_.emplace(name, entries_.size()).second) entries_.emplace_back(name, id);
  }
  // 0 when the name is absent.
  uint32_t Get(const std::string& name) const {
    auto it = index_.find(name);
    return it == index_.end() ? 0 : entries_[it->second].second;
  }
  const std::vector<std::pair<std::string, uint32_t>>& Entries() const { return entries_; }
  size_t size() const { return entries_.size(); }

 private:
  std::vector<std::pair<std::string, uint32_t>> entries_;
  std::unordered_map<std::string, size_t> index_;
};

// A switch group and its switches.
class Sound_Switch : public Sound_Info {
 public:
  void AddSwitch(uint32_t id, const std::string& name) { switchs.Add(id, name); }
  uint32_t GetSwitchId(const std::string& name) const { return switchs.Get(name); }

  NamedIds switchs;
};

// A state group and its states.
class Sound_State : public Sound_Info {
 public:
  void AddState(uint32_t id, const std::string& name) { states.Add(id, name); }
  uint32_t GetSwitchId(const std::string& name) const { return states.Get(name); }

  NamedIds states;
};

class Sound_GameParameter : public Sound_Info {};

}  // namespace Halvorn
