#pragma once
// Shared by the bundle tests: an Android app with its packaged and document folders (a fresh pair
// per test), a project packed by the real packer into the packaged folder, a frame driver on a
// virtual clock with a component that drives the load queues as the game root does, and the
// bundle and queue trace captured from the engine log. Header-only, so that the download tests of
// the hot-update side use it too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Util.h"
#include "core/test/util_test_dir.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/AssetBundleManifest.h"
#include "platform/engine/BundleFormat.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameDriver.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Texture2D.h"
#include "resources/BundleConfig.h"
#include "resources/ResMgrAssets.h"
#include "tools/halvorn-pack/Packer.h"

namespace Halvorn::BundleTest {

// What DUVuza does each frame for the queues.
class QueuePump : public Engine::Component {
 protected:
  void Update() override {
    ResMgr::ProcessDownloadCompletions();
    ResMgr::UpdateQueues();
  }
};

inline std::string Png(int w, int h, uint32_t rgba) {
  Engine::Texture2D t(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) t.SetPixel32(x, y, rgba);
  return t.EncodeToPNG();
}

class BundleFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::FrameDriver::Reset();
    env_ = std::make_unique<TestSupport::StorageEnv>();
    project_ = env_->root + "/project";
    ResMgr::Instance();  // the queues' log hooks
    ResMgr::DisposeAll();
    ResMgr::DoLogInfo = true;  // traces reach the captured log
  }
  void TearDown() override {
    ResMgr::DisposeAll();
    ResMgr::DynamicFiles = {};
    ResMgr::DoLogInfo = false;
    Engine::FrameDriver::Reset();
    env_.reset();
  }

  void Put(const std::string& rel, const std::string& bytes) const {
    TestSupport::WriteRaw(project_ + "/" + rel, bytes);
  }
  void PutResource(const std::string& rel, const std::string& bytes) const {
    Put("Assets/BundleResources/" + rel, bytes);
  }
  // Packs the project into the packaged folder and forgets everything loaded so far.
  void Pack() {
    Pack::Packer packer({project_, env_->pkg, "Android"});
    const bool ok = packer.Run();
    for (const auto& e : packer.Errors()) ADD_FAILURE() << e;
    ASSERT_TRUE(ok);
    packed_ = packer.Bundles();
    ResMgr::DisposeAll();
  }
  // The packaged file of a bundle.
  std::string PackagedFile(const std::string& bundle) const { return env_->pkg + "/Bundles/Android/" + bundle; }
  std::string DocumentFile(const std::string& bundle) const { return env_->doc + "/Bundles/Android/" + bundle; }

  // Replaces the packaged manifest with one of the given direct dependencies.
  void WriteManifest(Engine::AssetBundleManifest::DirectMap direct) const {
    std::string error;
    auto bytes = Engine::BundleFormat::Write(
        "Android", {{"assetbundlemanifest", Engine::BundleFormat::AssetKind::Manifest,
                     Engine::AssetBundleManifest(std::move(direct)).ToJson(), ""}},
        error);
    ASSERT_TRUE(bytes) << error;
    TestSupport::WriteRaw(PackagedFile("Android"), Util::NameBytes("Android") + *bytes);
    ResMgr::DisposeAll();
  }

  // A scene object whose component drives the queues each frame, like the game root.
  void StartPump() { Engine::GameObject::Create("pump")->AddComponent<QueuePump>(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) driver.Step(0.1);
  }
  // Frames until `done` holds, at most `limit` of them; whether it held.
  template <class F>
  bool FramesUntil(F done, int limit = 100) {
    for (int i = 0; i < limit && !done(); ++i) driver.Step(0.1);
    return done();
  }

  // The reference count of a bundle's record (0 without one).
  uint32_t BundleCount(const std::string& bundleName) const {
    auto r = Record(bundleName);
    return r ? r->refCount : 0;
  }
  // The count of the registered handle of `name` as type T; -1 when none is registered.
  template <class T>
  static int64_t HandleCount(const std::string& name) {
    auto h = ResMgr::GetAssetInfoFromCache<T>(name);
    return h ? static_cast<int64_t>(h->refCount) : -1;
  }
  std::shared_ptr<AssetBundleInfo> Record(const std::string& bundleName) const {
    auto it = ResMgr::bundleInfoCaches.find(bundleName);
    return it == ResMgr::bundleInfoCaches.end() ? nullptr : it->second;
  }
  static int LoadedCount(const std::string& bundleName) {
    int n = 0;
    for (const auto& b : Engine::AssetBundle::GetAllLoadedAssetBundles()) n += b->bundleName() == bundleName;
    return n;
  }

  std::unique_ptr<TestSupport::StorageEnv> env_;
  std::string project_;
  std::map<std::string, Pack::PackedBundle> packed_;
  Engine::FrameDriver driver;
  Engine::LogCapture log;
};

}  // namespace Halvorn::BundleTest
