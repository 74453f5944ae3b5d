#pragma once
// The iOS twin of the local notifications. Nothing calls it on this platform and it schedules
// nothing: the date form only compares the date with the present.
#include <chrono>
#include <cstdint>
#include <string>

namespace halvornsdk {

class LocalNotificationIOS {
 public:
  static void RegisterForNotifications() {}
  static void CleanNotification() {}
  // Today at `hour`, with the current minute and second.
  static void NotificationMessage(const std::string& message, const std::string& title, int32_t hour, bool isRepeatDay);
  // Returns whether the date lies in the future (nothing is scheduled either way).
  static bool NotificationMessage(const std::string& message, const std::string& title,
                                  std::chrono::system_clock::time_point newDate, bool isRepeatDay);
};

}  // namespace halvornsdk
