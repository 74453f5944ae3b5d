#include "sdk/LossTrack.h"

namespace halvornsdk {

const char* LossReasonName(LossReason reason) {
  switch (reason) {
    case LossReason::prepare_first_launch_begin: return "prepare_first_launch_begin";
    case LossReason::prepare_first_launch_end: return "prepare_first_launch_end";
  }
  return "unknown";
}

void LossTrack::Add(LossReason reason, const std::string& value) {
  reported_.emplace_back(LossReasonName(reason), value);
}

}  // namespace halvornsdk
