/*
 * Turns a start-up stage into its text name and hands it to InitSdk for reporting. The enum form
 * of Add looks the name up and calls the string form, which sends two reports, one through
 * TrackGameEvent and one through AFTrackGameEvent. AddEvent sends only the first kind and lets the
 * caller choose the category.
 */
#include "sdk/LossTrack.h"

#include "sdk/InitSdk.h"

namespace halvornsdk {

const char* LossReasonName(LossReason reason) {
  // There is no default case, so compilers can warn when a member has no case of its own. A new
  // stage needs a case here, an entry in the Lua list of LossReason and a higher kLossReasonCount.
  switch (reason) {
    case LossReason::prepare_first_launch_begin: return "prepare_first_launch_begin";
    case LossReason::prepare_first_launch_end: return "prepare_first_launch_end";
    case LossReason::check_update_begin: return "check_update_begin";
    case LossReason::check_update_end: return "check_update_end";
    case LossReason::download_version_list: return "download_version_list";
    case LossReason::download_version_list_error: return "download_version_list_error";
    case LossReason::parse_version_list: return "parse_version_list";
    case LossReason::generate_download_list: return "generate_download_list";
    case LossReason::resource_decompression1_begin: return "resource_decompression1_begin";
    case LossReason::resource_decompression1_end: return "resource_decompression1_end";
    case LossReason::resource_update_begin: return "resource_update_begin";
    case LossReason::resource_update_end: return "resource_update_end";
    case LossReason::download_pre_hotupdate_version_list: return "download_pre_hotupdate_version_list";
    case LossReason::download_pre_hotupdate_version_list_error: return "download_pre_hotupdate_version_list_error";
    case LossReason::parse_pre_hotupdate_version_list: return "parse_pre_hotupdate_version_list";
    case LossReason::generate_pre_hotupdate_download_list: return "generate_pre_hotupdate_download_list";
    case LossReason::transfer_pre_hotupdate_resource_file_begin: return "transfer_pre_hotupdate_resource_file_begin";
    case LossReason::transfer_pre_hotupdate_resource_file_end: return "transfer_pre_hotupdate_resource_file_end";
    case LossReason::pre_hot_update_resource_update_begin: return "pre_hot_update_resource_update_begin";
    case LossReason::pre_hot_update_resource_update_end: return "pre_hot_update_resource_update_end";
    case LossReason::pre_resource_decompression1_begin: return "pre_resource_decompression1_begin";
    case LossReason::resource_decompression1_30per: return "resource_decompression1_30per";
    case LossReason::resource_decompression1_60per: return "resource_decompression1_60per";
    case LossReason::pre_resource_decompression1_end: return "pre_resource_decompression1_end";
    case LossReason::download_pre_release_version_list: return "download_pre_release_version_list";
    case LossReason::parse_pre_release_version_list: return "parse_pre_release_version_list";
    case LossReason::generate_pre_release_download_list: return "generate_pre_release_download_list";
    case LossReason::pre_release_resource_update_begin: return "pre_release_resource_update_begin";
    case LossReason::pre_release_resource_update_end: return "pre_release_resource_update_end";
    case LossReason::transfer_pre_release_resource_begin: return "transfer_pre_release_resource_begin";
    case LossReason::transfer_pre_release_resource_end: return "transfer_pre_release_resource_end";
  }
  // Reached only by a number cast to the type without being a member, such as 31; Add would then
  // report an empty stage name.
  return "";
}

// Add(LossReason::check_update_begin, "1") becomes Add("check_update_begin", "1"), so both forms
// report alike.
void LossTrack::Add(LossReason reason, const std::string& value) { Add(std::string(LossReasonName(reason)), value); }

void LossTrack::Add(const std::string& reason, const std::string& value) {
  // The stage is the second argument here, under the fixed category, and the last two fields are
  // sent empty.
  InitSdk::TrackGameEvent("custom_loss", reason, value, "", "");
  // The stage name is passed twice, as the first and the second argument, with the value third.
  InitSdk::AFTrackGameEvent(reason, reason, value);
}

void LossTrack::AddEvent(const std::string& category, const std::string& stepId, const std::string& stepValue) {
  InitSdk::TrackGameEvent(category, stepId, stepValue, "", "");
}

}  // namespace halvornsdk
