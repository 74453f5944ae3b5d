// The halvorn-pack command: the project packed at build time (test/project) reads back through
// its version list, and the command's exit codes.
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "core/Util.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/GameObjectTemplate.h"
#include "platform/engine/Material.h"
#include "platform/engine/TextAsset.h"

namespace {

namespace fs = std::filesystem;
using Halvorn::Util;

// Checks the built command rather than the packer classes. One test reads the folder that the
// build has already packed, going from the version list to file names, to load offsets, to assets;
// the other starts the command through the shell and looks at its exit codes. The first therefore
// needs the build step that fills this folder to have run.
const fs::path kOut = fs::path(HALVORN_BINARY_DIR) / "tools/halvorn-pack/cli_fixture";
const fs::path kCommand = fs::path(HALVORN_BINARY_DIR) / "tools/halvorn-pack/halvorn-pack";

class PackCliTest : public ::testing::Test {
 protected:
  void TearDown() override { Engine::AssetBundle::UnloadAllAssetBundles(true); }
  // Bundle name -> opened bundle, for every file of the version list.
  std::map<std::string, std::shared_ptr<Engine::AssetBundle>> OpenAll() {
    std::map<std::string, std::shared_ptr<Engine::AssetBundle>> out;
    std::stringstream list(Util::Unzip(Util::GetFileBytes((kOut / "Bundles/Android/version_list").string())));
    for (std::string line; std::getline(list, line);) {
      // "Bundles/Android/confs=<md5>=<size>" is cut at the first '=' to get the path, then loses
      // its prefix to leave the bundle name "confs".
      const std::string file = line.substr(0, line.find('='));
      const std::string name = file.substr(std::string("Bundles/Android/").size());
      // The offset is worked out from the bundle name, not from the path with its platform prefix.
      out[name] = Engine::AssetBundle::LoadFromFile((kOut / file).string(), static_cast<uint64_t>(Util::Offset(name)));
      EXPECT_TRUE(out[name]) << name;
    }
    return out;
  }
};

TEST_F(PackCliTest, BuildTimePackReadsBack) {
  auto bundles = OpenAll();
  const std::string boxBundle = "prefabs/" + Util::MD5Path("box");
  // Seven: the box prefab, texts/hello, mats/plain, lgame/root, lgame/app, confs and Android. The
  // names are gathered only if the count is wrong.
  ASSERT_EQ(bundles.size(), 7u) << ::testing::PrintToString([&] {
    std::vector<std::string> names;
    for (auto& [n, b] : bundles) names.push_back(n);
    return names;
  }());
  EXPECT_EQ(bundles.at("texts/hello")->LoadAsset<Engine::TextAsset>("hello.txt")->text(), "hello from a bundle\n");
  auto box = bundles.at(boxBundle)->LoadAsset<Engine::GameObjectTemplate>("box.prefab");
  ASSERT_TRUE(box);
  EXPECT_EQ(box->root().children.at(0).name, "Lid");
  auto mat = bundles.at("mats/plain")->LoadAsset<Engine::Material>("assets/bundleresources/mats/plain.mat");
  ASSERT_TRUE(mat);
  EXPECT_EQ(mat->GetColor("_Color"), Engine::Color::green);
  // Lua sources are stored under the MD5 of their path. Files at the top go into lgame/root,
  // others into a bundle named after their first folder.
  EXPECT_TRUE(bundles.at("lgame/root")->LoadAsset<Engine::TextAsset>(Util::MD5Path("init.lua")));
  EXPECT_EQ(bundles.at("lgame/app")->LoadAsset<Engine::TextAsset>(Util::MD5Path("app/util.lua"))->text(),
            "return \"util\"\n");
  EXPECT_TRUE(bundles.count("confs") && bundles.count("Android"));
}

TEST_F(PackCliTest, ExitCodes) {
  const std::string cmd = kCommand.string();
  EXPECT_EQ(WEXITSTATUS(std::system((cmd + " >/dev/null 2>&1").c_str())), 2);
  // The shell takes the redirections away, so the command sees "--project" with no value.
  EXPECT_EQ(WEXITSTATUS(std::system((cmd + " --project >/dev/null 2>&1").c_str())), 2);
  const fs::path out = fs::path(HALVORN_BINARY_DIR) / "testtmp/pack_cli_refused";
  // Both required options are present, so the usage check passes and the 1 comes from the packer's
  // own refusal.
  EXPECT_EQ(WEXITSTATUS(std::system((cmd + " --project /nonexistent --out " + out.string() + " >/dev/null 2>&1").c_str())), 1);
  EXPECT_FALSE(fs::exists(out / "Bundles"));
}

}  // namespace
