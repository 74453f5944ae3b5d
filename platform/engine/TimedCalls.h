#pragma once
// Engine-internal: timed calls by name (Component::Invoke and friends); the frame driver calls
// RunStep once a frame, after routines.
#include <string>

namespace Engine {

class Component;

class TimedCalls {
 public:
  // repeatRate < 0: once.
  static void Add(Component& owner, const std::string& name, float delay, float repeatRate);
  static void Cancel(const Component& owner);
  static void Cancel(const Component& owner, const std::string& name);
  static bool Has(const Component& owner);
  static bool Has(const Component& owner, const std::string& name);
  // Runs every call that is due (scaled time), in due order; calls scheduled in this frame wait for
  // a later one.
  static void RunStep();
  static void Clear();
};

}  // namespace Engine
