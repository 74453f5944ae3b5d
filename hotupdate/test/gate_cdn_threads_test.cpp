// The configuration reaching the development gate and CDN on loopback: every gate reply and fault
// through the JSON request, HTTPS with the tests' authority and an untrusted certificate refused,
// backup gate and CDN rotation, and a ranged resume after a dropped body.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "hotupdate/Downloader.h"
#include "hotupdate/GateConfig.h"
#include "hotupdate/WebFileDownloader.h"
#include "net/NetworkManager.h"
#include "platform/net/WebRequest.h"
#include "platform/net/test/support/TestCertificates.h"
#include "resources/test/support/BundleFixture.h"
#include "tools/devserver/CdnServer.h"
#include "tools/devserver/GateServer.h"

namespace Halvorn::BundleTest {
namespace {

namespace fs = std::filesystem;
using DevServer::CdnServer;
using DevServer::Fault;
using DevServer::GateServer;

// Runs the client's gate and CDN code against servers started inside the test process. A test
// packs a stage and a config.json holding those servers' URLs, reads the address back from
// GateConfig, and then sends a check or starts a download while Pump steps the driver. Faults are
// set on a server before the request they should hit. Afterwards the client's result is compared
// with what the server recorded, such as bodies, checks, hits and ranges. GateConfig and the CA
// bundle are static, so they are put back around each test.
struct Reply {
  bool done = false;
  std::string error, text;
  // Starts at -1 because 0 is a real outcome here: a refused or timed-out request reports status
  // 0.
  int64_t status = -1;
};

class GateCdnTest : public BundleFixture {
 protected:
  void SetUp() override {
    BundleFixture::SetUp();
    GateConfig::ResetForTests();
    PutResource("confs/bundle.txt", R"([{"Dir": "Assets/BundleResources/SDKConfig", "Strategy": 2}])");
    // An empty list of overrides leaves the gate and CDN addresses to the packed config.json.
    PutResource("SDKConfig/host_config.txt", "[]");
  }
  void TearDown() override {
    // The CA bundle is process-wide; a later test must not inherit this one's authority.
    Engine::WebRequest::SetCaBundle("");
    GateConfig::ResetForTests();
    BundleFixture::TearDown();
  }
  // The section is stored under the stage's own name, as in {"Develop": {"Gate": ...}}, because a
  // JSON list of pairs that start with a string becomes an object. Call it before reading a URL
  // from GateConfig.
  void Configure(const std::string& stage, const nlohmann::json& section) {
    env_->Pkg("stage", stage);
    env_->Pkg("config.json", nlohmann::json{{stage, section}}.dump());
    Pack();
  }
  // Each turn advances the driver by 0.02 s and really sleeps 300 microseconds, so the server and
  // transport threads get time to run. The limit of 30000 turns is 600 s of driver time but at
  // least 9 s of real time. It returns void because ASSERT_TRUE needs that.
  void Pump(const std::function<bool()>& done) {
    for (int i = 0; i < 30000 && !done(); ++i) {
      driver.Step(0.02);
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    ASSERT_TRUE(done());
  }
  // Turns the asynchronous post into a blocking call. The callback writes into the local r by
  // reference, so waiting for done comes before the return.
  Reply Check(const std::string& base, int timeout = 4) {
    Reply r;
    manager.PostJsonWithStateCode(base + NetworkManager::CheckUpdateUri, R"({"device_id":"d","version":"1.0.0","pkg_version":"1.0.0"})",
                                  [&r](const std::string& e, const std::string& t, int64_t s) {
                                    r.done = true, r.error = e, r.text = t, r.status = s;
                                  }, timeout);
    Pump([&] { return r.done; });
    return r;
  }
  NetworkManager manager;
};

TEST_F(GateCdnTest, EveryGateReplyAndFault) {
  GateServer gate;
  gate.SetDecision({{"isWhiteDevice", false}, {"UpdateType", 3}, {"target", "1.4.7"}, {"country", "VN"}});
  Configure("Develop", {{"Gate", gate.Url()}});
  Reply ok = Check(GateConfig::GateUrl());
  EXPECT_EQ(ok.error, "");
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(nlohmann::json::parse(ok.text)["target"], "1.4.7");
  ASSERT_EQ(gate.Bodies().size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(gate.Bodies()[0])["device_id"], "d");

  // failed means that an error text came back. A wrong body is not a failed request: NotJson and
  // UnknownUpdateType arrive with 200 and no error, and judging the content is left to the caller.
  // Refuse and Delay give 0 because no HTTP status was received.
  struct Case {
    Fault fault;
    bool failed;
    int64_t status;
  } cases[] = {
      {Fault::NotFound, true, 404}, {Fault::BadGateway, true, 502}, {Fault::Refuse, true, 0},
      {Fault::Delay, true, 0},      {Fault::NotJson, false, 200},   {Fault::UnknownUpdateType, false, 200},
  };
  // Three seconds against the one-second timeout passed below, so the Delay case ends by the
  // client giving up.
  gate.SetDelayMs(3000);
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fault));
    gate.SetFault(c.fault);
    Reply r = Check(GateConfig::GateUrl(), 1);
    EXPECT_EQ(!r.error.empty(), c.failed) << r.error;
    EXPECT_EQ(r.status, c.status);
    if (c.fault == Fault::NotJson) {
      // With exceptions turned off, parse returns a discarded value for bad text instead of
      // throwing.
      EXPECT_TRUE(nlohmann::json::parse(r.text, nullptr, false).is_discarded());
    }
    if (c.fault == Fault::UnknownUpdateType) {
      EXPECT_EQ(nlohmann::json::parse(r.text)["UpdateType"], 99);
    }
  }
  gate.SetFault(Fault::None);
  EXPECT_EQ(Check(GateConfig::GateUrl()).error, "");  // accepting again on the same port
}

TEST_F(GateCdnTest, HttpsWithTheTestAuthorityAndAnUntrustedCertificate) {
  const std::string dir = env_->root + "/certs", other = env_->root + "/other";
  fs::create_directories(dir);
  fs::create_directories(other);
  const auto certs = NetTest::TestCertificates::Make(dir);
  const auto untrusted = NetTest::TestCertificates::Make(other, true);
  GateServer secure({certs.certFile, certs.keyFile}), stranger({untrusted.certFile, untrusted.keyFile});
  // Only the first set's authority is trusted, so the second server fails during the handshake.
  Engine::WebRequest::SetCaBundle(certs.caFile);
  EXPECT_EQ(Check(secure.Url()).error, "");
  Reply refused = Check(stranger.Url());
  EXPECT_NE(refused.error, "");
  EXPECT_EQ(refused.status, 0);
  EXPECT_EQ(stranger.Checks(), 0);  // nothing reached the handler
}

TEST_F(GateCdnTest, ProductionReachesItsBackupGateOverHttps) {
  const std::string dir = env_->root + "/certs";
  fs::create_directories(dir);
  const auto certs = NetTest::TestCertificates::Make(dir);
  GateServer down, backup({certs.certFile, certs.keyFile});
  down.SetFault(Fault::Refuse);
  Engine::WebRequest::SetCaBundle(certs.caFile);
  Configure("Production", {{"Gate", down.Url()}, {"BackupGates", {"127.0.0.1:" + std::to_string(backup.port()) + ":x"}}});
  EXPECT_NE(Check(GateConfig::GateUrl()).error, "");
  // Rotation is the caller's step. With a single backup, a failed check that had already rotated
  // by itself would make this call wrap back to the default gate.
  GateConfig::UseNextHost();
  EXPECT_EQ(GateConfig::GateUrl(), backup.Url());  // https although the port is not 443
  EXPECT_EQ(Check(GateConfig::GateUrl()).error, "");
  EXPECT_EQ(backup.Checks(), 1);
}

TEST_F(GateCdnTest, DevelopForcedBackupGateOverHttp) {
  GateServer down, backup;
  down.SetFault(Fault::BadGateway);
  Configure("Develop", {{"Gate", down.Url()}, {"BackupGates", {"127.0.0.1:" + std::to_string(backup.port()) + ":x"}}});
  EXPECT_EQ(Check(GateConfig::GateUrl()).status, 502);
  // Develop needs the forced form; the backup is then reached over plain HTTP, so no certificate
  // is set up here.
  GateConfig::UseNextHost(true);
  EXPECT_EQ(Check(GateConfig::GateUrl()).error, "");
  EXPECT_EQ(backup.Checks(), 1);
}

TEST_F(GateCdnTest, ProductionRotatesToABackupCdnAfterAFailedBatch) {
  const std::string folder = env_->root + "/cdn";
  fs::create_directories(folder);
  const std::string bytes(5000, 'z');
  const std::string md5 = Util::md5(bytes);
  TestSupport::WriteRaw(folder + "/1.4/f." + md5, bytes);
  // Both servers serve the same folder, so the fault on main is the only difference between the
  // two runs.
  CdnServer main(folder), backup(folder);
  main.SetFault(Fault::Refuse);
  Configure("Production", {{"Hotupdate", main.Url()}, {"BackupHotupdates", {backup.Url()}}});
  // Reads HotUpdateUrl anew on each call, so the second run follows the rotation. One round lets
  // the failing batch end with false rather than try the same CDN again.
  auto run = [&] {
    FileVersion f{"f", GateConfig::HotUpdateUrl() + "/1.4/f." + md5, md5, 5000, 0};
    Downloader job(1, {f}, nullptr, "HotUpdate");
    job.MaxRounds = 1;
    auto task = job.Start(false);
    Pump([&] { return task.IsCompleted(); });
    return task.GetResult();
  };
  EXPECT_FALSE(run());
  GateConfig::UseNextCDN();
  EXPECT_EQ(GateConfig::HotUpdateUrl(), backup.Url());
  EXPECT_TRUE(run());
  EXPECT_EQ(backup.Hits("1.4/f." + md5), 1);
}

TEST_F(GateCdnTest, ARangedResumeAfterADroppedBody) {
  const std::string folder = env_->root + "/cdn";
  fs::create_directories(folder);
  std::string bytes(200000, '\0');
  // Neighbouring bytes differ, so a resume at a wrong offset shows in the final comparison. Byte
  // 100000 is 96, for example, while byte 0 is 0.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31);
  TestSupport::WriteRaw(folder + "/clip", bytes);
  CdnServer cdn(folder);
  // Only the first request for the clip is cut; the second attempt must get through.
  cdn.SetFault(Fault::DropMidBody, "clip", 1);
  const std::string target = env_->doc + "/files/clip";
  // Each attempt uses a new downloader, so the temporary file on disk is all that carries progress
  // over.
  auto attempt = [&] {
    FileDownloader::WebFileDownloader d;
    d.Initialize(cdn.Url() + "/clip", target, Util::md5(bytes), true);
    auto task = d.Start(40.f, {});
    Pump([&] {
      ResMgr::ProcessDownloadCompletions();
      return task.IsCompleted();
    });
    return d.DownloadError();
  };
  EXPECT_EQ(attempt(), FileDownloader::FileDownloadError::Timeout);
  // The half that arrived, 100000 of 200000 bytes, stays in a file named after the target and the
  // MD5. Its size becomes the start of the next range, "bytes=100000-", while the first request
  // carried no range.
  const auto partial = fs::file_size(target + "." + Util::md5(bytes) + ".tmp");
  EXPECT_EQ(partial, bytes.size() / 2);
  EXPECT_EQ(attempt(), FileDownloader::FileDownloadError::None);
  EXPECT_EQ(cdn.Ranges("clip"), (std::vector<std::string>{"", "bytes=" + std::to_string(partial) + "-"}));
  EXPECT_EQ(Util::GetFileBytes(target), bytes);
}

}  // namespace
}  // namespace Halvorn::BundleTest
