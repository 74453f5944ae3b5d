#pragma once
// The manager's records of what it plays: the current music and each effect.
#include <cstdint>
#include <string>

namespace Halvorn {

class Sound_Params {
 public:
  Sound_Params() { Sound_Params::Reset(); }
  virtual ~Sound_Params() = default;

  virtual void Reset() {
    PlayingId = 0;
    EventName.clear();
  }
  virtual bool IsValid() const { return !EventName.empty(); }
  void Init(const std::string& eventName) {
    EventName = eventName;
    PlayingId = 0;
  }
  void SetPlayingId(uint32_t id) { PlayingId = id; }
  bool IsPlaying() const { return IsValid() && PlayingId != 0; }

  uint32_t PlayingId = 0;  // the middleware's; 0: none
  std::string EventName;
};

class SE_Params : public Sound_Params {
 public:
  SE_Params() { SE_Params::Reset(); }

  void Reset() override {
    Sound_Params::Reset();
    IsReduceMusic = false;
    Guid = 0;
    RepeatTime = 0;
  }
  void Init(uint64_t guid, const std::string& eventName, int32_t repeatTime, bool reduceMusic) {
    Sound_Params::Init(eventName);
    Guid = guid;
    RepeatTime = repeatTime;
    IsReduceMusic = reduceMusic;
  }
  bool IsRepeat() const { return RepeatTime > 0; }

  bool IsReduceMusic = false;
  uint64_t Guid = 0;       // the effect id
  int32_t RepeatTime = 0;  // plays still to come after this one
};

class Music_Params : public Sound_Params {};

}  // namespace Halvorn
