#pragma once
// The priority every load request carries, from Lua down to the queue. A larger value is more
// urgent; a value outside Low..Max is treated as Low when a queue picks its FIFO.
#include <cstdint>

namespace Halvorn::Framework::Utility::AsyncQueue {

enum class LoadQueuePriority : int32_t {
  Low = 0,     // low lane: runs only while no Normal or High work runs
  Normal = 1,  // main slots
  High = 2,    // main slots, taken before any Normal work
  Max = 3,     // runs at once inside the request, outside every slot limit
};

namespace Extensions {
constexpr bool IsMax(LoadQueuePriority priority) { return priority == LoadQueuePriority::Max; }
}  // namespace Extensions

}  // namespace Halvorn::Framework::Utility::AsyncQueue
