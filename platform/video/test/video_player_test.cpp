// The video player stand-in on the virtual clock: clip descriptions and names, prepare, play,
// pause, stop, seeks, the loop point, frames reaching each kind of render target, and the faults
// tests inject.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/FrameDriver.h"
#include "platform/engine/GameObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/video/VideoPlayer.h"

namespace Video {
namespace {

namespace fs = std::filesystem;

// The name matters as much as the text, because the decoder falls back to tokens in it. Binary
// mode keeps the bytes as given, and the temporary stream closes at the end of its statement, so
// the file is complete before its path is returned.
std::string TempFile(const std::string& name, const std::string& text) {
  const fs::path dir = fs::path(::testing::TempDir()) / "video_player_test";
  fs::create_directories(dir);
  const fs::path file = dir / name;
  std::ofstream(file, std::ios::binary) << text;
  return file.string();
}

class VideoPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The driver's state is shared by the whole process, so it is reset before and after each test
    // to keep objects and time from leaking into the next one.
    Engine::FrameDriver::Reset();
    go_ = Engine::GameObject::Create("video");
    // The url is set only after the component is added. playOnAwake stays true, so tests that
    // expect no playback depend on Awake having found no source.
    player_ = go_->AddComponent<VideoPlayer>().Get();
    player_->source = VideoSource::Url;
    // 2 s at 10 fps, 64x32
    player_->url = TempFile("clip.mp4", R"({"length": 2, "frameRate": 10, "width": 64, "height": 32})");
    player_->renderMode = VideoRenderMode::APIOnly;
    player_->prepareCompleted.Add([this](VideoPlayer*) { ++prepared_; });
    player_->seekCompleted.Add([this](VideoPlayer*) { ++seeks_; });
    player_->loopPointReached.Add([this](VideoPlayer*) { ++loops_; });
    player_->errorReceived.Add([this](VideoPlayer*, const std::string& m) { errors_.push_back(m); });
  }
  void TearDown() override { Engine::FrameDriver::Reset(); }
  // At the default step of 0.1 s and the fixture's 10 fps, one step of playback is one video
  // frame, so step counts can be read as frame numbers.
  void Frames(int n, double dt = 0.1) {
    for (int i = 0; i < n; ++i) driver_.Step(dt);
  }
  // texture() returns the base type, and the cast reaches the frame counters. The result is null
  // while no clip is prepared.
  std::shared_ptr<Engine::RenderTexture> Own() const {
    return std::dynamic_pointer_cast<Engine::RenderTexture>(player_->texture());
  }

  Engine::FrameDriver driver_;
  Engine::Ref<Engine::GameObject> go_;
  VideoPlayer* player_ = nullptr;
  int prepared_ = 0, seeks_ = 0, loops_ = 0;
  std::vector<std::string> errors_;
};

TEST(VideoClipProbe, NamesAndDescriptions) {
  struct Case {
    std::string name;
    double length, rate;
    int w, h;
  } cases[] = {
      {"intro_640x360_25fps_4s.mp4", 4, 25, 640, 360},
      {"Video/a-1x1-2.5s.mp4", 2.5, 30, 1, 1},
      {"plain.mp4", 3, 30, 320, 180},
      {"huge_99999x99999_999fps.mp4", 3, 30, 320, 180},  // out of bounds: defaults
  };
  for (const auto& c : cases) {
    const VideoClipInfo info = DescriptionDecoder::Probe(c.name);
    EXPECT_DOUBLE_EQ(info.length, c.length) << c.name;
    EXPECT_DOUBLE_EQ(info.frameRate, c.rate) << c.name;
    EXPECT_EQ(info.width, c.w) << c.name;
    EXPECT_EQ(info.height, c.h) << c.name;
  }
  // Readable JSON with a wrong type or a zero rate is an error, while content that is not JSON
  // falls back to the name. The binary case passes its length explicitly because the text starts
  // with a zero byte and would otherwise be empty.
  DescriptionDecoder decoder;
  std::string error;
  EXPECT_FALSE(decoder.Open(TempFile("bad.mp4", R"({"length": "long"})"), error));
  EXPECT_NE(error.find("Invalid video description"), std::string::npos);
  EXPECT_FALSE(decoder.Open(TempFile("zero.mp4", R"({"frameRate": 0})"), error));
  EXPECT_FALSE(decoder.Open("/no/such/file.mp4", error));
  EXPECT_NE(error.find("Cannot open file"), std::string::npos);
  auto remote = decoder.Open("http://127.0.0.1/v_8x8_5s.mp4", error);
  ASSERT_TRUE(remote);
  EXPECT_EQ(remote->width, 8);
  // Not a description (binary bytes): probed from the name.
  auto binary = decoder.Open(TempFile("b_16x16.mp4", std::string("\x00\x01\x02", 3)), error);
  ASSERT_TRUE(binary);
  EXPECT_EQ(binary->width, 16);
}

TEST_F(VideoPlayerTest, PrepareFinishesOnALaterFrameAndPlayAdvancesOnTheEngineClock) {
  player_->Prepare();
  EXPECT_FALSE(player_->isPrepared());
  EXPECT_EQ(player_->frame(), -1);
  Frames(1);
  ASSERT_TRUE(player_->isPrepared());
  EXPECT_EQ(prepared_, 1);
  EXPECT_EQ(player_->width(), 64u);
  EXPECT_EQ(player_->height(), 32u);
  EXPECT_EQ(player_->frameCount(), 20u);
  EXPECT_DOUBLE_EQ(player_->length(), 2.0);
  EXPECT_FALSE(player_->isPlaying());
  player_->Play();
  // The clip is already prepared, so all five steps advance time. Each one adds its delta before
  // delivering, so the target receives frames 1 to 5 and not frame 0, which makes the count five.
  Frames(5);  // 0.5 s
  EXPECT_NEAR(player_->time(), 0.5, 1e-6);
  EXPECT_EQ(player_->frame(), 5);
  auto own = Own();
  ASSERT_TRUE(own);
  EXPECT_EQ(own->framesReceived(), 5);
  EXPECT_EQ(own->lastFrame(), 5);
  player_->Pause();
  EXPECT_TRUE(player_->isPaused());
  Frames(3);
  EXPECT_NEAR(player_->time(), 0.5, 1e-6);
  EXPECT_EQ(own->framesReceived(), 5);
  player_->Stop();
  EXPECT_FALSE(player_->isPrepared());
  EXPECT_EQ(player_->time(), 0.0);
  EXPECT_FALSE(player_->texture());
}

TEST_F(VideoPlayerTest, PrepareAfterTheUrlChangedOpensTheNewClip) {
  const std::string other = TempFile("other.mp4", R"({"length": 4, "frameRate": 25, "width": 16, "height": 8})");
  player_->Prepare();
  Frames(1);
  ASSERT_TRUE(player_->isPrepared());
  player_->Play();
  Frames(2);
  // Prepared and playing the first clip: a new url is opened by the next Prepare.
  player_->url = other;
  // The old clip is let go inside this call, while the new one is opened by the next step.
  player_->Prepare();
  EXPECT_FALSE(player_->isPrepared());
  EXPECT_FALSE(player_->isPlaying());
  Frames(1);
  ASSERT_TRUE(player_->isPrepared());
  EXPECT_EQ(prepared_, 2);
  EXPECT_DOUBLE_EQ(player_->length(), 4.0);
  EXPECT_EQ(player_->width(), 16u);
  EXPECT_DOUBLE_EQ(player_->time(), 0.0);
  // The same url again: nothing to do.
  player_->Prepare();
  EXPECT_TRUE(player_->isPrepared());
  // A further step shows that the repeated Prepare left nothing pending; otherwise the notice
  // count would reach 3.
  Frames(1);
  EXPECT_EQ(prepared_, 2);
  // A clip source likewise.
  player_->source = VideoSource::VideoClip;
  player_->clip = std::make_shared<VideoClip>();
  player_->clip->info = {1.0, 10.0, 8, 8};
  player_->Prepare();
  Frames(1);
  EXPECT_EQ(prepared_, 3);
  EXPECT_DOUBLE_EQ(player_->length(), 1.0);
}

TEST_F(VideoPlayerTest, PlayWithoutPrepareAndTheLoopPoint) {
  player_->Play();
  Frames(1);
  EXPECT_TRUE(player_->isPlaying());
  // Twenty steps add up to about 2 s and one more covers rounding. If the end came on the
  // twentieth, the extra step does nothing, so the loop point is still raised once.
  Frames(21);  // past 2 s
  EXPECT_EQ(loops_, 1);
  EXPECT_FALSE(player_->isPlaying());  // not looping: playback ended at the end
  EXPECT_EQ(player_->frame(), 19);
  player_->isLooping = true;
  player_->Play();  // from the start again
  EXPECT_EQ(player_->time(), 0.0);
  // 25 steps make 2.5 s, which wraps once and leaves 0.5 s.
  Frames(25);
  EXPECT_EQ(loops_, 2);
  EXPECT_TRUE(player_->isPlaying());
  EXPECT_NEAR(player_->time(), 0.5, 1e-6);
}

TEST_F(VideoPlayerTest, SeeksFinishOnALaterFrame) {
  player_->SetTime(1.0);  // not prepared: ignored
  Frames(1);
  EXPECT_EQ(seeks_, 0);
  player_->Play();
  // The first step only prepares and starts; the second moves time to 0.1 s, which is frame 1.
  Frames(2);
  player_->SetFrame(15);
  EXPECT_EQ(player_->frame(), 1);
  // Frame 15 is 1.5 s at 10 fps. The step that carries out a seek adds no delta, so the position
  // is exactly the one asked for.
  Frames(1);
  EXPECT_EQ(seeks_, 1);
  EXPECT_EQ(player_->frame(), 15);
  EXPECT_EQ(Own()->lastFrame(), 15);
  player_->SetTime(99);  // clamped to the length
  Frames(1);
  EXPECT_DOUBLE_EQ(player_->time(), 2.0);
}

TEST_F(VideoPlayerTest, FramesReachARenderTextureOrARenderersMaterial) {
  auto target = std::make_shared<Engine::RenderTexture>(64, 32, 0);
  player_->renderMode = VideoRenderMode::RenderTexture;
  player_->targetTexture = target;
  player_->sendFrameReadyEvents = true;
  std::vector<int64_t> ready;
  player_->frameReady.Add([&](VideoPlayer*, int64_t f) { ready.push_back(f); });
  player_->Play();
  // One step prepares and three play, hence frames 1, 2 and 3.
  Frames(4);
  EXPECT_EQ(player_->texture(), target);
  EXPECT_EQ(target->framesReceived(), 3);
  EXPECT_EQ(ready, (std::vector<int64_t>{1, 2, 3}));

  auto quad = Engine::GameObject::Create("quad");
  auto renderer = quad->AddComponent<Engine::MeshRenderer>();
  renderer->sharedMaterial = std::make_shared<Engine::Material>("Unlit/Texture");
  // The mode is read at each delivery, so it can change during playback without a new Prepare. The
  // player's own texture starts receiving only now, and therefore counts 2 rather than 5.
  player_->renderMode = VideoRenderMode::MaterialOverride;
  player_->targetMaterialRenderer = renderer.Get();
  Frames(2);
  auto shown = std::dynamic_pointer_cast<Engine::RenderTexture>(renderer->material()->GetTexture("_MainTex"));
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown, Own());
  EXPECT_EQ(shown->framesReceived(), 2);
}

TEST_F(VideoPlayerTest, InjectedFaults) {
  player_->InjectPrepareFailure("decoder refused");
  player_->Play();
  // The first step fails the prepare and the second shows that the waiting Play was dropped: there
  // is no retry and just one error.
  Frames(2);
  EXPECT_FALSE(player_->isPrepared());
  EXPECT_FALSE(player_->isPlaying());
  EXPECT_EQ(errors_, std::vector<std::string>{"decoder refused"});
  player_->Play();  // the fault was for one prepare
  Frames(3);
  ASSERT_TRUE(player_->isPlaying());
  player_->SetStalled(true);
  const double at = player_->time();
  // Update still runs while stalled, but the frame index stays the same, so nothing new is
  // delivered.
  Frames(5);
  EXPECT_TRUE(player_->isPlaying());
  EXPECT_EQ(player_->time(), at);
  player_->InjectError("hardware decoder lost");
  Frames(1);
  EXPECT_EQ(errors_.back(), "hardware decoder lost");
  player_->Stop();  // a stall lasts until the clip is let go
  EXPECT_FALSE(player_->stalled());
  player_->url = "/no/such.mp4";
  player_->Play();
  // The stall is gone after Stop, and this error comes from the decoder rather than from an
  // injected fault.
  Frames(1);
  EXPECT_NE(errors_.back().find("Cannot open file"), std::string::npos);
}

TEST(VideoEventTest, AHandlerRemovedDuringANoticeIsNotCalled) {
  VideoEvent<int> event;
  std::vector<int> calls;
  int second = 0;
  event.Add([&](int v) {
    calls.push_back(v);
    // The first notice listed ids 1 and 2 before calling anyone. Removing 2 here means its lookup
    // finds nothing, and the handler added next, id 3, is not on that list. The second notice
    // lists 1 and 3, giving 2 and then 102, while the newly added id 4 waits.
    event.Remove(second);
    event.Add([&](int w) { calls.push_back(100 + w); });
  });
  second = event.Add([&](int v) { calls.push_back(10 + v); });
  event.Invoke(1);
  EXPECT_EQ(calls, std::vector<int>{1});
  event.Invoke(2);
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 102}));
}

}  // namespace
}  // namespace Video
