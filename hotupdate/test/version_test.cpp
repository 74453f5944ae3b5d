// Versions, version lists and the CDN addresses of lists and files.
#include <gtest/gtest.h>

#include "core/Util.h"
#include "core/test/util_test_dir.h"
#include "hotupdate/FileVersionList.h"
#include "hotupdate/GameVersion.h"
#include "hotupdate/GateConfig.h"
#include "hotupdate/Version.h"
#include "platform/engine/EngineLog.h"
#include "resources/ResMgr.h"

namespace Halvorn {
namespace {

// Checks how versions are parsed, printed and compared, how file version lists are read, written
// and refused, and which addresses and files follow from a remote version. The plain tests work on
// values in memory. The fixture tests lay out packaged files and set a static remote version, so
// they need its set-up and tear-down around them. kA and kB are 32 characters long and fill the
// MD5 field of list lines.
const std::string kA(32, 'a'), kB(32, 'b');

// Each part is read on its own: one that is empty, not a number or too big for an int becomes 0
// and leaves its neighbours alone. So "1.x.2" gives 1, 0, 2 and "99999999999.1.1" gives 0, 1, 1.
TEST(Version, ParsesTexts) {
  struct Case {
    std::optional<std::string> text;
    std::string string;
    int main, sub, fix;
    std::string printed;
  } cases[] = {
      {std::nullopt, "0.0.0", 0, 0, 0, "0.0.0"},
      {"", "0.0.0", 0, 0, 0, "0.0.0"},
      {" 1.2.3\n", "1.2.3", 1, 2, 3, "1.2.3"},
      {"1.2.3.9", "1.2.3.9", 1, 2, 3, "1.2.3"},
      {"1.02.3", "1.02.3", 1, 2, 3, "1.2.3"},
      {"1..4", "1..4", 1, 0, 4, "1.0.4"},
      {"1.x.2", "1.x.2", 1, 0, 2, "1.0.2"},
      {"7", "7", 7, 0, 0, "7.0.0"},
      {"99999999999.1.1", "99999999999.1.1", 0, 1, 1, "0.1.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.value_or("<absent>"));
    const Version v(c.text);
    EXPECT_EQ(v.String, c.string);
    EXPECT_EQ(v.Main, c.main);
    EXPECT_EQ(v.Sub, c.sub);
    EXPECT_EQ(v.Fix, c.fix);
    EXPECT_EQ(v.ToString(), c.printed);
  }
  EXPECT_TRUE(Version().isZero());
  EXPECT_TRUE(Version("").isZero());
  EXPECT_FALSE(Version("0.0.1").isZero());
}

// Parts compare as numbers, from the left: "1.10.0" is above "1.9.9" because 10 > 9, though as
// text it would sort below. A leading zero or a fourth part makes no difference.
TEST(Version, ComparesByParts) {
  struct Case {
    const char *a, *b;
    int order;  // -1 a < b, 0 equal, 1 a > b
  } cases[] = {
      {"1.10.0", "1.9.9", 1}, {"2.0.0", "1.99.99", 1}, {"1.2.3", "1.02.3", 0},
      {"1.2.3", "1.2.3.9", 0}, {"1.2.3", "1.2.4", -1}, {"0.0.0", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    const Version a(c.a), b(c.b);
    EXPECT_EQ(a == b, c.order == 0);
    EXPECT_EQ(a != b, c.order != 0);
    EXPECT_EQ(a < b, c.order < 0);
    EXPECT_EQ(a > b, c.order > 0);
    EXPECT_EQ(a <= b, c.order <= 0);
    EXPECT_EQ(a >= b, c.order >= 0);
  }
}

TEST(FileVersionList, ParsesLines) {
  Engine::LogCapture log;
  // Mixes CRLF ends, a blank line, spaces around a size, a line with two fields, an empty name and
  // a size that is no number. Three entries survive, and the two malformed lines are logged by
  // name.
  const std::string text = "a/x.bundle=" + kA + "=10\r\n\nb=" + kB + "= 20 \r\nonly=two\n=" + kA + "=3\nc=" + kA +
                           "=big\n";
  const auto entries = FileVersionList::ParseVersionListText(text, "http://cdn/1.4/");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries.at("a/x.bundle").Size, 10);
  EXPECT_EQ(entries.at("a/x.bundle").Url, "http://cdn/1.4/a/x.bundle." + kA);
  EXPECT_EQ(entries.at("b").Size, 20);
  EXPECT_EQ(entries.at("b").MD5, kB);
  // An empty name still parses, which leaves the address as base, dot and MD5. Problem is what
  // refuses such a name.
  EXPECT_EQ(entries.at("").Url, "http://cdn/1.4/." + kA);
  EXPECT_EQ(log.Count("Invalid file info: only"), 1);
  EXPECT_EQ(log.Count("Invalid file info: c"), 1);
  EXPECT_EQ(FileVersionList::parse("", "n=" + kA + "=1").at("n").Url, "n." + kA);
  // Slashes at the end of the host do not change the address built from it.
  EXPECT_EQ(FileVersionList::parse("http://h", "n=" + kA + "=1").at("n").Url,
            FileVersionList::parse("http://h//", "n=" + kA + "=1").at("n").Url);
}

// After trimming, a size is digits only and must fit an int64_t: 9223372036854775807 passes and
// one more is skipped. Any sign is refused, even in "-0", while an empty size counts as 0.
TEST(FileVersionList, SizesAreWholeNumbersFromZeroOn) {
  struct Case {
    const char* size;
    std::optional<int64_t> parsed;  // none: the line is skipped
  } cases[] = {
      {"-5", std::nullopt}, {"+5", std::nullopt}, {"-0", std::nullopt}, {" -1 ", std::nullopt},
      {"9223372036854775808", std::nullopt}, {"5x", std::nullopt}, {"0x10", std::nullopt},
      {"0", 0}, {"", 0}, {" 7 ", 7}, {"9223372036854775807", INT64_MAX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    Engine::LogCapture log;
    const auto entries = FileVersionList::ParseVersionListText("a=" + kA + "=" + c.size + "\n", "");
    EXPECT_EQ(entries.count("a"), c.parsed ? 1u : 0u);
    if (c.parsed) {
      EXPECT_EQ(entries.at("a").Size, *c.parsed);
    } else {
      EXPECT_EQ(log.Count("Invalid file info: a"), 1);
    }
  }
}

TEST(FileVersionList, WritesWhatItReads) {
  std::vector<FileVersion> entries = {{"z/b", "", kB, 5, 0}, {"a", "", kA, 0, 0}};
  // The text comes out in name order, so "a" precedes "z/b" although it was added second.
  EXPECT_EQ(FileVersionList::ToText(entries), "a=" + kA + "=0\nz/b=" + kB + "=5\n");
  const std::string blob = FileVersionList::Write(entries);
  EXPECT_EQ(Util::Unzip(blob), FileVersionList::ToText(entries));
  const auto back = FileVersionList::Read(blob, "http://h");
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back.at("z/b").Size, 5);
  EXPECT_TRUE(FileVersionList::Read("", "http://h").empty());
}

// One bad entry is enough: the list is refused even though "fine" comes first in it.
TEST(FileVersionList, HostileNamesRefuseTheWholeList) {
  const char* hostile[] = {"/etc/passwd", "../up", "a/../../b", "a\\b", ""};
  for (const char* name : hostile) {
    SCOPED_TRACE(name);
    std::vector<FileVersion> list = {{"fine", "", kA, 1, 0}, {name, "", kA, 1, 0}};
    EXPECT_NE(FileVersionList::Problem(list), "");
  }
  // The length is given because a string built from the bare literal would stop at the NUL and
  // become the acceptable name "a".
  std::vector<FileVersion> nul = {{std::string("a\0b", 3), "", kA, 1, 0}};
  EXPECT_NE(FileVersionList::Problem(nul), "");
  std::vector<FileVersion> badMd5 = {{"a", "", "../x", 1, 0}};
  EXPECT_NE(FileVersionList::Problem(badMd5), "");
  std::vector<FileVersion> fine = {{"Bundles/Android/a.bundle", "", kA, 1, 0}};
  EXPECT_EQ(FileVersionList::Problem(fine), "");
  EXPECT_EQ(FileVersionList::Problem(FileVersionList::ParseVersionListText("ok=" + kA + "=1", "")), "");
}

class GameVersionFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    GateConfig::ResetForTests();
    env.Pkg("stage", "Develop");
    env.Pkg("config.json", R"({"WindowsHotupdateUrl": "http://win", "Develop": {"Hotupdate": "http://cdn"}})");
    env.Pkg("version.txt", " 1.2.0\n");
    // Differs from the packaged 1.2.0, so a check shows which of the two versions was used.
    GameVersion::RemoteVersion = Version("1.4.7");
  }
  // Both are static and outlive the fixture, so they are put back for the tests that follow.
  void TearDown() override {
    GateConfig::ResetForTests();
    GameVersion::RemoteVersion = Version();
  }
  TestSupport::StorageEnv env;
};

TEST_F(GameVersionFiles, CdnAddresses) {
  EXPECT_FALSE(GameVersion::IsWindows());
  EXPECT_EQ(GameVersion::VersionHost(), "http://cdn");
  // The directory uses main and sub only, while the list name carries the whole version: 1.4.7
  // gives "/1.4" and "version_list.1.4.7".
  EXPECT_EQ(GameVersion::VersionHostUrl(), "http://cdn/1.4");
  EXPECT_EQ(GameVersion::VersionListUrl(), "http://cdn/1.4/Bundles/Android/version_list.1.4.7");
  EXPECT_EQ(GameVersion::VersionListUrlForCdn("http://other"), "http://other/1.4/Bundles/Android/version_list.1.4.7");
  EXPECT_EQ(GameVersion::versionListPath(), "Bundles/Android/version_list");
}

TEST_F(GameVersionFiles, SavesListBeforeVersionAndTransfersThePackagedOne) {
  GameVersion::saveVersionInfo("a=" + kA + "=1\n");
  EXPECT_EQ(TestSupport::ReadRaw(env.doc + "/version.txt"), "1.4.7");
  EXPECT_EQ(Util::Unzip(TestSupport::ReadRaw(env.doc + "/Bundles/Android/version_list")), "a=" + kA + "=1\n");
  ResMgr::SetFileSearchStrategy();
  // The packaged version is still 1.2.0 although the documents directory now holds 1.4.7.
  EXPECT_EQ(Version::GetInAppVersion(), Version("1.2.0"));
  GameVersion::setTransferVersion();
  EXPECT_EQ(TestSupport::ReadRaw(env.doc + "/transfered_version.txt"), "1.2.0");
  // The packaged text is copied as it stands, spaces included, whereas the transfer mark holds the
  // trimmed version.
  EXPECT_EQ(TestSupport::ReadRaw(env.doc + "/version.txt"), " 1.2.0\n");
  EXPECT_EQ(Version::GetLocalVersion().String, "1.2.0");
}

}  // namespace
}  // namespace Halvorn
