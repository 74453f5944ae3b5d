/*
 * Checks how a resource name becomes packaged, document, pre-release and dynamic paths, which copy
 * is current, and how contents and digests are read from them. Each test makes a StorageEnv first,
 * plants files in it and then questions a ResourcePath. The path object looks at the files on each
 * call, so one made before its files exist still finds them later. The choice of the current copy
 * also depends on the shared flag KResourceModule::UseDocFiles, which the truth table sets for
 * each row.
 */
#include "resources/ResourcePath.h"

#include <gtest/gtest.h>

#include "core/Util.h"
#include "core/test/util_test_dir.h"
#include "resources/KResourceModule.h"

namespace Halvorn {
namespace {

using TestSupport::StorageEnv;

// Android addresses a packaged file as an entry inside the APK, with "!" between the archive and
// the entry.
const std::string kJar = "jar:file:///data/app/com.halvorn.game/base.apk!/assets/";

// The second argument, when false, puts the platform bundle folder in front of the name. The
// Unsafe paths are built without asking whether a file exists; PathInApp gives none until the
// packaged file is there.
TEST(ResourcePathTest, AndroidBundlePathsUseTheJarFormAndTheAssetClass) {
  StorageEnv env;
  ResourcePath p("ui/main.ab", false);
  EXPECT_EQ(p.PrePath, "Bundles/Android/");
  EXPECT_EQ(p.UnsafePathInApp(), kJar + "Bundles/Android/ui/main.ab");
  EXPECT_EQ(p.UnsafePathInDocument(), env.doc + "/Bundles/Android/ui/main.ab");
  EXPECT_EQ(p.UnsafeInPreReleasePath(), env.doc + "/PreReleaseUpdate/Bundles/Android/ui/main.ab");
  EXPECT_EQ(p.UnsafeDynamicPath(), env.doc + "/Bundles/Android/dynamicres/ui/main.ab");
  EXPECT_EQ(p.BundleResPath(), "Assets/BundleResources/ui/main.ab");
  EXPECT_EQ(p.PathInApp(), std::nullopt);
  env.Pkg("Bundles/Android/ui/main.ab", "bundle");  // the asset class is asked for the relative path
  EXPECT_EQ(p.PathInApp(), kJar + "Bundles/Android/ui/main.ab");
  EXPECT_EQ(p.InAppContent(), "bundle");
}

TEST(ResourcePathTest, WithoutPrefixOnlyTheDynamicPathInsertsTheBundleFolder) {
  StorageEnv env;
  ResourcePath p("version_list.1.2.3", true);
  EXPECT_EQ(p.PrePath, "");
  EXPECT_EQ(p.UnsafePathInApp(), kJar + "version_list.1.2.3");
  EXPECT_EQ(p.UnsafePathInDocument(), env.doc + "/version_list.1.2.3");
  EXPECT_EQ(p.UnsafeInPreReleasePath(), env.doc + "/PreReleaseUpdate/version_list.1.2.3");
  EXPECT_EQ(p.UnsafeDynamicPath(), env.doc + "/Bundles/Android/dynamicres/version_list.1.2.3");
}

TEST(ResourcePathTest, DynamicInAnyLetterCase) {
  StorageEnv env;
  for (const char* name : {"dynamicres/a.ab", "DynamicRes/a.ab", "DYNAMICRES/x/y"}) EXPECT_TRUE(ResourcePath(name, false).IsDynamic()) << name;
  // The folder has to come first and be followed by a slash: one further down, or the bare word
  // without a slash, is not dynamic.
  for (const char* name : {"dynamicre/a.ab", "ui/dynamicres/a.ab", "dynamicres"}) EXPECT_FALSE(ResourcePath(name, false).IsDynamic()) << name;
}

// A dynamic file is looked for in the document folder only, whatever the flag says. Any other file
// uses the document copy if the flag is on and the copy exists, and otherwise the packaged one.
// With both copies present, the flag alone decides.
TEST(ResourcePathTest, CurrentPathTruthTable) {
  struct Case {
    bool dynamic, docCopy, appCopy, useDocFiles;
    enum { None, Doc, App } expect;
  } cases[] = {
      {false, false, false, false, Case::None}, {false, false, false, true, Case::None},
      {false, false, true, false, Case::App},   {false, false, true, true, Case::App},
      {false, true, false, false, Case::None},  // the document copy is ignored, none is packaged
      {false, true, false, true, Case::Doc},    {false, true, true, false, Case::App},
      {false, true, true, true, Case::Doc},     {true, false, false, false, Case::None},
      {true, false, true, true, Case::None},    // never the packaged copy of a dynamic file
      {true, true, false, false, Case::Doc},    {true, true, true, false, Case::Doc},
      {true, true, true, true, Case::Doc},
  };
  int i = 0;
  for (const auto& c : cases) {
    StorageEnv env;
    // The running number gives each row its own file name, such as ui/f4.ab for the fifth. The
    // mixed-case folder also shows that dynamic files are recognised in that spelling.
    const std::string rel = std::string(c.dynamic ? "DynamicRes/" : "ui/") + "f" + std::to_string(i++) + ".ab";
    if (c.docCopy) env.Doc("Bundles/Android/" + rel, "doc");
    if (c.appCopy) env.Pkg("Bundles/Android/" + rel, "app");
    KResourceModule::UseDocFiles = c.useDocFiles;
    ResourcePath p(rel, false);
    std::optional<std::string> expected;
    if (c.expect == Case::Doc) expected = env.doc + "/Bundles/Android/" + rel;
    if (c.expect == Case::App) expected = kJar + "Bundles/Android/" + rel;
    EXPECT_EQ(p.CurrentPath(), expected) << rel << " doc=" << c.docCopy << " app=" << c.appCopy << " use=" << c.useDocFiles;
  }
}

TEST(ResourcePathTest, ContentsAndDigests) {
  StorageEnv env;
  ResourcePath p("list.txt", true);
  EXPECT_EQ(p.DocumentContent(), std::nullopt);
  EXPECT_EQ(p.PreReleaseContent(), std::nullopt);
  EXPECT_EQ(p.InAppContent(), std::nullopt);
  EXPECT_EQ(p.DocumentMD5(), std::nullopt);
  // The literal is split because a hex escape takes in every hex digit that follows, and the "d"
  // of "doc" is one.
  env.Doc("list.txt", "\xEF\xBB\xBF" "doc text");
  env.Doc("PreReleaseUpdate/list.txt", "pre text");
  env.Pkg("list.txt", "app text");
  EXPECT_EQ(p.DocumentContent(), "doc text");
  EXPECT_EQ(p.PreReleaseContent(), "pre text");
  EXPECT_EQ(p.InAppContent(), "app text");
  // The content drops the byte order mark, but the digest covers the raw bytes of the file with
  // the mark included.
  EXPECT_EQ(p.DocumentMD5(), Util::md5("\xEF\xBB\xBF" "doc text"));
  EXPECT_EQ(p.PreReleaseMD5(), Util::md5("pre text"));
}

TEST(ResourcePathTest, UnzipContentPrefersTheDocumentCopy) {
  StorageEnv env;
  ResourcePath p("version_list.gz", true);
  EXPECT_EQ(p.UnzipContent(), std::nullopt);
  env.Pkg("version_list.gz", Util::Zip("packaged list"));
  EXPECT_EQ(p.UnzipContent(), "packaged list");
  EXPECT_EQ(p.InAppUnzipContent(), "packaged list");
  env.Doc("version_list.gz", Util::Zip("downloaded list"));
  EXPECT_EQ(p.UnzipContent(), "downloaded list");
  env.Doc("PreReleaseUpdate/version_list.gz", Util::Zip("pre list"));
  EXPECT_EQ(p.PreReleaseUnzipContent(), "pre list");
  // A damaged document copy is an error for the caller, not silently the packaged one.
  env.Doc("version_list.gz", "not gzip");
  EXPECT_THROW(p.UnzipContent(), std::runtime_error);
}

// Having no path and having a path without a file both give none, so callers can pass on an
// unresolved path unchecked.
TEST(ResourcePathTest, StaticReadersYieldNoneForNoPath) {
  StorageEnv env;
  EXPECT_EQ(ResourcePath::GetFileContent(std::nullopt), std::nullopt);
  EXPECT_EQ(ResourcePath::GetUnzipFileContent(std::nullopt), std::nullopt);
  EXPECT_EQ(ResourcePath::GetFileMD5(std::nullopt), std::nullopt);
  EXPECT_EQ(ResourcePath::GetUnzipFileContent(env.doc + "/missing"), std::nullopt);
  env.Doc("g.gz", Util::Zip("z"));
  EXPECT_EQ(ResourcePath::GetUnzipFileContent(env.doc + "/g.gz"), "z");
}

}  // namespace
}  // namespace Halvorn
