/*
 * Rates the device by elimination: graphics vendor and processor count can settle on Low at once,
 * then graphics memory and system memory decide together.
 */
#include "sdk/CheckDeviceLevelUtil.h"

#include <string>

#include "platform/engine/Application.h"
#include "sdk/InitSdk.h"

namespace halvornsdk {

DeviceLevel CheckDeviceLevelUtil::GetDevicePerformanceLevel() {
  if (GraphicsDeviceInfo::graphicsDeviceVendorID == 0x8086) return DeviceLevel::Low;  // integrated graphics
  InitSdk::DebugLog("CPU核心数:" + std::to_string(Engine::SystemInfo::processorCount));
  if (Engine::SystemInfo::processorCount <= 4) return DeviceLevel::Low;
  const int gpu = GraphicsDeviceInfo::graphicsMemorySize;
  const int ram = Engine::SystemInfo::systemMemorySize;
  InitSdk::DebugLog("显存:" + std::to_string(gpu));
  InitSdk::DebugLog("内存:" + std::to_string(ram));
  // Below 6000 graphics memory High is out of reach: 3000 with 16000 of RAM is Mid, 1500 is Low
  // whatever the RAM. From 6000 up, RAM alone decides.
  if (gpu < 6000) return gpu >= 2000 && ram >= 4000 ? DeviceLevel::Mid : DeviceLevel::Low;
  if (ram >= 8000) return DeviceLevel::High;
  return ram >= 4000 ? DeviceLevel::Mid : DeviceLevel::Low;
}

}  // namespace halvornsdk
