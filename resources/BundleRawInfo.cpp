/*
 * Fills a bundle request and derives its byte offset from the name.
 */
#include "resources/BundleRawInfo.h"

#include "core/Util.h"

namespace Halvorn::Framework::ResAssets::LoadHelper {

// BundleName is declared before BundleOffset and so is initialised first; the offset reads the
// member, since the parameter has been moved from.
BundleRawInfo::BundleRawInfo(std::string bundleName, std::string bundlePath, std::optional<std::string> devicePath,
                             bool isDynamic)
    : BundleName(std::move(bundleName)), BundlePath(std::move(bundlePath)), DevicePath(std::move(devicePath)),
      BundleOffset(static_cast<uint64_t>(Util::Offset(BundleName))), IsDynamic(isDynamic) {}

}  // namespace Halvorn::Framework::ResAssets::LoadHelper
