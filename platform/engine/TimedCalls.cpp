/*
 * Holds a process-wide list of named method calls that fall due at a scaled time. Add appends an
 * entry, Cancel marks entries done and removes them, and RunStep picks the due ones, sorts them
 * and looks each method up by name on its owner just before running it. Entries are shared
 * pointers, so a step in progress keeps its own hold on them while the methods it runs add or
 * cancel calls.
 */
#include "platform/engine/TimedCalls.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Lifecycle.h"
#include "platform/engine/Time.h"

namespace Engine {

namespace {

constexpr double kTimeSlack = 1e-6;  // a due time within a microsecond counts as reached

struct Call {
  Ref<Component> owner;
  int64_t ownerId;
  std::string name;
  double due;
  float repeatRate;  // < 0: once
  int64_t frame;     // the frame it was scheduled (or last ran) in
  uint64_t seq;
  bool done = false;
};

struct CallsState {
  std::vector<std::shared_ptr<Call>> calls;
  uint64_t nextSeq = 0;
};

CallsState& State() {
  static CallsState* state = new CallsState;  // lives as long as the process
  return *state;
}

// Drops finished entries and those whose owner is gone.
void Prune() { std::erase_if(State().calls, [](auto& c) { return c->done || !c->owner; }); }

}  // namespace

void TimedCalls::Add(Component& owner, const std::string& name, float delay, float repeatRate) {
  auto& st = State();
  // A negative delay counts as 0, but the recorded frame still holds the call back until a later
  // frame.
  st.calls.push_back(std::make_shared<Call>(Call{&owner, owner.GetInstanceID(), name,
                                                 Time::timeAsDouble + std::max(0.f, delay), repeatRate,
                                                 Time::frameCount, st.nextSeq++}));
}

void TimedCalls::Cancel(const Component& owner) {
  for (auto& c : State().calls)
    if (c->ownerId == owner.GetInstanceID()) c->done = true;
  Prune();
}

void TimedCalls::Cancel(const Component& owner, const std::string& name) {
  for (auto& c : State().calls)
    if (c->ownerId == owner.GetInstanceID() && c->name == name) c->done = true;
  Prune();
}

bool TimedCalls::Has(const Component& owner) {
  return std::any_of(State().calls.begin(), State().calls.end(),
                     [&](auto& c) { return !c->done && c->ownerId == owner.GetInstanceID(); });
}

bool TimedCalls::Has(const Component& owner, const std::string& name) {
  return std::any_of(State().calls.begin(), State().calls.end(), [&](auto& c) {
    return !c->done && c->ownerId == owner.GetInstanceID() && c->name == name;
  });
}

void TimedCalls::RunStep() {
  std::vector<std::shared_ptr<Call>> due;
  for (auto& c : State().calls)
    if (!c->done && c->owner && Time::frameCount > c->frame && Time::timeAsDouble + kTimeSlack >= c->due)
      due.push_back(c);
  // Equal due times run in the order they were added.
  std::sort(due.begin(), due.end(), [](auto& a, auto& b) { return a->due != b->due ? a->due < b->due : a->seq < b->seq; });
  for (auto& c : due) {
    Component* owner = c->owner.Get();
    if (c->done || !owner) continue;  // cancelled or destroyed by an earlier call
    // Rescheduled or marked done before the method runs, so the method can cancel its own repeat.
    // A rate of 0 also runs once.
    if (c->repeatRate > 0.f) {
      // Counts from the old due time, not from now, so late frames add no drift: due 1.0 at rate
      // 0.5, run at 1.2, is next due at 1.5. A call far behind catches up by one run per frame.
      c->due += c->repeatRate;
      c->frame = Time::frameCount;
    } else {
      c->done = true;
    }
    const std::function<void()>* method = owner->FindInvokable(c->name);
    if (!method) {
      EngineLog::LogError("Trying to Invoke method: " + owner->TypeName() + "." + c->name + " couldn't be called.");
      continue;
    }
    std::function<void()> run = *method;  // the method may re-register itself while it runs
    Lifecycle::Call(*owner, "Invoke", run);
  }
  Prune();
}

void TimedCalls::Clear() { State().calls.clear(); }

}  // namespace Engine
