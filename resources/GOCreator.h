#pragma once
// Makes one scene object from a handle's template on the scene-object creation queue, holding a
// reference on the template's bundle while it instantiates. Every creation request has its own
// creator; an asynchronous request is carried out inside Init, so it never waits in the queue.
// The new object belongs to the requester. Main thread only.
#include <any>
#include <string>

#include "platform/engine/GameObject.h"
#include "queues/IAsyncQueueItem.h"
#include "resources/AssetRawInfo.h"

namespace Halvorn::Framework::ResAssets::LoadHelper {

class GOCreator : public Utility::AsyncQueue::IAsyncQueueItem {
 public:
  using LoadQueuePriority = Utility::AsyncQueue::LoadQueuePriority;
  using QueueItemState = Utility::AsyncQueue::QueueItemState;

  LoadQueuePriority Priority() const override { return priority_; }
  void SetPriority(LoadQueuePriority priority) override { priority_ = priority; }
  QueueItemState State() const override { return state_; }
  void SetState(QueueItemState state) override { state_ = state; }
  std::string ItemName() const override { return _sourceInfo.SourcePath(); }
  bool IsAsync() const override { return isAsync_; }
  void SetIsAsync(bool isAsync) override { isAsync_ = isAsync; }
  // The new object as Engine::Ref<Engine::GameObject>; empty without one.
  std::any GetResult() const override;

  // The source must be an AssetRawInfo (std::bad_cast otherwise); the token is not kept.
  void Init(const Utility::AsyncQueue::IQueueItemSource& source, Engine::CancellationToken cancelToken,
            LoadQueuePriority priority, bool isAsync, const std::type_info& resultType) override;
  Engine::Task<bool> BeginProcess(Engine::TimeoutController& timeoutController) override;
  void Touch(bool, LoadQueuePriority) override {}

  // Checks the template and its bundle record, then instantiates under a bundle reference that
  // is always given back.
  void LoadSync();

 private:
  LoadQueuePriority priority_ = LoadQueuePriority::Normal;
  QueueItemState state_ = QueueItemState::InQueue;
  bool isAsync_ = true;
  AssetRawInfo _sourceInfo;
  Engine::Ref<Engine::GameObject> _go;
};

}  // namespace Halvorn::Framework::ResAssets::LoadHelper
