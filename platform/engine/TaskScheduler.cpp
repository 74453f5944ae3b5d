#include "platform/engine/TaskScheduler.h"

#include <map>
#include <mutex>
#include <vector>

#include "platform/engine/Cancellation.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Time.h"

namespace Engine {

namespace {

// Half a microsecond: frame deltas are floats, and 0.7f seconds must still reach a 700 ms delay.
constexpr double kDueTolerance = 5e-7;

struct Wait {
  bool isTimer = false;
  DelayType type = DelayType::DeltaTime;
  double seconds = 0;       // timer length
  double elapsed = 0;       // frame time counted so far
  double startRealtime = 0;
  int64_t firstPoint = 0;   // first frame point that counts for this wait
  int64_t duePoint = 0;     // frame waits: the point that completes them
  std::function<void()> onDue;
  std::function<void()> onDrop;
};

struct SchedulerState {
  std::map<TaskScheduler::WaitId, Wait> waits;  // ids grow, so this is creation order
  TaskScheduler::WaitId nextId = 1;
  int64_t points = 0;
  int64_t lastPointFrame = 0;  // Time::frameCount at the last point
  std::mutex sinkMutex;
  TaskScheduler::ExceptionSink sink;
};

SchedulerState& State() {
  static SchedulerState* state = new SchedulerState;  // never destroyed: tasks may end during exit
  return *state;
}

void DefaultSink(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const OperationCanceledException&) {
  } catch (const std::exception& e) {
    EngineLog::LogError(std::string("UnobservedTaskException: ") + e.what());
  } catch (...) {
    EngineLog::LogError("UnobservedTaskException: unknown exception");
  }
}

int64_t FirstCountingPoint(const SchedulerState& s) {
  // A frame that started after the last point has its own point still to come; it does not count.
  bool frameStarted = Time::frameCount != s.lastPointFrame;
  return s.points + (frameStarted ? 2 : 1);
}

TaskScheduler::WaitId AddWait(Wait wait) {
  auto& s = State();
  wait.firstPoint = FirstCountingPoint(s);
  wait.startRealtime = Time::realtimeSinceStartup;
  auto id = s.nextId++;
  s.waits.emplace(id, std::move(wait));
  return id;
}

// Counts this point for the wait; true when it is due.
bool Advance(Wait& wait, int64_t point) {
  if (!wait.isTimer) return point >= wait.duePoint;
  switch (wait.type) {
    case DelayType::DeltaTime:
      wait.elapsed += Time::deltaTime;
      break;
    case DelayType::UnscaledDeltaTime:
      wait.elapsed += Time::unscaledDeltaTime;
      break;
    case DelayType::Realtime:
      wait.elapsed = Time::realtimeSinceStartup - wait.startRealtime;
      break;
  }
  return wait.elapsed + kDueTolerance >= wait.seconds;
}

}  // namespace

void TaskScheduler::RunFramePoint() {
  auto& s = State();
  int64_t point = ++s.points;
  s.lastPointFrame = Time::frameCount;
  MainThreadQueue::Drain();
  std::vector<WaitId> ids;
  ids.reserve(s.waits.size());
  for (auto& [id, wait] : s.waits) {
    if (wait.firstPoint <= point) ids.push_back(id);
  }
  // A due wait's continuation may add or cancel others; look each one up again.
  for (auto id : ids) {
    auto it = s.waits.find(id);
    if (it == s.waits.end() || !Advance(it->second, point)) continue;
    auto node = s.waits.extract(it);
    try {
      node.mapped().onDue();
    } catch (...) {
      PublishUnobservedException(std::current_exception());
    }
  }
}

void TaskScheduler::Reset() {
  auto& s = State();
  // Dropping a wait may destroy coroutines whose destructors touch other waits; repeat until calm.
  do {
    auto waits = std::move(s.waits);
    s.waits.clear();
    for (auto& [id, wait] : waits) {
      if (wait.onDrop) wait.onDrop();
    }
    waits.clear();
    MainThreadQueue::Clear();
  } while (!s.waits.empty());
  s.lastPointFrame = Time::frameCount;
  SetUnobservedExceptionSink({});
}

int64_t TaskScheduler::FramePointCount() { return State().points; }

TaskScheduler::ExceptionSink TaskScheduler::SetUnobservedExceptionSink(ExceptionSink sink) {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.sinkMutex);
  auto previous = std::move(s.sink);
  s.sink = std::move(sink);
  return previous ? previous : ExceptionSink(DefaultSink);
}

void TaskScheduler::PublishUnobservedException(std::exception_ptr error) {
  if (!error) return;
  ExceptionSink sink;
  {
    auto& s = State();
    std::lock_guard<std::mutex> lock(s.sinkMutex);
    sink = s.sink;
  }
  if (!sink) sink = DefaultSink;
  try {
    sink(error);
  } catch (...) {
    // A failing sink must not take its caller down with it.
    EngineLog::LogError("UnobservedTaskException: the exception sink failed");
  }
}

TaskScheduler::WaitId TaskScheduler::AddTimer(DelayType type, int milliseconds, std::function<void()> onDue,
                                              std::function<void()> onDrop) {
  Wait wait;
  wait.isTimer = true;
  wait.type = type;
  wait.seconds = milliseconds > 0 ? milliseconds / 1000.0 : 0.0;
  wait.onDue = std::move(onDue);
  wait.onDrop = std::move(onDrop);
  return AddWait(std::move(wait));
}

TaskScheduler::WaitId TaskScheduler::AddFrameWait(int frames, std::function<void()> onDue, std::function<void()> onDrop) {
  auto& s = State();
  Wait wait;
  wait.duePoint = FirstCountingPoint(s) + (frames > 1 ? frames - 1 : 0);
  wait.onDue = std::move(onDue);
  wait.onDrop = std::move(onDrop);
  return AddWait(std::move(wait));
}

bool TaskScheduler::CancelWait(WaitId id) {
  auto& s = State();
  auto node = s.waits.extract(id);
  return !node.empty();
}

size_t TaskScheduler::PendingWaitCount() { return State().waits.size(); }

}  // namespace Engine
