/*
 * Collects actions from any thread under a mutex and runs them in order on the thread that calls
 * Drain. Drain swaps the queue into a local batch and releases the lock before running anything,
 * so an action can call Post without deadlock. A thread id stored at start-up answers
 * IsMainThread; Drain itself does not check it.
 */
#include "platform/engine/MainThreadQueue.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/engine/TaskScheduler.h"

namespace Engine {

namespace {
struct QueueState {
  std::mutex mutex;
  std::deque<std::function<void()>> items;
};
QueueState& State() {
  static QueueState* state = new QueueState;  // never destroyed: workers may post during exit
  return *state;
}
// Static initialisation runs on the thread that starts the program.
std::atomic<std::thread::id> g_mainThread{std::this_thread::get_id()};
}  // namespace

void MainThreadQueue::Post(std::function<void()> action) {
  if (!action) return;
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.items.push_back(std::move(action));
}

size_t MainThreadQueue::Drain() {
  std::deque<std::function<void()>> batch;
  {
    auto& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    batch.swap(s.items);
  }
  size_t ran = 0;
  while (!batch.empty()) {
    // Taken off the batch first, so an action and what it captured are released before the next
    // one starts.
    auto action = std::move(batch.front());
    batch.pop_front();
    ++ran;
    try {
      action();
    } catch (...) {
      TaskScheduler::PublishUnobservedException(std::current_exception());
    }
  }
  return ran;
}

// Items that Drain has already taken are not counted, even if they have yet to run.
size_t MainThreadQueue::Count() {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.items.size();
}

void MainThreadQueue::Clear() {
  std::deque<std::function<void()>> dropped;
  {
    auto& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    dropped.swap(s.items);
  }
  // Destroyed outside the lock: an item's destructor may post or abandon coroutines.
}

bool MainThreadQueue::IsMainThread() { return g_mainThread.load(std::memory_order_relaxed) == std::this_thread::get_id(); }

void MainThreadQueue::SetMainThread() { g_mainThread.store(std::this_thread::get_id(), std::memory_order_relaxed); }

}  // namespace Engine
