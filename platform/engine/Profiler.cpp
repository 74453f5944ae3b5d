#include "platform/engine/Profiler.h"

#include <malloc.h>
#include <unistd.h>

#include <fstream>

namespace Engine {

namespace {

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

int64_t Profiler::GetMonoHeapSizeLong() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<int64_t>(m.arena + m.hblkhd);
}

int64_t Profiler::GetMonoUsedSizeLong() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<int64_t>(m.uordblks + m.hblkhd);
}

int64_t Profiler::GetTotalReservedMemoryLong() { return ReadStatm().size * PageBytes(); }

int64_t Profiler::GetTotalAllocatedMemoryLong() { return ReadStatm().resident * PageBytes(); }

int64_t Profiler::usedHeapSizeLong() { return GetMonoUsedSizeLong(); }

}  // namespace Engine
