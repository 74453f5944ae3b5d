#pragma once
// The audio middleware stand-in: nothing is heard, but it keeps what a middleware keeps. Banks
// come from bank files (BankFile); a post starts a play that ends after its event's duration on
// the engine clock (Update) or, for an infinite event, when stopped; stopping also ends it, and an
// ended play queues its end-of-event notice. Switches and parameters are kept per object (and
// globally), states globally; action events mute buses or pause everything; a game parameter
// bound to a bus sets that bus's volume. Tests and the debug panel ask it what is playing.
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <string>
#include <vector>

#include "platform/audio/BankFile.h"
#include "platform/audio/ISoundEngine.h"

namespace AudioEngine {

// The engine the framework calls: the installed one, else the stand-in.
ISoundEngine& Current();
// Installs another engine (nullptr: the stand-in again).
void SetCurrent(ISoundEngine* engine);

struct PlayingInfo {
  PlayingID playingID = 0;
  UniqueID eventID = 0;
  std::string eventName;
  GameObjectID gameObject = kNoGameObject;
  std::string bus;
  bool paused = false;
  double elapsed = 0;
  float duration = kInfiniteDuration;
};

struct ListenerInfo {
  GameObjectID listener = kNoGameObject;
  ListenerNumber number = 0;
  GameObjectID emitter = kNoGameObject;
  bool isDefault = false;
};

class SoundEngine : public ISoundEngine {
 public:
  // The process-wide stand-in.
  static SoundEngine& Instance();

  Result Init(const InitSettings& settings) override;
  void Term() override;
  bool IsInitialized() const override { return initialized_; }
  Result AddBasePath(const std::string& folder) override;
  Result LoadBank(const std::string& name) override;
  Result LoadInitBank(bool clearFirst) override;
  Result UnloadBank(const std::string& name) override;
  void ClearBanks() override;
  Result RegisterGameObj(GameObjectID id, const std::string& name) override;
  Result UnregisterGameObj(GameObjectID id) override;
  Result SetListener(GameObjectID listener, ListenerNumber number, GameObjectID emitter, bool isDefault) override;
  PlayingID PostEvent(UniqueID eventId, GameObjectID gameObject, uint32_t flags, EventCallback callback,
                      uint64_t cookie) override;
  Result StopAll(GameObjectID gameObject) override;
  void StopPlayingID(PlayingID id) override;
  void ExecuteActionOnPlayingID(ActionOnEvent action, PlayingID id) override;
  Result SetSwitch(UniqueID group, UniqueID switchId, GameObjectID gameObject) override;
  Result SetState(UniqueID group, UniqueID state) override;
  Result SetRTPCValue(UniqueID parameter, float value, GameObjectID gameObject) override;
  void Update(double seconds) override;
  void ProcessCallbacks() override;

  // What it holds, for tests and diagnostics.
  std::vector<PlayingInfo> Playing() const;
  // "<event>#<playing id> on <object>" per play, ", "-separated; "nothing" when silent.
  std::string DescribePlaying() const;
  bool IsPlaying(PlayingID id) const { return plays_.count(id) > 0; }
  std::vector<std::string> LoadedBanks() const;
  const std::vector<std::string>& BasePaths() const { return basePaths_; }
  std::vector<ListenerInfo> Listeners() const;
  bool IsRegistered(GameObjectID id) const { return objects_.count(id) > 0; }
  std::string ObjectName(GameObjectID id) const;
  std::optional<UniqueID> GetSwitch(UniqueID group, GameObjectID gameObject) const;
  std::optional<UniqueID> GetState(UniqueID group) const;
  std::optional<float> GetRTPCValue(UniqueID parameter, GameObjectID gameObject) const;
  // 100 until a bound parameter sets it.
  float BusVolume(const std::string& bus) const;
  bool IsBusMuted(const std::string& bus) const { return mutedBuses_.count(bus) > 0; }
  bool IsAllPaused() const { return allPaused_; }
  double Clock() const { return clock_; }
  size_t PendingCallbacks() const { return notices_.size(); }
  const InitSettings& Settings() const { return settings_; }
  // The id the next play gets (0 is skipped).
  void SetNextPlayingID(PlayingID id) { nextPlayingID_ = id; }

 private:
  struct Play {
    PlayingInfo info;
    uint32_t flags = 0;
    EventCallback callback;
    uint64_t cookie = 0;
  };
  struct Notice {
    EventCallback callback;
    uint64_t cookie;
    CallbackInfo info;
  };
  struct GameObjectState {
    std::string name;
    std::map<UniqueID, UniqueID> switches;
    std::map<UniqueID, float> parameters;
  };

  std::optional<std::string> ReadBankFile(const std::string& name) const;
  const BankEvent* FindEvent(UniqueID id) const;
  const BankGroup* FindGroup(UniqueID id, bool states) const;
  const BankParameter* FindParameter(UniqueID id) const;
  void End(std::map<PlayingID, Play>::iterator it);
  void EndWhere(const std::function<bool(const Play&)>& match);
  void IndexEvents();

  bool initialized_ = false;
  InitSettings settings_;
  std::vector<std::string> basePaths_;
  std::map<std::string, BankFile> banks_;  // loaded, by name
  std::unordered_map<UniqueID, const BankEvent*> events_;  // of the loaded banks
  std::map<GameObjectID, GameObjectState> objects_;
  std::vector<ListenerInfo> listeners_;
  std::map<UniqueID, UniqueID> states_;
  std::map<UniqueID, float> globalParameters_;
  std::map<std::string, float> busVolumes_;
  std::set<std::string> mutedBuses_;
  bool allPaused_ = false;
  std::map<PlayingID, Play> plays_;
  std::deque<Notice> notices_;
  PlayingID nextPlayingID_ = 1;
  double clock_ = 0;
};

}  // namespace AudioEngine
