#pragma once
// The requests of one queue that wait for their item to be done. Each is tested once a frame at
// the task point, all through one scheduler wait per frame rather than one per request, and ends
// in the order it began waiting; a request's cancellation token ends its wait at once. When the
// scheduler drops its waits (TaskScheduler::Reset) every wait is dropped, as with any dropped
// wait. The list is intrusive, so waiting allocates nothing. Main thread only.
#include <coroutine>
#include <memory>

#include "platform/engine/Cancellation.h"
#include "queues/IAsyncQueueItem.h"

namespace Halvorn::Framework::Utility::AsyncQueue {

class ItemWaitList : public std::enable_shared_from_this<ItemWaitList> {
  // A place in a circular list; a lone link is its own neighbour.
  struct Link {
    Link() = default;
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    bool Linked() const { return next != this; }
    void Unlink() {
      prev->next = next;
      next->prev = prev;
      prev = next = this;
    }
    void InsertBefore(Link& at) {
      prev = at.prev;
      next = &at;
      at.prev->next = this;
      at.prev = this;
    }
    // Moves every link after the head `from` to just before `at`, in order.
    static void Splice(Link& from, Link& at);

    Link* prev = this;
    Link* next = this;
  };

 public:
  // One wait for an item. The list owns none: it unlinks a waiter, then calls exactly one of its
  // ends, after which it never touches it again. A waiter destroyed while it waits just leaves.
  class Waiter : private Link {
   public:
    explicit Waiter(const IAsyncQueueItem& item) : item_(item) {}
    virtual ~Waiter() { Unlink(); }

   protected:
    const IAsyncQueueItem& Item() const { return item_; }
    virtual void Done() = 0;      // the item is done (at a frame point)
    virtual void Canceled() = 0;  // the token was cancelled first
    virtual void Dropped() = 0;   // the scheduler dropped the list's wait

   private:
    friend ItemWaitList;
    const IAsyncQueueItem& item_;
    Engine::CancellationRegistration registration_;
    bool canceledBeforeAdded_ = false;
  };

  // co_await: returns once the item is done (at once when it already is); throws
  // OperationCanceledException when the token is cancelled first.
  class Awaiter final : public Waiter {
   public:
    Awaiter(ItemWaitList& list, const IAsyncQueueItem& item, Engine::CancellationToken token)
        : Waiter(item), list_(list), token_(std::move(token)) {}
    Awaiter(const Awaiter&) = delete;
    Awaiter& operator=(const Awaiter&) = delete;

    bool await_ready();
    bool await_suspend(std::coroutine_handle<> handle);
    void await_resume() const;

   private:
    void Done() override { handle_.resume(); }
    void Canceled() override;
    void Dropped() override { handle_.destroy(); }

    ItemWaitList& list_;
    Engine::CancellationToken token_;
    std::coroutine_handle<> handle_;
    bool canceled_ = false;
  };

  ItemWaitList() = default;
  ItemWaitList(const ItemWaitList&) = delete;
  ItemWaitList& operator=(const ItemWaitList&) = delete;
  ~ItemWaitList();  // drops what still waits

  Awaiter WaitDone(const IAsyncQueueItem& item, Engine::CancellationToken token) {
    return Awaiter(*this, item, std::move(token));
  }

  // Starts the wait of a waiter whose item is not done; it ends early when `token` is cancelled.
  // False, with nothing started, when the token turned out to be cancelled already.
  bool Add(Waiter& waiter, const Engine::CancellationToken& token);

 private:
  // One scheduler wait for the next frame point, unless one is registered.
  void PollAtNextPoint();
  void Poll();
  void Drop();

  Link waiting_;
  bool polling_ = false;  // a scheduler wait for the next frame point is registered
};

}  // namespace Halvorn::Framework::Utility::AsyncQueue
