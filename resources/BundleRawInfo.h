#pragma once
// The source of a bundle request on the load queues: which bundle, where its file lies on the
// device and at which byte offset its data begins. A small value, copied into the work item.
#include <any>
#include <cstdint>
#include <optional>
#include <string>

#include "queues/IQueueItemSource.h"

namespace Halvorn::Framework::ResAssets::LoadHelper {

class BundleRawInfo : public Utility::AsyncQueue::IQueueItemSource {
 public:
  BundleRawInfo() = default;
  // The offset comes from the bundle name (Util::Offset), the same for every build of the name.
  BundleRawInfo(std::string bundleName, std::string bundlePath, std::optional<std::string> devicePath, bool isDynamic);

  // The sharing key of the bundle queues.
  std::string SourcePath() const override { return BundleName; }
  std::any OtherArgs() const override { return {}; }

  // Relative to the bundle folder; on-demand bundles begin with "dynamicres/".
  std::string BundleName;
  // The asset path or folder through which the bundle was found (informative).
  std::string BundlePath;
  // The file to read (and, for a download, to write); none when the bundle is nowhere.
  std::optional<std::string> DevicePath;
  uint64_t BundleOffset = 0;
  bool IsDynamic = false;
};

}  // namespace Halvorn::Framework::ResAssets::LoadHelper
