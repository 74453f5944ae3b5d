/*
 * Checks the user data module against a fresh preference store: defaults on first read, which
 * values are written to the store and which stay in memory, and how a login answer changes the
 * account. A newly built UserDataCenterModule stands for the next launch, because it can know only
 * what the store holds.
 */
#include <gtest/gtest.h>

#include "platform/engine/PlayerPrefs.h"
#include "sdk/UserDataCenterModule.h"
#include "sdk/test/SdkFixture.h"

namespace halvornsdk {
namespace {

using Engine::PlayerPrefs;

class UserDataCenterModuleTest : public test::SdkFixture {
 protected:
  // Constructed before SetUp opens the store, so the constructor must not depend on it.
  UserDataCenterModule udc;
};

TEST_F(UserDataCenterModuleTest, FreshInstallDefaults) {
  EXPECT_EQ(udc.GetUserName(), "anonymous");
  // Reading a missing name or language writes the default back to the store. The server id has no
  // such default, so its key stays absent.
  EXPECT_EQ(PlayerPrefs::GetString("UDC_UserName"), "anonymous");
  EXPECT_EQ(udc.GetLanguage(), "en");
  EXPECT_EQ(PlayerPrefs::GetString("UDC_Language"), "en");
  EXPECT_EQ(udc.GetServerId(), "");
  EXPECT_FALSE(PlayerPrefs::HasKey("UDC_ServerId"));
  EXPECT_EQ(udc.GetLanguageId(), "99");
  EXPECT_EQ(udc.GetExtraParam2(), "");
}

TEST_F(UserDataCenterModuleTest, SettersPersistAndIgnoreEmptyValues) {
  udc.SetUserName("Ada");
  // The empty text is ignored, so it cannot wipe a stored name.
  udc.SetUserName("");
  EXPECT_EQ(udc.GetUserName(), "Ada");
  EXPECT_EQ(UserDataCenterModule().GetUserName(), "Ada");  // a later launch reads the store
  udc.SetLanguageId("7");
  EXPECT_EQ(udc.GetLanguageId(), "7");
  EXPECT_EQ(UserDataCenterModule().GetLanguageId(), "99");  // memory only
}

TEST_F(UserDataCenterModuleTest, LoginAnswers) {
  struct Case {
    const char* name;
    const char* stored;  // account id before
    std::string answer;
    std::string account;   // after
    std::string userName;  // after
  } cases[] = {
      {"text id kept without quotes", "", R"({"data":{"account_id":"A1","token":"t"}})", "A1", "Ada"},
      {"number id as its digits", "", R"({"data":{"account_id":12345}})", "12345", "Ada"},
      {"same account keeps the identity", "A1", R"({"data":{"account_id":"A1"}})", "A1", "Ada"},
      {"other account forgets the identity", "A1", R"({"data":{"account_id":"B2"}})", "B2", ""},
      {"no data", "A1", R"({"code":"20000"})", "A1", "Ada"},
      {"no account id", "A1", R"({"data":{}})", "A1", "Ada"},
      {"not JSON", "A1", "{\"data\":", "A1", "Ada"},
      // Only texts and numbers are ids: anything else is refused and changes nothing.
      {"object id refused", "A1", R"({"data":{"account_id":{"x":1}}})", "A1", "Ada"},
      {"boolean id refused", "", R"({"data":{"account_id":true}})", "", "Ada"},
      {"array id refused", "A1", R"({"data":{"account_id":[1]}})", "A1", "Ada"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The reset empties the stored entries and the new module drops what is kept in memory, such
    // as the previous answer. Both are needed for independent cases.
    udc.ResetCachedData();
    udc = UserDataCenterModule();
    if (*c.stored) udc.SetAccountId(c.stored);
    udc.SetUserName("Ada");
    // This setter parses the answer, so it runs last, once the old account and the name are in
    // place. Going from "A1" to "B2" empties the name, while going from no account to "A1" keeps
    // "Ada".
    udc.SetExtraParam1(c.answer);
    EXPECT_EQ(udc.GetExtraParam1(), c.answer);
    EXPECT_EQ(udc.GetAccountId(), c.account);
    EXPECT_EQ(udc.GetUserName(), c.userName);
  }
  // The object, boolean and array ids are reported. Broken JSON and answers without an id pass
  // silently.
  EXPECT_EQ(log.Count("UserDataCenter: the login's account id is neither a text nor a number"), 3);
}

TEST_F(UserDataCenterModuleTest, ResetKeepsEmptyEntries) {
  udc.SetAccountId("A");
  udc.SetUserName("Ada");
  udc.SetLanguageId("5");
  udc.SetExtraParam1(std::string("{}"));
  udc.ResetCachedData();
  EXPECT_EQ(udc.GetAccountId(), "");
  EXPECT_EQ(udc.GetUserName(), "");  // the emptied entry exists: no default
  EXPECT_TRUE(PlayerPrefs::HasKey("UDC_UserName"));
  // The reset covers the account and the name but leaves the language id and the last login answer
  // alone.
  EXPECT_EQ(udc.GetLanguageId(), "5");
  EXPECT_EQ(udc.GetExtraParam1(), std::optional<std::string>("{}"));
}

}  // namespace
}  // namespace halvornsdk
