#pragma once
// Awaitables as Lua sees them. An Engine::Task<T> handed to Lua becomes a task object
// ("Engine.Task") with
//   task.IsCompleted        done in any way (succeeded, faulted, cancelled)
//   task:GetResult()        the result (nothing for Task<void>); raises the task's error, and
//                           an error while the task is pending
//   task:ContinueWith(fn)   fn(task) runs on the main thread once the task is done (at once
//                           when it is); an error in fn goes to the tasks' unobserved sink
// Engine.Task.Delay(ms[, ignoreTimeScale]), Engine.Task.DelayFrame(n) and Engine.Task.Yield()
// make the engine's waits, which complete at the frame point;
// and the global await(task) suspends the calling coroutine until the task is done, then
// returns its result or raises its error. await must run inside a coroutine; a coroutine
// suspended in await that other code resumes gets an error. An error that ends a coroutine
// resumed by a task goes to the unobserved sink with the coroutine's traceback. Nothing runs for
// a coroutine whose environment was disposed meanwhile.
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Task.h"
#include "platform/lua/Stack.h"

namespace Lua {

class TaskObject {
 public:
  virtual ~TaskObject() = default;
  virtual bool IsCompleted() const = 0;
  // Pushes the result and returns how many values; rethrows the task's exception.
  virtual int PushResult(lua_State* L) const = 0;
  // fn runs on the main thread once the task is done.
  virtual void ContinueWith(std::function<void()> fn) const = 0;
};

template <class T>
class TaskObjectOf : public TaskObject {
 public:
  explicit TaskObjectOf(Engine::Task<T> task) : task_(std::move(task)) {}
  bool IsCompleted() const override { return task_.IsCompleted(); }
  int PushResult(lua_State* L) const override {
    if constexpr (std::is_void_v<T>) {
      task_.GetResult();
      return 0;
    } else {
      detail::PushArg(L, task_.GetResult());
      return 1;
    }
  }
  void ContinueWith(std::function<void()> fn) const override { task_.ContinueWith(std::move(fn)); }
  const Engine::Task<T>& Task() const { return task_; }

 private:
  Engine::Task<T> task_;
};

namespace detail {
// Registers the task object class and await (once; every State does it).
void RegisterTaskObject();
}  // namespace detail

template <class T>
struct Stack<Engine::Task<T>> {
  static void Push(lua_State* L, const Engine::Task<T>& task) {
    Stack<std::shared_ptr<TaskObject>>::Push(L, std::make_shared<TaskObjectOf<T>>(task));
  }
  static bool Is(lua_State* L, int i) { return Of(L, i) != nullptr; }
  static Engine::Task<T> Check(lua_State* L, int i) {
    const auto* t = Of(L, i);
    if (!t) detail::TypeError(L, i, Name());
    return t->Task();
  }
  static std::string Name() { return "Engine.Task"; }

 private:
  static const TaskObjectOf<T>* Of(lua_State* L, int i) {
    if (!Stack<TaskObject*>::Is(L, i)) return nullptr;
    return dynamic_cast<const TaskObjectOf<T>*>(Stack<TaskObject*>::Check(L, i));
  }
};

}  // namespace Lua
