#include <gtest/gtest.h>

#include "sdk/SdkConfig.h"
#include "sdk/test/SdkFixture.h"

namespace halvornsdk {
namespace {

class SdkConfigTest : public test::SdkFixture {};

TEST_F(SdkConfigTest, ValuesOfThePackagedFile) {
  test::WriteChannel(R"({"Channel":"gp_vn_01","GameId":"1001","PGSId":"","WebAppId":"7|8"})");
  EXPECT_EQ(SdkConfig::Channel(), "gp_vn_01");
  EXPECT_EQ(SdkConfig::GameId(), "1001");
  EXPECT_EQ(SdkConfig::WebAppId(), "7|8");
  EXPECT_EQ(SdkConfig::AdNetworkGameId(), std::nullopt);
  EXPECT_TRUE(SdkConfig::IsVNChannel());
  EXPECT_FALSE(SdkConfig::IsTWChannel());
  EXPECT_FALSE(SdkConfig::EnablePGS());
}

TEST_F(SdkConfigTest, ChannelTestsAreCaseSensitive) {
  struct Case {
    const char* json;
    bool tw, vn, pgs;
  } cases[] = {
      {R"({"Channel":"TW_store","PGSId":"p1"})", false, false, true},
      {R"({"Channel":"gp_tw"})", true, false, false},
      {R"({"GameId":"1"})", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    test::WriteChannel(c.json);
    EXPECT_EQ(SdkConfig::IsTWChannel(), c.tw);
    EXPECT_EQ(SdkConfig::IsVNChannel(), c.vn);
    EXPECT_EQ(SdkConfig::EnablePGS(), c.pgs);
  }
}

TEST_F(SdkConfigTest, ReadOnceForTheAppsLife) {
  test::WriteChannel(R"({"GameId":"1"})");
  EXPECT_EQ(SdkConfig::GameId(), "1");
  test::WritePackaged(SdkConfig::configFileName, test::Base64(R"({"GameId":"2"})"));
  EXPECT_EQ(SdkConfig::GameId(), "1");
}

TEST_F(SdkConfigTest, MissingOrDamagedFileGivesAnEmptyConfigurationAndOneErrorLine) {
  struct Case {
    const char* name;
    std::optional<std::string> bytes;
  } cases[] = {
      {"missing", std::nullopt},
      {"not Base64", std::string("%%%not base64%%%")},
      {"not JSON", test::Base64("{\"GameId\":")},
      {"not an object", test::Base64("[1,2]")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::WritePackaged(SdkConfig::configFileName, c.bytes);
    SdkConfig::ResetForTests();
    log.Clear();
    EXPECT_EQ(SdkConfig::GameId(), std::nullopt);
    EXPECT_EQ(SdkConfig::Channel(), std::nullopt);
    EXPECT_FALSE(SdkConfig::EnablePGS());
    EXPECT_EQ(log.Count("SdkConfig", Engine::LogType::Error), 1);
  }
}

TEST_F(SdkConfigTest, TheFilesKeysAreNeverLogged) {
  test::WritePackaged(SdkConfig::configFileName, test::Base64(R"({"BuglyDevelopKey":"sekrit-42")"));
  SdkConfig::ResetForTests();
  EXPECT_EQ(SdkConfig::BuglyDevelopKey(), std::nullopt);
  for (const auto& e : log.Entries()) EXPECT_EQ(e.message.find("sekrit-42"), std::string::npos) << e.message;
}

}  // namespace
}  // namespace halvornsdk
