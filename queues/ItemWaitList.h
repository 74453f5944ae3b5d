#pragma once
// The requests of one queue that wait for their item to be done. Each is tested once a frame at
// the task point, all through one scheduler wait per frame rather than one per request, and
// resumed in the order it began waiting; a request's cancellation token ends its wait at once
// with OperationCanceledException. When the scheduler drops its waits (TaskScheduler::Reset) the
// waiting coroutines are destroyed, as with any dropped wait. Main thread only.
#include <coroutine>
#include <memory>
#include <vector>

#include "platform/engine/Cancellation.h"
#include "queues/IAsyncQueueItem.h"

namespace Halvorn::Framework::Utility::AsyncQueue {

class ItemWaitList : public std::enable_shared_from_this<ItemWaitList> {
  struct Node {
    const IAsyncQueueItem* item;     // read only while handle is set: the waiting frame holds it
    std::coroutine_handle<> handle;  // null once resumed or gone
    bool canceled = false;
    Engine::CancellationRegistration registration;
  };

 public:
  class Awaiter {
   public:
    Awaiter(ItemWaitList& list, const IAsyncQueueItem& item, Engine::CancellationToken token)
        : list_(list), item_(item), token_(std::move(token)) {}
    Awaiter(const Awaiter&) = delete;
    Awaiter& operator=(const Awaiter&) = delete;
    ~Awaiter();

    bool await_ready();
    void await_suspend(std::coroutine_handle<> handle);
    void await_resume() const;

   private:
    ItemWaitList& list_;
    const IAsyncQueueItem& item_;
    Engine::CancellationToken token_;
    std::shared_ptr<Node> node_;
    bool canceled_ = false;
  };

  // co_await: returns once the item is done (at once when it already is). The waiting coroutine
  // keeps the list and the item alive until it resumes.
  Awaiter WaitDone(const IAsyncQueueItem& item, Engine::CancellationToken token) {
    return Awaiter(*this, item, std::move(token));
  }

 private:
  void Add(std::shared_ptr<Node>&& node);
  void Poll();
  void Drop();

  std::vector<std::shared_ptr<Node>> waiting_;
  bool polling_ = false;  // a scheduler wait for the next frame point is registered
};

}  // namespace Halvorn::Framework::Utility::AsyncQueue
