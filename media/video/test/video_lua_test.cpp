// The Lua surface of the video side: the helper's statics, the pool and its playback support, the
// display component Lua drives, and the stand-in's fault switches.
#include "media/video/VideoLua.h"
#include "media/video/test/support/VideoFixture.h"
#include "platform/lua/EngineLua.h"
#include "platform/lua/State.h"
#include "platform/lua/Value.h"

namespace Halvorn::VideoTest {
namespace {

// Runs Lua chunks against the registered video bindings and checks the returned values from C++.
// The fixture packages one clip, and each test gets its own Lua state, so globals set in one chunk
// are still there for the next chunk of the same test, while locals are not. The second test
// depends on this: it builds a quad in Lua, steps frames from C++, then goes back to Lua to pause,
// stall and destroy it.
class VideoLuaTest : public VideoFixture {
 public:
  // The bindings are registered once for the suite, before a test's Lua state is built.
  static void SetUpTestSuite() {
    Lua::RegisterEngineLua();
    RegisterVideoLua();
  }
  void SetUp() override {
    VideoFixture::SetUp();
    Packaged("video/intro_mid.mp4");
  }
  Lua::State lua;
};

TEST_F(VideoLuaTest, TheHelperAsLuaSeesIt) {
  auto r = lua.DoString(R"(
    local H = VideoPlayerHelper
    local mid = H.GetVideoExtension(true)
    H.SetVideoQuality("_high")
    local mesh = H.CreateMesh(Engine.Vector2(2, 1), Engine.Vector2(0.5, 0.5))
    H.SetMeshTransform(mesh, Engine.Vector2(4, 4), Engine.Vector2(0, 0))
    local clear = H.ClearTexture
    return mid, H.GetVideoQuality(), H.GetVideoExtension(false), mesh.vertexCount, clear.width, H.clearTexture == clear)");
  ASSERT_EQ(r.size(), 6u);
  // The suffix was read before SetVideoQuality ran, so the empty quality still gave the default.
  EXPECT_EQ(r[0].As<std::string>(), "_mid");
  EXPECT_EQ(r[1].As<std::string>(), "_high");
  EXPECT_EQ(r[2].As<std::string>(), "_high");
  EXPECT_EQ(r[3].As<int64_t>(), 4);
  EXPECT_EQ(r[4].As<int64_t>(), 1);
  // ClearTexture is read as a property and makes the texture; clearTexture is the field that keeps
  // it, so both must be the same object.
  EXPECT_TRUE(r[5].As<bool>());
  EXPECT_EQ(Engine::PlayerPrefs::GetString("video_quality"), "_high");
}

TEST_F(VideoLuaTest, APooledVideoOnAQuadFromLua) {
  lua.DoString(R"(
    quad = Engine.GameObject.New("quad")
    quad:SetActive(false)
    quad:AddComponent("MeshFilter")
    quad:AddComponent("MeshRenderer")
    show = quad:AddComponent("VideoPlayerShowUrl1")
    show.url = "Video/Intro.mp4"
    show.hasQuality = true
    show.isLoop = false
    show.Scale = 3
    quad:SetActive(true)
    player = show._videoPlayer
    support = player.gameObject:GetComponent("VideoPlayerSupport"))");
  Frames(3);
  // Resume comes before SetStalled because a paused player may stand still without being
  // restarted.
  auto r = lua.DoString(R"(
    local playing = support.state == VideoPlayerState.Playing and player.isPlaying
    support:Pause()
    local paused = support.state
    support:Resume(true)
    player:SetStalled(true)
    return playing, paused, player.width, support:GetFrameCount(), support:GetLength(), show.Scale)");
  ASSERT_EQ(r.size(), 6u);
  EXPECT_TRUE(r[0].As<bool>());
  EXPECT_EQ(r[1].As<int64_t>(), static_cast<int64_t>(VideoPlayerState::Pausing));
  EXPECT_EQ(r[2].As<int64_t>(), 64);
  EXPECT_EQ(r[3].As<int64_t>(), 20);
  EXPECT_DOUBLE_EQ(r[4].As<double>(), 2.0);
  EXPECT_FLOAT_EQ(r[5].As<float>(), 3.f);
  // 15 frames are 1.5 s: over a second of standing still triggers the restart, and the rest lets
  // the clip prepare and play again.
  Frames(15);  // the stall restarts the video
  auto after = lua.DoString(R"(
    local restarted = not player.stalled and player.isPlaying
    Engine.Object.Destroy(quad)
    return restarted)");
  EXPECT_TRUE(after[0].As<bool>());
  Frames(1);
  // Destroying the quad must give its borrowed player back, inactive and with its state reset to
  // 0.
  EXPECT_EQ(VideoPlayerPool::Instance().FreeCount(), 1u);
  auto back = lua.DoString("return player.gameObject.activeSelf, support.state, VideoPlayerPool.Instance.MaxVideoPlayerCount");
  EXPECT_FALSE(back[0].As<bool>());
  EXPECT_EQ(back[1].As<int64_t>(), 0);
  EXPECT_EQ(back[2].As<int64_t>(), 10);
}

}  // namespace
}  // namespace Halvorn::VideoTest
