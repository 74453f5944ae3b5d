// The parts of the update flows on their own: the gate answer's checks, the comparison of a remote
// list with what the device holds (both modes, the frames it yields), the pre-release decisions
// and file walk, the clean-up after an app update, the accepted sources, and the Lua surface.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/test/util_test_dir.h"
#include "core/Util.h"
#include "hotupdate/DynamicFileVersionList.h"
#include "hotupdate/FileVersionList.h"
#include "hotupdate/GameVersion.h"
#include "hotupdate/GateConfig.h"
#include "hotupdate/HULoading.h"
#include "hotupdate/HotUpdateLua.h"
#include "hotupdate/PreReleaseDownloader.h"
#include "hotupdate/StagedUpdate.h"
#include "platform/engine/Component.h"
#include "platform/engine/FrameDriver.h"
#include "platform/engine/GameObject.h"
#include "platform/lua/EngineLua.h"
#include "platform/lua/State.h"
#include "resources/KResourceModule.h"

namespace Halvorn {
namespace {

namespace fs = std::filesystem;
// Ends in a slash, so names are made by plain concatenation: kB + "a" is "Bundles/Android/a". The
// same string serves as a list entry's name and as a path below the package, document and staging
// folders.
const std::string kB = "Bundles/Android/";

// Builds one line of a version list as name=md5=size. Both values come from the given bytes, so
// Entry(b, "b2") describes a file holding exactly "b2"; against "b1" the size 2 is the same and
// only the MD5 tells them apart.
std::string Entry(const std::string& name, const std::string& bytes) {
  return name + "=" + Util::md5(bytes) + "=" + std::to_string(bytes.size()) + "\n";
}

// Gives the tests a remote list without a download: it derives from the real class to reach Remote
// and remoteOrder_, and leaves the comparison itself untouched.
struct ListUnderTest : FileVersionList {
  using FileVersionList::FileVersionList;
  // Remote and remoteOrder_ have to be set from the same text, because the tests expect results in
  // the order of the list. Call it after initLocal() and before genDownloadList(), as the tests
  // do.
  void SetRemote(const std::string& text) { Remote = ParseOrdered(text, "http://cdn/1.0", remoteOrder_); }
};

// Has no behaviour of its own; coroutines need a component to be started on, and this is the
// smallest one.
class Runner : public Engine::Component {};

// The classes under test keep their state in statics, which outlive a test. The fixture therefore
// resets them on both sides of each test, so neither an earlier suite nor a later one sees
// leftovers.
class UpdatePartsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::FrameDriver::Reset();
    GateConfig::ResetForTests();
    GameVersion::ResetForTests();
    // The stage text picks the member of config.json that applies, so "Develop" here and the key
    // below must match. The Hotupdate address comes back in the URL that the Lua test expects.
    env.Pkg("stage", "Develop");
    env.Pkg("version.txt", "1.0.0");
    env.Pkg("config.json", R"({"Develop": {"Gate": "http://127.0.0.1:9", "Hotupdate": "http://127.0.0.1:9"}})");
    runner = Engine::GameObject::Create("runner")->AddComponent<Runner>().Get();
  }
  void TearDown() override {
    Engine::FrameDriver::Reset();
    GameVersion::ResetForTests();
    GateConfig::ResetForTests();
  }
  // Steps until the routine ends; how many frames it took.
  int Run(Engine::Routine routine) {
    // Starting the coroutine already runs it to its first yield, so a routine that never yields is
    // over before the loop and counts as 0 frames.
    auto handle = runner->StartCoroutine(std::move(routine));
    int frames = 0;
    // The cap turns a routine that never ends into a failed expectation after 1000 steps instead
    // of a test run that hangs.
    while (handle.IsRunning() && frames < 1000) {
      driver.Step(0.1);
      ++frames;
    }
    EXPECT_FALSE(handle.IsRunning());
    return frames;
  }
  // Keeps the order of the files, so comparing the result with a vector checks the download order
  // as well as the names.
  static std::vector<std::string> Names(const std::vector<FileVersion>& files) {
    std::vector<std::string> names;
    for (const auto& f : files) names.push_back(f.Name);
    return names;
  }

  // Declared first and therefore destroyed last: the storage is still there while the driver goes
  // away.
  TestSupport::StorageEnv env;
  Engine::FrameDriver driver;
  Runner* runner = nullptr;
};

// Three or four numeric parts pass, and white space is tolerated around the text but not inside it
// ("1 .0.0"). The ten-digit part is refused although 1234567890 would still fit a signed 32-bit
// integer, so the limit is tighter than overflow.
TEST_F(UpdatePartsTest, VersionTexts) {
  for (const char* good : {"1.0.1", " 1.4.7\n", "1.2.3.9", "10.20.30"}) EXPECT_TRUE(GameVersion::IsVersionText(good)) << good;
  for (const char* bad : {"", "1.0", "1..2", "a.b.c", "1.0.x", "-1.0.0", "1.0.0.", "1 .0.0", "1234567890.0.0"})
    EXPECT_FALSE(GameVersion::IsVersionText(bad)) << bad;
}

TEST_F(UpdatePartsTest, AGateAnswerIsAppliedOnlyWhenEveryMemberIsRight) {
  // Set beforehand because the first answer carries no country; the check further down shows that
  // a missing member leaves the old value alone.
  GameVersion::Country = "FR";
  EXPECT_EQ(GameVersion::ApplyAnswer(R"({"isWhiteDevice":true,"UpdateType":2,"target":"1.4.7","preDownload":"1.5.0"})"), "");
  EXPECT_TRUE(GameVersion::IsWhiteDevice);
  EXPECT_EQ(GameVersion::UpdateType, UpdateType::PreHotUpdate);
  EXPECT_EQ(GameVersion::RemoteVersion.String, "1.4.7");
  EXPECT_EQ(GameVersion::PreReleaseVersion.ToString(), "1.5.0");
  // An ASSERT, since the next line dereferences the pointer and a failed EXPECT would carry on
  // into it.
  ASSERT_TRUE(GameVersion::PreDownloader);
  EXPECT_EQ(GameVersion::PreDownloader->RemoteVersion.String, "1.5.0");
  EXPECT_EQ(GameVersion::Country, "FR") << "no \"country\": unchanged";
  // No pre-release: the empty version, which is never greater.
  EXPECT_EQ(GameVersion::ApplyAnswer(R"({"UpdateType":0,"target":"1.4.7","preDownload":""})"), "");
  // The second answer also sets the baseline for the bad ones below: UpdateType is now 0
  // (NoUpdate) and the target is still 1.4.7.
  EXPECT_TRUE(GameVersion::PreReleaseVersion.isZero());
  // The downloader exists even without a pre-release and can be asked directly; it declines even
  // for an installed version as low as 0.0.1.
  EXPECT_FALSE(GameVersion::PreDownloader->NeedDownloadPreRelease(Version("0.0.1")));

  EXPECT_EQ(GameVersion::ApplyAnswer("not json"), "Json Deserialize Failed");
  // Apart from the array, each answer has one wrong member: a number or a two-part text as target,
  // a fractional type, a text as boolean, a number as country. Their other members differ from the
  // baseline (type 3, target 1.4.8), so an answer applied in part before the bad member is found
  // would show up in the checks below.
  for (const char* bad : {R"([1,2])", R"({"UpdateType":3,"target":7})", R"({"UpdateType":3,"target":"1.4"})",
                          R"({"UpdateType":3.5,"target":"1.4.8"})", R"({"isWhiteDevice":"yes","UpdateType":3,"target":"1.4.8"})",
                          R"({"UpdateType":3,"target":"1.4.8","country":5})"}) {
    // rfind with position 0 can only match at the start, so this tests for a prefix. Well-formed
    // JSON of the wrong shape, such as [1,2], gets this message and not the deserialize one.
    EXPECT_EQ(GameVersion::ApplyAnswer(bad).rfind("Invalid update answer: ", 0), 0u) << bad;
    EXPECT_EQ(GameVersion::RemoteVersion.String, "1.4.7") << bad;
    EXPECT_EQ(GameVersion::UpdateType, UpdateType::NoUpdate) << bad;
  }
}

TEST_F(UpdatePartsTest, TheComparisonFetchesWhatTheCopyInUseLacks) {
  const std::string a = kB + "a", b = kB + "b", c = kB + "c", d = kB + "d";
  // Only the package's list is written, not the four files, so a packaged copy is judged by the
  // MD5 in that list. An installed copy is a real file with real bytes.
  env.Pkg(kB + "version_list", Util::Zip(Entry(a, "a1") + Entry(b, "b1") + Entry(c, "c1") + Entry(d, "d1")));
  env.Doc(b, "b2");                    // installed copy right, package differs
  env.Doc(c, "stale");                 // installed copy wrong, package right: fetched
  env.Doc("PreHotUpdate/" + d, "d2");  // already pre-downloaded
  const std::string remote = Entry(a, "a1") + Entry(b, "b2") + Entry(c, "c1") + Entry(d, "d2");

  // Hot update mode. c is fetched because the stale installed copy hides the right packaged one,
  // and d because this mode does not count the copy in PreHotUpdate. With nothing staged yet, both
  // result lists are the same.
  ListUnderTest hot("", false);
  hot.initLocal();
  hot.SetRemote(remote);
  Run(hot.genDownloadList());
  EXPECT_EQ(Names(hot.NeedDownloadFiles), (std::vector<std::string>{c, d}));
  EXPECT_EQ(Names(hot.AllDownloadFiles), (std::vector<std::string>{c, d}));

  // Pre-download mode counts the files in its own folder: d is there with the right MD5, so it
  // drops out of NeedDownloadFiles but stays in AllDownloadFiles.
  ListUnderTest pre(FileVersionList::PreHotUpdateDirName, true);
  pre.initLocal();
  pre.SetRemote(remote);
  Run(pre.genDownloadList());
  EXPECT_EQ(Names(pre.NeedDownloadFiles), (std::vector<std::string>{c}));
  EXPECT_EQ(Names(pre.AllDownloadFiles), (std::vector<std::string>{c, d}))
      << "the pre-downloaded file is kept for the transfer, the right installed one is in neither list";

  // A hot update finds files staged by an earlier, cut-off run.
  env.Doc(std::string(StagedUpdate::DirName) + "/" + c, "c1");
  // NeedDownloadFiles is what must still be fetched, AllDownloadFiles what the install has to
  // move. With c staged and right, the first shrinks to d while the second keeps both.
  ListUnderTest again("", false);
  again.initLocal();
  again.SetRemote(remote);
  Run(again.genDownloadList());
  EXPECT_EQ(Names(again.NeedDownloadFiles), (std::vector<std::string>{d}));
  EXPECT_EQ(Names(again.AllDownloadFiles), (std::vector<std::string>{c, d}));
}

TEST_F(UpdatePartsTest, TheComparisonYieldsAFrameEveryFortyEntries) {
  // An empty package list makes each remote entry a missing one, so the number of files to
  // download must equal the number of entries.
  env.Pkg(kB + "version_list", Util::Zip(""));
  // The frames are the entries divided by 40, rounded up: 40 entries take 1 frame, 41 take 2 and
  // 81 take 3. An empty list never yields.
  struct Case {
    int entries, frames;
  } cases[] = {{0, 0}, {1, 1}, {40, 1}, {41, 2}, {81, 3}};
  for (const auto& c : cases) {
    std::string text;
    for (int i = 0; i < c.entries; ++i) text += Entry(kB + "f" + std::to_string(i), "x");
    ListUnderTest list;
    list.initLocal();
    list.SetRemote(text);
    // Started, it runs to its first yield at once: a frame before entries 1, 41 and 81.
    EXPECT_EQ(Run(list.genDownloadList()), c.frames) << c.entries;
    EXPECT_EQ(static_cast<int>(list.NeedDownloadFiles.size()), c.entries);
  }
}

TEST_F(UpdatePartsTest, PreReleaseDecisions) {
  // Rebuilds the pre-release folder from nothing for each case, so no file of the case before can
  // decide the next one. A null version together with withList false leaves no folder content at
  // all.
  auto folder = [&](const char* version, bool withList) {
    PreReleaseDownloader::ClearCacheDir();
    if (version) env.Doc("PreReleaseUpdate/version.txt", version);
    if (withList) env.Doc("PreReleaseUpdate/version_list", Util::Zip(Entry("x", "x")));
  };
  // The folder's version_list is what tells a whole fetch from one cut off: the second and third
  // cases differ in nothing else, yet only the third downloads.
  struct Case {
    const char* announced;
    const char* folderVersion;
    bool folderList;
    const char* installed;
    bool download;
  } cases[] = {
      {nullptr, nullptr, false, "1.0.0", false},  // none announced
      {"1.5.0", "1.5.0", true, "1.4.2", false},   // already fetched whole
      {"1.5.0", "1.5.0", false, "1.4.2", true},   // a fetch cut off: resumed
      {"1.6.0", "1.5.0", true, "1.4.2", true},    // a newer release
      {"1.5.0", nullptr, false, "1.5.0", false},  // installed already
  };
  for (const auto& c : cases) {
    folder(c.folderVersion, c.folderList);
    PreReleaseDownloader pre(c.announced ? std::optional<std::string>(c.announced) : std::nullopt);
    EXPECT_EQ(pre.NeedDownloadPreRelease(Version(c.installed)), c.download) << (c.announced ? c.announced : "none");
  }
  folder("1.5.0", true);
  // The arguments are the installed version, then the target. The folder's 1.5.0 is transferred
  // when it is newer than the installed version and not newer than the target: 1.4.2 to 1.5.0
  // passes, while 1.5.0 to 1.6.0 fails because 1.5.0 is already installed.
  PreReleaseDownloader at150(std::string("1.5.0"));
  EXPECT_TRUE(at150.NeedTransfer(Version("1.4.2"), Version("1.5.0")));
  EXPECT_FALSE(at150.NeedTransfer(Version("1.4.2"), Version("1.4.9"))) << "the folder is newer than the target";
  EXPECT_FALSE(at150.NeedTransfer(Version("1.5.0"), Version("1.6.0")));
}

TEST_F(UpdatePartsTest, TheFilesToTransferLeaveOutTheFolderOwnVersionFiles) {
  env.Doc("PreReleaseUpdate/version.txt", "1.5.0");
  env.Doc("PreReleaseUpdate/version_list", "z");
  env.Doc("PreReleaseUpdate/top", "t");
  // The list inside the bundle folder is left out as well, not just the two version files at the
  // top.
  env.Doc("PreReleaseUpdate/" + kB + "version_list", "not copied");
  env.Doc("PreReleaseUpdate/" + kB + "a", "a");
  const std::string outside = env.root + "/outside";
  fs::create_directories(outside);
  TestSupport::WriteRaw(outside + "/secret", "s");
  // A walk that followed this link would add link/secret to the result, and a file from outside
  // the folder would be transferred.
  fs::create_directory_symlink(outside, env.doc + "/PreReleaseUpdate/link");
  const std::string dir = PreReleaseDownloader::DirPath() + "/";
  // Order matters here: the file at the top comes before those in subfolders, although "Bundles"
  // sorts before "top".
  EXPECT_EQ(PreReleaseDownloader::GetAllFilesToTransfer(), (std::vector<std::string>{dir + "top", dir + kB + "a"}));
}

// A used-up quota (EDQUOT) counts as a full disk just like ENOSPC, and the codes are recognised in
// the generic and the system category. An I/O error or an empty code must not bring up the
// disk-full tip.
TEST_F(UpdatePartsTest, TheDiskFullCodes) {
  EXPECT_TRUE(PreReleaseDownloader::IsDiskFull(std::error_code(ENOSPC, std::generic_category())));
  EXPECT_TRUE(PreReleaseDownloader::IsDiskFull(std::error_code(EDQUOT, std::system_category())));
  EXPECT_FALSE(PreReleaseDownloader::IsDiskFull(std::error_code(EIO, std::generic_category())));
  EXPECT_FALSE(PreReleaseDownloader::IsDiskFull(std::error_code()));
}

TEST_F(UpdatePartsTest, AFullDiskStopsTheTransferWithItsTip) {
  // The staging folder on a file system of 64 KiB.
  const std::string staging = env.doc + "/" + StagedUpdate::DirName;
  // The mount point has to exist before mount is called, and the transfer then finds its staging
  // folder already in place.
  fs::create_directories(staging);
  if (TestSupport::Shell("mount -t tmpfs -o size=64k tmpfs '" + staging + "' 2>/dev/null") != 0)
    GTEST_SKIP() << "mounting a small file system needs privileges";
  env.Doc("PreReleaseUpdate/version.txt", "1.5.0");
  // 200000 bytes cannot fit into the 65536 of the mounted file system, so the copy into staging
  // has to run out of space.
  env.Doc("PreReleaseUpdate/" + kB + "big", std::string(200000, 'b'));
  HULoading::ResetForTests();
  HULoading::Open();
  PreReleaseDownloader pre(std::string("1.5.0"));
  Run(pre.DoTransfer());
  // Both texts are copied before the reset below clears the loading screen's state, and the checks
  // wait until the file system is unmounted again.
  const std::string tip = HULoading::LoadingTip(), up = HULoading::LoadingTipUp();
  HULoading::ResetForTests();
  TestSupport::Shell("umount '" + staging + "'");
  EXPECT_NE(pre.TransferError, "");
  EXPECT_EQ(tip, "device_disk_full");
  EXPECT_EQ(up, "transfer error");
  EXPECT_TRUE(fs::exists(PreReleaseDownloader::DirPath())) << "the folder stays for the next start";
}

TEST_F(UpdatePartsTest, AnAppUpdateDropsTheDownloadsButNotTheOnDemandFilesNorAnythingOutside) {
  // Replaces the 1.0.0 from SetUp. The package's 1.5.0 against the recorded 1.4.0 is what makes
  // this start count as the first one after an app update.
  env.Pkg("version.txt", "1.5.0");
  env.Doc("transfered_version.txt", "1.4.0");
  env.Doc("version.txt", "1.4.9");
  for (const std::string& rel : {kB + "version_list", kB + "lua/a", kB + "x", kB + "dynamicres/keep",
                                std::string("PreHotUpdate/p"), std::string("PreReleaseUpdate/q"),
                                std::string(StagedUpdate::DirName) + "/s"})
    env.Doc(rel, "old");
  const std::string outside = env.root + "/outside";
  fs::create_directories(outside);
  TestSupport::WriteRaw(outside + "/secret", "s");
  // Sits inside a folder that is cleaned, so a recursive delete that went through the link would
  // take outside/secret with it.
  fs::create_directory_symlink(outside, env.doc + "/" + kB + "linked");
  GameVersion::initVars();
  GameVersion::checkDelOldRes();
  // symlink_status looks at the link itself. A plain exists() follows links and would report a
  // link whose target is gone as absent, though it was still there.
  for (const std::string& gone : {kB + "version_list", kB + "lua", kB + "x", kB + "linked", std::string("PreHotUpdate"),
                                 std::string("PreReleaseUpdate"), std::string(StagedUpdate::DirName)})
    EXPECT_FALSE(fs::exists(fs::symlink_status(env.doc + "/" + gone))) << gone;
  EXPECT_EQ(TestSupport::ReadRaw(env.doc + "/" + kB + "dynamicres/keep"), "old");
  EXPECT_EQ(TestSupport::ReadRaw(outside + "/secret"), "s") << "a link is removed, never followed";
  EXPECT_EQ(TestSupport::ReadRaw(env.doc + "/version.txt"), "1.5.0");
  EXPECT_EQ(TestSupport::ReadRaw(env.doc + "/transfered_version.txt"), "1.5.0");
  EXPECT_EQ(GameVersion::LocalVersion.String, "1.5.0");
}

// An install never records a version over files that do not hold what its list says: before
// anything moves, a listed name must be staged or already installed (an earlier roll moved it)
// with its MD5. A failure leaves the journal and the old version whole.
TEST_F(UpdatePartsTest, AnInstallRecordsTheVersionOnlyWhenEveryListedFileHoldsItsMd5) {
  const std::string a = kB + "a", b = kB + "b";
  // The list asks for "new a" and "new b"; each case below varies only which bytes lie in staging
  // and in the installed place.
  const std::string list = Entry(a, "new a") + Entry(b, "new b");
  const std::string staging = std::string(StagedUpdate::DirName) + "/";
  const auto read = [&](const std::string& rel) { return TestSupport::ReadRaw(env.doc + "/" + rel); };
  struct Case {
    const char* what;
    std::string stagedA, stagedB, installedB;  // "" for no file
    bool installs;
  } cases[] = {
      {"b neither staged nor installed", "new a", "", "", false},
      {"b installed with another MD5", "new a", "", "old b", false},
      {"a staged with another MD5", "bad a", "new b", "", false},
      {"b installed by an earlier roll", "new a", "", "new b", true},
      {"both staged", "new a", "new b", "old b", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A failed install leaves its staged files behind. Without this, the "new b" staged for the
    // third case would still be there in the fourth, which is about an installed b.
    StagedUpdate::Discard();
    env.Doc("version.txt", "1.0.0");
    env.Doc(a, "old a");
    // Removing a file that does not exist is no error for fs::remove, so this also works in the
    // first round.
    fs::remove(env.doc + "/" + b);
    if (!c.installedB.empty()) env.Doc(b, c.installedB);
    if (!c.stagedA.empty()) env.Doc(staging + a, c.stagedA);
    if (!c.stagedB.empty()) env.Doc(staging + b, c.stagedB);
    if (c.installs) {
      // b is passed as a file to install even where it is not staged. That is accepted when the
      // installed copy already has the listed MD5, which lets an interrupted install be repeated.
      EXPECT_NO_THROW(StagedUpdate::Install("1.0.9", list, {a, b}));
      EXPECT_EQ(read("version.txt"), "1.0.9");
      EXPECT_EQ(read(a), "new a");
      EXPECT_EQ(read(b), "new b");
      EXPECT_FALSE(fs::exists(StagedUpdate::JournalPath()));
      continue;
    }
    EXPECT_THROW(StagedUpdate::Install("1.0.9", list, {a, b}), std::exception);
    EXPECT_EQ(read("version.txt"), "1.0.0");
    // In the first two cases the staged a is right and could have been moved; it stays in staging
    // because the check of b fails before the first move.
    EXPECT_EQ(read(a), "old a") << "the old version stays whole";
    EXPECT_FALSE(fs::exists(env.doc + "/" + kB + "version_list"));
    EXPECT_TRUE(fs::exists(StagedUpdate::JournalPath()));
    // The next start cannot finish it either, and says so.
    EXPECT_THROW(StagedUpdate::RollForward(), std::exception);
    EXPECT_EQ(read("version.txt"), "1.0.0");
  }
  // Once the missing file is staged, the next start finishes the install.
  StagedUpdate::Discard();
  env.Doc(a, "old a");
  fs::remove(env.doc + "/" + b);
  env.Doc(staging + a, "new a");
  // The failure here is wanted: it leaves the journal with which RollForward can finish once b is
  // staged, without Install being called again.
  EXPECT_THROW(StagedUpdate::Install("1.0.9", list, {a, b}), std::exception);
  env.Doc(staging + b, "new b");
  EXPECT_TRUE(StagedUpdate::RollForward());
  EXPECT_EQ(read("version.txt"), "1.0.9");
  EXPECT_EQ(read(b), "new b");
  // A staged name the list does not hold has no MD5 to check: refused before any journal.
  env.Doc("version.txt", "1.0.0");
  // a and b are installed and right by now, so the unlisted c is the only reason left for a
  // refusal. With no journal written, the next start has nothing to retry.
  env.Doc(staging + kB + "c", "c");
  EXPECT_THROW(StagedUpdate::Install("1.1.0", list, {kB + "c"}), std::exception);
  EXPECT_FALSE(fs::exists(StagedUpdate::JournalPath()));
  EXPECT_EQ(read("version.txt"), "1.0.0");
}

// Names of the update's own files and folders would let a list overwrite or delete the update's
// state mid-install: such a list is refused whole, like one with "..".
TEST_F(UpdatePartsTest, AListNamingTheUpdatesOwnFilesIsRefusedWhole) {
  // A harmless entry goes in front of each bad one, to show that a single bad name is enough to
  // refuse the list.
  const std::string fine = Entry(kB + "aaa", "a");
  const std::string refused[] = {"HotUpdateStaging", "HotUpdateStaging/x", "hotupdate_install.json", "PreHotUpdate",
                                 "PreHotUpdate/" + kB + "x", "PreReleaseUpdate/y", "version.txt",
                                 "transfered_version.txt", kB + "version_list"};
  for (const auto& name : refused) {
    SCOPED_TRACE(name);
    const auto entries = FileVersionList::ParseVersionListText(fine + Entry(name, "x"), "");
    EXPECT_NE(FileVersionList::Problem(entries).find(name), std::string::npos) << FileVersionList::Problem(entries);
    // Staged with the right MD5, and the only name passed to Install, so the refusal can come only
    // from the other entry in the list. The staged file must survive it.
    env.Doc(std::string(StagedUpdate::DirName) + "/" + kB + "aaa", "a");
    EXPECT_THROW(StagedUpdate::Install("1.0.2", fine + Entry(name, "x"), {kB + "aaa"}), std::exception);
    EXPECT_FALSE(fs::exists(StagedUpdate::JournalPath()));
    EXPECT_TRUE(fs::exists(StagedUpdate::Dir() + kB + "aaa"));
  }
  // Near misses that must pass: the match is on whole path parts and on the place. A longer name,
  // a PreHotUpdate folder below another one, or a version.txt in the bundle folder is an ordinary
  // file.
  for (const std::string& name : {std::string("HotUpdateStagingX"), kB + "version_list2", kB + "version.txt",
                                  std::string("x/PreHotUpdate/y")}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(FileVersionList::Problem(FileVersionList::ParseVersionListText(fine + Entry(name, "x"), "")), "");
  }
}

TEST_F(UpdatePartsTest, PlainHttpIsAcceptedOnlyInTheDevelopStage) {
  EXPECT_TRUE(FileVersionList::IsAcceptedSource("http://cdn/x"));
  EXPECT_TRUE(FileVersionList::IsAcceptedSource("https://cdn/x"));
  // Separates the two stages, so the checks that follow go by the Production files written next
  // and not by the Develop ones from SetUp.
  GateConfig::ResetForTests();
  env.Pkg("stage", "Production");
  env.Pkg("config.json", R"({"Production": {"Gate": "https://gate", "Hotupdate": "http://cdn"}})");
  std::string why;
  EXPECT_FALSE(FileVersionList::IsAcceptedSource("http://cdn/x", &why));
  EXPECT_NE(why.find("only come over HTTPS"), std::string::npos);
  EXPECT_TRUE(FileVersionList::IsAcceptedSource("https://cdn/x"));
  // The on-demand files too.
  env.Pkg(kB + "dynamicres_version_list", Util::Zip(Entry("a.bytes", "a")));
  // Decides the URL checked below: the first two parts, 1.2, name the folder and the full 1.2.0
  // ends the file name.
  GameVersion::LocalVersion = Version("1.2.0");
  DynamicFileVersionList list;
  list.Init();
  // No path is given although the list knows the file and its MD5, as the next check shows: the
  // Production download address is plain http.
  EXPECT_FALSE(list.GetFilePath("dynamicres/a.bytes"));
  // The list holds the bare name "a.bytes"; callers ask with the "dynamicres/" prefix, and a name
  // without exactly that prefix finds nothing.
  EXPECT_EQ(list.GetFileMd5("dynamicres/a.bytes"), Util::md5("a"));
  EXPECT_FALSE(list.GetFileMd5("dynamicrez/a.bytes")) << "only names below the on-demand folder";
  EXPECT_EQ(DynamicFileVersionList::VersionListUrl(), "http://cdn/1.2/" + kB + "dynamicres/dynamicres_version_list.1.2.0");
  EXPECT_EQ(DynamicFileVersionList::_instance, &list);
}

TEST_F(UpdatePartsTest, TheLuaSurface) {
  // Static because the registration holds for the whole process: if the test is repeated in the
  // same run, it must not be done twice.
  static bool registered = false;
  if (!registered) {
    Lua::RegisterEngineLua();
    RegisterHotUpdateLua();
    registered = true;
  }
  Lua::State lua;
  // The assignments must reach the C++ statics and not a Lua-side copy, which is why some checks
  // below read GameVersion directly. The returned values are read by position, so adding one in
  // the middle shifts the indexes after it.
  auto r = lua.DoString(R"(
    local G = Halvorn.GameVersion
    G.UpdateType = Halvorn.UpdateType.HotUpdate
    G.retryCount = 7
    G.IsWhiteDevice = true
    G.RemoteVersion = Halvorn.Version("1.4.7")
    local list = Halvorn.FileVersionList.New("PreHotUpdate", true)
    local pre = Halvorn.PreReleaseDownloader.New("1.5.0")
    return G.UpdateType, Halvorn.UpdateType.PreHotUpdate, G.retryCount, G.IsFirstCheck, G.VersionListUrl(),
           list.downloadDir, list.CompareHotUpdatedFiles, list.Remote, Halvorn.FileVersionList.CheckPerFrame,
           pre.RemoteVersion.String, Halvorn.PreReleaseDownloader.DirName, pre:NeedTransfer(Halvorn.Version("1.0.0"), Halvorn.Version("2.0.0"))
  )");
  EXPECT_EQ(r.at(0).As<int>(), 3);
  EXPECT_EQ(r.at(1).As<int>(), 2);
  EXPECT_EQ(GameVersion::UpdateType, UpdateType::HotUpdate);
  EXPECT_EQ(r.at(2).As<int>(), 7);
  EXPECT_TRUE(GameVersion::IsWhiteDevice);
  // Not assigned by the script, so this is the value after the reset in SetUp.
  EXPECT_TRUE(r.at(3).As<bool>());
  // Joins the Hotupdate address from SetUp, the first two parts of 1.4.7 as folder, and the list
  // name with the full version at its end.
  EXPECT_EQ(r.at(4).As<std::string>(), "http://127.0.0.1:9/1.4/" + kB + "version_list.1.4.7");
  EXPECT_EQ(r.at(5).As<std::string>(), "PreHotUpdate");
  EXPECT_TRUE(r.at(6).As<bool>());
  // Remote is nil in Lua as long as no remote list has been loaded.
  EXPECT_TRUE(r.at(7).IsNil());
  // The same 40 on which the frame counts of TheComparisonYieldsAFrameEveryFortyEntries rest;
  // changing it means changing that table too.
  EXPECT_EQ(r.at(8).As<int>(), 40);
  EXPECT_EQ(r.at(9).As<std::string>(), "1.5.0");
  EXPECT_EQ(r.at(10).As<std::string>(), "PreReleaseUpdate");
  EXPECT_FALSE(r.at(11).As<bool>()) << "no folder: version 0.0.0";
}

}  // namespace
}  // namespace Halvorn
