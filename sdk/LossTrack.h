#pragma once
// Start-up funnel reports. Until analytics are built the reports are kept in order in memory.
#include <string>
#include <utility>
#include <vector>

namespace halvornsdk {

enum class LossReason : int {
  prepare_first_launch_begin = 0,
  prepare_first_launch_end = 1,
};

const char* LossReasonName(LossReason reason);

class LossTrack {
 public:
  static void Add(LossReason reason, const std::string& value);
  static const std::vector<std::pair<std::string, std::string>>& Reported() { return reported_; }
  static void ClearForTests() { reported_.clear(); }

 private:
  static inline std::vector<std::pair<std::string, std::string>> reported_;
};

}  // namespace halvornsdk
