// Videos fetched on demand: the helper's download through the resource manager's download queue
// against a loopback server, for a file the server has and one it does not.
#include <filesystem>
#include <thread>

#include "core/Util.h"
#include "hotupdate/WebFileDownloader.h"
#include "media/video/VideoPlayerShow.h"
#include "media/video/test/support/VideoFixture.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/net/test/support/LoopbackServer.h"
#include "resources/ResMgr.h"

namespace Halvorn::VideoTest {
namespace {

// What the game root does each frame for the queues.
class QueuePump : public Engine::Component {
 protected:
  void Update() override {
    ResMgr::ProcessDownloadCompletions();
    ResMgr::UpdateQueues();
  }
};

class VideoDownloadTest : public VideoFixture {
 public:
  void SetUp() override {
    VideoFixture::SetUp();
    ResMgr::Instance();
    ResMgr::DisposeAll();
    server_ = std::make_unique<NetTest::LoopbackServer>();
    Serve("dynamicres/video/clip_mid.mp4", kClip);
    // The list of on-demand files as the hot-update side would answer.
    ResMgr::DynamicFiles.GetFilePath = [this](const std::string& name) -> std::optional<std::string> {
      if (!md5_.count(name)) return std::nullopt;
      return server_->Url("cdn/" + name + "." + md5_[name]);
    };
    ResMgr::DynamicFiles.GetFileMd5 = [this](const std::string& name) -> std::optional<std::string> {
      if (!md5_.count(name)) return std::nullopt;
      return md5_[name];
    };
    ResMgr::DynamicFiles.CreateDownloader = [] { return std::make_unique<FileDownloader::WebFileDownloader>(); };
    Engine::GameObject::Create("pump")->AddComponent<QueuePump>();
  }
  void TearDown() override {
    ResMgr::CancelLoadTask();
    ResMgr::DisposeAll();
    ResMgr::DynamicFiles = {};
    server_.reset();
    VideoFixture::TearDown();
  }
  void Serve(const std::string& name, const std::string& bytes) {
    md5_[name] = Util::md5(bytes);
    server_->Put("cdn/" + name + "." + md5_[name], bytes);
  }
  template <class F>
  bool Settle(F done) {
    for (int i = 0; i < 5000 && !done(); ++i) {
      driver.Step(0.1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  std::string Document(const std::string& rel) const { return env_->doc + "/Bundles/Android/" + rel; }
  // Until the on-demand clip is in place, then a few frames for its completion to run.
  void LetTheClipLand() {
    ASSERT_TRUE(Settle([&] { return std::filesystem::exists(Document("dynamicres/video/clip_mid.mp4")); }));
    for (int i = 0; i < 10; ++i) driver.Step(0.1);
  }

  std::unique_ptr<NetTest::LoopbackServer> server_;
  std::map<std::string, std::string> md5_;
};

TEST_F(VideoDownloadTest, AnOnDemandVideoDownloadsThenPrepares) {
  auto go = Engine::GameObject::Create("v");
  auto* player = go->AddComponent<Video::VideoPlayer>().Get();
  player->source = Video::VideoSource::Url;
  VideoPlayerHelper::LoadVideo_Url(player, "DynamicRes/Video/Clip.mp4", true);
  const std::string location = Document("dynamicres/video/clip_mid.mp4");
  EXPECT_EQ(log.Count("=============LoadVideo_Url:" + location), 1);
  ASSERT_TRUE(Settle([&] { return player->isPrepared(); }));
  EXPECT_EQ(player->url, location);
  EXPECT_EQ(TestSupport::ReadRaw(location), kClip);
  EXPECT_EQ(player->width(), 64u);

  // In place now: resolved locally, no second request.
  auto again = VideoPlayerHelper::DownloadDynamicFile("dynamicres/video/clip_mid.mp4", nullptr);
  ASSERT_TRUE(Settle([&] { return again.IsCompleted(); }));
  EXPECT_TRUE(again.GetResult());
  EXPECT_EQ(server_->TotalHits(), 1);
}

TEST_F(VideoDownloadTest, AMissingOnDemandVideoIsReportedAndLogged) {
  int completions = 0;
  auto missing = VideoPlayerHelper::DownloadDynamicFile("dynamicres/video/none.mp4", [&] { ++completions; });
  ASSERT_TRUE(Settle([&] { return missing.IsCompleted(); }));
  EXPECT_FALSE(missing.GetResult());
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(log.Count("===============下载失败:dynamicres/video/none.mp4", Engine::LogType::Error), 1);

  // Listed but gone from the server: the transfer fails the same way.
  md5_["dynamicres/video/gone.mp4"] = Util::md5("x");
  auto gone = VideoPlayerHelper::DownloadDynamicFile("dynamicres/video/gone.mp4", [&] { ++completions; });
  ASSERT_TRUE(Settle([&] { return gone.IsCompleted(); }));
  EXPECT_FALSE(gone.GetResult());
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(log.Count("===============下载失败:dynamicres/video/gone.mp4", Engine::LogType::Error), 1);

  // A player waiting on a failed download is never prepared.
  auto go = Engine::GameObject::Create("v");
  auto* player = go->AddComponent<Video::VideoPlayer>().Get();
  VideoPlayerHelper::LoadVideo_Url(player, "dynamicres/video/none.mp4", false);
  Settle([&] { return log.Count("===============下载失败:dynamicres/video/none.mp4") == 2; });
  EXPECT_FALSE(player->isPrepared());
  EXPECT_TRUE(player->url.empty());
}

// A download that lands after its play was superseded changes nothing: the player went back to
// the pool and another owner plays a packaged video on it, or the play was stopped.
TEST_F(VideoDownloadTest, ALateDownloadLeavesAPlayerThatMovedOnAlone) {
  Packaged("video/b.mp4");
  VideoPlayerPool& pool = VideoPlayerPool::Instance();
  Video::VideoPlayer* player = pool.GetVideoPlayer();
  auto* support = player->GetComponent<VideoPlayerSupport>();
  support->Play("DynamicRes/Video/Clip.mp4", true, true);  // owner X, on demand
  pool.ReturnVideoPlayer(player);
  ASSERT_EQ(pool.GetVideoPlayer(), player);
  support->Play("video/b.mp4", false, true);  // owner Y, packaged
  LetTheClipLand();
  EXPECT_EQ(player->url, PackagedUrl("video/b.mp4"));
  EXPECT_TRUE(player->isPrepared());  // playing may sit between the loop point and its seek
  EXPECT_EQ(support->state, VideoPlayerState::Playing);
}

TEST_F(VideoDownloadTest, ALateDownloadDoesNotPrepareAStoppedPlayer) {
  Packaged("video/b.mp4");
  Video::VideoPlayer* player = VideoPlayerPool::Instance().GetVideoPlayer();
  auto* support = player->GetComponent<VideoPlayerSupport>();
  support->Play("DynamicRes/Video/Clip.mp4", true, false);
  support->Stop();
  LetTheClipLand();
  EXPECT_FALSE(player->isPrepared());
  EXPECT_NE(player->url, Document("dynamicres/video/clip_mid.mp4"));
  support->Play("video/b.mp4", false, false);
  for (int i = 0; i < 3; ++i) driver.Step(0.1);
  EXPECT_EQ(player->url, PackagedUrl("video/b.mp4"));
  EXPECT_TRUE(player->isPlaying());
}

TEST_F(VideoDownloadTest, AShowLoadedAgainIgnoresItsEarlierDownload) {
  Packaged("video/b.mp4");
  auto go = Engine::GameObject::Create("quad");
  go->SetActive(false);
  go->AddComponent<Engine::MeshFilter>();
  go->AddComponent<Engine::MeshRenderer>();
  auto* player = go->AddComponent<Video::VideoPlayer>().Get();
  auto* show = go->AddComponent<VideoPlayerShow>().Get();
  show->url = "dynamicres/video/clip_mid.mp4";
  go->SetActive(true);  // wakes and loads: the download starts
  EXPECT_EQ(log.Count("=================dynamicPath:"), 1);
  show->url = "video/b.mp4";
  show->LoadVideo();
  LetTheClipLand();
  EXPECT_EQ(player->url, PackagedUrl("video/b.mp4"));
  EXPECT_TRUE(player->isPrepared());
}

}  // namespace
}  // namespace Halvorn::VideoTest
