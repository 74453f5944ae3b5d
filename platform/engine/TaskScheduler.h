#pragma once
// The main-thread scheduling point of awaitable tasks. The frame driver calls RunFramePoint once a
// frame, right after components' Update: delays and frame waits that are due resume there, and
// work posted from other threads (MainThreadQueue) runs there.
namespace Engine {

class TaskScheduler {
 public:
  static void RunFramePoint();
  // Drops every pending wait and posted item without running them (tests, process end).
  static void Reset();
};

}  // namespace Engine
