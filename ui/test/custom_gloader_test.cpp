// The loader's shared texture cache on bundles packed by the real packer, as a table of scripts:
// loads, sharing, url changes and disposal while a load is pending, the cache cleared and the
// resources reset. After each script the cache's counts and the resource manager's agree.
#include <gtest/gtest.h>

#include <sstream>

#include "core/Log.h"
#include "platform/engine/EngineLog.h"
#include "platform/lua/EngineLua.h"
#include "platform/lua/State.h"
#include "platform/ui/UIPackageLua.h"
#include "platform/ui/UIObjectFactory.h"
#include "resources/test/support/BundleFixture.h"
#include "ui/CustomGLoader.h"
#include "ui/UILua.h"

namespace Halvorn::BundleTest {
namespace {

using UI::CustomGLoader;

class CustomGLoaderTest : public BundleFixture {
 protected:
  void SetUp() override {
    BundleFixture::SetUp();
    CustomGLoader::ClearCache();
    PutResource("confs/bundle.txt", R"([
      {"Dir": "Assets/BundleResources/icons", "Strategy": 2},
      {"Dir": "Assets/BundleResources/ui", "Strategy": 0}])");
    PutResource("icons/a.png", Png(2, 2, 0xff0000ffu));
    PutResource("icons/b.png", Png(3, 3, 0x00ff00ffu));
    PutResource("ui/pair/left.png", Png(4, 4, 0x0000ffffu));
    Pack();
    StartPump();
  }
  void TearDown() override {
    loaders.clear();
    CustomGLoader::ClearCache();
    BundleFixture::TearDown();
  }
  CustomGLoader& L(const std::string& name) {
    auto& l = loaders[name];
    if (!l) l = std::make_shared<CustomGLoader>();
    return *l;
  }
  // One step: "A=url" sets loader A's url ("A=" clears it), "A.dispose", "frames", "clear"
  // (ClearCache), "reset" (ClearCache, then the resource reset as a restart does).
  void Run(const std::string& step) {
    if (step == "frames") return Frames(40);  // enough for three attempts
    if (step == "clear") return CustomGLoader::ClearCache();
    if (step == "reset") {
      CustomGLoader::ClearCache();
      ResMgr::DisposeAll();
      return;
    }
    if (auto eq = step.find('='); eq != std::string::npos) return L(step.substr(0, eq)).SetUrl(step.substr(eq + 1));
    if (auto dot = step.find(".dispose"); dot != std::string::npos) return L(step.substr(0, dot)).Dispose();
    FAIL() << "unknown step " << step;
  }
  static int64_t EntryCount(const std::string& url) {
    auto it = CustomGLoader::cached.find(url);
    return it == CustomGLoader::cached.end() ? -1 : static_cast<int64_t>(it->second->refCount);
  }
  static int64_t Handle(const std::string& url) { return std::max<int64_t>(HandleCount<Engine::Texture2D>(url), 0); }

  std::map<std::string, std::shared_ptr<CustomGLoader>> loaders;
};

struct Case {
  const char* name;
  std::vector<std::string> steps;
  std::string url;    // the url whose counts are checked
  int64_t entry;      // its cache entry's count, -1: not cached
  int64_t handle;     // the resource manager's references on it
  std::string shown;  // the loaders that show a texture, in name order
};

TEST_F(CustomGLoaderTest, CountsTable) {
  const Case cases[] = {
      {"load", {"A=icons/a", "frames"}, "icons/a", 1, 1, "A"},
      {"load then dispose", {"A=icons/a", "frames", "A.dispose"}, "icons/a", -1, 0, ""},
      {"share while loading", {"A=icons/a", "B=icons/a", "frames"}, "icons/a", 2, 1, "AB"},
      {"share, both let go", {"A=icons/a", "B=icons/a", "frames", "A=", "B="}, "icons/a", -1, 0, ""},
      {"share, one lets go", {"A=icons/a", "B=icons/a", "frames", "A="}, "icons/a", 1, 1, "B"},
      {"loaded url shared", {"A=icons/a", "frames", "B=icons/a"}, "icons/a", 2, 1, "AB"},
      {"url changed while pending", {"A=icons/a", "A=icons/b", "frames"}, "icons/a", -1, 0, "A"},
      {"url changed while pending, shared", {"A=icons/a", "B=icons/a", "A=icons/b", "frames"}, "icons/a", 1, 1, "AB"},
      {"url changed twice while pending", {"A=icons/a", "A=icons/b", "A=icons/a", "frames"}, "icons/a", 1, 1, "A"},
      {"disposed while pending", {"A=icons/a", "A.dispose", "frames"}, "icons/a", -1, 0, ""},
      {"disposed while pending, shared", {"A=icons/a", "B=icons/a", "A.dispose", "frames"}, "icons/a", 1, 1, "B"},
      {"cache cleared", {"A=icons/a", "B=icons/a", "frames", "clear"}, "icons/a", -1, 0, ""},
      {"cache cleared, then let go", {"A=icons/a", "frames", "clear", "A.dispose", "B=icons/a", "frames", "B="},
       "icons/a", -1, 0, ""},
      {"cache cleared, fresh load", {"A=icons/a", "frames", "clear", "C=icons/a", "frames"}, "icons/a", 1, 1, "C"},
      {"cache cleared while pending", {"A=icons/a", "clear", "frames", "A="}, "icons/a", -1, 0, ""},
      {"restart while pending", {"A=icons/a", "reset", "frames"}, "icons/a", -1, 0, ""},
      {"restart, loaded", {"A=icons/a", "frames", "reset", "A.dispose"}, "icons/a", -1, 0, ""},
      {"missing asset fails and stays until let go", {"A=ui/pair/none", "frames"}, "ui/pair/none", 1, 1, ""},
      {"missing asset let go", {"A=ui/pair/none", "frames", "B=ui/pair/none", "A=", "B="}, "ui/pair/none", -1, 0, ""},
      {"missing bundle", {"A=icons/none", "frames", "A="}, "icons/none", -1, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& step : c.steps) Run(step);
    EXPECT_EQ(EntryCount(c.url), c.entry);
    EXPECT_EQ(Handle(c.url), c.handle);
    std::string shown;
    for (const auto& [name, l] : loaders)
      if (l->texture() && l->texture()->nativeTexture()) shown += name;
    EXPECT_EQ(shown, c.shown);
    // Everything let go: nothing stays counted anywhere.
    loaders.clear();
    for (const std::string url : {"icons/a", "icons/b", "ui/pair/none"}) {
      EXPECT_EQ(EntryCount(url), -1) << url;
      EXPECT_EQ(Handle(url), 0) << url;
    }
    EXPECT_EQ(BundleCount("icons/a"), 0u);
    EXPECT_EQ(BundleCount("icons/b"), 0u);
    CustomGLoader::ClearCache();
    Frames(3);
  }
}

TEST_F(CustomGLoaderTest, SharedLoadMakesOneRequestAndALoadedUrlArrivesBeforeItsCount) {
  auto& a = L("A");
  auto& b = L("B");
  a.SetUrl("icons/a");
  b.SetUrl("icons/a");
  ASSERT_EQ(CustomGLoader::cached.size(), 1u);
  auto entry = CustomGLoader::cached.at("icons/a");
  Frames(10);
  ASSERT_TRUE(a.texture());
  EXPECT_EQ(a.texture(), b.texture());  // one wrapper
  EXPECT_EQ(a.texture()->nativeTexture()->width(), 2);
  EXPECT_EQ(a.texture()->destroyMethod, UIPackage::DestroyMethod::Custom);

  auto& c = L("C");
  int64_t countAtLoad = -1;
  c.onTextureLoad.Add([&] { countAtLoad = entry->refCount; });
  int urlChanges = 0;
  c.onUrlChanged.Add([&] { ++urlChanges; });
  c.SetUrl("icons/a");
  EXPECT_EQ(countAtLoad, 2);  // raised within the setter, before the count went up
  EXPECT_EQ(entry->refCount, 3u);
  EXPECT_EQ(urlChanges, 1);
  c.SetUrl("icons/a");  // the same url: nothing
  EXPECT_EQ(urlChanges, 1);
  EXPECT_EQ(entry->refCount, 3u);
}

TEST_F(CustomGLoaderTest, ALateAnswerIsNotShownAndItsReleaseIsLogged) {
  const Halvorn::ScopedLogLevel debug(Halvorn::LogLevel::Debug);  // the traces read here are Debug lines
  auto& a = L("A");
  bool loaded = false;
  a.onTextureLoad.Add([&] { loaded = true; });
  a.SetUrl("icons/a");
  Engine::LogCapture capture;
  a.SetUrl("");
  EXPECT_TRUE(capture.Contains("release NTextureLoadInfo icons/a"));
  EXPECT_TRUE(CustomGLoader::cached.empty());
  Frames(10);
  EXPECT_FALSE(loaded);
  EXPECT_FALSE(a.texture());
  EXPECT_FALSE(a.errorShown());
  EXPECT_EQ(Handle("icons/a"), 0);
}

TEST_F(CustomGLoaderTest, NullUrlLogsOnlyAndAFailureShowsTheErrorSign) {
  auto& a = L("A");
  Engine::LogCapture capture;
  a.SetUrl("null");
  EXPECT_TRUE(capture.Contains("url is null"));
  EXPECT_FALSE(a.errorShown());
  EXPECT_TRUE(CustomGLoader::cached.empty());
  a.SetUrl("ui/pair/none");
  Frames(40);  // three attempts
  EXPECT_TRUE(a.errorShown());
  EXPECT_FALSE(a.texture());
  // A second loader on the failed entry gets neither callback: empty, no error sign.
  auto& b = L("B");
  b.SetUrl("ui/pair/none");
  Frames(3);
  EXPECT_FALSE(b.errorShown());
  EXPECT_EQ(CustomGLoader::cached.at("ui/pair/none")->refCount, 2u);
}

// A panel torn down from the handler of its first icon: the other loaders waiting on the same
// url are destroyed, disposed or moved to another url before their turn comes. Those are not
// called; the rest are, and the counts stay right.
TEST_F(CustomGLoaderTest, AHandlerThatDropsAnotherWaitingLoader) {
  struct Case {
    const char* name;
    const char* url;      // the url all three wait on
    const char* action;   // what A's handler (load or failure) does to B: "destroy", "dispose", "move", "self"
    std::string shown;    // the loaders that show a texture afterwards
    int64_t entry;        // the url's entry count afterwards, -1: not cached
  } cases[] = {
      {"destroyed", "icons/a", "destroy", "AC", 2},
      {"disposed", "icons/a", "dispose", "AC", 2},
      {"moved to another url", "icons/a", "move", "ABC", 2},
      {"the handler's own loader destroyed", "icons/a", "self", "BC", 2},
      {"destroyed on failure", "ui/pair/none", "destroy", "", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string action = c.action;
    int bCalls = 0;
    auto& a = L("A");
    L("B").onTextureLoad.Add([&] { ++bCalls; });
    auto react = [&, action] {
      if (action == "destroy") loaders.erase("B");
      if (action == "dispose") L("B").Dispose();
      if (action == "move") L("B").SetUrl("icons/b");
      if (action == "self") loaders.erase("A");
    };
    a.onTextureLoad.Add(react);
    a.SetUrl(c.url);
    // A failure raises no load event: there the handler waits on the entry, between A and B.
    if (std::string(c.url) == "ui/pair/none") CustomGLoader::cached.at(c.url)->Subscribe(nullptr, react);
    L("B").SetUrl(c.url);
    L("C").SetUrl(c.url);
    ASSERT_FALSE(CustomGLoader::cached.at(c.url)->isLoaded);  // all three wait
    Frames(40);
    std::string shown;
    for (const auto& [name, l] : loaders)
      if (l && l->texture() && l->texture()->nativeTexture()) shown += name;
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(bCalls, action == "move" ? 1 : action == "self" ? 1 : 0);
    EXPECT_EQ(EntryCount(c.url), c.entry);
    loaders.clear();
    EXPECT_EQ(EntryCount(c.url), -1);
    EXPECT_EQ(Handle(c.url), 0);
    EXPECT_EQ(Handle("icons/b"), 0);
    Run("reset");  // the next case loads afresh
    Frames(3);
  }
}

// The same from Lua: the panel's script lets go of its other icon from the first one's handler
// and the collector frees it while the load is being announced.
TEST_F(CustomGLoaderTest, LuaFreesAWaitingLoaderFromAnotherOnesHandler) {
  Lua::RegisterEngineLua();
  UIPackage::RegisterUIPackageLua();
  UI::RegisterUIServicesLua();
  Lua::State lua;
  lua.DoString(R"(
    local L = Halvorn.UI.CustomGLoader
    a, b, c = L.New(), L.New(), L.New()
    bLoaded, aLoaded = false, false
    a.onTextureLoad:Add(function() aLoaded = true; b = nil; collectgarbage(); collectgarbage() end)
    b.onTextureLoad:Add(function() bLoaded = true end)
    a.url = "icons/a"; b.url = "icons/a"; c.url = "icons/a"
  )");
  EXPECT_EQ(EntryCount("icons/a"), 3);
  Frames(10);
  EXPECT_TRUE(lua.Global<bool>("aLoaded"));
  EXPECT_FALSE(lua.Global<bool>("bLoaded"));
  EXPECT_EQ(EntryCount("icons/a"), 2);
  lua.DoString("a = nil; c = nil; collectgarbage(); collectgarbage()");
  EXPECT_EQ(EntryCount("icons/a"), -1);
  EXPECT_EQ(Handle("icons/a"), 0);
}

TEST_F(CustomGLoaderTest, InstallMakesEveryLoaderOfThePackageACustomGLoader) {
  UIPackage::UIObjectFactory::Clear();
  EXPECT_FALSE(std::dynamic_pointer_cast<CustomGLoader>(UIPackage::UIObjectFactory::NewLoader()));
  CustomGLoader::Install();
  EXPECT_TRUE(std::dynamic_pointer_cast<CustomGLoader>(UIPackage::UIObjectFactory::NewLoader()));
  UIPackage::UIObjectFactory::Clear();  // a restart forgets it; installing again brings it back
  CustomGLoader::Install();
  EXPECT_TRUE(std::dynamic_pointer_cast<CustomGLoader>(UIPackage::UIObjectFactory::NewOfKind("loader")));
  UIPackage::UIObjectFactory::Clear();
}

}  // namespace
}  // namespace Halvorn::BundleTest
