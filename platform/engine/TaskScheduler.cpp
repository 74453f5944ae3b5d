#include "platform/engine/TaskScheduler.h"

namespace Engine {

// Filled in with the task library.
void TaskScheduler::RunFramePoint() {}
void TaskScheduler::Reset() {}

}  // namespace Engine
