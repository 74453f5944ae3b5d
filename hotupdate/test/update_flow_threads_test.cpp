// Every ending of the update check against the development gate and CDN on loopback, with what the
// loading screen was told and the funnel steps reported: enter the game, the update-app alert, an
// unknown decision, a hot update that installs and restarts, a pre-download installed at the next
// start, a pre-release fetched while playing and moved into place by the hot update, gate failures
// up to the retry alert, version-list failures with the CDN rotating.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "core/AppEntry.h"
#include "hotupdate/DynamicFileVersionList.h"
#include "hotupdate/GameVersion.h"
#include "hotupdate/GateConfig.h"
#include "hotupdate/HULoading.h"
#include "hotupdate/LoadingTip.h"
#include "hotupdate/PreReleaseDownloader.h"
#include "hotupdate/StagedUpdate.h"
#include "platform/net/WebRequest.h"
#include "platform/ui/UIPackage.h"
#include "platform/net/test/support/TestCertificates.h"
#include "resources/test/support/BundleFixture.h"
#include "sdk/InitSdk.h"
#include "sdk/SdkModel.h"
#include "tools/devserver/CdnServer.h"
#include "tools/devserver/GateServer.h"

namespace Halvorn::BundleTest {
namespace {

namespace fs = std::filesystem;
using DevServer::CdnServer;
using DevServer::Fault;
using DevServer::GateServer;
using Files = std::map<std::string, std::string>;

const std::string kB = "Bundles/Android/";

// The app component as the update check sees it: where its routines run, and its two endings.
class FlowHost : public Engine::Component {};
struct FlowApp : AppEntry {
  Engine::Component* host = nullptr;
  int games = 0, finishes = 0;
  void GotoGame() override {
    ++games;
    GameVersion::ResetTrackState();
  }
  void FinishHotUpdate() override { ++finishes; }
  Engine::Component* RoutineHost() override { return host; }
};

std::string ListText(const Files& files) {
  std::string text;
  for (const auto& [name, bytes] : files) text += name + "=" + Util::md5(bytes) + "=" + std::to_string(bytes.size()) + "\n";
  return text;
}

class UpdateFlowTest : public BundleFixture {
 protected:
  void SetUp() override {
    BundleFixture::SetUp();
    GateConfig::ResetForTests();
    GameVersion::ResetForTests();
    HULoading::ResetForTests();
    LoadingTip::ResetForTests();
    halvornsdk::SdkModel::IsReLogin = false;
    PutResource("confs/bundle.txt", R"([{"Dir": "Assets/BundleResources/SDKConfig", "Strategy": 2}])");
    PutResource("SDKConfig/host_config.txt", "[]");
    Pack();
    cdnDir = env_->root + "/cdn";
    fs::create_directories(cdnDir);
    env_->Pkg("version.txt", "1.0.0\n");
    Package(v100);
    halvornsdk::InitSdk::ReportPost = [this](const std::string&, const std::string& json, std::function<void()> done) {
      auto body = nlohmann::json::parse(json, nullptr, false);
      if (body.is_object() && body.contains("key")) steps.push_back(body["key"].get<std::string>());
      if (done) done();
    };
    HULoading::Changed = [this] {
      if (ups.empty() || ups.back() != HULoading::LoadingTipUp()) ups.push_back(HULoading::LoadingTipUp());
      if (!HULoading::AlertContent().empty() && (alerts.empty() || alerts.back() != HULoading::AlertContent()))
        alerts.push_back(HULoading::AlertContent());
      progress = std::max(progress, HULoading::Progress());
    };
    StartPump();
    app.host = Engine::GameObject::Create("main")->AddComponent<FlowHost>().Get();
    AppEntry::SetCurrent(&app);
  }
  void TearDown() override {
    AppEntry::SetCurrent(nullptr);
    HULoading::Changed = nullptr;
    halvornsdk::InitSdk::ReportPost = halvornsdk::InitSdk::PostWithNetworkManager;
    Engine::WebRequest::SetCaBundle("");
    HULoading::ResetForTests();
    GameVersion::ResetForTests();
    GateConfig::ResetForTests();
    BundleFixture::TearDown();
  }

  void Configure(const std::string& stage, const nlohmann::json& section) {
    env_->Pkg("stage", stage);
    env_->Pkg("config.json", nlohmann::json{{stage, section}}.dump());
  }
  void Develop(const GateServer& gate, const CdnServer& cdn) {
    Configure("Develop", {{"Gate", gate.Url()}, {"Hotupdate", cdn.Url()}});
  }
  // The packaged files and their list.
  void Package(const Files& files) {
    for (const auto& [name, bytes] : files) env_->Pkg(name, bytes);
    env_->Pkg(kB + "version_list", Util::Zip(ListText(files)));
  }
  // A version on the CDN: its list and every file under its MD5.
  void Serve(const std::string& version, const Files& files) {
    const std::string base = cdnDir + "/" + Util::GetBaseVersion(version) + "/";
    for (const auto& [name, bytes] : files) TestSupport::WriteRaw(base + name + "." + Util::md5(bytes), bytes);
    TestSupport::WriteRaw(base + kB + "version_list." + version, Util::Zip(ListText(files)));
  }
  static std::string FilePath(const std::string& version, const std::string& name, const std::string& bytes) {
    return Util::GetBaseVersion(version) + "/" + name + "." + Util::md5(bytes);
  }
  std::string Doc(const std::string& rel) const { return TestSupport::ReadRaw(env_->doc + "/" + rel); }
  bool DocHas(const std::string& rel) const { return fs::exists(env_->doc + "/" + rel); }

  // Frames of 0.1 s, with real time for the servers, until `done` holds.
  bool Until(const std::function<bool()>& done, int limit = 3000) {
    for (int i = 0; i < limit && !done(); ++i) {
      driver.Step(0.1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      driver.Step(0.1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  bool Sent(const std::string& text) const { return std::find(ups.begin(), ups.end(), text) != ups.end(); }
  int StepCount(const std::string& name) const { return static_cast<int>(std::count(steps.begin(), steps.end(), name)); }

  const Files v100 = {{kB + "lua/main.bytes", "print('1.0.0')"},
                      {kB + "texts/welcome", "Welcome"},
                      {kB + "ui/panel", std::string(3000, 'p')}};
  const Files v101 = {{kB + "lua/main.bytes", "print('1.0.1')"},
                      {kB + "texts/welcome", "Welcome"},
                      {kB + "ui/panel", std::string(2000, 'q')},
                      {kB + "ui/new", std::string(5000, 'n')}};
  std::string cdnDir;
  FlowApp app;
  std::vector<std::string> steps, ups, alerts;
  double progress = 0;
};

TEST_F(UpdateFlowTest, NoUpdateEntersTheGame) {
  GateServer gate;
  CdnServer cdn(cdnDir);
  Develop(gate, cdn);
  gate.SetDecision({{"isWhiteDevice", true}, {"UpdateType", 0}, {"target", "1.0.0"}, {"country", "VN"}});
  GameVersion::CheckUpdate();
  ASSERT_TRUE(Until([&] { return app.games == 1; }));
  EXPECT_TRUE(HULoading::IsOpen());
  EXPECT_TRUE(Sent("check version"));
  EXPECT_EQ(HULoading::LoadingTipUp(), "enter game");
  EXPECT_TRUE(GameVersion::IsWhiteDevice);
  EXPECT_EQ(GameVersion::RemoteVersion.String, "1.0.0");
  EXPECT_EQ(GameVersion::Country, "VN");
  EXPECT_EQ(GateConfig::GetCountry(), "VN");
  ASSERT_TRUE(GameVersion::DynamicFileVersion);
  EXPECT_EQ(app.finishes, 0);
  EXPECT_EQ(cdn.TotalHits(), 0);
  EXPECT_EQ(StepCount("check_update_begin"), 1);
  EXPECT_EQ(StepCount("check_update_end"), 1);
  // The request, members in order.
  ASSERT_EQ(gate.Bodies().size(), 1u);
  const auto body = nlohmann::ordered_json::parse(gate.Bodies()[0]);
  std::vector<std::string> keys;
  for (const auto& item : body.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"device_id", "version", "pkg_version"}));
  EXPECT_EQ(body["version"], "1.0.0");
  EXPECT_EQ(body["pkg_version"], "1.0.0");
  // First start: the installed version is the package's.
  EXPECT_EQ(Doc("transfered_version.txt"), "1.0.0");
  EXPECT_EQ(Doc("version.txt"), "1.0.0\n");
}

TEST_F(UpdateFlowTest, HotUpdateInstallsTheChangedFilesThenRestartsOnThem) {
  GateServer gate;
  CdnServer cdn(cdnDir);
  Develop(gate, cdn);
  Serve("1.0.1", v101);
  gate.SetDecision({{"isWhiteDevice", false}, {"UpdateType", 3}, {"target", "1.0.1"}});
  GameVersion::CheckUpdate();
  ASSERT_TRUE(Until([&] { return app.finishes == 1; })) << HULoading::AlertContent();
  EXPECT_TRUE(Sent("begin downloading"));
  EXPECT_TRUE(halvornsdk::SdkModel::IsReLogin);
  EXPECT_EQ(app.games, 0);
  // What changed came from the CDN, what did not stayed in the package.
  for (const auto& [name, bytes] : v101) {
    const bool changed = !v100.count(name) || v100.at(name) != bytes;
    EXPECT_EQ(cdn.Hits(FilePath("1.0.1", name, bytes)), changed ? 1 : 0) << name;
    EXPECT_EQ(DocHas(name), changed) << name;
    if (changed) {
      EXPECT_EQ(Doc(name), bytes);
    }
  }
  EXPECT_EQ(Doc("version.txt"), "1.0.1");
  EXPECT_EQ(Util::Unzip(Doc(kB + "version_list")), ListText(v101));
  EXPECT_FALSE(fs::exists(StagedUpdate::Dir()));
  EXPECT_FALSE(fs::exists(StagedUpdate::JournalPath()));
  EXPECT_DOUBLE_EQ(progress, 100.0);
  for (const char* step : {"download_version_list", "parse_version_list", "generate_download_list",
                           "resource_update_begin", "resource_update_end"})
    EXPECT_EQ(StepCount(step), 1) << step;

  // The restart's check finds 1.0.1 installed and enters the game without fetching anything.
  const int hits = cdn.TotalHits();
  gate.SetDecision({{"isWhiteDevice", false}, {"UpdateType", 0}, {"target", "1.0.1"}});
  ResMgr::SetFileSearchStrategy();
  GameVersion::CheckUpdate();
  ASSERT_TRUE(Until([&] { return app.games == 1; }));
  EXPECT_EQ(nlohmann::json::parse(gate.Bodies().back())["version"], "1.0.1");
  EXPECT_EQ(GameVersion::LocalVersion.String, "1.0.1");
  EXPECT_EQ(cdn.TotalHits(), hits);
}

TEST_F(UpdateFlowTest, HotUpdateWithNothingToFetchStoresTheVersionAndRestarts) {
  GateServer gate;
  CdnServer cdn(cdnDir);
  Develop(gate, cdn);
  Serve("1.0.1", v100);  // the same files as the package
  gate.SetDecision({{"UpdateType", 3}, {"target", "1.0.1"}});
  Engine::LogCapture log;
  GameVersion::CheckUpdate();
  ASSERT_TRUE(Until([&] { return app.finishes == 1; }));
  EXPECT_EQ(log.Count("download_files is up to date"), 1);
  EXPECT_EQ(cdn.TotalHits(), 1);  // the list only
  EXPECT_EQ(Doc("version.txt"), "1.0.1");
}

// A gate that keeps offering the installed version: with nothing to fetch, the game is entered
// instead of installing the same version again and restarting on it, over and over.
TEST_F(UpdateFlowTest, AnUpdateToTheInstalledVersionWithNothingToFetchEntersTheGame) {
  GateServer gate;
  CdnServer cdn(cdnDir);
  Develop(gate, cdn);
  Serve("1.0.1", v101);
  for (const auto& [name, bytes] : v101) env_->Doc(name, bytes);
  env_->Doc("version.txt", "1.0.1");
  env_->Doc("transfered_version.txt", "1.0.0");
  env_->Doc(kB + "version_list", Util::Zip(ListText(v101)));
  ResMgr::SetFileSearchStrategy();
  Engine::LogCapture log;
  int entered = 0;
  for (int type : {3, 2}) {
    SCOPED_TRACE(type);
    gate.SetDecision({{"UpdateType", type}, {"target", "1.0.1"}});
    GameVersion::CheckUpdate();
    ASSERT_TRUE(Until([&] { return app.games > entered || app.finishes > 0; }));
    Frames(10);
    EXPECT_EQ(app.games, ++entered);
    EXPECT_EQ(app.finishes, 0);
    EXPECT_TRUE(GameVersion::DynamicFileVersion);
  }
  EXPECT_EQ(log.Count("installing version"), 0);
  EXPECT_EQ(Doc("version.txt"), "1.0.1");
  // The same version with a file that differs is still installed.
  env_->Doc(kB + "ui/new", "damaged");
  gate.SetDecision({{"UpdateType", 3}, {"target", "1.0.1"}});
  GameVersion::CheckUpdate();
  ASSERT_TRUE(Until([&] { return app.finishes == 1; }));
  EXPECT_EQ(Doc(kB + "ui/new"), v101.at(kB + "ui/new"));
  EXPECT_EQ(app.games, entered);
}

TEST_F(UpdateFlowTest, ForceUpdateShowsTheUpdateAppAlertAndGoesNoFurther) {
  GateServer gate;
  CdnServer cdn(cdnDir);
  Develop(gate, cdn);
  gate.SetDecision({{"UpdateType", 1}, {"target", "1.0.0"}});
  GameVersion::CheckUpdate();
  ASSERT_TRUE(Until([&] { return !HULoading::AlertContent().empty(); }));
  Frames(20);
  EXPECT_EQ(HULoading::AlertContent(), "Go to update app!");
  EXPECT_EQ(HULoading::LoadingTipUp(), "update app");
  EXPECT_EQ(app.games + app.finishes, 0);
  EXPECT_EQ(StepCount("check_update_end"), 1);
  EXPECT_TRUE(GameVersion::IsFirstCheck);
}

TEST_F(UpdateFlowTest, AnUnknownDecisionIsLoggedAndTheScreenStays) {
  GateServer gate;
  CdnServer cdn(cdnDir);
  Develop(gate, cdn);
  gate.SetDecision({{"UpdateType", 7}, {"target", "1.0.0"}});
  Engine::LogCapture log;
  GameVersion::CheckUpdate();
  ASSERT_TRUE(Until([&] { return log.Count("Invalid UpdateType: 7") == 1; }));
  Frames(20);
  EXPECT_EQ(HULoading::LoadingTipUp(), "check version");
  EXPECT_EQ(StepCount("check_update_end"), 1);
  EXPECT_EQ(app.games + app.finishes, 0);
  EXPECT_EQ(gate.Checks(), 1);
}

TEST_F(UpdateFlowTest, AnAnswerThatIsNoValidDecisionIsAFailedRequest) {
  GateServer gate;
  CdnServer cdn(cdnDir);
  Develop(gate, cdn);
  const nlohmann::json answers[] = {
      {{"UpdateType", 3}, {"target", "banana"}},
      {{"UpdateType", 3}, {"target", "1.0"}},
      {{"UpdateType", "3"}, {"target", "1.0.1"}},
      {{"UpdateType", 0}, {"target", "1.0.0"}, {"preDownload", "soon"}},
      {{"UpdateType", 0}},
  };
  for (const auto& answer : answers) {
    SCOPED_TRACE(answer.dump());
    GameVersion::ResetForTests();
    ups.clear();
    gate.SetDecision(answer);
    GameVersion::CheckUpdate();
    ASSERT_TRUE(Until([&] { return GameVersion::retryCount == 1; }));
    EXPECT_EQ(HULoading::LoadingTipUp().rfind("Request: Update Info failed: Invalid update answer: ", 0), 0u)
        << HULoading::LoadingTipUp();
    EXPECT_EQ(GameVersion::UpdateType, UpdateType::NoUpdate);
    AppEntry::SetCurrent(nullptr);  // the retry routine finds no app and stops
    Frames(15);
    AppEntry::SetCurrent(&app);
  }
  EXPECT_EQ(app.games + app.finishes, 0);
}

TEST_F(UpdateFlowTest, GateFailuresRetrySixtyTimesThenAlertWithTheTipOfTheStatus) {
  GateServer gate;
  CdnServer cdn(cdnDir);
  Develop(gate, cdn);
  struct Case {
    Fault fault;
    const char* tip;
  } cases[] = {{Fault::Refuse, "gateway_error2"}, {Fault::BadGateway, "gateway_error1"}, {Fault::NotFound, "gateway_error"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tip);
    GameVersion::ResetForTests();
    HULoading::ResetForTests();  // the last case's alert goes
    alerts.clear();
    ups.clear();
    gate.SetFault(c.fault);
    GameVersion::CheckUpdate();
    ASSERT_TRUE(Until([&] { return !alerts.empty(); }, 20000));
    for (int i : {1, 2, 59, 60})
      EXPECT_TRUE(std::any_of(ups.begin(), ups.end(), [&](const std::string& up) {
        return up.rfind("Request: Update Info failed: ", 0) == 0 && up.size() > 3 &&
               up.substr(up.rfind(' ') + 1) == std::to_string(i);
      })) << i;
    EXPECT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].rfind(std::string(c.tip) + "\nRequest: Update Info failed: ", 0), 0u) << alerts[0];
    EXPECT_EQ(GameVersion::retryCount, 0);
    EXPECT_EQ(GameVersion::CheckCount(), 61);
    Frames(30);
    EXPECT_EQ(GameVersion::CheckCount(), 61) << "no check while the alert waits";
  }
  // Retry: a new series, which this time reaches the gate.
  gate.SetFault(Fault::None);
  gate.SetDecision({{"UpdateType", 0}, {"target", "1.0.0"}});
  ASSERT_TRUE(HULoading::ClickAlertButton("btnLeft"));
  ASSERT_TRUE(Until([&] { return app.games == 1; }));
  EXPECT_EQ(GameVersion::CheckCount(), 62);
}

TEST_F(UpdateFlowTest, AVersionListFailureAsksToRetryAndTheRetryFetchesIt) {
  GateServer gate;
  CdnServer cdn(cdnDir);
  Develop(gate, cdn);
  Serve("1.0.1", v101);
  const std::string list = "1.0/" + kB + "version_list.1.0.1";
  cdn.SetFault(Fault::NotFound, list, 1);
  gate.SetDecision({{"UpdateType", 3}, {"target", "1.0.1"}});
  GameVersion::CheckUpdate();
  ASSERT_TRUE(Until([&] { return !alerts.empty(); }));
  EXPECT_EQ(alerts[0].rfind("Get remote version list failed: " + cdn.Url() + "/" + list + " ", 0), 0u) << alerts[0];
  EXPECT_EQ(StepCount("download_version_list_error"), 1);
  Frames(20);
  EXPECT_EQ(cdn.Hits(list), 1) << "no retry before the player answers";
  ASSERT_TRUE(HULoading::ClickAlertButton("btnClose"));
  ASSERT_TRUE(Until([&] { return app.finishes == 1; }));
  EXPECT_EQ(cdn.Hits(list), 2);
  EXPECT_EQ(Doc("version.txt"), "1.0.1");
}

// A packaged UI package without a usable screen: the update goes on without one. The log says
// why, and each retry alert is answered Retry (logged) instead of waiting for a tap nobody can
// make: a list that failed once is fetched again, and a gate failing past its retries is asked
// again.
TEST_F(UpdateFlowTest, WithoutALoadingScreenEachRetryAlertIsAnsweredRetry) {
  ASSERT_TRUE(UIPackage::UIPackage::AddPackageFromDescription(R"({"name":"HotUpdate","id":"broken","items":[]})"));
  GateServer gate;
  CdnServer cdn(cdnDir);
  Develop(gate, cdn);
  Serve("1.0.1", v101);
  const std::string list = "1.0/" + kB + "version_list.1.0.1";
  cdn.SetFault(Fault::NotFound, list, 1);
  gate.SetDecision({{"UpdateType", 3}, {"target", "1.0.1"}});
  Engine::LogCapture log;
  GameVersion::CheckUpdate();
  EXPECT_FALSE(HULoading::IsOpen());
  EXPECT_EQ(log.Count("HULoading: no loading screen is shown: the package HotUpdate has no usable screen component",
                      Engine::LogType::Error),
            1);
  ASSERT_TRUE(Until([&] { return app.finishes == 1; }));
  EXPECT_EQ(cdn.Hits(list), 2);
  EXPECT_EQ(log.Count("AlertRetry without a loading screen, answered Retry: Get remote version list failed"), 1);
  EXPECT_EQ(Doc("version.txt"), "1.0.1");

  // The gate down: after its 60 retries the alert is answered, and a new series reaches it.
  gate.SetFault(Fault::BadGateway);
  GameVersion::ResetForTests();
  GameVersion::CheckUpdate();
  ASSERT_TRUE(Until([&] { return GameVersion::CheckCount() > GameVersion::MaxRetryCount + 1; }, 20000));
  EXPECT_EQ(log.Count("AlertRetry without a loading screen, answered Retry: gateway_error1"), 1);
  gate.SetFault(Fault::None);
  gate.SetDecision({{"UpdateType", 0}, {"target", "1.0.1"}});
  ASSERT_TRUE(Until([&] { return app.games == 1; }));
}

TEST_F(UpdateFlowTest, ProductionRotatesGatesAndCdnsAndTakesNothingOverPlainHttp) {
  const std::string certDir = env_->root + "/certs";
  fs::create_directories(certDir);
  const auto certs = NetTest::TestCertificates::Make(certDir);
  Engine::WebRequest::SetCaBundle(certs.caFile);
  const DevServer::HostOptions tls{certs.certFile, certs.keyFile};
  GateServer down(tls), backup(tls);
  CdnServer mainCdn(cdnDir, tls), backupCdn(cdnDir, tls), plain(cdnDir);
  down.SetFault(Fault::Refuse);
  mainCdn.SetFault(Fault::BadGateway);
  Serve("1.0.1", v101);
  backup.SetDecision({{"UpdateType", 3}, {"target", "1.0.1"}});
  Configure("Production", {{"Gate", down.Url()},
                           {"BackupGates", {"127.0.0.1:" + std::to_string(backup.port()) + ":x"}},
                           {"Hotupdate", mainCdn.Url()},
                           {"BackupHotupdates", {plain.Url(), backupCdn.Url()}}});
  GameVersion::CheckUpdate();
  // The first failure moves to the backup gate; its answer starts the hot update on the main CDN.
  ASSERT_TRUE(Until([&] { return !alerts.empty(); }));
  EXPECT_EQ(backup.Checks(), 1);
  EXPECT_EQ(mainCdn.TotalHits(), 1);
  // Backup CDN 1 is plain HTTP: refused without asking it.
  ASSERT_TRUE(HULoading::ClickAlertButton("btnLeft"));
  ASSERT_TRUE(Until([&] { return alerts.size() == 2; }));
  EXPECT_NE(alerts[1].find("only come over HTTPS"), std::string::npos) << alerts[1];
  EXPECT_EQ(plain.TotalHits(), 0);
  // Backup CDN 2 serves the list and the files.
  ASSERT_TRUE(HULoading::ClickAlertButton("btnLeft"));
  ASSERT_TRUE(Until([&] { return app.finishes == 1; })) << HULoading::AlertContent();
  EXPECT_EQ(Doc(kB + "ui/new"), v101.at(kB + "ui/new"));
  EXPECT_EQ(plain.TotalHits(), 0);
}

TEST_F(UpdateFlowTest, PreDownloadWhilePlayingThenInstalledAtTheNextStart) {
  GateServer gate;
  CdnServer cdn(cdnDir);
  Develop(gate, cdn);
  Serve("1.0.1", v101);
  gate.SetDecision({{"UpdateType", 2}, {"target", "1.0.1"}});
  GameVersion::CheckUpdate();
  ASSERT_TRUE(Until([&] { return app.games == 1; }));
  EXPECT_TRUE(Sent("download extra pack"));
  // The files arrive in "PreHotUpdate/" while the game runs; nothing installed changes.
  const std::string fresh = kB + "ui/new";
  ASSERT_TRUE(Until([&] { return StepCount("pre_hot_update_resource_update_end") == 1; }));
  EXPECT_EQ(Doc("PreHotUpdate/" + fresh), v101.at(fresh));
  EXPECT_FALSE(DocHas(fresh));
  EXPECT_EQ(Doc("version.txt"), "1.0.0\n");
  EXPECT_EQ(app.finishes, 0);

  // The next start: everything is fetched, so it is installed and the app restarts.
  const int hits = cdn.TotalHits();
  GameVersion::CheckUpdate();
  ASSERT_TRUE(Until([&] { return app.finishes == 1; }));
  EXPECT_EQ(cdn.TotalHits(), hits + 1);  // the list only
  for (const auto& [name, bytes] : v101)
    if (!v100.count(name) || v100.at(name) != bytes) {
      EXPECT_EQ(Doc(name), bytes) << name;
    }
  EXPECT_EQ(Doc("version.txt"), "1.0.1");
  EXPECT_FALSE(DocHas("PreHotUpdate"));
  EXPECT_EQ(StepCount("transfer_pre_hotupdate_resource_file_end"), 1);
}

// A file missing from the CDN while the game runs: a background download (the pre-download and
// the pre-release) gives up after a few jobs, says so once, and the next start tries again.
TEST_F(UpdateFlowTest, ABackgroundDownloadOfAMissingFileGivesUpUntilTheNextStart) {
  const std::string missing = FilePath("1.0.1", kB + "ui/new", v101.at(kB + "ui/new"));
  const nlohmann::json decisions[] = {{{"UpdateType", 2}, {"target", "1.0.1"}},
                                      {{"UpdateType", 0}, {"target", "1.0.0"}, {"preDownload", "1.0.1"}}};
  GateServer gate;
  CdnServer cdn(cdnDir);
  Develop(gate, cdn);
  Serve("1.0.1", v101);
  cdn.SetFault(Fault::NotFound, missing);
  for (const auto& decision : decisions) {
    SCOPED_TRACE(decision.dump());
    gate.SetDecision(decision);
    Engine::LogCapture log;
    app.games = 0;
    const int before = cdn.Hits(missing);
    GameVersion::CheckUpdate();
    ASSERT_TRUE(Until([&] { return app.games == 1; }));
    ASSERT_TRUE(Until([&] { return log.Count("the background download gives up") == 1; }))
        << cdn.Hits(missing) - before << " requests of the missing file";
    const int hits = cdn.Hits(missing);
    EXPECT_GT(hits, before);
    Frames(1200);  // two minutes of play
    EXPECT_EQ(cdn.Hits(missing), hits);
    EXPECT_EQ(log.Count("the background download gives up"), 1);
    EXPECT_FALSE(fs::exists(PreReleaseDownloader::VersionListPath())) << "an incomplete pre-release is not marked whole";
    EXPECT_EQ(Doc("version.txt"), "1.0.0\n");
    // The next start tries again.
    app.host->StopAllCoroutines();
    GameVersion::CheckUpdate();
    ASSERT_TRUE(Until([&] { return cdn.Hits(missing) > hits; }));
    app.host->StopAllCoroutines();
  }
}

TEST_F(UpdateFlowTest, APreReleaseFetchedWhilePlayingIsMovedIntoPlaceByTheHotUpdate) {
  GateServer gate;
  CdnServer cdn(cdnDir);
  Develop(gate, cdn);
  Serve("1.0.1", v101);
  gate.SetDecision({{"UpdateType", 0}, {"target", "1.0.0"}, {"preDownload", "1.0.1"}});
  GameVersion::CheckUpdate();
  ASSERT_TRUE(Until([&] { return app.games == 1; }));
  ASSERT_TRUE(Until([&] { return fs::exists(PreReleaseDownloader::VersionListPath()); }));
  EXPECT_EQ(TestSupport::ReadRaw(PreReleaseDownloader::VersionFilePath()), "1.0.1");
  EXPECT_EQ(Doc("PreReleaseUpdate/" + kB + "ui/new"), v101.at(kB + "ui/new"));
  EXPECT_FALSE(DocHas(kB + "ui/new"));
  const int hits = cdn.TotalHits();

  // The release goes live: the hot update moves the files into place and fetches nothing more.
  gate.SetDecision({{"UpdateType", 3}, {"target", "1.0.1"}, {"preDownload", "1.0.1"}});
  GameVersion::CheckUpdate();
  ASSERT_TRUE(Until([&] { return app.finishes == 1; }));
  EXPECT_EQ(cdn.TotalHits(), hits + 1);  // the list only
  EXPECT_EQ(Doc(kB + "ui/new"), v101.at(kB + "ui/new"));
  EXPECT_EQ(Doc(kB + "lua/main.bytes"), v101.at(kB + "lua/main.bytes"));
  EXPECT_FALSE(fs::exists(PreReleaseDownloader::DirPath()));
  EXPECT_EQ(StepCount("transfer_pre_release_resource_begin"), 1);
  EXPECT_EQ(Doc("version.txt"), "1.0.1");
}

// A soft restart stops the routines while a pre-release file is half fetched; the next start
// fetches the folder whole, its transfers never sharing a temporary file with the stopped one's.
TEST_F(UpdateFlowTest, APreReleaseFetchStoppedMidFileIsFetchedWholeByTheNextStart) {
  GateServer gate;
  CdnServer cdn(cdnDir);
  Develop(gate, cdn);
  Files next = v101;
  next[kB + "ui/new"] = std::string(200000, 'n');
  for (size_t i = 0; i < next[kB + "ui/new"].size(); i += 97) next[kB + "ui/new"][i] = static_cast<char>(i);
  Serve("1.0.1", next);
  gate.SetDecision({{"UpdateType", 0}, {"target", "1.0.0"}, {"preDownload", "1.0.1"}});
  cdn.SetThrottle(1024, 5);
  GameVersion::CheckUpdate();
  ASSERT_TRUE(Until([&] { return app.games == 1; }));
  const int64_t listed = cdn.BytesSent();
  ASSERT_TRUE(Until([&] { return cdn.BytesSent() > listed + 20000; }));
  ASSERT_FALSE(fs::exists(PreReleaseDownloader::VersionListPath()));
  app.host->StopAllCoroutines();  // what a soft restart does

  GameVersion::CheckUpdate();
  ASSERT_TRUE(Until([&] { return app.games == 2; }));
  ASSERT_TRUE(Until([&] { return fs::exists(PreReleaseDownloader::VersionListPath()); }, 6000));
  for (const auto& [name, bytes] : next)
    if (!v100.count(name) || v100.at(name) != bytes) {
      EXPECT_EQ(Util::md5(Doc("PreReleaseUpdate/" + name)), Util::md5(bytes)) << name;
    }
  EXPECT_EQ(log.Count("md5 not match"), 0);
  EXPECT_EQ(log.Count("file not found"), 0);
}

TEST_F(UpdateFlowTest, AFailedPreReleaseTransferAsksToRetryThenFallsBackToTheDownload) {
  GateServer gate;
  CdnServer cdn(cdnDir);
  Develop(gate, cdn);
  Serve("1.0.1", v101);
  // A pre-release folder holding 1.0.1 whole.
  for (const auto& [name, bytes] : v101) env_->Doc("PreReleaseUpdate/" + name, bytes);
  env_->Doc("PreReleaseUpdate/version.txt", "1.0.1");
  env_->Doc("PreReleaseUpdate/version_list", Util::Zip(ListText(v101)));
  // A file where the staging folder goes: every write of the transfer fails.
  env_->Doc(StagedUpdate::DirName, "in the way");
  gate.SetDecision({{"UpdateType", 3}, {"target", "1.0.1"}, {"preDownload", "1.0.1"}});
  GameVersion::CheckUpdate();
  for (int attempt = 1; attempt < GameVersion::MaxTransferAttempts; ++attempt) {
    ASSERT_TRUE(Until([&] { return !HULoading::AlertContent().empty(); })) << attempt;
    EXPECT_EQ(HULoading::AlertContent().rfind("Transfer failed: ", 0), 0u) << HULoading::AlertContent();
    ASSERT_TRUE(HULoading::ClickAlertButton("btnLeft"));
  }
  // The last attempt fails too: the folder is dropped and the normal download takes over.
  ASSERT_TRUE(Until([&] { return !fs::exists(PreReleaseDownloader::DirPath()); }));
  fs::remove(env_->doc + "/" + StagedUpdate::DirName);
  ASSERT_TRUE(Until([&] { return app.finishes == 1; })) << HULoading::AlertContent();
  EXPECT_EQ(cdn.Hits(FilePath("1.0.1", kB + "ui/new", v101.at(kB + "ui/new"))), 1);
  EXPECT_EQ(Doc(kB + "ui/new"), v101.at(kB + "ui/new"));
}

// A list that names the staging folder among its files would delete it mid-install; it is
// refused, so neither this start nor the next records the version.
TEST_F(UpdateFlowTest, AListNamingTheStagingFolderInstallsNothing) {
  GateServer gate;
  CdnServer cdn(cdnDir);
  Develop(gate, cdn);
  const Files hostile = {{kB + "aaa", "a"}, {StagedUpdate::DirName, "s"}, {kB + "zzz", "z"}};
  Serve("1.0.2", hostile);
  gate.SetDecision({{"UpdateType", 3}, {"target", "1.0.2"}});
  Engine::LogCapture log;
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE(start);
    app.host->StopAllCoroutines();
    HULoading::ResetForTests();
    alerts.clear();
    GameVersion::CheckUpdate();
    ASSERT_TRUE(Until([&] { return !alerts.empty() || app.finishes > 0; }));
    Frames(10);
    EXPECT_EQ(app.finishes, 0);
    ASSERT_FALSE(alerts.empty());
    EXPECT_NE(alerts[0].find("refused"), std::string::npos) << alerts[0];
    EXPECT_EQ(Doc("version.txt"), "1.0.0\n");
    EXPECT_FALSE(DocHas(kB + "zzz"));
    EXPECT_FALSE(DocHas(kB + "aaa"));
    EXPECT_FALSE(fs::exists(StagedUpdate::JournalPath()));
  }
  EXPECT_EQ(log.Count("installing version 1.0.2"), 0);
}

TEST_F(UpdateFlowTest, AKilledDownloadLeavesTheInstalledVersionWhole) {
  GateServer gate;
  CdnServer cdn(cdnDir);
  Develop(gate, cdn);
  // 1.0.1 installed, 1.0.2 on the CDN; the download is stopped (a restart, or a kill) halfway.
  Files v102 = v101;
  v102[kB + "lua/main.bytes"] = "print('1.0.2')";
  v102[kB + "ui/big"] = std::string(400000, 'b');
  for (const auto& [name, bytes] : v101) env_->Doc(name, bytes);
  env_->Doc("version.txt", "1.0.1");
  env_->Doc("transfered_version.txt", "1.0.0");
  env_->Doc(kB + "version_list", Util::Zip(ListText(v101)));
  Serve("1.0.2", v102);
  cdn.SetDelayMs(300000);
  cdn.SetFault(Fault::Stall, FilePath("1.0.2", kB + "ui/big", v102.at(kB + "ui/big")));
  gate.SetDecision({{"UpdateType", 3}, {"target", "1.0.2"}});
  GameVersion::CheckUpdate();
  ASSERT_TRUE(Until([&] { return fs::exists(StagedUpdate::Dir() + kB + "lua/main.bytes"); }));
  app.host->StopAllCoroutines();
  // Installed files and version untouched: a start now runs 1.0.1 whole.
  for (const auto& [name, bytes] : v101) EXPECT_EQ(Doc(name), bytes) << name;
  EXPECT_EQ(Doc("version.txt"), "1.0.1");
  EXPECT_EQ(app.finishes, 0);
  cdn.Stop();
}

TEST_F(UpdateFlowTest, AStartFinishesAnInstallThatAKillInterrupted) {
  env_->Pkg("stage", "Develop");
  // The journal written and one file already moved when the process died.
  for (const auto& [name, bytes] : v100) env_->Doc(name, bytes);
  env_->Doc("version.txt", "1.0.0");
  const std::string lua = kB + "lua/main.bytes", fresh = kB + "ui/new";
  env_->Doc(lua, v101.at(lua));
  env_->Doc(std::string(StagedUpdate::DirName) + "/" + fresh, v101.at(fresh));
  env_->Doc(StagedUpdate::JournalFileName,
            nlohmann::json{{"version", "1.0.1"}, {"list", ListText(v101)}, {"files", {lua, fresh}}}.dump());
  GameVersion::RecoverInterruptedUpdate();
  EXPECT_EQ(Doc(lua), v101.at(lua));
  EXPECT_EQ(Doc(fresh), v101.at(fresh));
  EXPECT_EQ(Doc("version.txt"), "1.0.1");
  EXPECT_EQ(Util::Unzip(Doc(kB + "version_list")), ListText(v101));
  EXPECT_FALSE(fs::exists(StagedUpdate::JournalPath()));
  EXPECT_FALSE(fs::exists(StagedUpdate::Dir()));
  // A damaged journal is dropped and nothing moves.
  env_->Doc(std::string(StagedUpdate::DirName) + "/x", "x");
  env_->Doc(StagedUpdate::JournalFileName, "{\"version\":");
  GameVersion::RecoverInterruptedUpdate();
  EXPECT_FALSE(fs::exists(StagedUpdate::JournalPath()));
  EXPECT_FALSE(DocHas("x"));
  EXPECT_EQ(Doc("version.txt"), "1.0.1");
}

}  // namespace
}  // namespace Halvorn::BundleTest
