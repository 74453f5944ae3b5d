/*
 * Turns an hour of the current local day into a time point, and tells whether a time point is
 * still ahead.
 */
#include "sdk/LocalNotificationIOS.h"

#include <ctime>

namespace halvornsdk {

void LocalNotificationIOS::NotificationMessage(const std::string& message, const std::string& title, int32_t hour,
                                               bool isRepeatDay) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  local.tm_hour = hour;
  // Lets mktime work out whether daylight saving applies at the new hour, which can differ from
  // now on a changeover day.
  local.tm_isdst = -1;
  const auto newDate = std::chrono::system_clock::from_time_t(std::mktime(&local));
  NotificationMessage(message, title, newDate, isRepeatDay);
}

bool LocalNotificationIOS::NotificationMessage(const std::string&, const std::string&,
                                               std::chrono::system_clock::time_point newDate, bool) {
  return newDate > std::chrono::system_clock::now();
}

}  // namespace halvornsdk
