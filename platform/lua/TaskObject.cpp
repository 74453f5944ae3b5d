#include "platform/lua/TaskObject.h"

#include <stdexcept>

#include "platform/lua/Class.h"

namespace Lua::detail {
namespace {

char kResumeToken;  // passed by our resume, so await tells it from any other

// A suspended await; lives on the awaiting coroutine's stack.
struct AwaitWait {
  bool pending = true;
};

// Pushes the result of the task at 1; run through RunCallable, its exception is a Lua error.
struct PushTaskResult : Callable {
  PushTaskResult() {
    invoke = [](lua_State* L, const Callable*) { return Stack<TaskObject*>::Check(L, 1)->PushResult(L); };
  }
};
const PushTaskResult kPushTaskResult;

// Stack: task, wait, and the resume arguments.
int AwaitContinue(lua_State* L, int, lua_KContext) {
  auto* wait = static_cast<AwaitWait*>(lua_touserdata(L, 2));
  if (lua_gettop(L) != 3 || lua_touserdata(L, 3) != &kResumeToken) {
    wait->pending = false;
    return luaL_error(L, "a coroutine waiting in await was resumed before its task completed");
  }
  return RunCallable(L, &kPushTaskResult);
}

// Resumes `co` (suspended in await) from a task continuation.
void Resume(lua_State* main, lua_State* co) {
  CallScope scope(CoreOf(main));
  lua_pushlightuserdata(co, &kResumeToken);
  int results = 0;
  const int status = lua_resume(co, main, 1, &results);
  if (status == LUA_OK || status == LUA_YIELD) {
    lua_pop(co, results);
    return;
  }
  const char* message = lua_tostring(co, -1);
  luaL_traceback(main, co, message ? message : "(error object is not a string)", 0);
  std::string text = lua_tostring(main, -1);
  lua_pop(main, 1);
  lua_resetthread(co);
  throw Error(text);
}

int Await(lua_State* L) {
  const std::shared_ptr<TaskObject> task = Stack<std::shared_ptr<TaskObject>>::Check(L, 1);
  if (!task) TypeError(L, 1, "Engine.Task");
  if (task->IsCompleted()) return task->PushResult(L);
  if (!lua_isyieldable(L)) return luaL_error(L, "await must be called inside a coroutine");
  lua_settop(L, 1);
  new (lua_newuserdatauv(L, sizeof(AwaitWait), 0)) AwaitWait();
  Ref wait(L, 2);
  lua_pushthread(L);
  Ref thread(L, -1);
  lua_pop(L, 1);
  task->ContinueWith([wait, thread] {
    if (!thread.IsAlive()) return;  // the environment was disposed
    lua_State* main = thread.L();
    wait.Push(main);
    auto* w = static_cast<AwaitWait*>(lua_touserdata(main, -1));
    thread.Push(main);
    lua_State* co = lua_tothread(main, -1);
    lua_pop(main, 2);
    if (!w->pending || lua_status(co) != LUA_YIELD) return;
    w->pending = false;
    Resume(main, co);
  });
  return lua_yieldk(L, 0, 0, AwaitContinue);
}

}  // namespace

void RegisterTaskObject() {
  Class<TaskObject>("Engine.Task")
      .Property("IsCompleted", [](const TaskObject& t) { return t.IsCompleted(); })
      .Method("GetResult",
              [](const TaskObject& t, lua_State* L) -> Pushed {
                if (!t.IsCompleted()) throw std::logic_error("the task is not completed yet (await it)");
                return {t.PushResult(L)};
              })
      .Method("ContinueWith", [](std::shared_ptr<TaskObject> t, Function fn) {
        if (!t) throw std::invalid_argument("ContinueWith needs a task");
        t->ContinueWith([t, fn] {
          if (fn.IsAlive()) fn.Call<void>(t);
        });
      })
      // The engine's waits, resuming at the frame point: milliseconds of scaled (or, with
      // ignoreTimeScale, unscaled) game time, frames, or the next frame.
      .StaticMethod(
          "Delay",
          [](int milliseconds, bool ignoreTimeScale) {
            return Engine::Delay(milliseconds,
                                 ignoreTimeScale ? Engine::DelayType::UnscaledDeltaTime : Engine::DelayType::DeltaTime);
          },
          Defaults(false))
      .StaticMethod("DelayFrame", [](int frames) { return Engine::DelayFrame(frames); })
      .StaticMethod("Yield", [] { return Engine::Yield(); });
  Namespace("").Function("await", &Await);
}

}  // namespace Lua::detail
