#pragma once
// Fires the animator triggers of its entries in turn, each after a random wait drawn from its
// own span, the next wait starting once the fired entry's play duration is over. An empty entry
// list fires nothing. Needs an animator on its object (one is added when missing).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Animator.h"
#include "platform/engine/Component.h"

namespace Halvorn::City {

struct TriggerInfo {
  std::string triggerName;
  float minSpan = 0.f, maxSpan = 0.f, playDuration = 0.f;  // seconds
};

class AnimatorRandomLoopTrigger : public Engine::Component {
 public:
  std::vector<TriggerInfo> triggerInfos;
  Engine::Ref<Engine::Animator> target;
  int32_t triggerIndex = 0;
  float passedTime = 0.f, stageTime = 0.f, playTime = 0.f;
  bool playing = false;

  // passedTime := 0, stageTime := a random wait within the current entry's span.
  void SetStageTime();
  // One frame of `deltaTime` seconds.
  void Run(float deltaTime);

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  // The current entry, or nullptr when there is none.
  const TriggerInfo* Current() const;
};

}  // namespace Halvorn::City
