// The CDN layout of a packed folder: each listed file under its name and MD5 below the base
// version, the list beside them under the full version; what it refuses.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "core/Util.h"
#include "tools/halvorn-pack/CdnLayout.h"

namespace {

namespace fs = std::filesystem;
using Halvorn::Util;
using Halvorn::Pack::CdnLayoutOptions;
using Halvorn::Pack::LayOutCdn;

// Lays out small hand-written packaged folders, so the CDN step is tested without running the
// packer. SetUp writes two files, and a test then writes its own version list over them with List
// before it calls LayOutCdn. Packaged input and CDN output sit side by side under one temporary
// root, which is removed before and after each test.
class CdnLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folders.
    root_ = fs::temp_directory_path() / ("halvorn_cdn_layout_" + std::to_string(getpid()));
    fs::remove_all(root_);
    Put("Bundles/Android/confs", "conf bytes");
    Put("Bundles/Android/lgame/game", "lua bytes");
  }
  void TearDown() override { fs::remove_all(root_); }
  void Put(const std::string& name, const std::string& bytes) {
    fs::create_directories((root_ / "packaged" / name).parent_path());
    std::ofstream(root_ / "packaged" / name, std::ios::binary) << bytes;
  }
  // One version list line, name=MD5=size: "conf bytes" gives "Bundles/Android/confs=<md5>=10".
  std::string Line(const std::string& name, const std::string& bytes) {
    return name + "=" + Util::md5(bytes) + "=" + std::to_string(bytes.size()) + "\n";
  }
  // The list is stored zipped. Put truncates, so a later call replaces the earlier list.
  void List(const std::string& text) { Put("Bundles/Android/version_list", Util::Zip(text)); }
  // The braces fill the struct by position: packaged folder, platform, version, CDN root. Keep
  // them in step with its declaration.
  CdnLayoutOptions Options(const std::string& version = "1.4.7") {
    return {(root_ / "packaged").string(), "Android", version, (root_ / "cdn").string()};
  }
  fs::path root_;
};

TEST_F(CdnLayoutTest, FilesByNameAndMd5BelowTheBaseVersionAndTheListByFullVersion) {
  const std::string list = Line("Bundles/Android/confs", "conf bytes") + Line("Bundles/Android/lgame/game", "lua bytes");
  List(list);
  // The result counts the two listed files; the version list itself is not counted.
  EXPECT_EQ(LayOutCdn(Options()), 2);
  EXPECT_EQ(Util::GetFileBytes((root_ / ("cdn/1.4/Bundles/Android/lgame/game." + Util::md5("lua bytes"))).string()),
            "lua bytes");
  EXPECT_EQ(Util::GetFileBytes((root_ / ("cdn/1.4/Bundles/Android/confs." + Util::md5("conf bytes"))).string()),
            "conf bytes");
  EXPECT_EQ(Util::Unzip(Util::GetFileBytes((root_ / "cdn/1.4/Bundles/Android/version_list.1.4.7").string())), list);
  // A second version of the same base shares the folder.
  EXPECT_EQ(LayOutCdn(Options("1.4.8")), 2);
  EXPECT_TRUE(fs::exists(root_ / "cdn/1.4/Bundles/Android/version_list.1.4.7"));
  EXPECT_TRUE(fs::exists(root_ / "cdn/1.4/Bundles/Android/version_list.1.4.8"));
}

TEST_F(CdnLayoutTest, RefusesWhatWouldServeWrongFiles) {
  struct Case {
    const char* what;
    std::string list, version;
  };
  // The first case names a file that exists but with different contents. The last has a correct
  // list, so only its version can cause the refusal.
  for (const Case& c : {
           Case{"a file unlike its MD5", Line("Bundles/Android/confs", "other bytes"), "1.4.7"},
           Case{"a missing file", Line("Bundles/Android/absent", "x"), "1.4.7"},
           Case{"a name leaving the folder", Line("../outside", "x"), "1.4.7"},
           Case{"a version of two parts", Line("Bundles/Android/confs", "conf bytes"), "1.4"},
       }) {
    List(c.list);
    EXPECT_THROW(LayOutCdn(Options(c.version)), std::runtime_error) << c.what;
  }
  fs::remove(root_ / "packaged/Bundles/Android/version_list");
  EXPECT_THROW(LayOutCdn(Options()), std::runtime_error) << "no list";
  // Names are joined below cdn/1.4, so "../outside" would have landed at cdn/outside.<md5>. This
  // shows the refusal came before any such copy.
  EXPECT_FALSE(fs::exists(root_ / ("cdn/outside." + Util::md5("x"))));
}

}  // namespace
