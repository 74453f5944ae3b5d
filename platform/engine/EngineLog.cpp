/*
 * Hands each message to an optional sink and to listeners kept by id, all in one process-wide
 * state behind a mutex. Write copies the targets under that mutex and calls them after releasing
 * it, on the thread that logged. LogCapture is one such listener, storing entries behind a mutex
 * of its own.
 */
#include "platform/engine/EngineLog.h"

#include <map>

namespace Engine {

namespace {
struct LogState {
  std::mutex mutex;
  std::map<int, EngineLog::Listener> listeners;
  EngineLog::Listener sink;
  // Ids count up from 1 and are not reused after a removal, so a stale id erases nothing.
  int nextId = 1;
};
LogState& State() {
  static LogState* state = new LogState;  // never destroyed: logging may happen during exit
  return *state;
}
}  // namespace

void EngineLog::Write(LogType type, const std::string& message, const std::string& stackTrace) {
  auto& s = State();
  // Copy out under the lock so a listener may log or unsubscribe without deadlocking.
  std::vector<Listener> targets;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.sink) targets.push_back(s.sink);
    for (auto& [id, l] : s.listeners) targets.push_back(l);
  }
  // The sink runs first, then the listeners by ascending id, which is the order they were added.
  for (auto& t : targets) t(message, stackTrace, type);
}

int EngineLog::AddThreadedListener(Listener listener) {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  int id = s.nextId++;
  s.listeners.emplace(id, std::move(listener));
  return id;
}

void EngineLog::RemoveThreadedListener(int id) {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.listeners.erase(id);
}

void EngineLog::SetSink(Listener sink) {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.sink = std::move(sink);
}

LogCapture::LogCapture() {
  // The lambda keeps this object's address, so the capture must not move while it is registered.
  id_ = EngineLog::AddThreadedListener([this](const std::string& c, const std::string& st, LogType t) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back({t, c, st});
  });
}

LogCapture::~LogCapture() { EngineLog::RemoveThreadedListener(id_); }

std::vector<LogCapture::Entry> LogCapture::Entries() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_;
}

int LogCapture::Count(const std::string& text) const {
  std::lock_guard<std::mutex> lock(mutex_);
  int n = 0;
  // Adds 0 or 1 per message: text that occurs twice in one message counts once.
  for (auto& e : entries_) n += e.message.find(text) != std::string::npos;
  return n;
}

int LogCapture::Count(const std::string& text, LogType type) const {
  std::lock_guard<std::mutex> lock(mutex_);
  int n = 0;
  for (auto& e : entries_) n += e.type == type && e.message.find(text) != std::string::npos;
  return n;
}

void LogCapture::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.clear();
}

}  // namespace Engine
