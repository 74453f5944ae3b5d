#pragma once
// A work item whose completion the test controls, and a fixture that drives frames on the
// virtual clock and records what the queues log.
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/engine/Task.h"
#include "platform/engine/TaskScheduler.h"
#include "platform/engine/Time.h"
#include "queues/IAsyncQueueItem.h"
#include "queues/IProcessQueue.h"
#include "queues/QueueLog.h"

namespace QueueTest {

using namespace Halvorn::Framework::Utility::AsyncQueue;

class FakeItem;

// What the items made for one source do, and every item made for it.
struct Script {
  bool finishInInit = false;       // Init finishes the work (Finished, or Error when !succeed)
  bool succeed = true;             // outcome of the finishing steps below
  bool syncTouchFinishes = false;  // a synchronous Touch finishes the work
  bool finishInBegin = false;      // BeginProcess finishes without waiting
  bool throwInBegin = false;       // BeginProcess throws before any wait
  std::any result;                 // what GetResult gives once done
  std::vector<std::shared_ptr<FakeItem>> items;
};

// A source naming its path and carrying its script.
struct FakeSource : IQueueItemSource {
  FakeSource(std::string p, std::shared_ptr<Script> s) : path(std::move(p)), script(std::move(s)) {}
  std::string SourcePath() const override { return path; }
  std::any OtherArgs() const override { return script; }
  std::string path;
  std::shared_ptr<Script> script;
};

class FakeItem : public IAsyncQueueItem, public std::enable_shared_from_this<FakeItem> {
 public:
  LoadQueuePriority Priority() const override { return priority_; }
  void SetPriority(LoadQueuePriority priority) override { priority_ = priority; }
  QueueItemState State() const override { return state_; }
  void SetState(QueueItemState state) override { state_ = state; }
  std::string ItemName() const override { return path_; }
  bool IsAsync() const override { return isAsync_; }
  void SetIsAsync(bool isAsync) override { isAsync_ = isAsync; }
  std::any GetResult() const override { return IsDone() ? script_->result : std::any(); }

  Engine::Task<bool> BeginProcess(Engine::TimeoutController& controller) override {
    ++begins;
    lentController = &controller;
    if (script_->throwInBegin) throw std::runtime_error("broken " + path_);
    state_ = QueueItemState::Processing;
    if (script_->finishInBegin) {
      Finish(script_->succeed);
      co_return IsSuccessDone();
    }
    co_await gate_.Task();
    co_return IsSuccessDone();
  }

  void Touch(bool isAsync, LoadQueuePriority priority) override {
    touches.push_back({isAsync, priority});
    if (!isAsync && script_->syncTouchFinishes) Finish(script_->succeed);
  }

  void Init(const IQueueItemSource& source, Engine::CancellationToken, LoadQueuePriority priority, bool isAsync,
            const std::type_info& resultType) override {
    path_ = source.SourcePath();
    script_ = std::any_cast<std::shared_ptr<Script>>(source.OtherArgs());
    priority_ = priority;
    isAsync_ = isAsync;
    resultType_ = std::type_index(resultType);
    ++inits;
    script_->items.push_back(shared_from_this());
    if (script_->finishInInit) Finish(script_->succeed);
  }

  // The test's side: end the work that BeginProcess waits for.
  void Complete(bool ok = true) {
    Finish(ok);
    gate_.TrySetResult(ok);
  }
  void Throw() { gate_.TrySetException(std::make_exception_ptr(std::runtime_error("lost " + path_))); }
  void Cancel() { gate_.TrySetCanceled(); }

  std::type_index ResultType() const { return resultType_; }

  int inits = 0;
  int begins = 0;
  Engine::TimeoutController* lentController = nullptr;
  struct TouchCall {
    bool isAsync;
    LoadQueuePriority priority;
  };
  std::vector<TouchCall> touches;

 private:
  void Finish(bool ok) { state_ = ok ? QueueItemState::Finished : QueueItemState::Error; }

  std::string path_;
  std::shared_ptr<Script> script_;
  LoadQueuePriority priority_ = LoadQueuePriority::Normal;
  QueueItemState state_ = QueueItemState::InQueue;
  bool isAsync_ = true;
  std::type_index resultType_ = typeid(void);
  Engine::TaskCompletionSource<bool> gate_;
};

// Fresh clock, scheduler and log hooks per test; traces, warnings and errors are recorded.
class QueueFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Time::Reset();
    Engine::TaskScheduler::Reset();
    QueueLog::Reset();
    QueueLog::BundleInfo = [this](const std::string& m) { traces.push_back(m); };
    QueueLog::Warning = [this](const std::string& m) { warnings.push_back(m); };
    QueueLog::Error = [this](const std::string& m) { errors.push_back(m); };
  }
  void TearDown() override {
    // Let every suspended processing end so no coroutine is left behind.
    for (auto& script : scripts)
      for (auto& item : script->items) item->Complete();
    Engine::TaskScheduler::Reset();
    QueueLog::Reset();
    for (auto& script : scripts) script->items.clear();  // items hold their script
  }

  std::shared_ptr<Script> NewScript() {
    scripts.push_back(std::make_shared<Script>());
    return scripts.back();
  }
  FakeSource Source(const std::string& path, std::shared_ptr<Script> script) { return FakeSource(path, script); }

  // One frame: the owner's Update, then the task point where waits resume.
  void Frame(IProcessQueue& queue) {
    ++Engine::Time::frameCount;
    queue.Update();
    Engine::TaskScheduler::RunFramePoint();
  }
  void Frames(IProcessQueue& queue, int n) {
    for (int i = 0; i < n; ++i) Frame(queue);
  }

  int TraceCount(const std::string& text) const {
    int n = 0;
    for (auto& t : traces) n += t.find(text) != std::string::npos;
    return n;
  }

  std::vector<std::shared_ptr<Script>> scripts;
  std::vector<std::string> traces, warnings, errors;
};

using Request = Engine::Task<std::pair<bool, std::any>>;

// The fixture with one queue of class Q and shorthands for requests on it.
template <class Q>
class QueueFixtureOf : public QueueFixture {
 protected:
  Request Ask(const std::string& path, std::shared_ptr<Script> script, LoadQueuePriority priority,
              bool isAsync = true, Engine::CancellationToken token = {}) {
    return queue.template Enqueue<std::any>(Source(path, script), token, priority, isAsync);
  }
  // `n` Normal requests that take every main slot at the next frame.
  std::vector<Request> FillSlots(std::shared_ptr<Script> script, int n = 10);

  Q queue;
};

// "prefix<i>" (spelled out: GCC 12 warns falsely on a literal + std::to_string).
inline std::string Numbered(const char* prefix, int i) { return std::string(prefix).append(std::to_string(i)); }

// Items of a script that BeginProcess has started.
inline int Started(const Script& script) {
  int n = 0;
  for (auto& item : script.items) n += item->begins > 0;
  return n;
}
inline int Processing(const Script& script) {
  int n = 0;
  for (auto& item : script.items) n += item->IsProcessing();
  return n;
}

template <class Q>
std::vector<Request> QueueFixtureOf<Q>::FillSlots(std::shared_ptr<Script> script, int n) {
  std::vector<Request> r;
  for (int i = 0; i < n; ++i) r.push_back(Ask(Numbered("busy", i), script, LoadQueuePriority::Normal));
  Frame(queue);
  EXPECT_EQ(Processing(*script), n);
  return r;
}

}  // namespace QueueTest
