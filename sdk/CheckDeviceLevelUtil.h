#pragma once
// The device's performance rating from what the engine reports of its hardware.
#include <functional>

namespace halvornsdk {

enum class DeviceLevel : int { Low = 0, Mid = 1, High = 2 };

// Graphics facts the engine reports beside SystemInfo (memory sizes in megabytes).
struct GraphicsDeviceInfo {
  static inline int graphicsDeviceVendorID = 0;
  static inline int graphicsMemorySize = 2048;
  // Whether the device samples the texture format with that engine code; default: all of them.
  static inline std::function<bool(int format)> SupportsTextureFormat;
  static bool Supports(int format) { return !SupportsTextureFormat || SupportsTextureFormat(format); }
};

class CheckDeviceLevelUtil {
 public:
  static DeviceLevel GetDevicePerformanceLevel();
};

}  // namespace halvornsdk
