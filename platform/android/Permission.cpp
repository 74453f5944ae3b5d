/*
 * Fixes the answer when the request is made, then delivers it through the main-thread queue.
 */
#include "platform/android/Permission.h"

#include "platform/engine/MainThreadQueue.h"

namespace Android {

void Permission::RequestUserPermission(const std::string& permission, std::function<void(int32_t)> answer) {
  auto it = answers_.find(permission);
  const int32_t result = it == answers_.end() ? 0 : it->second;
  Engine::MainThreadQueue::Post([permission, result, answer = std::move(answer)] {
    // Stored before the callback runs, so a query made inside it already sees the grant.
    if (result == 0) granted_.insert(permission);
    if (answer) answer(result);
  });
}

}  // namespace Android
