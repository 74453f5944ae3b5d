#pragma once
// The engine's asset housekeeping. Assets here are shared objects that go away with their last
// holder, so nothing unreferenced stays loaded: an unload request has nothing left to free and
// is only counted. Main thread only.
namespace Engine {

class Resources {
 public:
  static void UnloadUnusedAssets() { ++unloadRequests_; }
  static int UnloadRequestCount() { return unloadRequests_; }

 private:
  static inline int unloadRequests_ = 0;
};

}  // namespace Engine
