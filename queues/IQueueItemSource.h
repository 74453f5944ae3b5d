#pragma once
#include <any>
#include <string>

namespace Halvorn::Framework::Utility::AsyncQueue {

// What one request is about, handed from the caller through the queue to the item. Sources are
// small value records; an item copies what it needs inside Init (the queue keeps no reference).
class IQueueItemSource {
 public:
  virtual ~IQueueItemSource() = default;
  // The path that names the work; with the requested result type the sharing key of
  // AsyncUniqueQueue.
  virtual std::string SourcePath() const = 0;
  // Extra arguments only the item interprets; empty for none.
  virtual std::any OtherArgs() const = 0;
};

}  // namespace Halvorn::Framework::Utility::AsyncQueue
