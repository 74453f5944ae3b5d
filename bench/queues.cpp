// The work queues against a plain scheduler doing the same bookkeeping with std::deque and
// std::unordered_map: 100,000 requests with mixed priorities, four requests per key, run to
// completion; and Update on an idle queue. Prints our time over the baseline's for each, and for
// scale what one bare awaitable per request costs against the same baseline.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <any>
#include <coroutine>
#include <deque>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "bench/RatioReporter.h"
#include "platform/engine/Task.h"
#include "platform/engine/TaskScheduler.h"
#include "platform/engine/Time.h"
#include "platform/engine/TimeoutController.h"
#include "queues/AsyncUniqueQueue.h"

namespace {

using namespace Halvorn::Framework::Utility::AsyncQueue;

constexpr int kRequests = 100000;
constexpr int kSharing = 4;  // requests per key

struct BenchSource : IQueueItemSource {
  explicit BenchSource(std::string p) : path(std::move(p)) {}
  std::string SourcePath() const override { return path; }
  std::any OtherArgs() const override { return {}; }
  std::string path;
};

// Work that ends as soon as it starts.
class BenchItem : public IAsyncQueueItem {
 public:
  LoadQueuePriority Priority() const override { return priority_; }
  void SetPriority(LoadQueuePriority priority) override { priority_ = priority; }
  QueueItemState State() const override { return state_; }
  void SetState(QueueItemState state) override { state_ = state; }
  std::string ItemName() const override { return path_; }
  bool IsAsync() const override { return true; }
  void SetIsAsync(bool) override {}
  std::any GetResult() const override { return {}; }
  Engine::Task<bool> BeginProcess(Engine::TimeoutController&) override {
    state_ = QueueItemState::Finished;
    return Engine::Task<bool>::FromResult(true);
  }
  void Touch(bool, LoadQueuePriority) override {}
  void Init(const IQueueItemSource& source, Engine::CancellationToken, LoadQueuePriority priority, bool,
            const std::type_info&) override {
    path_ = source.SourcePath();
    priority_ = priority;
  }

 private:
  std::string path_;
  LoadQueuePriority priority_ = LoadQueuePriority::Normal;
  QueueItemState state_ = QueueItemState::InQueue;
};

struct Workload {
  std::vector<BenchSource> sources;
  std::vector<LoadQueuePriority> priorities;
};

// Paths long enough to leave the small-string buffer, as bundle and asset names do; requests for
// one key are spread out so that later ones find it in flight. One request in twenty is Max.
const Workload& Work() {
  static const Workload work = [] {
    Workload w;
    const int keys = kRequests / kSharing;
    for (int i = 0; i < kRequests; ++i) {
      w.sources.emplace_back("assets/bundleresources/ui/panel_" + std::to_string(i % keys) + ".prefab");
      static constexpr LoadQueuePriority mix[20] = {
          LoadQueuePriority::Normal, LoadQueuePriority::Normal, LoadQueuePriority::High,   LoadQueuePriority::Low,
          LoadQueuePriority::Normal, LoadQueuePriority::High,   LoadQueuePriority::Normal, LoadQueuePriority::Normal,
          LoadQueuePriority::Low,    LoadQueuePriority::Max,    LoadQueuePriority::Normal, LoadQueuePriority::High,
          LoadQueuePriority::Normal, LoadQueuePriority::Normal, LoadQueuePriority::Low,    LoadQueuePriority::High,
          LoadQueuePriority::Normal, LoadQueuePriority::High,   LoadQueuePriority::Normal, LoadQueuePriority::Normal};
      w.priorities.push_back(mix[(i * 7) % 20]);
    }
    return w;
  }();
  return work;
}

void Frame(IProcessQueue& queue) {
  ++Engine::Time::frameCount;
  queue.Update();
  Engine::TaskScheduler::RunFramePoint();
}

void BM_Queue_Requests(benchmark::State& state) {
  const auto& work = Work();
  std::vector<Engine::Task<std::pair<bool, std::any>>> requests;
  requests.reserve(kRequests);
  int64_t succeeded = 0;
  for (auto _ : state) {
    AsyncUniqueQueue<BenchItem> queue;
    for (int i = 0; i < kRequests; ++i)
      requests.push_back(queue.Enqueue<std::any>(work.sources[i], {}, work.priorities[i], true));
    bool pending = true;
    while (pending) {
      Frame(queue);
      pending = false;
      for (auto& r : requests) pending |= !r.IsCompleted();
    }
    for (auto& r : requests) succeeded += r.IsCompleted() && r.GetResult().first;
    requests.clear();
  }
  if (succeeded != static_cast<int64_t>(state.iterations()) * kRequests) state.SkipWithError("requests left undone");
}

// The baseline: the same items and sources, four FIFOs, a key map, slot counters and one result
// record per request, resolved once its item is done.
class PlainScheduler {
 public:
  PlainScheduler() { requests_.reserve(kRequests); }

  struct Request {
    std::shared_ptr<BenchItem> item;
    bool ownsKey = false;
    bool done = false;
    bool success = false;
    std::any result;
  };
  using Key = std::pair<std::string, std::type_index>;
  struct KeyHash {
    size_t operator()(const Key& key) const { return std::hash<std::string>()(key.first) * 31 + key.second.hash_code(); }
  };

  size_t Enqueue(const IQueueItemSource& source, LoadQueuePriority priority) {
    Key key(source.SourcePath(), std::type_index(typeid(std::any)));
    Request request;
    if (auto it = keys_.find(key); it != keys_.end()) {
      request.item = it->second;
      if (Extensions::IsMax(priority)) {
        Process(*request.item, priority);
      } else {
        if (static_cast<int>(priority) > static_cast<int>(request.item->Priority())) {
          Fifo(priority).push_back(request.item);
          request.item->SetPriority(priority);
        }
        request.item->Touch(true, priority);
      }
    } else {
      request.item = std::make_shared<BenchItem>();
      request.item->Init(source, {}, priority, true, typeid(std::any));
      request.ownsKey = true;
      keys_.emplace(std::move(key), request.item);
      if (Extensions::IsMax(priority))
        Process(*request.item, priority);
      else
        Fifo(priority).push_back(request.item);
    }
    requests_.push_back(std::move(request));
    return requests_.size() - 1;
  }

  void Update() {
    while (current_ < 10) {
      auto& fifo = !high_.empty() ? high_ : normal_;
      if (fifo.empty()) break;
      Pop(fifo, &fifo == &high_ ? LoadQueuePriority::High : LoadQueuePriority::Normal);
    }
    if (current_ != 0) return;
    while (currentLow_ < 1 && !low_.empty()) Pop(low_, LoadQueuePriority::Low);
  }

  // The frame point: requests whose item is done get their outcome; first requests drop the key.
  void Resolve() {
    for (auto& r : requests_) {
      if (r.done || !r.item->IsDone()) continue;
      r.done = true;
      r.success = r.item->IsSuccessDone();
      r.result = r.item->GetResult();
      if (r.ownsKey) keys_.erase(Key(r.item->ItemName(), std::type_index(typeid(std::any))));
    }
  }

  const std::vector<Request>& Requests() const { return requests_; }

 private:
  std::deque<std::shared_ptr<BenchItem>>& Fifo(LoadQueuePriority priority) {
    switch (priority) {
      case LoadQueuePriority::Normal: return normal_;
      case LoadQueuePriority::High: return high_;
      default: return low_;
    }
  }
  void Pop(std::deque<std::shared_ptr<BenchItem>>& fifo, LoadQueuePriority priority) {
    auto item = std::move(fifo.front());
    fifo.pop_front();
    if (!item->IsDone() && !item->IsProcessing()) Process(*item, priority);
  }
  void Process(BenchItem& item, LoadQueuePriority priority) {
    if (item.IsDone()) return;
    int& counter = priority == LoadQueuePriority::Low ? currentLow_ : current_;
    bool counted = !Extensions::IsMax(priority);
    if (counted) ++counter;
    auto task = item.BeginProcess(controller_);
    if (task.IsCompleted()) {
      controller_.Reset();
      if (counted) --counter;
    }
  }

  std::deque<std::shared_ptr<BenchItem>> normal_, high_, low_;
  std::unordered_map<Key, std::shared_ptr<BenchItem>, KeyHash> keys_;
  std::vector<Request> requests_;
  Engine::TimeoutController controller_;
  int current_ = 0, currentLow_ = 0;
};

void BM_Baseline_Requests(benchmark::State& state) {
  const auto& work = Work();
  int64_t succeeded = 0;
  for (auto _ : state) {
    PlainScheduler scheduler;
    for (int i = 0; i < kRequests; ++i) scheduler.Enqueue(work.sources[i], work.priorities[i]);
    bool pending = true;
    while (pending) {
      scheduler.Update();
      scheduler.Resolve();
      pending = false;
      for (auto& r : scheduler.Requests()) pending |= !r.done;
    }
    for (auto& r : scheduler.Requests()) succeeded += r.success;
  }
  if (succeeded != static_cast<int64_t>(state.iterations()) * kRequests) state.SkipWithError("requests left undone");
}

// What one awaitable per request costs by itself: a coroutine per request, parked and resumed
// once, with nothing else. The queue cannot go below this plus the baseline's bookkeeping.
std::vector<std::coroutine_handle<>> parked;
struct Park {
  bool await_ready() const { return false; }
  void await_suspend(std::coroutine_handle<> handle) { parked.push_back(handle); }
  void await_resume() const {}
};
Engine::Task<std::pair<bool, std::any>> ParkedRequest() {
  co_await Park{};
  co_return std::pair<bool, std::any>(true, {});
}

void BM_TaskFloor_Requests(benchmark::State& state) {
  std::vector<Engine::Task<std::pair<bool, std::any>>> requests;
  requests.reserve(kRequests);
  for (auto _ : state) {
    for (int i = 0; i < kRequests; ++i) requests.push_back(ParkedRequest());
    auto resume = std::move(parked);
    parked.clear();
    for (auto handle : resume) handle.resume();
    requests.clear();
  }
}

void BM_Queue_IdleUpdate(benchmark::State& state) {
  AsyncUniqueQueue<BenchItem> queue;
  for (auto _ : state) {
    queue.Update();
    benchmark::ClobberMemory();
  }
}

void BM_Baseline_IdleUpdate(benchmark::State& state) {
  PlainScheduler scheduler;
  for (auto _ : state) {
    scheduler.Update();
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_Queue_Requests)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_Requests)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TaskFloor_Requests)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Queue_IdleUpdate);
BENCHMARK(BM_Baseline_IdleUpdate);

}  // namespace

int main(int argc, char** argv) {
  // Keep freed memory in the process between iterations, as a running game does, so that neither
  // side pays for the kernel handing the same pages back each time.
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("100,000 requests, queue vs plain scheduler", "BM_Queue_Requests", "BM_Baseline_Requests");
  reporter.PrintRatio("100,000 bare awaitables vs plain scheduler", "BM_TaskFloor_Requests", "BM_Baseline_Requests");
  reporter.PrintRatio("idle Update, queue vs plain scheduler", "BM_Queue_IdleUpdate", "BM_Baseline_IdleUpdate");
  benchmark::Shutdown();
  return 0;
}
