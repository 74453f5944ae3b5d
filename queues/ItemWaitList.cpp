#include "queues/ItemWaitList.h"

#include <utility>

#include "platform/engine/TaskScheduler.h"

namespace Halvorn::Framework::Utility::AsyncQueue {

void ItemWaitList::Link::Splice(Link& from, Link& at) {
  if (!from.Linked()) return;
  Link* first = from.next;
  Link* last = from.prev;
  first->prev = at.prev;
  at.prev->next = first;
  last->next = &at;
  at.prev = last;
  from.prev = from.next = &from;
}

bool ItemWaitList::Awaiter::await_ready() {
  if (Item().IsDone()) return true;
  canceled_ = token_.IsCancellationRequested();
  return canceled_;
}

bool ItemWaitList::Awaiter::await_suspend(std::coroutine_handle<> handle) {
  handle_ = handle;
  if (list_.Add(*this, token_)) return true;
  canceled_ = true;
  return false;
}

void ItemWaitList::Awaiter::await_resume() const {
  if (canceled_) throw Engine::OperationCanceledException(token_);
}

void ItemWaitList::Awaiter::Canceled() {
  canceled_ = true;
  handle_.resume();
}

ItemWaitList::~ItemWaitList() { Drop(); }

bool ItemWaitList::Add(Waiter& waiter, const Engine::CancellationToken& token) {
  if (token.CanBeCanceled()) {
    // Registering on a token cancelled in the meantime runs the callback inside Register,
    // before the waiter is in the list.
    waiter.registration_ = token.Register([&waiter] {
      if (!waiter.Linked()) {
        waiter.canceledBeforeAdded_ = true;
        return;
      }
      waiter.Unlink();
      waiter.Canceled();
    });
    if (waiter.canceledBeforeAdded_) return false;
  }
  waiter.InsertBefore(waiting_);
  PollAtNextPoint();
  return true;
}

void ItemWaitList::PollAtNextPoint() {
  if (polling_) return;
  polling_ = true;
  auto self = shared_from_this();
  Engine::TaskScheduler::AddFrameWait(1, [self] { self->Poll(); }, [self] { self->Drop(); });
}

void ItemWaitList::Poll() {
  polling_ = false;
  // Waiters leave these lists by themselves when they go away while others end.
  Link tested, still;
  Link::Splice(waiting_, tested);
  while (tested.Linked()) {
    auto& waiter = static_cast<Waiter&>(*tested.next);
    waiter.Unlink();
    if (!waiter.item_.IsDone()) {
      waiter.InsertBefore(still);
      continue;
    }
    waiter.registration_.Dispose();
    waiter.Done();
  }
  // Those that began waiting while others ended come after the ones still waiting.
  Link::Splice(still, *waiting_.next);
  if (waiting_.Linked()) PollAtNextPoint();
}

void ItemWaitList::Drop() {
  polling_ = false;
  Link dropped;
  Link::Splice(waiting_, dropped);
  while (dropped.Linked()) {
    auto& waiter = static_cast<Waiter&>(*dropped.next);
    waiter.Unlink();
    waiter.registration_.Dispose();
    waiter.Dropped();
  }
}

}  // namespace Halvorn::Framework::Utility::AsyncQueue
