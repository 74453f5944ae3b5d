/*
 * Reports heap use from the Profiler and collects through glibc's malloc_trim; the atomic counter
 * grows on each collection, whether or not memory was given back.
 */
#include "platform/engine/GC.h"

#include <malloc.h>

#include <atomic>

#include "platform/engine/Profiler.h"

namespace Engine {

namespace {
std::atomic<int> collections{0};
}  // namespace

int64_t GC::GetTotalMemory(bool forceFullCollection) {
  if (forceFullCollection) Collect();
  return Profiler::GetMonoUsedSizeLong();
}

void GC::Collect() {
  malloc_trim(0);
  ++collections;
}

int GC::CollectionCount() { return collections.load(); }

}  // namespace Engine
