/*
 * Hands out rising instance IDs atomically and keeps the control block pointing at the live
 * object.
 */
#include "platform/engine/Object.h"

#include <atomic>

namespace Engine {

namespace {
std::atomic<int64_t> g_nextId{1};
}

Object::Object() : id_(g_nextId++), control_(std::make_shared<detail::ObjectControl>()) {
  control_->object = this;
}

Object::~Object() { control_->object = nullptr; }

}  // namespace Engine
