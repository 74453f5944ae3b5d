#pragma once
// What the framework relies on of an interactive-audio middleware. The stand-in (SoundEngine)
// implements it; a real middleware's adapter could replace it without touching the framework.
//
// Threads: main thread only. End-of-event notices are queued while the engine plays and handed
// to their callbacks by ProcessCallbacks, which the integration calls once per frame.
#include <string>
#include <vector>

#include "platform/audio/AudioTypes.h"

namespace AudioEngine {

struct InitSettings {
  std::string platform;
  // Where bank files are in the app package (relative to its assets root), tried after the
  // base paths added at run time.
  std::string packagedBankPath;
};

class ISoundEngine {
 public:
  virtual ~ISoundEngine() = default;

  virtual Result Init(const InitSettings& settings) = 0;
  // Stops everything, drops banks, objects and notices.
  virtual void Term() = 0;
  virtual bool IsInitialized() const = 0;

  // Banks, by name: "<name>.bnk" in the first base path that has it, then in the package.
  virtual Result AddBasePath(const std::string& folder) = 0;
  virtual Result LoadBank(const std::string& name) = 0;
  // The initialisation bank "Init"; with clearFirst every loaded bank is unloaded before.
  virtual Result LoadInitBank(bool clearFirst) = 0;
  virtual Result UnloadBank(const std::string& name) = 0;
  // Stops what plays and unloads every bank.
  virtual void ClearBanks() = 0;

  virtual Result RegisterGameObj(GameObjectID id, const std::string& name) = 0;
  // Stops what plays on the object and forgets its listener, switches and parameters.
  virtual Result UnregisterGameObj(GameObjectID id) = 0;
  // Makes `listener` (a registered object) listener number `number` of `emitter`.
  virtual Result SetListener(GameObjectID listener, ListenerNumber number, GameObjectID emitter, bool isDefault) = 0;

  // A play of the event on the object (kNoGameObject: global), or 0 when the engine is not
  // initialised, no loaded bank holds the event, or the object is not registered. With
  // EndOfEvent in `flags`, the callback gets the notice when the play ends or is stopped.
  virtual PlayingID PostEvent(UniqueID eventId, GameObjectID gameObject, uint32_t flags, EventCallback callback,
                              uint64_t cookie) = 0;
  virtual Result StopAll(GameObjectID gameObject) = 0;
  virtual void StopPlayingID(PlayingID id) = 0;
  virtual void ExecuteActionOnPlayingID(ActionOnEvent action, PlayingID id) = 0;

  // IdNotFound when no loaded bank holds the group and the member.
  virtual Result SetSwitch(UniqueID group, UniqueID switchId, GameObjectID gameObject) = 0;
  virtual Result SetState(UniqueID group, UniqueID state) = 0;
  // On an object, or global with kNoGameObject.
  virtual Result SetRTPCValue(UniqueID parameter, float value, GameObjectID gameObject) = 0;

  // Advances the engine clock: plays end after their duration (paused ones wait).
  virtual void Update(double seconds) = 0;
  // Hands queued notices to their callbacks.
  virtual void ProcessCallbacks() = 0;
};

}  // namespace AudioEngine
