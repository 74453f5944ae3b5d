// The gate and CDN configuration: stage flags, gate and CDN rotation, host overrides, country.
#include <gtest/gtest.h>

#include "core/Log.h"
#include "hotupdate/GameVersion.h"
#include "hotupdate/GateConfig.h"
#include "hotupdate/HostConfig.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/PlayerPrefs.h"
#include "resources/test/support/BundleFixture.h"

namespace Halvorn::BundleTest {
namespace {

// Packs small configurations and checks which gate, CDN, flags and country GateConfig answers
// with, without sending a request. Setup writes the stage, config.json and host_config, and the
// first reads after it see that content. Rotation calls then move a static position that later
// reads depend on, so the order of calls within a test matters. Because the state is static, a
// test that packs a second configuration resets GateConfig first. Tracked events and log lines are
// collected to show how often a choice is reported.
class GateConfigTest : public BundleFixture {
 protected:
  void SetUp() override {
    BundleFixture::SetUp();
    GateConfig::ResetForTests();
    Engine::PlayerPrefs::Open(env_->root + "/prefs.db");
    Engine::PlayerPrefs::DeleteAll();
    GateConfig::TrackGameEvent = [this](const std::string& name, const std::string& key, const std::string& value) {
      events.push_back(name + " " + key + "=" + value);
    };
  }
  void TearDown() override {
    // The hook is static and captures this fixture, so it must be gone before the fixture is.
    GateConfig::TrackGameEvent = nullptr;
    GateConfig::DeviceCountry = nullptr;
    GateConfig::ResetForTests();
    Engine::PlayerPrefs::Close();
    BundleFixture::TearDown();
  }
  // Packs the stage, the config and (when given) the host_config text asset.
  void Setup(const std::string& stage, const std::string& config, const std::string& hostConfig = "") {
    // An empty stage writes no file, which is how the default stage is tested.
    if (!stage.empty()) env_->Pkg("stage", stage);
    env_->Pkg("config.json", config);
    PutResource("confs/bundle.txt", R"([{"Dir": "Assets/BundleResources/SDKConfig", "Strategy": 2}])");
    // An omitted host config is packed as a single space: the asset exists but is not JSON, so
    // loading it logs an error and no override applies.
    PutResource("SDKConfig/host_config.txt", hostConfig.empty() ? " " : hostConfig);
    Pack();
  }
  static std::string Config(const std::string& stage, const std::string& body) {
    return R"({"WindowsHotupdateUrl": "http://win", ")" + stage + R"(": {)" + body + "}}";
  }
  std::vector<std::string> events;
};

TEST_F(GateConfigTest, StageFlags) {
  // A missing stage file means Develop. Surrounding white space and a leading UTF-8 byte order
  // mark are dropped, but case counts: "production" is neither a development nor a production
  // stage. PreProduction does count as production.
  struct Case {
    const char* stageFile;
    const char* stage;
    bool dev, production;
  } cases[] = {
      {"", "Develop", true, false},
      {"  Production\n", "Production", false, true},
      {"\xEF\xBB\xBF" "Develop\r\n", "Develop", true, false},
      {"PreProduction", "PreProduction", false, true},
      {"production", "production", false, false},
      {"Test", "Test", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stage);
    GateConfig::ResetForTests();
    // Setup writes nothing for an empty stage, so a file left by another row would be read in its
    // place.
    std::filesystem::remove(env_->pkg + "/stage");
    Setup(c.stageFile, Config(c.stage, R"("Gate": "http://g")"));
    EXPECT_EQ(GateConfig::GetStage(), c.stage);
    EXPECT_EQ(GateConfig::IsDev(), c.dev);
    EXPECT_EQ(GateConfig::IsProduction(), c.production);
    EXPECT_EQ(GateConfig::GetValue("Gate"), "http://g");
    // GetValue looks inside the stage's section and gives nullopt for an absent key; RawGet below
    // reads the top level of the file.
    EXPECT_EQ(GateConfig::GetValue("Missing"), std::nullopt);
    EXPECT_EQ(GateConfig::RawGet("WindowsHotupdateUrl"), "http://win");
  }
}

// Neither call ends with an empty configuration: the first runs before this test writes a
// config.json, and the second reads text that does not parse.
TEST_F(GateConfigTest, AMissingConfigIsAnError) {
  EXPECT_THROW(GateConfig::LoadFromJson(), std::exception);
  env_->Pkg("config.json", "{not json");
  EXPECT_THROW(GateConfig::LoadFromJson(), std::exception);
}

TEST_F(GateConfigTest, ProductionGateRotationWalksTheBackupsAndBack) {
  Setup("Production", Config("Production", R"("Gate": "http://gate.example", "BackupGates": ["a:443:x", "b:8080:y"])"));
  EXPECT_EQ(GateConfig::GateUrl(), "http://gate.example");
  EXPECT_EQ(GateConfig::Hosts(), (std::vector<std::string>{"a:443:x", "b:8080:y"}));
  // Two backups and the default make a cycle of three, so the fourth step is back at "a". Backups
  // get https whatever their port, and the third field is left out of the URL.
  const char* expected[] = {"https://a:443", "https://b:8080", "http://gate.example", "https://a:443"};
  for (const char* url : expected) {
    GateConfig::UseNextHost();
    EXPECT_EQ(GateConfig::GateUrl(), url);
  }
  EXPECT_TRUE(GateConfig::IsUseBackup());
  EXPECT_EQ(GateConfig::GetBackupHost(), "a:443:x");
  // This is a set but empty value; nullopt would not compare equal to it.
  EXPECT_EQ(GateConfig::GetSpecialServerInfo(), "");
  EXPECT_EQ(GateConfig::GateHost(), "a");
  EXPECT_EQ(GateConfig::DefaultGateHost(), "gate.example");
}

TEST_F(GateConfigTest, DevelopGateRotationOnlyWhenForced) {
  // The two entries and the default make three positions. The malformed entry still takes up a
  // step, during which GateUrl answers with the default gate, so three forced calls are needed to
  // come round.
  Setup("Develop", Config("Develop", R"("Gate": "http://127.0.0.1:1", "BackupGates": ["h:8080:x", "bad:entry"])"));
  GateConfig::UseNextHost();
  EXPECT_EQ(GateConfig::GateUrl(), "http://127.0.0.1:1");
  EXPECT_FALSE(GateConfig::EnableBackUp);
  GateConfig::UseNextHost(true);
  EXPECT_TRUE(GateConfig::EnableBackUp);
  EXPECT_EQ(GateConfig::GateUrl(), "http://h:8080");  // clear HTTP only while developing
  GateConfig::UseNextHost(true);  // "bad:entry" has two fields: never a gate
  EXPECT_EQ(GateConfig::GateUrl(), "http://127.0.0.1:1");
  GateConfig::UseNextHost(true);  // wraps to the default gate
  // The URL is the same on the malformed entry and after wrapping, so the flag and the backup host
  // are checked instead.
  EXPECT_FALSE(GateConfig::EnableBackUp);
  EXPECT_EQ(GateConfig::GetBackupHost(), "");
  EXPECT_FALSE(GateConfig::IsUseBackup());
}

// Unlike the gate, the CDN does not return to its main address: after c2 comes c1 again.
TEST_F(GateConfigTest, ProductionCdnRotationReportsEachBackupOnce) {
  Setup("Production", Config("Production", R"("Hotupdate": "http://cdn", "BackupHotupdates": ["http://c1", "http://c2"])"));
  EXPECT_EQ(GateConfig::HotUpdateUrl(), "http://cdn");
  GateConfig::UseNextCDN();
  EXPECT_EQ(GateConfig::HotUpdateUrl(), "http://c1");
  EXPECT_EQ(GateConfig::HotUpdateUrl(), "http://c1");
  EXPECT_EQ(events, (std::vector<std::string>{"USE_BACKUP_CDN CDN=http://c1"}));
  GateConfig::UseNextCDN();
  EXPECT_EQ(GateConfig::HotUpdateUrl(), "http://c2");
  GateConfig::UseNextCDN();
  EXPECT_EQ(GateConfig::HotUpdateUrl(), "http://c1");
  // The reports are c1, c2 and c1 again. Reading the same URL twice adds none, but coming back to
  // an earlier backup counts as a new change.
  EXPECT_EQ(events.size(), 3u);
}

TEST_F(GateConfigTest, CdnStaysOutsideProductionAndWithoutBackups) {
  Setup("Develop", Config("Develop", R"("Hotupdate": "http://cdn", "BackupHotupdates": ["http://c1"])"));
  GateConfig::UseNextCDN();
  EXPECT_EQ(GateConfig::HotUpdateUrl(), "http://cdn");
  GateConfig::ResetForTests();
  // A list holding just an empty string counts as having no backup, so rotation keeps the main CDN
  // even in Production.
  Setup("Production", Config("Production", R"("Hotupdate": "http://cdn", "BackupHotupdates": [""])"));
  GateConfig::UseNextCDN();
  EXPECT_EQ(GateConfig::HotUpdateUrl(), "http://cdn");
  EXPECT_TRUE(events.empty());
}

// Every request asks for the gate; the log says which one once, and again when it changes.
TEST_F(GateConfigTest, TheGateChoiceIsLoggedWhenItChanges) {
  const ScopedLogLevel info(LogLevel::Info);
  Setup("Develop", Config("Develop", R"("Gate": "http://127.0.0.1:1", "BackupGates": ["h:8080:x"])"));
  // Hides the log that other tests count in, so the counts start here, before the first read of
  // the gate.
  Engine::LogCapture log;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(GateConfig::GateUrl(), "http://127.0.0.1:1");
  GateConfig::UseNextHost(true);
  EXPECT_EQ(GateConfig::GateUrl(), "http://h:8080");
  EXPECT_EQ(GateConfig::GateUrl(), "http://h:8080");
  GateConfig::UseNextHost(true);
  EXPECT_EQ(GateConfig::GateUrl(), "http://127.0.0.1:1");
  // One line for the first three reads and one after returning from the backup.
  EXPECT_EQ(log.Count("use default gate: http://127.0.0.1:1"), 2);
  EXPECT_EQ(log.Count("use backup gate: http://h:8080"), 1);
}

// Entries are tried in order. The first fails on its stage and the second on its package name;
// empty fields in the third match anything, so it wins. The losing entries still stay in
// hostDatas.
TEST_F(GateConfigTest, HostConfigOverridesTheFirstMatchingEntry) {
  Engine::Application::systemLanguage = "English";
  Setup("Production", Config("Production", R"("Gate": "http://gate", "Hotupdate": "http://cdn", "BackupGates": ["x:1:z"])"),
        R"([{"stage": "Develop", "host": "http://wrong-stage"},
            {"packageName": "other.app", "host": "http://wrong-package"},
            {"packageName": "", "deviceLangauge": "", "stage": "", "tag": "all", "host": "http://special",
             "cdn": "http://special-cdn", "server": "s1", "backupGates": ["y:443:z"]}])");
  EXPECT_EQ(GateConfig::GateUrl(), "http://special");
  EXPECT_EQ(GateConfig::DefaultGateHost(), "special");
  EXPECT_EQ(GateConfig::HotUpdateUrl(), "http://special-cdn");
  EXPECT_EQ(GateConfig::GetSpecialServerInfo(), "s1");
  ASSERT_EQ(HostConfig::hostDatas.size(), 3u);
  EXPECT_EQ(HostConfig::GetHostConfigData()->Tag, "all");
  // The entry's own backup list replaces the one in config.json, so the next gate is y and not x.
  GateConfig::UseNextHost();
  EXPECT_EQ(GateConfig::GateUrl(), "https://y:443");
  EXPECT_GE(log.Count("[HostConfig]use special host: http://special"), 1);
  EXPECT_GE(log.Count("[HostConfig]use special BackupGates"), 1);
  nlohmann::json list;
  // The matching entry names no backup CDNs, so there is no override to hand out.
  EXPECT_FALSE(HostConfig::TryGetBackupCdns(list));
}

TEST_F(GateConfigTest, WithoutHostConfigTheConfigFileDecides) {
  Setup("Develop", Config("Develop", R"("Gate": "http://gate", "IsPreRelease": "true")"));
  EXPECT_EQ(GateConfig::GateUrl(), "http://gate");
  // The flag is accepted as the string "true", not just as a JSON boolean.
  EXPECT_TRUE(GateConfig::IsPreRelease());
  EXPECT_EQ(GateConfig::GetSpecialServerInfo(), std::nullopt);
  EXPECT_GE(log.Count("Load host_config.json error.", Engine::LogType::Error), 1);
}

// SetValue overrides single keys: both the URL getters and GetValue see the new value.
TEST_F(GateConfigTest, ValuesSetAtRunTimeWinOverTheConfigFile) {
  Setup("Develop", Config("Develop", R"("Gate": "http://gate", "Hotupdate": "http://cdn")"));
  GateConfig::SetValue("Gate", "http://127.0.0.1:41001");
  GateConfig::SetValue("Hotupdate", "http://127.0.0.1:41002");
  EXPECT_EQ(GateConfig::GateUrl(), "http://127.0.0.1:41001");
  EXPECT_EQ(GateConfig::HotUpdateUrl(), "http://127.0.0.1:41002");
  EXPECT_EQ(GateConfig::GetValue("Hotupdate"), "http://127.0.0.1:41002");
  EXPECT_EQ(GateConfig::RawGet("WindowsHotupdateUrl"), "http://win");  // the rest still comes from the file
}

TEST_F(GateConfigTest, CountryIsStoredOnceAndOverwritten) {
  GateConfig::DeviceCountry = [] { return std::string("VN"); };
  EXPECT_EQ(GateConfig::GetCountry(), "VN");
  EXPECT_EQ(Engine::PlayerPrefs::GetString(GateConfig::countryKey), "VN");
  GateConfig::SetCountry("SA");
  // The stored value wins from now on, although the device hook would still answer "VN".
  EXPECT_EQ(GateConfig::GetCountry(), "SA");
  GameVersion::Country = "SA";
  // Clears only the copy in GameVersion; the stored country survives and is still returned.
  GateConfig::CleanCountryInfo();
  EXPECT_EQ(GameVersion::Country, "");
  EXPECT_EQ(GateConfig::GetCountry(), "SA");
}

}  // namespace
}  // namespace Halvorn::BundleTest
