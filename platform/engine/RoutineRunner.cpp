#include "platform/engine/RoutineRunner.h"

#include <algorithm>
#include <unordered_map>

#include "platform/engine/Component.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Lifecycle.h"
#include "platform/engine/Time.h"

namespace Engine {

namespace {

using detail::RoutineState;
using Kind = detail::RoutineWait::Kind;

constexpr double kTimeSlack = 1e-6;  // a due time within a microsecond counts as reached

struct RunnerState {
  std::vector<std::shared_ptr<RoutineState>> routines;
  std::unordered_map<int64_t, int> runningByOwner;  // owner id -> routines not finished
};

RunnerState& State() {
  static RunnerState* state = new RunnerState;  // lives as long as the process
  return *state;
}

// Lets go of what the wait holds (a predicate's captures, an awaited routine). Taken out first, so
// a capture whose destructor stops this routine finds the wait already empty.
void DropWait(RoutineState& s) { auto over = std::exchange(s.wait, {}); }

// Frees what an ended routine holds, so a handle kept to it keeps nothing alive: the wait first (its
// captures may refer into the frames), then the frames, innermost first.
void Release(RoutineState& s) {
  DropWait(s);
  while (!s.stack.empty()) {
    Routine::Handle h = s.stack.back();
    s.stack.pop_back();
    h.destroy();
  }
}

void Finish(RoutineState& s) {
  if (s.finished) return;
  s.finished = true;
  if (!s.busy) Release(s);  // a busy routine is released once its code or its check has returned
  auto& counts = State().runningByOwner;
  auto it = counts.find(s.ownerId);
  if (it != counts.end() && --it->second <= 0) counts.erase(it);
}

void LogRoutineError(const RoutineState& s, std::exception_ptr error) {
  std::string what = "unknown exception";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  Component* owner = s.owner.Get();
  std::string where = owner ? owner->TypeName() + " of '" + owner->gameObject()->name + "'" : "a destroyed component";
  EngineLog::Write(LogType::Exception, what, "in a routine of " + where);
}

// Resumes the routine on top of the stack and follows nested routines starting and ending until
// the routine waits again, ends or is stopped.
void Advance(RoutineState& s) {
  DropWait(s);  // over: what it held goes before the routine that made it runs on (and may end)
  s.busy = true;
  while (!s.finished) {
    Routine::Handle h = s.stack.back();
    h.resume();
    if (s.finished) break;  // stopped from inside
    auto& promise = h.promise();
    if (h.done()) {
      std::exception_ptr error = promise.error;
      h.destroy();
      s.stack.pop_back();
      if (s.stack.empty()) {
        if (error) LogRoutineError(s, error);
        Finish(s);
        break;
      }
      s.stack.back().promise().childError = error;  // the parent goes on at once
      continue;
    }
    if (promise.wait.kind == Kind::Nested) {
      std::coroutine_handle<> nested = std::exchange(promise.wait.nested, {});
      if (nested) s.stack.push_back(Routine::Handle::from_address(nested.address()));
      continue;  // an empty routine ends at once
    }
    s.wait = std::exchange(promise.wait, {});  // the runner alone holds the wait from here on
    s.current = std::exchange(s.wait.value, {});
    s.yieldFrame = Time::frameCount;
    if (s.wait.kind == Kind::Seconds) s.due = Time::timeAsDouble + s.wait.amount;
    if (s.wait.kind == Kind::Realtime) s.due = Time::unscaledTimeAsDouble + s.wait.amount;
    break;
  }
  s.busy = false;
  if (s.finished) Release(s);
}

bool Due(const RoutineState& s, bool endOfFrame) {
  if (s.wait.kind == Kind::EndOfFrame) return endOfFrame;
  if (endOfFrame || Time::frameCount <= s.yieldFrame) return false;
  switch (s.wait.kind) {
    case Kind::Seconds: return Time::timeAsDouble + kTimeSlack >= s.due;
    case Kind::Realtime: return Time::unscaledTimeAsDouble + kTimeSlack >= s.due;
    case Kind::Frames: return Time::frameCount >= s.yieldFrame + std::max(1.0, s.wait.amount);
    case Kind::Until: return s.wait.predicate && s.wait.predicate();
    case Kind::While: return !s.wait.predicate || !s.wait.predicate();
    case Kind::Started: return !s.wait.awaited || s.wait.awaited->finished;
    default: return true;
  }
}

}  // namespace

bool Coroutine::IsRunning() const { return state_ && !state_->finished; }

const RoutineValue& Coroutine::Current() const {
  static const RoutineValue none;
  return state_ ? state_->current : none;
}

Coroutine RoutineRunner::Start(Component& owner, Routine routine) {
  std::coroutine_handle<> h = routine.Release();
  if (!h) return {};
  GameObject* go = owner.gameObject();
  if (owner.IsDestroyed() || !go || !go->activeInHierarchy()) {
    h.destroy();
    EngineLog::LogError("Coroutine couldn't be started because the game object '" + (go ? go->name : std::string()) +
                        "' is inactive!");
    return {};
  }
  auto s = std::make_shared<RoutineState>();
  s->owner = &owner;
  s->ownerId = owner.GetInstanceID();
  s->stack.push_back(Routine::Handle::from_address(h.address()));
  State().routines.push_back(s);
  ++State().runningByOwner[s->ownerId];
  Lifecycle::Scope scope;
  Advance(*s);
  return Coroutine(s);
}

void RoutineRunner::Stop(const Component& owner, const Coroutine& routine) {
  if (routine.state_ && routine.state_->ownerId == owner.GetInstanceID()) Finish(*routine.state_);
}

void RoutineRunner::StopAll(const Component& owner) {
  auto& st = State();
  if (!st.runningByOwner.count(owner.GetInstanceID())) return;
  for (auto& s : std::vector<std::shared_ptr<RoutineState>>(st.routines))
    if (s->ownerId == owner.GetInstanceID()) Finish(*s);
}

void RoutineRunner::RunStep(bool endOfFrame) {
  auto& st = State();
  auto snapshot = st.routines;  // routines started meanwhile ran already; they wait for a later step
  for (auto& sp : snapshot) {
    RoutineState& s = *sp;
    if (s.finished) continue;
    if (!s.owner) {
      Finish(s);
      continue;
    }
    // A check may stop its own routine; its captures and the frames it reads stay until it returns.
    bool due = false;
    std::exception_ptr error;
    s.busy = true;
    try {
      due = Due(s, endOfFrame);
    } catch (...) {
      error = std::current_exception();
    }
    s.busy = false;
    if (error) {
      LogRoutineError(s, error);
      Finish(s);
    }
    if (s.finished)
      Release(s);
    else if (due)
      Advance(s);
  }
  std::erase_if(st.routines, [](auto& s) { return s->finished; });
}

void RoutineRunner::Clear() {
  auto& st = State();
  for (auto& s : st.routines) Finish(*s);
  st.routines.clear();
  st.runningByOwner.clear();
}

}  // namespace Engine
