#include "platform/engine/Profiler.h"

#include <malloc.h>
#include <unistd.h>

#include <fstream>

// gcc names its sanitizers by macros, clang by __has_feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define HALVORN_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(HALVORN_SANITIZED)
// From the sanitizer runtime (its header does not come with every compiler).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
extern "C" size_t __sanitizer_get_heap_size();
#define HALVORN_SANITIZER_HEAP 1
#endif

namespace Engine {

namespace {

// The heap's size and its part in use. A sanitizer build allocates through the sanitizer's own
// heap, which the C library's counters do not see.
struct Heap {
  int64_t size = 0, used = 0;
};

Heap ReadHeap() {
#ifdef HALVORN_SANITIZER_HEAP
  return {static_cast<int64_t>(__sanitizer_get_heap_size()), static_cast<int64_t>(__sanitizer_get_current_allocated_bytes())};
#else
  const struct mallinfo2 m = mallinfo2();
  return {static_cast<int64_t>(m.arena + m.hblkhd), static_cast<int64_t>(m.uordblks + m.hblkhd)};
#endif
}

// Address-space and resident sizes of the process, in pages; 0 when they cannot be read.
struct Pages {
  int64_t size = 0, resident = 0;
};

Pages ReadStatm() {
  Pages p;
  std::ifstream statm("/proc/self/statm");
  statm >> p.size >> p.resident;
  return statm ? p : Pages{};
}

int64_t PageBytes() { return static_cast<int64_t>(sysconf(_SC_PAGESIZE)); }

}  // namespace

int64_t Profiler::GetMonoHeapSizeLong() { return ReadHeap().size; }

int64_t Profiler::GetMonoUsedSizeLong() { return ReadHeap().used; }

int64_t Profiler::GetTotalReservedMemoryLong() { return ReadStatm().size * PageBytes(); }

int64_t Profiler::GetTotalAllocatedMemoryLong() { return ReadStatm().resident * PageBytes(); }

int64_t Profiler::usedHeapSizeLong() { return GetMonoUsedSizeLong(); }

}  // namespace Engine
