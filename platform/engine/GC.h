#pragma once
// The engine's garbage collector, over the native heap: a collection hands the heap's free
// memory back to the system. Any thread.
#include <cstdint>

namespace Engine {

class GC {
 public:
  // Bytes the heap counts as allocated; a collection first when forceFullCollection.
  static int64_t GetTotalMemory(bool forceFullCollection);
  // A full collection.
  static void Collect();
  // Collections so far.
  static int CollectionCount();
};

}  // namespace Engine
