// The Lua surface of Log: Halvorn.Log (every public member but Check and the Assert family),
// Halvorn.LogLevel and Halvorn.StackFrame.
//
// Extra Lua values after a message text are its format arguments: nil, booleans, integers,
// floats and strings as themselves, anything else as Lua's tostring text. Error places are the
// calling Lua function's "source:line". Lua subscribers (AddLogCallback, LogErrorEvent) are
// only ever called on the main thread: a message logged on another thread reaches them from the
// main-thread queue at the next frame point.
#include <lua.hpp>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <mutex>
#include <string>
#include <vector>

#include "core/Log.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/lua/Class.h"

namespace Halvorn {

namespace {

FormatArg ArgAt(lua_State* L, int i) {
  switch (lua_type(L, i)) {
    case LUA_TNONE:
    case LUA_TNIL:
      return {};
    case LUA_TBOOLEAN:
      return bool(lua_toboolean(L, i));
    case LUA_TNUMBER:
      if (lua_isinteger(L, i)) return int64_t(lua_tointeger(L, i));
      return double(lua_tonumber(L, i));
    default: {
      size_t n = 0;
      const char* s = luaL_tolstring(L, i, &n);  // strings as they are, others as tostring
      std::string text(s, n);
      lua_pop(L, 1);
      return text;
    }
  }
}

std::string TextAt(lua_State* L, int i) { return ArgAt(L, i).ToString(); }

// Values from `first` to the top of the stack.
std::vector<FormatArg> ArgsFrom(lua_State* L, int first) {
  std::vector<FormatArg> args;
  for (int i = first; i <= lua_gettop(L); i++) args.push_back(ArgAt(L, i));
  return args;
}

// The Lua frame at `level` (0: the running C function, 1: its caller), clamped to the outermost.
StackFrame FrameAt(lua_State* L, int level) {
  lua_Debug ar;
  level = std::max(level, 0);
  while (level > 0 && !lua_getstack(L, level, &ar)) level--;
  if (!lua_getstack(L, level, &ar)) return {"[C]", 0, "?"};
  lua_getinfo(L, "Sln", &ar);
  std::string method = ar.name ? ar.name : (std::string_view(ar.what) == "main" ? "main chunk" : "?");
  return {ar.short_src, ar.currentline, method};
}

template <LogLevel Level>
int LogAt(lua_State* L) {
  if (Level < Log::LogLevel) return 0;  // before converting the arguments
  std::vector<FormatArg> args = ArgsFrom(L, 2);
  Log::DoLog(TextAt(L, 1), args, Level);
  return 0;
}

int ErrorEntry(lua_State* L) {
  std::vector<FormatArg> args = ArgsFrom(L, 2);
  std::string text = TextAt(L, 1);
  Log::LogErrorWithStack(args.empty() ? text : Log::Format(text, args), FrameAt(L, 1));
  return 0;
}

int ConsoleEntry(lua_State* L) {
  std::vector<FormatArg> args = ArgsFrom(L, 2);
  Log::LogConsole_MultiThread("{0}", args.empty() ? TextAt(L, 1) : Log::Format(TextAt(L, 1), args));
  return 0;
}

// Logs(array) or Logs(a, b, ...): a plain table argument is the array.
int LogsEntry(lua_State* L) {
  std::vector<FormatArg> items;
  if (lua_gettop(L) == 1 && lua_type(L, 1) == LUA_TTABLE && !lua_getmetatable(L, 1)) {
    lua_Integer n = luaL_len(L, 1);
    for (lua_Integer i = 1; i <= n; i++) {
      lua_geti(L, 1, i);
      items.push_back(ArgAt(L, -1));
      lua_pop(L, 1);
    }
  } else {
    items = ArgsFrom(L, 1);
  }
  Log::Logs(items);
  return 0;
}

// An error value caught by pcall: its text is the exception's message.
// As the C++ form: the message, " , " and the stack trace, here the Lua traceback of the caller.
int ExceptionEntry(lua_State* L) {
  std::string text = "Exception: " + TextAt(L, 1) + " , ";
  luaL_traceback(L, L, nullptr, 1);
  size_t length = 0;
  const char* trace = lua_tolstring(L, -1, &length);
  text.append(trace ? trace : "", trace ? length : 0);
  lua_pop(L, 1);
  Log::LogErrorWithStack(text, FrameAt(L, 1));
  return 0;
}

// Lua functions subscribed to a C++ event. The table of functions is touched on the main thread
// only; the C++ handler carries just a key, so it may run on any thread.
template <class... A>
class LuaSubscribers {
 public:
  using Handler = std::function<void(const A&...)>;
  LuaSubscribers(std::function<int(Handler)> add, std::function<void(int)> remove)
      : add_(std::move(add)), remove_(std::move(remove)) {}

  void Add(const Lua::Function& fn) {
    if (fn.IsNil()) throw std::runtime_error("a function is required");
    Prune();
    int key = nextKey_++;
    int id = add_([this, key](const A&... args) { Deliver(key, args...); });
    entries_.emplace(key, Entry{fn, id});
  }
  // Removes the most recent subscription of `fn`.
  void Remove(const Lua::Function& fn) {
    Prune();
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
      if (it->second.fn == fn) {
        remove_(it->second.id);
        entries_.erase(std::next(it).base());
        return;
      }
    }
  }

 private:
  struct Entry {
    Lua::Function fn;
    int id;
  };

  void Deliver(int key, const A&... args) {
    if (Engine::MainThreadQueue::IsMainThread())
      Call(key, args...);
    else
      Engine::MainThreadQueue::Post([this, key, args...] { Call(key, args...); });
  }

  void Call(int key, const A&... args) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return;  // removed meanwhile
    if (!it->second.fn.IsAlive()) {
      Drop(it);  // its environment was disposed (a restart)
      return;
    }
    Lua::Function fn = it->second.fn;  // the call may unsubscribe itself
    try {
      fn.Call<void>(args...);
    } catch (const std::exception& e) {
      // Not through the log: a failing log subscriber would be called for its own failure.
      LogFailure(std::string("Lua log subscriber failed: ") + e.what());
    }
  }

  void Drop(typename std::map<int, Entry>::iterator it) {
    remove_(it->second.id);
    entries_.erase(it);
  }

  void Prune() {
    for (auto it = entries_.begin(); it != entries_.end();) {
      auto next = std::next(it);
      if (!it->second.fn.IsAlive()) Drop(it);
      it = next;
    }
  }

  std::function<int(Handler)> add_;
  std::function<void(int)> remove_;
  std::map<int, Entry> entries_;
  int nextKey_ = 1;
};

// The subscriber sets live for the process (logging may happen during exit).
auto& StreamSubscribers() {
  static auto* s = new LuaSubscribers<std::string, std::string, LogLevel>(
      [](auto h) { return Log::AddLogCallback(std::move(h)); }, [](int id) { Log::RemoveLogCallback(id); });
  return *s;
}

auto& ErrorSubscribers() {
  static auto* s = new LuaSubscribers<std::string>([](auto h) { return Log::LogErrorEvent.Add(std::move(h)); },
                                                   [](int id) { Log::LogErrorEvent.Remove(id); });
  return *s;
}

void SetLevel(int level) {
  if (level < int(LogLevel::All) || level > int(LogLevel::Error))
    throw std::runtime_error("LogLevel must be 0 (All) to 5 (Error), got " + std::to_string(level));
  Log::LogLevel = static_cast<LogLevel>(level);
}

}  // namespace

void RegisterLogLua() {
  static std::once_flag once;
  std::call_once(once, [] {
    Lua::Enum<LogLevel>("Halvorn.LogLevel", {{"All", 0}, {"Trace", 1}, {"Debug", 2}, {"Info", 3},
                                            {"Warning", 4}, {"Error", 5}});
    Lua::Class<StackFrame>("Halvorn.StackFrame")
        .Field("file", &StackFrame::file)
        .Field("line", &StackFrame::line)
        .Field("method", &StackFrame::method);

    Lua::Namespace("Halvorn.Log")
        .Property("LogLevel", [] { return int(Log::LogLevel.load()); }, &SetLevel)
        .Property("IsInEditor", [] { return Log::IsInEditor.load(); })
        .Property("IsLogFile", [] { return Log::IsLogFile(); }, [](bool on) { Log::IsLogFile(on); })
        .Function("Trace", &LogAt<LogLevel::Trace>)
        .Function("Debug", &LogAt<LogLevel::Debug>)
        .Function("Info", &LogAt<LogLevel::Info>)
        .Function("Warning", &LogAt<LogLevel::Warning>)
        .Function("LogWarning", &LogAt<LogLevel::Warning>)
        .Function("Error", &ErrorEntry)
        .Function("LogError", &ErrorEntry)
        .Function("Logs", &LogsEntry)
        .Function("LogException", &ExceptionEntry)
        .Function("LogConsole_MultiThread", &ConsoleEntry)
        .Function(
            "LogErrorWithStack",
            [](lua_State* L, const std::string& err, int stack) { Log::LogErrorWithStack(err, FrameAt(L, stack)); },
            Lua::Defaults(1))
        .Function("GetTopStack", [](lua_State* L, int stack) { return FrameAt(L, stack); }, Lua::Defaults(1))
        .Function("AddLogCallback", [](const Lua::Function& fn) { StreamSubscribers().Add(fn); })
        .Function("RemoveLogCallback", [](const Lua::Function& fn) { StreamSubscribers().Remove(fn); })
        .Function("LogErrorEvent",
                  [](const std::string& op, const Lua::Function& fn) {
                    if (op == "+")
                      ErrorSubscribers().Add(fn);
                    else if (op == "-")
                      ErrorSubscribers().Remove(fn);
                    else
                      throw std::runtime_error("LogErrorEvent: '+' adds, '-' removes, got '" + op + "'");
                  })
        .Function("LogFileCallbackHandler",
                  [](const std::string& condition, const std::string& stacktrace, LogLevel type) {
                    Log::LogFileCallbackHandler(condition, stacktrace, type);
                  })
        .Function("LogToFile", [](const std::string& msg, bool append) { Log::LogToFile(msg, append); },
                  Lua::Defaults(true))
        .Function("HasLogFile", [] { return Log::HasLogFile(); })
        .Function("GetLogPath", [] { return Log::GetLogPath(); });
  });
}

}  // namespace Halvorn
