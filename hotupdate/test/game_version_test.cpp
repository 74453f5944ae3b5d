// Resetting the downloaded state to the packaged version.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/test/util_test_dir.h"
#include "hotupdate/GameVersion.h"
#include "platform/engine/EngineLog.h"
#include "resources/ResMgr.h"

namespace Halvorn {
namespace {

TEST(GameVersion, CleanHotUpdateStatusPutsThePackagedVersionBackAndDropsTheVersionList) {
  TestSupport::StorageEnv env;
  env.Pkg("version.txt", "1.2.0\n");
  env.Pkg("stage", "Develop");
  env.Doc("stage", "Develop");
  env.Doc("version.txt", "1.2.7");
  env.Doc("Bundles/Android/version_list", "downloaded list");
  ResMgr::SetFileSearchStrategy();
  ASSERT_TRUE(KResourceModule::UseDocFiles);

  GameVersion::CleanHotUpdateStatus();
  EXPECT_EQ(TestSupport::ReadRaw(env.doc + "/version.txt"), "1.2.0\n");
  EXPECT_EQ(TestSupport::ReadRaw(env.doc + "/transfered_version.txt"), "1.2.0");
  EXPECT_FALSE(std::filesystem::exists(env.doc + "/Bundles/Android/version_list"));
  ResMgr::SetFileSearchStrategy();
  EXPECT_FALSE(KResourceModule::UseDocFiles);  // the packaged files win again

  // Without a packaged version nothing is written, and the failure is logged.
  TestSupport::StorageEnv bare;
  Engine::LogCapture log;
  GameVersion::CleanHotUpdateStatus();
  EXPECT_FALSE(std::filesystem::exists(bare.doc + "/version.txt"));
  EXPECT_EQ(log.Count("CleanHotUpdateStatus:", Engine::LogType::Error), 1);
}

}  // namespace
}  // namespace Halvorn
