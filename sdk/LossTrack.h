#pragma once
// The start-up loss funnel: each stage of the first launch and of the update flow goes to the
// game gate as a "custom_loss" event and to analytics as an event named after the stage. It keeps
// no state: how often a stage is reported is up to the callers.
#include <cstdint>
#include <string>

namespace halvornsdk {

enum class LossReason : int32_t {
  prepare_first_launch_begin = 0,
  prepare_first_launch_end = 1,
  check_update_begin = 2,
  check_update_end = 3,
  download_version_list = 4,
  download_version_list_error = 5,
  parse_version_list = 6,
  generate_download_list = 7,
  resource_decompression1_begin = 8,
  resource_decompression1_end = 9,
  resource_update_begin = 10,
  resource_update_end = 11,
  download_pre_hotupdate_version_list = 12,
  download_pre_hotupdate_version_list_error = 13,
  parse_pre_hotupdate_version_list = 14,
  generate_pre_hotupdate_download_list = 15,
  transfer_pre_hotupdate_resource_file_begin = 16,
  transfer_pre_hotupdate_resource_file_end = 17,
  pre_hot_update_resource_update_begin = 18,
  pre_hot_update_resource_update_end = 19,
  pre_resource_decompression1_begin = 20,
  resource_decompression1_30per = 21,
  resource_decompression1_60per = 22,
  pre_resource_decompression1_end = 23,
  download_pre_release_version_list = 24,
  parse_pre_release_version_list = 25,
  generate_pre_release_download_list = 26,
  pre_release_resource_update_begin = 27,
  pre_release_resource_update_end = 28,
  transfer_pre_release_resource_begin = 29,
  transfer_pre_release_resource_end = 30,
};

inline constexpr int32_t kLossReasonCount = 31;

// The member's name, which is the reported stage name; "" for a value outside the enumeration.
const char* LossReasonName(LossReason reason);

class LossTrack {
 public:
  static void Add(LossReason reason, const std::string& value);
  static void Add(const std::string& reason, const std::string& value);
  // A server report only.
  static void AddEvent(const std::string& category, const std::string& stepId, const std::string& stepValue);
};

void RegisterLossTrackLua();

}  // namespace halvornsdk
