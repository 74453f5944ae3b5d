// The road ./run takes: halvorn-devserver offers the sample's next version, halvorn-app on a fresh
// document folder asks the gate, fetches what changed, restarts in place and plays the new
// version; a second start finds the folder current and fetches nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <map>
#include <regex>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/net/test/support/TestCertificates.h"
#include "tools/devserver/test/ChildProcess.h"
#include "tools/devserver/test/SampleVersions.h"

namespace {

namespace fs = std::filesystem;
using Halvorn::Util;
using namespace Halvorn::DevServerTest;

fs::path FreshFolder(const std::string& name) {
  const char* env = std::getenv("HALVORN_TEST_TMP");
  fs::path dir = fs::path(env && *env ? env : ::testing::TempDir()) / "hotupdate-road" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// What the update installs, by path below the document folder: size and MD5.
std::map<std::string, std::string> Installed(const fs::path& data) {
  std::map<std::string, std::string> files;
  for (const char* top : {"Bundles", "version.txt", "transfered_version.txt"}) {
    const fs::path root = data / top;
    if (fs::is_regular_file(root)) files[top] = Util::md5(Util::GetFileBytes(root.string()));
    if (!fs::is_directory(root)) continue;
    for (const auto& f : fs::recursive_directory_iterator(root))
      if (f.is_regular_file())
        files[fs::relative(f.path(), data).string()] =
            std::to_string(f.file_size()) + " " + Util::md5(Util::GetFileBytes(f.path().string()));
  }
  return files;
}

TEST(HotUpdateRoad, TheSampleUpdatesToTheNextVersionAndASecondStartFetchesNothing) {
  const std::string next = NextVersion();
  ChildProcess server(HALVORN_DEVSERVER, {"--game", "--gate", "--update-to", next, "--cdn", HALVORN_SAMPLE_CDN});
  ASSERT_TRUE(server.WaitFor("\ncdn ", std::chrono::seconds(20))) << server.Output();
  std::smatch m;
  const std::string lines = server.Output();
  ASSERT_TRUE(std::regex_search(lines, m, std::regex("game-server (\\S+)\ngate (\\S+)\ncdn (\\S+)\n"))) << lines;
  const std::string game = m[1], gate = m[2], cdn = m[3];

  const fs::path data = FreshFolder("data");
  auto start = [&] {
    // The version lines it follows are Debug traces.
    ChildProcess app(HALVORN_APP, {"--fast", "--seconds", "120", "--log-level", "Debug", "--data", data.string(),
                                   "--game-server", game, "--gate", gate, "--cdn", cdn});
    EXPECT_EQ(app.Wait(), 0) << app.Output();
    return app.Output();
  };

  const std::string first = start();
  // The packaged version asks, downloads with the progress bar, restarts, and plays the next one.
  const std::vector<std::string> inOrder = {
      "GetLocalVersion: 1.0.0",
      "% Checking the version",
      "% Comparing resources",
      "download_files" + std::to_string(ChangedFiles().size()),
      "% Downloading resources",
      "100% Downloading resources",
      "% Saving the version",
      "GetLocalVersion: " + next,
      "release: the sample runs version " + next + " (installed " + next + ")",
      "release: news 'The harbour opens with this update.'",
      "assets: text 'Welcome to the Halvorn sample city, now at version " + next + ".'",
      "citygrid: 4 decorations",
      "login: reply 200 for request 1",
      "Init: 240 frames later the sample game quits"};
  size_t at = 0;
  for (const std::string& line : inOrder) {
    const size_t found = first.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing after byte " << at << ": " << line << "\n" << first;
    at = found + line.size();
  }
  EXPECT_EQ(first.find("release: the sample runs version 1.0.0"), std::string::npos) << first;
  EXPECT_EQ(first.find("[exception]"), std::string::npos) << first;

  EXPECT_EQ(ReadTrimmed(data / "version.txt"), next);
  EXPECT_EQ(Util::Unzip(Util::GetFileBytes((data / "Bundles/Android/version_list").string())),
            Util::Unzip(Util::GetFileBytes(NextListFile().string())));
  EXPECT_EQ(FilesNotOnTheNextVersion(data), std::vector<std::string>{});
  // Every file that changed came into the document folder: the Lua group, the text, the bundle,
  // the new file, the manifest and the configuration bundle's maps.
  ASSERT_EQ(ChangedFiles().size(), 6u);
  for (const auto& e : ChangedFiles()) EXPECT_TRUE(fs::is_regular_file(data / e.Name)) << e.Name;

  const auto before = Installed(data);
  const std::string second = start();
  EXPECT_NE(second.find("release: the sample runs version " + next + " (installed " + next + ")"), std::string::npos)
      << second;
  EXPECT_EQ(second.find("GetLocalVersion: 1.0.0"), std::string::npos) << second;
  EXPECT_EQ(Installed(data), before) << "the second start changed what was installed\n" << second;
  EXPECT_EQ(second.find("[exception]"), std::string::npos) << second;
}

// Outside the Develop stage lists and files come only over HTTPS, checked against the authority
// the host is given with --ca-file: the sample in stage Production updates from the devserver's
// HTTPS gate and CDN. Against a certificate that authority did not sign, or with a plain-http
// CDN, nothing is installed and the retry alert is shown.
TEST(HotUpdateRoad, ProductionUpdatesOverHttpsCheckedAgainstTheGivenAuthority) {
  const std::string next = NextVersion();
  const fs::path root = FreshFolder("https");
  for (const char* folder : {"certs", "stranger"}) fs::create_directories(root / folder);
  ChildProcess server(HALVORN_DEVSERVER, {"--game", "--gate-https", (root / "certs").string(), "--update-to", next,
                                          "--cdn", HALVORN_SAMPLE_CDN});
  ASSERT_TRUE(server.WaitFor("\ncdn-https ", std::chrono::seconds(20))) << server.Output();
  std::smatch m;
  const std::string lines = server.Output();
  ASSERT_TRUE(std::regex_search(
      lines, m, std::regex("game-server (\\S+)\ngate-https (\\S+)\nca (\\S+)\ncdn (\\S+)\ncdn-https (\\S+)\n")))
      << lines;
  const std::string game = m[1], gate = m[2], ca = m[3], plainCdn = m[4], cdn = m[5];
  const std::string strangerCa = NetTest::TestCertificates::Make((root / "stranger").string()).caFile;

  // The sample's packaged files in stage Production, with no backups to rotate to.
  const fs::path packaged = root / "packaged";
  fs::copy(HALVORN_SAMPLE_PACKAGED, packaged, fs::copy_options::recursive);
  std::ofstream(packaged / "stage", std::ios::trunc) << "Production";
  auto config = nlohmann::json::parse(Util::GetFileBytes((packaged / "config.json").string()));
  config["Production"] = config["Develop"];
  config["Production"]["BackupGates"] = nlohmann::json::array();
  config["Production"]["BackupHotupdates"] = nlohmann::json::array();
  std::ofstream(packaged / "config.json", std::ios::trunc) << config.dump();

  struct Case {
    const char* what;
    std::string caFile, cdnUrl;
    bool installs;
    const char* alert;  // in the alert line when nothing installs
  } cases[] = {
      {"the test authority", ca, cdn, true, ""},
      {"an authority that did not sign the certificate", strangerCa, cdn, false, "Request: Update Info failed"},
      {"a plain-http CDN", ca, plainCdn, false, "only come over HTTPS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path data = root / ("data-" + std::to_string(&c - cases));
    ChildProcess app(HALVORN_APP, {"--fast", "--seconds", c.installs ? "120" : "20", "--packaged", packaged.string(),
                                   "--data", data.string(), "--game-server", game, "--gate", gate, "--cdn", c.cdnUrl,
                                   "--ca-file", c.caFile});
    app.Wait();
    const std::string out = app.Output();
    if (c.installs) {
      EXPECT_EQ(ReadTrimmed(data / "version.txt"), next) << out;
      EXPECT_EQ(FilesNotOnTheNextVersion(data), std::vector<std::string>{});
      continue;
    }
    EXPECT_NE(ReadTrimmed(data / "version.txt"), next) << out;
    EXPECT_FALSE(fs::exists(data / "Bundles/Android/version_list")) << out;
    // An alert with the text and the Retry button; its text may take two lines.
    bool alerted = false;
    for (size_t at = out.find("\nalert "); at != std::string::npos && !alerted; at = out.find("\nalert ", at + 1)) {
      const size_t retry = out.find("[Retry]", at);
      alerted = retry != std::string::npos && out.substr(at, retry - at).find(c.alert) != std::string::npos;
    }
    EXPECT_TRUE(alerted) << out;
    EXPECT_EQ(out.find("Entering the game"), std::string::npos) << out;
  }
}

}  // namespace
