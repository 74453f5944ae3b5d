#include "queues/ItemWaitList.h"

#include <utility>

#include "platform/engine/TaskScheduler.h"

namespace Halvorn::Framework::Utility::AsyncQueue {

ItemWaitList::Awaiter::~Awaiter() {
  // The waiting coroutine was destroyed without being resumed: forget it.
  if (node_ && node_->handle) {
    node_->handle = nullptr;
    node_->registration.Dispose();
  }
}

bool ItemWaitList::Awaiter::await_ready() {
  if (item_.IsDone()) return true;
  canceled_ = token_.IsCancellationRequested();
  return canceled_;
}

void ItemWaitList::Awaiter::await_suspend(std::coroutine_handle<> handle) {
  node_ = std::make_shared<Node>();
  node_->item = &item_;
  node_->handle = handle;
  auto node = node_;  // the callback below may resume (and end) this coroutine at once
  list_.Add(std::shared_ptr<Node>(node));
  if (token_.CanBeCanceled()) {
    node->registration = token_.Register([node] {
      if (!node->handle) return;
      node->canceled = true;
      std::exchange(node->handle, nullptr).resume();
    });
  }
}

void ItemWaitList::Awaiter::await_resume() const {
  if (canceled_ || (node_ && node_->canceled)) throw Engine::OperationCanceledException(token_);
}

void ItemWaitList::Add(std::shared_ptr<Node>&& node) {
  waiting_.push_back(std::move(node));
  if (polling_) return;
  polling_ = true;
  auto self = shared_from_this();
  Engine::TaskScheduler::AddFrameWait(1, [self] { self->Poll(); }, [self] { self->Drop(); });
}

void ItemWaitList::Poll() {
  polling_ = false;
  auto tested = std::move(waiting_);
  waiting_.clear();
  std::vector<std::shared_ptr<Node>> still;
  for (auto& node : tested) {
    if (!node->handle) continue;  // cancelled or gone
    if (!node->item->IsDone()) {
      still.push_back(node);
      continue;
    }
    node->registration.Dispose();
    std::exchange(node->handle, nullptr).resume();
  }
  if (still.empty() && waiting_.empty()) return;
  // Those that began waiting while others resumed come after the ones still waiting.
  still.insert(still.end(), waiting_.begin(), waiting_.end());
  waiting_.clear();
  for (auto& node : still) Add(std::move(node));
}

void ItemWaitList::Drop() {
  polling_ = false;
  auto dropped = std::move(waiting_);
  waiting_.clear();
  for (auto& node : dropped) {
    if (!node->handle) continue;
    node->registration.Dispose();
    std::exchange(node->handle, nullptr).destroy();
  }
}

}  // namespace Halvorn::Framework::Utility::AsyncQueue
