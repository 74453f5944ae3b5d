// A hot update killed at any moment: halvorn-app updates the sample to its next version from a
// slowed CDN and is killed (SIGKILL) at points spread over the download by the bytes served, then
// by time over what follows the last byte until the loading screen has shown the saving of the
// version (the files checked and moved into place, the version written), and over the rest up to
// the restarted game. A second test kills the hot update that moves a pre-release, fetched in the
// background before, into place. After each kill the device must boot one whole version, the
// packaged one or the next (a start with no update offered shows which: the version the Lua
// module was shipped with equals the installed one), and a start with the update offered again
// must end on the next version with every file as its list says.
//
// The host runs as a child process; the gate and the CDN run in this process, so the test reads
// the CDN's byte count to place its kills. Skipped under the sanitizers, where the host's start
// alone takes longer than the whole road here.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <thread>

#include "tools/devserver/CdnServer.h"
#include "tools/devserver/GateServer.h"
#include "tools/devserver/test/ChildProcess.h"
#include "tools/devserver/test/SampleVersions.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace Halvorn::DevServerTest;
using Halvorn::DevServer::CdnServer;
using Halvorn::DevServer::GateServer;

constexpr int kKillsByBytes = 30;   // at 0/30 .. 29/30 of the bytes to fetch
constexpr int kKillsBySaving = 20;  // from the last byte served until "save_version" was shown
constexpr int kKillsByTime = 6;     // from then until the restarted game runs
const std::string kSaving = "Saving the version";  // the tip "save_version" in the sample's table
const std::string kMoving = "Moving downloaded resources";  // the tip "start_pre_trans"
constexpr int kKillsByTransfer = 12;  // from the start of the pre-release transfer to the new game
const std::regex kRelease(R"(release: the sample runs version (\S+) \(installed (\S+)\))");

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

class HotUpdateCrash : public ::testing::Test {
 protected:
  void SetUp() override {
    if (kSanitized) GTEST_SKIP() << "runs many host starts; the Release tree runs it";
    const char* env = std::getenv("HALVORN_TEST_TMP");
    data_ = fs::path(env && *env ? env : ::testing::TempDir()) / "hotupdate-crash" / "data";
    // A slow line: about 80 KiB a second per download.
    cdn_.SetThrottle(256, 3);
  }

  std::unique_ptr<ChildProcess> Start() {
    return std::make_unique<ChildProcess>(
        HALVORN_APP, std::vector<std::string>{"--fast", "--seconds", "60", "--data", data_.string(), "--gate",
                                              gate_.Url(), "--cdn", cdn_.Url()});
  }

  // The version line of a start that reached the game, as (shipped, installed); killed then.
  std::pair<std::string, std::string> RunToTheGame() {
    auto app = Start();
    app->WaitUntil([](const std::string& out) { return std::regex_search(out, kRelease); });
    app->Kill();
    const std::string out = app->Output();
    std::smatch m;
    if (!std::regex_search(out, m, kRelease)) {
      ADD_FAILURE() << "no version line\n" << out;
      return {};
    }
    EXPECT_EQ(out.find("[exception]"), std::string::npos) << out;
    return {m[1], m[2]};
  }

  // Waits `delay`, or less when the host is already playing the next version (a calibration
  // made on a busier machine must not let it run to its end).
  void WaitAtMost(ChildProcess& app, std::chrono::steady_clock::duration delay) {
    app.WaitUntil([this](const std::string& out) { return out.find(releaseLine_ + next_) != std::string::npos; },
                  std::chrono::duration_cast<std::chrono::milliseconds>(delay));
  }

  // Waits until `bytes` more than `from` were served, or the host ended.
  void WaitForBytes(ChildProcess& app, int64_t from, int64_t bytes) {
    while (cdn_.BytesSent() - from < bytes && !app.Ended()) std::this_thread::sleep_for(200us);
  }

  // What a killed update left must be one version: either "version.txt" still names the
  // packaged version (and the packaged files are what a start reads), or it names the next one
  // and every file of the next version is in place.
  void ExpectOneVersionInstalled(const std::string& where) {
    const fs::path versionFile = data_ / "version.txt";
    if (!fs::exists(versionFile)) return;  // killed before the first check wrote it
    const std::string installed = ReadTrimmed(versionFile);
    if (installed == next_) {
      EXPECT_EQ(FilesNotOnTheNextVersion(data_), std::vector<std::string>{}) << where;
    } else {
      EXPECT_EQ(installed, "1.0.0") << where;
    }
  }

  // The gate's answers: no update or the update to the next version, with or without announcing
  // the next version as the coming release.
  void Offer(const std::string& updateTo, bool preRelease) {
    gate_.SetDecision({{"isWhiteDevice", false}, {"UpdateType", 0}, {"target", "1.0.0"},
                       {"preDownload", preRelease ? next_ : ""}, {"country", ""}});
    gate_.SetUpdateTo(updateTo);
  }

  // After a kill: the boot without update runs one version, the boot with it ends on the next.
  void ExpectItRecovers(std::map<std::string, int>& booted) {
    ExpectOneVersionInstalled("after the kill");
    Offer("0.0.0", false);
    const auto [shipped, installed] = RunToTheGame();
    EXPECT_EQ(shipped, installed) << "a start ran a mix of two versions";
    EXPECT_TRUE(installed == "1.0.0" || installed == next_) << installed;
    ++booted[installed];
    ExpectOneVersionInstalled("after a start without update");
    Offer(next_, false);
    const auto after = RunToTheGame();
    EXPECT_EQ(after, std::make_pair(next_, next_));
    EXPECT_EQ(ReadTrimmed(data_ / "version.txt"), next_);
    EXPECT_EQ(FilesNotOnTheNextVersion(data_), std::vector<std::string>{});
  }

  fs::path data_;
  const std::string next_ = NextVersion();
  const std::string releaseLine_ = "release: the sample runs version ";
  GateServer gate_;
  CdnServer cdn_{HALVORN_SAMPLE_CDN};
};

TEST_F(HotUpdateCrash, KilledAnywhereItBootsOneVersionAndFinishesOnTheNext) {
  const int64_t total = ChangedBytes();
  ASSERT_GT(total, 0);

  // An update not interrupted: how long after the last byte the screen has shown the saving, and
  // how long after that the new version is playing.
  fs::remove_all(data_);
  Offer(next_, false);
  const int64_t served = cdn_.BytesSent();
  auto calibration = Start();
  WaitForBytes(*calibration, served, total);
  const auto lastByte = std::chrono::steady_clock::now();
  ASSERT_TRUE(calibration->WaitFor(kSaving)) << calibration->Output();
  const auto saved = std::chrono::steady_clock::now();
  ASSERT_TRUE(calibration->WaitFor("release: the sample runs version " + next_)) << calibration->Output();
  const auto savingSpan = saved - lastByte, restartSpan = std::chrono::steady_clock::now() - saved;
  calibration->Kill();
  ASSERT_EQ(FilesNotOnTheNextVersion(data_), std::vector<std::string>{});

  std::map<std::string, int> booted;
  for (int kill = 0; kill < kKillsByBytes + kKillsBySaving + kKillsByTime; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    fs::remove_all(data_);
    Offer(next_, false);
    const int64_t from = cdn_.BytesSent();
    auto app = Start();
    if (kill < kKillsByBytes) {
      WaitForBytes(*app, from, total * kill / kKillsByBytes);
    } else if (kill < kKillsByBytes + kKillsBySaving) {
      WaitForBytes(*app, from, total);
      WaitAtMost(*app, savingSpan * (kill - kKillsByBytes) / kKillsBySaving);
    } else {
      ASSERT_TRUE(app->WaitFor(kSaving)) << app->Output();
      WaitAtMost(*app, restartSpan * (kill - kKillsByBytes - kKillsBySaving) / kKillsByTime);
    }
    ASSERT_FALSE(app->Ended()) << "the host ended before its kill\n" << app->Output();
    app->Kill();
    ExpectItRecovers(booted);
    if (HasFailure()) break;
  }
  std::printf("booted after a kill: %d on 1.0.0, %d on %s\n", booted["1.0.0"], booted[next_], next_.c_str());
}

// The coming release fetched in the background first; the hot update to it then moves those files
// into place instead of downloading them, and is killed at points spread over that transfer and
// what follows it (denser at its start, where the copying happens).
TEST_F(HotUpdateCrash, KilledDuringThePreReleaseTransferItBootsOneVersionAndFinishesOnTheNext) {
  const fs::path fetched = data_.parent_path() / "pre-release-fetched";
  fs::remove_all(data_);
  fs::remove_all(fetched);
  Offer("0.0.0", true);
  // The list is written last, once every file of the release is in the folder.
  {
    auto app = Start();
    while (!fs::exists(data_ / "PreReleaseUpdate/version_list") && !app->Ended()) std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(20ms);
    app->Kill();
  }
  ASSERT_TRUE(fs::exists(data_ / "PreReleaseUpdate/version_list"));
  ASSERT_EQ(ReadTrimmed(data_ / "PreReleaseUpdate/version.txt"), next_);
  fs::copy(data_, fetched, fs::copy_options::recursive);
  auto restore = [&] {
    fs::remove_all(data_);
    fs::copy(fetched, data_, fs::copy_options::recursive);
  };

  // Not interrupted: the files come from the folder, only the list from the CDN.
  restore();
  Offer(next_, true);
  const int64_t served = cdn_.BytesSent();
  auto calibration = Start();
  ASSERT_TRUE(calibration->WaitFor(kMoving)) << calibration->Output();
  const auto moving = std::chrono::steady_clock::now();
  ASSERT_TRUE(calibration->WaitFor("release: the sample runs version " + next_)) << calibration->Output();
  const auto span = std::chrono::steady_clock::now() - moving;
  calibration->Kill();
  EXPECT_EQ(cdn_.BytesSent() - served, static_cast<int64_t>(fs::file_size(NextListFile())));
  ASSERT_EQ(FilesNotOnTheNextVersion(data_), std::vector<std::string>{});

  std::map<std::string, int> booted;
  for (int kill = 0; kill < kKillsByTransfer; ++kill) {
    SCOPED_TRACE("transfer kill " + std::to_string(kill));
    restore();
    Offer(next_, true);
    auto app = Start();
    ASSERT_TRUE(app->WaitFor(kMoving)) << app->Output();
    WaitAtMost(*app, span * kill * kill / (kKillsByTransfer * kKillsByTransfer));
    ASSERT_FALSE(app->Ended()) << "the host ended before its kill\n" << app->Output();
    app->Kill();
    ExpectItRecovers(booted);
    if (HasFailure()) break;
  }
  std::printf("booted after a transfer kill: %d on 1.0.0, %d on %s\n", booted["1.0.0"], booted[next_], next_.c_str());
  fs::remove_all(fetched);
}

}  // namespace
