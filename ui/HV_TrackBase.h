#pragma once
// Plays the clips of one track of a timeline asset in a loop, on its own timer, without the
// engine's timeline player: it collects and sorts the clips and keeps the timer; the subclasses
// decide what a clip does. The loop length is the end of another track (timeTrack).
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Timeline.h"

namespace Halvorn {

class HV_TrackBase : public Engine::Component {
 public:
  std::shared_ptr<Engine::Timeline::TimelineAsset> asset;
  int timeTrack = 2;   // the output track whose end is the loop length
  int trackIndex = 1;  // the output track whose clips are played
  std::vector<float> timers{0.f};  // only timers[0] is read
  std::vector<Engine::Timeline::TimelineClip> clips;
  float totalTime = 0.f;
  float speed = 1.f;

  // Writes every clip of the played track to the engine's console log.
  virtual void checkClips();
  virtual void addClips();
  // By start, then by end.
  virtual void clipSort();
  // Every timer advances by the frame's time times speed.
  virtual void timingFunc();
  virtual void playAnimation() {}
  void timingReset();

  // Template fields: "timeTrack", "trackIndex", "speed".
  void SetFields(const nlohmann::json& fields);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  // The played track, none when the asset lacks it.
  const Engine::Timeline::TrackAsset* PlayedTrack() const;
  bool PlayedTrackHasClips() const;
};

}  // namespace Halvorn
