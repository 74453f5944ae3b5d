// Lua surface of LossTrack (halvornsdk.LossTrack) and its stages (halvornsdk.LossReason). Add takes
// a stage either as a LossReason value or as a free stage name.
#include "platform/lua/Class.h"
#include "sdk/LossTrack.h"

namespace halvornsdk {

// The numbers repeat those of the C++ enumeration and nothing checks that they agree, so both
// lists must change together. A wrong number would make a script's stage be reported under another
// stage's name.
void RegisterLossTrackLua() {
  Lua::Enum<LossReason>("halvornsdk.LossReason", {
       {"prepare_first_launch_begin", 0},
       {"prepare_first_launch_end", 1},
       {"check_update_begin", 2},
       {"check_update_end", 3},
       {"download_version_list", 4},
       {"download_version_list_error", 5},
       {"parse_version_list", 6},
       {"generate_download_list", 7},
       {"resource_decompression1_begin", 8},
       {"resource_decompression1_end", 9},
       {"resource_update_begin", 10},
       {"resource_update_end", 11},
       {"download_pre_hotupdate_version_list", 12},
       {"download_pre_hotupdate_version_list_error", 13},
       {"parse_pre_hotupdate_version_list", 14},
       {"generate_pre_hotupdate_download_list", 15},
       {"transfer_pre_hotupdate_resource_file_begin", 16},
       {"transfer_pre_hotupdate_resource_file_end", 17},
       {"pre_hot_update_resource_update_begin", 18},
       {"pre_hot_update_resource_update_end", 19},
       {"pre_resource_decompression1_begin", 20},
       {"resource_decompression1_30per", 21},
       {"resource_decompression1_60per", 22},
       {"pre_resource_decompression1_end", 23},
       {"download_pre_release_version_list", 24},
       {"parse_pre_release_version_list", 25},
       {"generate_pre_release_download_list", 26},
       {"pre_release_resource_update_begin", 27},
       {"pre_release_resource_update_end", 28},
       {"transfer_pre_release_resource_begin", 29},
       {"transfer_pre_release_resource_end", 30}});
  Lua::Class<LossTrack>("halvornsdk.LossTrack")
      .Constructor<>()
      .StaticMethod("Add",
                    [](const Lua::Value& reason, const std::string& value) {
                      // Add is overloaded in C++, so its address alone would be ambiguous, and
                      // this lambda picks the form from the Lua type. A string is taken as a free
                      // stage name, even "3"; anything else is read as a LossReason. Thus the
                      // value 3 is reported as check_update_end, while the string "3" is reported
                      // as the stage "3".
                      if (reason.GetType() == Lua::Value::Type::String)
                        LossTrack::Add(reason.As<std::string>(), value);
                      else
                        LossTrack::Add(reason.As<LossReason>(), value);
                    })
      .StaticMethod("AddEvent", &LossTrack::AddEvent);
}

}  // namespace halvornsdk
