// Replace-by-rename writes and the folder copies and log file beside them, against links planted
// in the folder that is written, long names and temporary files left by a killed writer.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "core/AtomicFile.h"
#include "core/Log.h"
#include "core/Util.h"
#include "core/test/util_test_dir.h"
#include "platform/engine/Application.h"

namespace fs = std::filesystem;

namespace Halvorn {
namespace {

using TestSupport::FreshDir;
using TestSupport::ReadRaw;
using TestSupport::WriteRaw;

// Gives a link test two sibling folders: `inside`, where the code under test writes, and
// `outside`, where a victim file holds "keep". A write that follows a planted link shows up as a
// changed victim. Only `inside` is created explicitly; `outside` has to come into being through
// WriteRaw.
struct Planted {
  std::string inside, outside, victim;
  Planted() {
    std::string root = FreshDir();
    inside = root + "/doc";
    outside = root + "/outside";
    victim = outside + "/victim.txt";
    fs::create_directories(inside);
    WriteRaw(victim, "keep");
  }
};

// Links at every temporary name a writer of this process could pick next, in the old and the
// current naming, lead to the victim: none of them is written through.
TEST(AtomicFileLinks, PlantedTemporaryNamesAreNeverWrittenThrough) {
  Planted p;
  const std::string target = p.inside + "/settings.json";
  const std::string pid = std::to_string(::getpid());
  // Both namings carry the process id and a number, so the links must use this process's own pid
  // to stand in the way. Planting 0 to 399 leaves room for numbers already used up by earlier
  // writes of the same process.
  for (int n = 0; n < 400; ++n) {
    fs::create_symlink(p.victim, target + "." + pid + "." + std::to_string(n) + ".tmp");
    fs::create_symlink(p.victim, p.inside + "/.hvtmp-" + pid + "-" + std::to_string(n) + ".tmp");
  }
  // The first write creates the target and the next two replace an existing file, so "new 2" at
  // the end shows that replacing works as well.
  for (int i = 0; i < 3; ++i) Util::WriteFile(target, "new " + std::to_string(i), false);
  EXPECT_EQ(ReadRaw(p.victim), "keep");
  // is_symlink looks at the entry itself. A planted link renamed onto the target would be caught
  // here, even if reading through it gave the right text.
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(ReadRaw(target), "new 2");
}

TEST(AtomicFileLinks, ALinkAtTheTargetIsReplacedNotFollowed) {
  Planted p;
  const std::string target = p.inside + "/a.txt";
  fs::create_symlink(p.victim, target);
  AtomicFile::Write(target, "mine");
  EXPECT_EQ(ReadRaw(p.victim), "keep");
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(ReadRaw(target), "mine");
}

TEST(AtomicFileNames, NamesAsLongAsTheFileSystemAllowsCanBeWritten) {
  const std::string dir = FreshDir();
  // A temporary name made by appending to the target's name would be too long here: 250 characters
  // plus ".1234.0.tmp" make 261, above the usual limit of 255. The temporary name must therefore
  // not grow with the target's.
  for (size_t length : {240u, 241u, 250u, 255u}) {
    const std::string target = dir + "/" + std::string(length, 'n');
    Util::WriteFile(target, "x" + std::to_string(length), false);
    EXPECT_EQ(ReadRaw(target), "x" + std::to_string(length)) << length;
  }
  // With 256 characters the target's own name is impossible, so the error has to reach the caller.
  EXPECT_THROW(Util::WriteFile(dir + "/" + std::string(256, 'n'), "x", false), fs::filesystem_error);
}

TEST(AtomicFileStale, TemporaryFilesOfDeadWritersAreRemoved) {
  const std::string dir = FreshDir();
  // A forked child that exits at once supplies a pid that belonged to a real process. It leaves by
  // _exit so that it doesn't run the parent's exit handlers or flush its copied streams. The wait
  // that follows matters: until it is reaped, the child is a zombie and its pid still counts as
  // existing.
  pid_t child = ::fork();
  if (child == 0) _exit(0);
  ::waitpid(child, nullptr, 0);
  const std::string dead = std::to_string(child), mine = std::to_string(::getpid());
  WriteRaw(dir + "/.hvtmp-" + dead + "-0.tmp", "partial");
  WriteRaw(dir + "/sub/deeper/.hvtmp-" + dead + "-17.tmp", "partial");
  // This and the next entries must survive: a file of a live process (this one), a name without a
  // numeric pid, a file without the prefix, and a dead writer's file that is reachable only
  // through a folder link.
  WriteRaw(dir + "/.hvtmp-" + mine + "-99.tmp", "being written");
  WriteRaw(dir + "/.hvtmp-x-1.tmp", "not ours");
  WriteRaw(dir + "/keep.tmp", "user");
  fs::create_directories(dir + "/../elsewhere");
  WriteRaw(dir + "/../elsewhere/.hvtmp-" + dead + "-3.tmp", "outside");
  fs::create_directory_symlink(dir + "/../elsewhere", dir + "/link");

  // The two are number 0 at the top and number 17 two folders down, so the search is recursive but
  // does not enter `link`.
  EXPECT_EQ(AtomicFile::RemoveStale(dir), 2);
  EXPECT_FALSE(fs::exists(dir + "/.hvtmp-" + dead + "-0.tmp"));
  EXPECT_FALSE(fs::exists(dir + "/sub/deeper/.hvtmp-" + dead + "-17.tmp"));
  EXPECT_TRUE(fs::exists(dir + "/.hvtmp-" + mine + "-99.tmp"));
  EXPECT_TRUE(fs::exists(dir + "/.hvtmp-x-1.tmp"));
  EXPECT_TRUE(fs::exists(dir + "/keep.tmp"));
  EXPECT_TRUE(fs::exists(dir + "/../elsewhere/.hvtmp-" + dead + "-3.tmp"));
  EXPECT_EQ(AtomicFile::RemoveStale(dir + "/missing"), 0);
}

// A link planted below the destination of a folder copy (in each copy form) is refused and the
// copy writes nothing through it.
TEST(DirectoryCopyLinks, ALinkBelowTheDestinationIsRefused) {
  // Form 0 is DirectoryCopy with a false last argument, form 1 is DirectoryCopy_1, and form 2 is
  // DirectoryCopy with a true one. Each gets a fresh Planted, so no form sees the remains of
  // another.
  for (int form = 0; form < 3; ++form) {
    Planted p;
    const std::string source = p.inside + "/../source";
    WriteRaw(source + "/top.txt", "top");
    // The name matches the victim's on purpose: a copy that followed `copy/sub` would overwrite
    // "keep".
    WriteRaw(source + "/sub/victim.txt", "copied");
    fs::create_directories(p.inside + "/copy");
    fs::create_directory_symlink(p.outside, p.inside + "/copy/sub");
    auto copy = [&] {
      if (form == 0) Util::DirectoryCopy(source, p.inside + "/copy", {}, false);
      else if (form == 1) Util::DirectoryCopy_1(source, p.inside + "/copy", {}, false);
      else Util::DirectoryCopy(source, p.inside + "/copy", {}, true);
    };
    EXPECT_THROW(copy(), fs::filesystem_error) << form;
    EXPECT_EQ(ReadRaw(p.victim), "keep") << form;
    // Listing the folder also catches new files made through the link, which the victim's contents
    // would not show.
    std::vector<std::string> outsideFiles;
    for (const auto& e : fs::directory_iterator(p.outside)) outsideFiles.push_back(e.path().filename().string());
    EXPECT_EQ(outsideFiles, std::vector<std::string>{"victim.txt"}) << form;
  }
}

TEST(LogFileLinks, APlantedLogsFolderOrFileIsNotFollowed) {
  // Both settings are global to the process, so they are saved here and put back at the end. The
  // checks in between are EXPECT forms, which do not leave the function, so a failed one still
  // reaches the restore.
  const auto savedPath = Engine::Application::persistentDataPath;
  const bool savedEditor = Log::IsInEditor;
  Log::IsInEditor = false;
  for (bool linkFolder : {true, false}) {
    Planted p;
    Engine::Application::persistentDataPath = p.inside;
    if (linkFolder) {
      fs::create_directory_symlink(p.outside, p.inside + "/logs");
    } else {
      fs::create_directories(p.inside + "/logs");
      // The log path is asked for only after persistentDataPath points at this round's folder, and
      // `logs` must exist before a link can be made in it.
      fs::create_symlink(p.victim, Log::GetLogPath());
    }
    EXPECT_ANY_THROW(Log::LogToFile("line\n")) << linkFolder;
    EXPECT_EQ(ReadRaw(p.victim), "keep") << linkFolder;
    // One entry is the victim alone; a log file created through the folder link would make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(p.outside), fs::directory_iterator()), 1) << linkFolder;
  }
  Engine::Application::persistentDataPath = savedPath;
  Log::IsInEditor = savedEditor;
}

}  // namespace
}  // namespace Halvorn
