#pragma once
// The engine's memory counters, in bytes, read from the process as it runs: the native heap
// stands for the engine's garbage-collected object heap, the address space for what the engine
// reserved and the resident set for what it allocated. Any thread.
#include <cstdint>

namespace Engine {

class Profiler {
 public:
  // Size of the object heap, and its part in use.
  static int64_t GetMonoHeapSizeLong();
  static int64_t GetMonoUsedSizeLong();
  static int64_t GetTotalReservedMemoryLong();
  static int64_t GetTotalAllocatedMemoryLong();
  // Used heap as the profiler reports it.
  static int64_t usedHeapSizeLong();
  // The CPU renderer has no graphics driver: always 0.
  static int64_t GetAllocatedMemoryForGraphicsDriver() { return 0; }
};

}  // namespace Engine
