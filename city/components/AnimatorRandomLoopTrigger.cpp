/*
 * Update feeds each frame's delta time to Run, which alternates a wait of stageTime and a play
 * phase of playTime, both measured on the one clock passedTime. Firing an entry moves triggerIndex
 * on and draws the next wait at once, but that wait is only counted after the play phase has reset
 * the clock.
 */
#include "city/components/AnimatorRandomLoopTrigger.h"

#include "core/ProcessRandom.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

namespace Halvorn::City {

const TriggerInfo* AnimatorRandomLoopTrigger::Current() const {
  if (triggerInfos.empty()) return nullptr;
  const auto n = static_cast<int64_t>(triggerInfos.size());
  // Any stored index, negative ones included, is brought into the list: with 3 entries, -1 gives 2
  // and 7 gives 1.
  return &triggerInfos[static_cast<size_t>(((triggerIndex % n) + n) % n)];
}

void AnimatorRandomLoopTrigger::SetStageTime() {
  passedTime = 0.f;
  if (const TriggerInfo* e = Current()) stageTime = ProcessRandom::Range(e->minSpan, e->maxSpan);
}

void AnimatorRandomLoopTrigger::Run(float deltaTime) {
  const TriggerInfo* e = Current();
  if (!e) return;
  passedTime += deltaTime;
  if (playing && passedTime >= playTime) {
    playing = false;
    passedTime = 0.f;
  }
  // Not an else branch: when the play phase ends in this frame and the wait is 0, the next entry
  // fires in the same call.
  if (!playing && passedTime >= stageTime) {
    playTime = e->playDuration;
    if (target) target->SetTrigger(e->triggerName);
    playing = true;
    // Counted from the entry's position, not from triggerIndex, so the result stays within the
    // list. It must precede SetStageTime, which draws from the new current entry's span.
    triggerIndex = static_cast<int32_t>((e - triggerInfos.data() + 1) % static_cast<int64_t>(triggerInfos.size()));
    SetStageTime();
  }
}

void AnimatorRandomLoopTrigger::Awake() {
  if (!GetComponent<Engine::Animator>()) gameObject()->AddComponent<Engine::Animator>();
}

void AnimatorRandomLoopTrigger::Start() {
  target = GetComponent<Engine::Animator>();
  SetStageTime();
}

void AnimatorRandomLoopTrigger::Update() { Run(Engine::Time::deltaTime); }

}  // namespace Halvorn::City
