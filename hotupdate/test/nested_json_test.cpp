// Documents nested far too deep in the gate's answer, config.json, host_config and the loading
// tips are refused as any malformed document is, instead of overflowing the stack in the copies
// and dumps that follow the parse. 300,000 levels are 600 KB of text.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "hotupdate/GameVersion.h"
#include "hotupdate/GateConfig.h"
#include "hotupdate/HostConfig.h"
#include "hotupdate/HotUpdateLua.h"
#include "hotupdate/LoadingTip.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/test/NestedJson.h"
#include "platform/lua/State.h"
#include "resources/test/support/BundleFixture.h"

namespace Halvorn::BundleTest {
namespace {

// Pastes one extremely deep value into otherwise sound JSON and feeds it to the gate answer,
// config.json, the host config, the tips table and the Lua setter of GateConfig. Each has to end
// in its ordinary failure: an error text, an exception, false, the bare tip id or a Lua error.
// Loaders keep static state, so the fixture resets it on both sides of a test, and Setup packs the
// files before a loader reads them.
constexpr size_t kDeep = 300'000;
const std::string deep = Engine::test::NestedJson(kDeep);

class NestedJsonTest : public BundleFixture {
 protected:
  void SetUp() override {
    BundleFixture::SetUp();
    GateConfig::ResetForTests();
    LoadingTip::ResetForTests();
    // The database lives under the fixture's own root, so BundleFixture::SetUp has to come first.
    Engine::PlayerPrefs::Open(env_->root + "/prefs.db");
  }
  void TearDown() override {
    GateConfig::ResetForTests();
    LoadingTip::ResetForTests();
    Engine::PlayerPrefs::Close();
    BundleFixture::TearDown();
  }
  // The stage file names the section of config.json in use, so the configs passed in are keyed
  // "Develop". Pack comes last because it bundles the resources put before it.
  void Setup(const std::string& config, const std::string& hostConfig) {
    env_->Pkg("stage", "Develop");
    env_->Pkg("config.json", config);
    PutResource("confs/bundle.txt", R"([{"Dir": "Assets/BundleResources/SDKConfig", "Strategy": 2}])");
    PutResource("SDKConfig/host_config.txt", hostConfig);
    Pack();
  }
};

TEST_F(NestedJsonTest, TheGateAnswerNestedTooDeepChangesNothing) {
  Setup(R"({"Develop": {"Gate": "http://gate"}})", " ");
  GameVersion::RemoteVersion = Version("1.0.0");
  // The deep value sits in the target, then in preDownload beside a good target, then is the whole
  // answer.
  for (const std::string& answer : {R"({"UpdateType":0,"target":)" + deep + "}",
                                    R"({"UpdateType":0,"target":"1.2.3","preDownload":)" + deep + "}", deep}) {
    EXPECT_EQ(GameVersion::ApplyAnswer(answer), "Json Deserialize Failed");
  }
  // The second answer carried a valid "1.2.3", yet 1.0.0 stands: nothing is applied from an answer
  // that fails in part.
  EXPECT_EQ(GameVersion::RemoteVersion.ToString(), "1.0.0");
  EXPECT_EQ(GameVersion::ApplyAnswer(R"({"UpdateType":0,"target":"1.2.3"})"), "");  // a sound answer still applies
}

TEST_F(NestedJsonTest, AConfigFileNestedTooDeepIsMissingNotACrash) {
  Setup(R"({"Develop": {"Gate": "http://g", "BackupGates": )" + deep + "}}", " ");
  // "Gate" itself is well formed here, but the file is refused as a whole, so it cannot be read
  // either.
  EXPECT_THROW(GateConfig::GetValue("Gate"), std::runtime_error);
  EXPECT_THROW(GateConfig::Hosts(), std::runtime_error);
}

TEST_F(NestedJsonTest, AHostConfigNestedTooDeepIsNotLoaded) {
  Setup(R"({"Develop": {"Gate": "http://gate"}})", R"([{"host": "http://special", "backupGates": )" + deep + "}]");
  EXPECT_FALSE(HostConfig::LoadHostConfig());
  EXPECT_TRUE(HostConfig::hostDatas.empty());
  // A bad host config does not affect config.json, whose gate stays in use.
  EXPECT_EQ(GateConfig::GateUrl(), "http://gate");
  EXPECT_GE(log.Count("Load host_config.json error.", Engine::LogType::Error), 1);
}

TEST_F(NestedJsonTest, TipsNestedTooDeepAreNoTips) {
  EXPECT_FALSE(LoadingTip::ReadJson(R"([{"id":"check_version","en":)" + deep + "}]"));
  TestSupport::WriteRaw(env_->pkg + "/configI18nLoadingtips", R"([{"id":"check_version","en":)" + deep + "}]");
  EXPECT_EQ(LoadingTip::GetTip(std::string("check_version")), "check_version");
}

TEST_F(NestedJsonTest, LuaSettingAConfigNestedTooDeepIsAnError) {
  RegisterHotUpdateLua();
  Lua::State lua;
  lua.Global("deep", std::string(deep));
  // pcall turns the error raised by the assignment into a false first result.
  auto r = lua.DoString("return pcall(function() Halvorn.GateConfig.ins = deep end)");
  EXPECT_FALSE(r[0].As<bool>());
  // The refused text must leave no half-set config behind.
  EXPECT_FALSE(GateConfig::ins.has_value());
}

}  // namespace
}  // namespace Halvorn::BundleTest
