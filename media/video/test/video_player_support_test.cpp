// The pooled player's playback state machine against the stand-in on the virtual clock: a table
// of (state, call or event) -> state and effect, then the pool's reuse.
#include <functional>

#include "media/video/test/support/VideoFixture.h"
#include "platform/engine/Time.h"

namespace Halvorn::VideoTest {
namespace {

using S = VideoPlayerState;

// Drives a pooled player through its playback support and checks state, time and number of
// preparations after a known count of frames. One frame is 0.1 s of virtual time, so the expected
// times can be worked out exactly. The fixture takes a player from the pool and counts its
// completed preparations, which is how a restart is told apart from plain playing or looping.
// Later tests cover the end of a clip that does not loop, a file that is not found, reuse through
// the pool, and saving a frame as a JPEG.
class VideoPlayerSupportTest : public VideoFixture {
 public:
  // The state table calls this again for each row, so everything here must work on a newly built
  // app. The second clip has a different length, 5 s, so a check can tell which file was opened.
  void SetUp() override {
    VideoFixture::SetUp();
    Packaged("video/intro.mp4");
    Packaged("video/other.mp4", R"({"length": 5, "frameRate": 10, "width": 8, "height": 8})");
    player = VideoPlayerPool::Instance().GetVideoPlayer();
    support = player->GetComponent<VideoPlayerSupport>();
    // The callback holds this fixture and counts on a player taken anew in each SetUp, so one
    // preparation is counted once.
    player->prepareCompleted.Add([this](Video::VideoPlayer*) { ++prepares; });
  }
  // Brings the support into `state` with a prepared, running (or paused) player.
  void Reach(S state, bool loop = true) {
    // A player fresh from the pool is already in None.
    if (state == S::None) return;
    support->Play("video/intro.mp4", false, loop);
    // The first frame prepares the clip and the other three play 3 * 0.1 = 0.3 s, the starting
    // time that the rows below count from.
    Frames(4);  // prepared, then 0.3 s played
    if (state == S::Pausing) support->Pause();
    if (state == S::Stopped) support->Stop();
  }

  Video::VideoPlayer* player = nullptr;
  VideoPlayerSupport* support = nullptr;
  int prepares = 0;
};

TEST_F(VideoPlayerSupportTest, StateMachine) {
  // One row is one transition: bring the support to the first state, run the action with its own
  // frames, compare the state, then look at the effects. A row without effects to look at leaves
  // the check null.
  struct Row {
    const char* name;
    S from;
    std::function<void(VideoPlayerSupportTest&)> act;
    S to;
    std::function<void(VideoPlayerSupportTest&)> check;
  };
  // Times start at the 0.3 s left by Reach. Resuming from there for two frames gives 0.3 + 0.2 =
  // 0.5. A seek uses up one frame, so resuming from the first frame gives 0.1 after two, and a
  // jump to 1.5 gives 1.6. Play takes effect from None and Stopped but is ignored while Playing or
  // Pausing, and Resume is ignored while Playing. A stall of 10 frames is tolerated; within 12 the
  // clip is prepared a second time, whereas looping keeps the count at 1.
  const Row rows[] = {
      {"None Play", S::None, [](auto& t) { t.support->Play("video/intro.mp4", false, true); t.Frames(3); }, S::Playing,
       [](auto& t) { EXPECT_TRUE(t.player->isPlaying()); EXPECT_NEAR(t.player->time(), 0.2, 1e-6); }},
      {"Playing Play other", S::Playing, [](auto& t) { t.support->Play("video/other.mp4", false, true); t.Frames(1); },
       S::Playing, [](auto& t) { EXPECT_EQ(t.support->catckUrl, "video/intro.mp4"); EXPECT_EQ(t.prepares, 1); }},
      {"Pausing Play", S::Pausing, [](auto& t) { t.support->Play("video/other.mp4", false, true); t.Frames(1); },
       S::Pausing, [](auto& t) { EXPECT_FALSE(t.player->isPlaying()); EXPECT_EQ(t.prepares, 1); }},
      {"Stopped Play", S::Stopped, [](auto& t) { t.support->Play("video/other.mp4", false, false); t.Frames(2); },
       S::Playing, [](auto& t) { EXPECT_TRUE(t.player->isPlaying()); EXPECT_DOUBLE_EQ(t.player->length(), 5.0); }},
      {"Playing Pause", S::Playing, [](auto& t) { t.support->Pause(); t.Frames(3); }, S::Pausing,
       [](auto& t) { EXPECT_TRUE(t.player->isPaused()); EXPECT_NEAR(t.player->time(), 0.3, 1e-6); }},
      {"None Pause", S::None, [](auto& t) { t.support->Pause(); }, S::None, nullptr},
      {"Stopped Pause", S::Stopped, [](auto& t) { t.support->Pause(); }, S::Stopped, nullptr},
      {"Pausing Resume from here", S::Pausing, [](auto& t) { t.support->Resume(false); t.Frames(2); }, S::Playing,
       [](auto& t) { EXPECT_TRUE(t.player->isPlaying()); EXPECT_NEAR(t.player->time(), 0.5, 1e-6); }},
      {"Pausing Resume from the first frame", S::Pausing, [](auto& t) { t.support->Resume(true); t.Frames(2); },
       S::Playing, [](auto& t) { EXPECT_TRUE(t.player->isPlaying()); EXPECT_NEAR(t.player->time(), 0.1, 1e-6); }},
      {"Playing Resume", S::Playing, [](auto& t) { t.support->Resume(true); t.Frames(1); }, S::Playing,
       [](auto& t) { EXPECT_NEAR(t.player->time(), 0.4, 1e-6); }},
      {"Playing Stop", S::Playing, [](auto& t) { t.support->Stop(); }, S::Stopped,
       [](auto& t) { EXPECT_FALSE(t.player->isPrepared()); }},
      {"Pausing Stop", S::Pausing, [](auto& t) { t.support->Stop(); }, S::Stopped,
       [](auto& t) { EXPECT_FALSE(t.player->isPrepared()); }},
      {"None Stop", S::None, [](auto& t) { t.support->Stop(); }, S::None, nullptr},
      {"Playing JumpToTime", S::Playing, [](auto& t) { t.support->JumpToTime(1.5); t.Frames(2); }, S::Playing,
       [](auto& t) { EXPECT_TRUE(t.player->isPlaying()); EXPECT_NEAR(t.support->GetTime(), 1.6, 1e-6); }},
      {"Pausing JumpToFrame", S::Pausing, [](auto& t) { t.support->JumpToFrame(12); t.Frames(2); }, S::Pausing,
       [](auto& t) { EXPECT_FALSE(t.player->isPlaying()); EXPECT_EQ(t.support->GetFrame(), 12); }},
      {"Stopped JumpToTime", S::Stopped, [](auto& t) { t.support->JumpToTime(1.5); t.Frames(1); }, S::Stopped,
       [](auto& t) { EXPECT_EQ(t.support->GetTime(), 0.0); }},
      {"None JumpToFrame", S::None, [](auto& t) { t.support->JumpToFrame(3); t.Frames(1); }, S::None,
       [](auto& t) { EXPECT_EQ(t.support->GetFrame(), -1); }},
      {"Playing loop point, looping", S::Playing, [](auto& t) { t.Frames(20); }, S::Playing,
       [](auto& t) { EXPECT_TRUE(t.player->isPlaying()); EXPECT_LT(t.player->time(), 0.5); EXPECT_EQ(t.prepares, 1); }},
      // The player runs on scaled time: a game paused through the time scale is no stall.
      {"Playing at time scale 0 is left alone", S::Playing,
       [](auto& t) { Engine::Time::timeScale = 0.f; t.Frames(30); Engine::Time::timeScale = 1.f; }, S::Playing,
       [](auto& t) { EXPECT_EQ(t.prepares, 1); EXPECT_NEAR(t.player->time(), 0.3, 1e-6); EXPECT_TRUE(t.player->isPlaying()); }},
      {"Playing stall restarts from the start", S::Playing,
       [](auto& t) { t.player->SetStalled(true); t.Frames(12); t.Frames(2); }, S::Playing,
       [](auto& t) { EXPECT_EQ(t.prepares, 2); EXPECT_TRUE(t.player->isPlaying()); EXPECT_LT(t.player->time(), 0.3); }},
      {"Playing still for a second only", S::Playing, [](auto& t) { t.player->SetStalled(true); t.Frames(10); },
       S::Playing, [](auto& t) { EXPECT_EQ(t.prepares, 1); }},
      {"Pausing stands still", S::Pausing, [](auto& t) { t.Frames(15); }, S::Pausing,
       [](auto& t) { EXPECT_EQ(t.prepares, 1); }},
      {"Playing error", S::Playing, [](auto& t) { t.player->InjectError("boom"); t.Frames(1); }, S::Playing,
       [](auto& t) {
         // An error is logged with device and url but does not change the state.
         EXPECT_EQ(t.log.Count("VideoPlayerShow Error on device Halvorn Headless: boom, url: " + t.player->url,
                               Engine::LogType::Error), 1);
       }},
      {"Playing disabled", S::Playing, [](auto& t) { t.support->SetEnabled(false); }, S::None,
       [](auto& t) { EXPECT_FALSE(t.player->isPrepared()); }},
      {"Playing object made inactive", S::Playing, [](auto& t) { t.player->gameObject()->SetActive(false); }, S::None,
       [](auto& t) { EXPECT_FALSE(t.player->isPlaying()); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The test framework has already run SetUp once, so each row first tears down what stands and
    // then builds anew. The last row's app is left for the framework's own TearDown, which keeps
    // the calls paired.
    TearDown();  // a fresh app per row
    log.Clear();
    // All rows share one fixture object, so its counter has to be reset by hand.
    prepares = 0;
    SetUp();
    Reach(row.from);
    // A row that misses its starting state ends the whole test, as its result would mean nothing.
    ASSERT_EQ(support->state, row.from);
    row.act(*this);
    EXPECT_EQ(support->state, row.to);
    if (row.check) row.check(*this);
  }
}

TEST_F(VideoPlayerSupportTest, WithoutTheLoopFlagTheEndPausesAndResumeFromTheStartPlaysAgain) {
  Reach(S::Playing, false);
  // The clip lasts 2 s and stands at 0.3, so 17 frames reach its end and 20 are surely past it.
  Frames(20);
  EXPECT_EQ(support->state, S::Pausing);
  EXPECT_FALSE(player->isPlaying());
  support->Resume(true);
  // One frame goes to the seek back to the start and two play, giving 0.2 s.
  Frames(3);
  EXPECT_EQ(support->state, S::Playing);
  EXPECT_TRUE(player->isPlaying());
  EXPECT_NEAR(player->time(), 0.2, 1e-6);
}

TEST_F(VideoPlayerSupportTest, AVideoThatCannotBeFoundStaysPlayingWithoutAPreparedPlayer) {
  support->Play("video/missing.mp4", false, true);
  // Play enters Playing before it is known whether the file exists. Three seconds are well past
  // the stall limit, yet no preparation follows.
  Frames(30);
  EXPECT_EQ(support->state, S::Playing);
  EXPECT_FALSE(player->isPrepared());
  EXPECT_EQ(prepares, 0);
}

TEST_F(VideoPlayerSupportTest, ThePoolReusesTheLastReturnedPlayer) {
  auto& pool = VideoPlayerPool::Instance();
  EXPECT_EQ(pool.gameObject()->name, "VideoPlayerPool");
  EXPECT_TRUE(pool.gameObject()->isDontDestroyOnLoad());
  Video::VideoPlayer* second = pool.GetVideoPlayer();
  EXPECT_NE(second, player);
  // The player taken in SetUp counts as used too.
  EXPECT_EQ(pool.UsedCount(), 2u);
  EXPECT_EQ(second->transform()->parent(), pool.transform());
  EXPECT_EQ(second->renderMode, Video::VideoRenderMode::APIOnly);
  EXPECT_EQ(second->audioOutputMode, Video::VideoAudioOutputMode::None);
  EXPECT_FALSE(second->isLooping);

  // The player is returned while playing and with a target texture, to show that the return itself
  // stops it, drops the texture and resets the support.
  support->Play("video/intro.mp4", false, true);
  player->targetTexture = std::make_shared<Engine::RenderTexture>(4, 4, 0);
  Frames(3);
  ASSERT_TRUE(player->isPlaying());
  // The order matters: the free players work as a stack, so the one returned last comes out first.
  pool.ReturnVideoPlayer(second);
  pool.ReturnVideoPlayer(player);
  pool.ReturnVideoPlayer(player);  // twice: kept once
  EXPECT_EQ(pool.FreeCount(), 2u);
  EXPECT_EQ(pool.UsedCount(), 0u);
  EXPECT_FALSE(player->gameObject()->activeSelf());
  EXPECT_FALSE(player->isPrepared());
  EXPECT_FALSE(player->targetTexture);
  EXPECT_EQ(support->state, S::None);

  EXPECT_EQ(pool.GetVideoPlayer(), player);  // the last returned first
  EXPECT_TRUE(player->gameObject()->activeSelf());
  EXPECT_EQ(support->state, S::None);
  EXPECT_EQ(pool.GetVideoPlayer(), second);
  EXPECT_EQ(pool.FreeCount(), 0u);
  // This third player brings the used count to 3.
  EXPECT_NE(pool.GetVideoPlayer(), player);  // empty again: a new one

  // A pooled player destroyed meanwhile is not handed out.
  pool.ReturnVideoPlayer(second);
  // The return lowers the used count to 2 and leaves one free entry, which is now destroyed. The
  // pool must pass over it and make a new player, which brings the count back to 3.
  Engine::Object::DestroyImmediate(second->gameObject());
  Video::VideoPlayer* fresh = pool.GetVideoPlayer();
  EXPECT_FALSE(fresh->IsDestroyed());
  EXPECT_EQ(pool.UsedCount(), 3u);

  // Destroying the pool's object has to empty the static instance as well, at once and without
  // waiting for a frame.
  Engine::Object::DestroyImmediate(pool.gameObject());
  EXPECT_FALSE(VideoPlayerPool::_instance);
}

}  // namespace
}  // namespace Halvorn::VideoTest

namespace Halvorn::VideoTest {
namespace {

// In a folder of its own: the capture writes below the working folder.
class VideoCaptureTest : public VideoFixture {
 public:
  void SetUp() override {
    // The fixture comes first because it provides the root folder entered below.
    VideoFixture::SetUp();
    saved_ = std::filesystem::current_path();
    std::filesystem::current_path(env_->root);
    Packaged("video/intro.mp4");
  }
  void TearDown() override {
    // The working folder belongs to the whole process, so it is put back before the fixture is
    // torn down; otherwise relative paths in later tests would start from here.
    std::filesystem::current_path(saved_);
    VideoFixture::TearDown();
  }
  std::filesystem::path saved_;
};

TEST_F(VideoCaptureTest, SaveFirstFrameTextureWritesAJpegOfThePictureSize) {
  auto* player = VideoPlayerPool::Instance().GetVideoPlayer();
  auto* support = player->GetComponent<VideoPlayerSupport>();
  // A player that has not prepared a clip has no texture, so the call logs an error and returns.
  support->SaveFirstFrameTexture("Assets/Editor/Video/none.jpg");  // nothing prepared yet
  EXPECT_EQ(log.Count("_videoPlayer or its texture is null, cannot capture first frame.", Engine::LogType::Error), 1);
  support->Play("video/intro.mp4", false, true);
  Frames(3);
  support->SaveFirstFrameTexture("Assets/Editor/Video/first.jpg");
  // Capturing leaves the player paused on the captured picture.
  EXPECT_TRUE(player->isPaused());
  const std::string jpeg = TestSupport::ReadRaw(env_->root + "/Assets/Editor/Video/first.jpg");
  ASSERT_GT(jpeg.size(), 4u);
  EXPECT_EQ(static_cast<unsigned char>(jpeg[0]), 0xFF);  // start of image
  EXPECT_EQ(static_cast<unsigned char>(jpeg[1]), 0xD8);
  // The frame header carries the size: height 32, width 64.
  const size_t sof = jpeg.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  EXPECT_EQ((static_cast<unsigned char>(jpeg[sof + 5]) << 8) | static_cast<unsigned char>(jpeg[sof + 6]), 32);
  EXPECT_EQ((static_cast<unsigned char>(jpeg[sof + 7]) << 8) | static_cast<unsigned char>(jpeg[sof + 8]), 64);
  // An absolute path is refused with an error, even though a picture is ready to be saved.
  support->SaveFirstFrameTexture("/tmp/elsewhere.jpg");
  EXPECT_EQ(log.Count("SaveFirstFrameTexture: refused path \"/tmp/elsewhere.jpg\"", Engine::LogType::Error), 1);
}

}  // namespace
}  // namespace Halvorn::VideoTest
