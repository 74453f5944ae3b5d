/*
 * Drives the customer-service module through its startup and reads back what the scripted SDK
 * recorded, with the arguments of a call joined into one text. Init starts the chat, and
 * OnInitSuccess marks it ready; until then the entry pages and notifications make no native call.
 * Role syncs take their ids from the user data center, so tests fill it before OnInitSuccess.
 * Unread counts travel the other way: a JSON answer enters the module and comes out as a Lua
 * event.
 */
#include <gtest/gtest.h>

#include "luaenv/XLuaEvent.h"
#include "platform/lua/State.h"
#include "sdk/HVCustomServiceModule.h"
#include "sdk/InitSdk.h"
#include "sdk/UserDataCenterModule.h"
#include "sdk/test/SdkFixture.h"

namespace halvornsdk {
namespace {

class HVCustomServiceModuleTest : public test::SdkFixture {
 protected:
  HVCustomServiceModule& cs = InitSdk::CustomServiceModule();
  UserDataCenterModule& udc = InitSdk::UserDataCenter();

  // Reaches the initialized state and then drops the calls recorded on the way, so a test counts
  // just what it triggers itself.
  void Ready() {
    cs.Init();
    cs.OnInitSuccess();
    sdk->ClearCalls();
  }
  // The head (seventh argument) of the last role sync.
  std::string SyncedHead() {
    auto calls = sdk->CallsTo("updateUserInfo");
    // The marker keeps "no sync at all" apart from a sync that carried an empty head.
    if (calls.empty()) return "<none>";
    return std::get<std::string>(calls.back().args[6]);
  }
};

TEST_F(HVCustomServiceModuleTest, InitStartsTheChatWithTheDefaultHead) {
  cs.Init();
  EXPECT_EQ(CallsTo("initConfig"), std::vector<std::string>{"0, , "});
  // Starting the chat is not enough; the flag waits for OnInitSuccess.
  EXPECT_FALSE(cs.Initialized());
  EXPECT_FALSE(cs.HeadData().empty());
  EXPECT_EQ(cs.HeadData(), HVCustomServiceModule::GetDefaultCustomServerHead());
}

TEST_F(HVCustomServiceModuleTest, EntryPagesWaitForTheChat) {
  // A nonzero count shows that calls made too early neither open a page nor reset it.
  cs.MsgCount = 4;
  cs.ShowConversation();
  cs.ShowFAQs();
  EXPECT_TRUE(CallsTo("jumpToEntry").empty());
  EXPECT_EQ(cs.MsgCount, 4);
  Ready();
  struct Case {
    std::function<void()> open;
    const char* page;
  } cases[] = {
      {[&] { cs.ShowConversation(); }, "Online"},       {[&] { cs.ShowRobotConversation(); }, "Robot"},
      {[&] { cs.ShowPrivatePolicy(); }, "yszcFAQ"},     {[&] { cs.ShowFAQs(); }, "GameFAQ"},
      {[&] { cs.ShowFAQSection("sec-1"); }, "sec-1"},   {[&] { cs.ShowSingleFAQ("faq-2"); }, "faq-2"},
      {[&] { cs.ShowOperation("story", 3); }, "story"},
  };
  for (const auto& c : cases) {
    sdk->ClearCalls();
    c.open();
    EXPECT_EQ(CallsTo("jumpToEntry"), std::vector<std::string>{c.page});
  }
  // Once the chat is ready, opening a conversation marks the messages as read, so 4 becomes 0.
  cs.MsgCount = 4;
  cs.ShowRobotConversation();
  EXPECT_EQ(cs.MsgCount, 0);
}

TEST_F(HVCustomServiceModuleTest, ReadyWithoutAccountOnlyAsksForTheUnreadCount) {
  cs.Init();
  cs.OnInitSuccess();
  EXPECT_TRUE(cs.Initialized());
  EXPECT_EQ(CallsTo("queryUnreadMessageNumber").size(), 1u);
  EXPECT_TRUE(CallsTo("updateUserInfo").empty());
}

TEST_F(HVCustomServiceModuleTest, RoleInfoSyncsWithTheStoredIdentity) {
  udc.SetAccountId("A1");
  udc.SetUserId("R9");
  udc.SetServerId("S3");
  cs.Init();
  // Init has already set the default head, which is spliced into the expected texts below.
  const std::string head = cs.HeadData();
  cs.OnInitSuccess();
  EXPECT_EQ(CallsTo("updateUserInfo"),
            std::vector<std::string>{"en, A1, A1, R9, S3, anonymous, " + head + ", scripted-device-0001"});
  EXPECT_EQ(CallsTo("queryUnreadMessageNumber").size(), 1u);
  sdk->ClearCalls();
  // The empty server id falls back to the stored S3, and the absent last argument keeps the
  // current head, while role, name and language are replaced.
  cs.UpdateUserInfo("R10", "Ada", "", "fr", std::nullopt);
  EXPECT_EQ(CallsTo("updateUserInfo"),
            std::vector<std::string>{"fr, A1, A1, R10, S3, Ada, " + head + ", scripted-device-0001"});
  // The role data and the avatar are not logged in full.
  for (const auto& e : log.Entries()) EXPECT_EQ(e.message.find(head), std::string::npos);
}

TEST_F(HVCustomServiceModuleTest, HeadData) {
  udc.SetAccountId("A1");
  udc.SetUserId("R9");
  Ready();
  // With false the text is itself the head data and is sent unchanged; an empty text selects the
  // default head.
  cs.UpdateHeadData(false, "cGljdHVyZQ==");
  EXPECT_EQ(SyncedHead(), "cGljdHVyZQ==");
  cs.UpdateHeadData(false, "");
  EXPECT_EQ(SyncedHead(), HVCustomServiceModule::GetDefaultCustomServerHead());
}

TEST_F(HVCustomServiceModuleTest, UnreadCountReachesLuaForTheCurrentPlayerOnly) {
  Lua::State lua;
  lua.DoString("got = {}");
  Halvorn::XLuaEvent::AddEvent("SetUnreadMessageCount",
                               lua.DoString("return function(n) got[#got + 1] = n end")[0].As<Lua::Function>());
  udc.SetUserId("R9");
  // The rejected answers come before the good one, so if one got through it would lengthen the
  // list or take its first place.
  for (const char* answer : {
           R"({"data":{"badge":"3","cp_active_player_id":"R8"}})",  // another player
           R"({"data":{"badge":"x","cp_active_player_id":"R9"}})",  // not a number
           R"({"data":{"cp_active_player_id":"R9"}})",              // no badge
           R"({"data":{"badge":"2",)",                              // not JSON
           R"({"data":{"badge":"5","cp_active_player_id":"R9"}})",
       })
    cs.OnSetUnreadMessageCount(answer);
  EXPECT_EQ(cs.GetUnreadMessageCount(), 5);
  EXPECT_EQ(lua.DoString("return #got .. ':' .. tostring(got[1])")[0].As<std::string>(), "1:5");
  // The handler belongs to the local Lua state, so it is removed before that state is destroyed.
  Halvorn::XLuaEvent::Clear();
}

TEST_F(HVCustomServiceModuleTest, RemoteNotificationAsksForTheCountWhenReady) {
  cs.OnRemoteNotification("{}");
  EXPECT_TRUE(CallsTo("queryUnreadMessageNumber").empty());
  Ready();
  cs.OnRemoteNotification("{}");
  EXPECT_EQ(CallsTo("queryUnreadMessageNumber").size(), 1u);
}

}  // namespace
}  // namespace halvornsdk

namespace halvornsdk {
namespace {

TEST_F(HVCustomServiceModuleTest, AStockAvatarThatCannotLoadFallsBackToTheDefaultLater) {
  udc.SetAccountId("A1");
  udc.SetUserId("R9");
  Ready();
  cs.UpdateHeadData(false, "cHJldmlvdXM=");
  cs.UpdateHeadData(true, "heads/missing_head");
  EXPECT_EQ(SyncedHead(), "cHJldmlvdXM=");  // the sync carries the previous head
  // The load finishes in a later frame; the limit of ten steps makes a stuck load fail the check
  // below instead of looping forever.
  for (int i = 0; i < 10 && cs.HeadData() == "cHJldmlvdXM="; ++i) driver.Step(1.0 / 30);
  EXPECT_EQ(cs.HeadData(), HVCustomServiceModule::GetDefaultCustomServerHead());
  EXPECT_TRUE(log.Contains("HVCustomServiceModule tex is null."));
}

}  // namespace
}  // namespace halvornsdk
