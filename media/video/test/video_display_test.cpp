// The display components: where their player comes from, how frames reach the quad's material,
// how they load and how they recover; each one's frame delivery to its target.
#include "media/video/VideoPlayerController.h"
#include "media/video/VideoPlayerShow.h"
#include "media/video/VideoPlayerShow1.h"
#include "media/video/VideoPlayerShowUrl.h"
#include "media/video/VideoPlayerShowUrl1.h"
#include "media/video/test/support/VideoFixture.h"
#include "platform/engine/Application.h"
#include "platform/engine/Shader.h"
#include "platform/engine/Time.h"

namespace Halvorn::VideoTest {
namespace {

using Engine::LogType;

// Gives each test two packaged videos and two known shaders, and builds quads whose components
// wake fully configured. Any shader not added here counts as not found, which the material tests
// rely on.
class VideoDisplayTest : public VideoFixture {
 public:
  void SetUp() override {
    VideoFixture::SetUp();
    Packaged("video/intro.mp4");
    Packaged("video/dot.mp4", R"({"length": 2, "frameRate": 10, "width": 1, "height": 1})");
    for (const char* s : {"tavelo/VideoPlayerShader_GreenBackground", "tavelo/VideoPlayerShader_Green1Background"})
      Engine::Shader::Add(s);
  }
  void TearDown() override {
    // The device model is global and some tests change it, so it is put back before the next test.
    Engine::SystemInfo::deviceModel = "Halvorn Headless";
    VideoFixture::TearDown();
  }
  // An inactive quad object (mesh filter and renderer, a player when asked) with component T;
  // `setup` fills its fields before it wakes.
  template <class T, class F>
  T* Quad(F setup, bool ownPlayer, Video::VideoPlayer** player = nullptr) {
    auto go = Engine::GameObject::Create("quad");
    // Awake reads fields such as url and looks up the player and renderer, so the object stays
    // inactive until these are in place.
    go->SetActive(false);
    go->AddComponent<Engine::MeshFilter>();
    go->AddComponent<Engine::MeshRenderer>();
    Video::VideoPlayer* p = ownPlayer ? go->AddComponent<Video::VideoPlayer>().Get() : nullptr;
    if (player) *player = p;
    T* c = go->AddComponent<T>().Get();
    // Without ownPlayer the second argument is null, so such a setup must not use it.
    setup(*c, p);
    go->SetActive(true);
    return c;
  }
  static Engine::MeshRenderer* RendererOf(Engine::Component* c) { return c->GetComponent<Engine::MeshRenderer>(); }
  static std::shared_ptr<Engine::Texture> Shown(Engine::Component* c) {
    auto m = RendererOf(c)->sharedMaterial;
    // Null means either no material or a material without a texture; tests that need to tell them
    // apart check the material as well.
    return m ? m->GetTexture("_MainTex") : nullptr;
  }
};

TEST_F(VideoDisplayTest, VideoPlayerShowDrawsIntoItsRenderTexture) {
  Video::VideoPlayer* player = nullptr;
  auto* show = Quad<VideoPlayerShow>([](VideoPlayerShow& s, Video::VideoPlayer*) { s.url = "video/dot.mp4"; }, true, &player);
  EXPECT_EQ(log.Count("=================path.CurrentPath:" + PackagedUrl("video/dot.mp4")), 1);
  auto* renderer = RendererOf(show);
  EXPECT_FALSE(renderer->enabled());  // hidden until the first frame
  // Three steps of 0.1 s are enough for preparing and for a first frame to reach the target.
  Frames(3);
  auto rt = show->RenderTarget();
  ASSERT_TRUE(rt);
  EXPECT_EQ(rt->width(), 2);  // a 1x1 video gets a 2x2 target
  EXPECT_EQ(rt->height(), 2);
  EXPECT_EQ(rt->name, "VideoPlayerShow_RT");
  EXPECT_EQ(player->targetTexture, rt);
  EXPECT_TRUE(player->isLooping);
  EXPECT_EQ(renderer->sharedMaterial->shaderName(), "tavelo/VideoPlayerShader_GreenBackground");
  EXPECT_EQ(Shown(show), rt);
  EXPECT_EQ(renderer->shadowCastingMode, Engine::ShadowCastingMode::Off);
  EXPECT_FALSE(renderer->receiveShadows);
  EXPECT_TRUE(renderer->enabled());
  EXPECT_GT(rt->framesReceived(), 0);
  const auto mesh = show->GetComponent<Engine::MeshFilter>()->mesh;
  ASSERT_TRUE(mesh);
  // Vertices 0 and 2 are opposite corners, so their difference is the quad's width and height. The
  // 1x1 video keeps its square shape at 10 by 10, although its render target is 2x2.
  EXPECT_FLOAT_EQ(mesh->vertices[2].x - mesh->vertices[0].x, 10.f);
  EXPECT_FLOAT_EQ(mesh->vertices[2].y - mesh->vertices[0].y, 10.f);
  EXPECT_EQ(show->Size().x, 10.f);

  show->SetCenter({0.f, 0.f});
  // With a centre of 0 the quad starts at the object's origin, so corner 0 has x 0. This also
  // shows that SetCenter rebuilds the mesh at once.
  EXPECT_FLOAT_EQ(show->GetComponent<Engine::MeshFilter>()->mesh->vertices[0].x, 0.f);
  show->SetEnabled(false);
  EXPECT_TRUE(player->isPaused());
  // Only the component is destroyed, so the player and renderer remain and can be checked for what
  // it left behind.
  Engine::Object::DestroyImmediate(show);
  EXPECT_FALSE(player->isPrepared());
  EXPECT_FALSE(player->targetTexture);
  EXPECT_FALSE(renderer->sharedMaterial);
}

TEST_F(VideoDisplayTest, VideoPlayerShowMaterialsAndTheirFaults) {
  // NoBackground's shader name has no underscore; the app has not got it here.
  auto* noBackground = Quad<VideoPlayerShow>(
      [](VideoPlayerShow& s, Video::VideoPlayer*) {
        s.url = "video/intro.mp4";
        s.MaterialType = VideoPlayerMaterialType::NoBackground;
      },
      true);
  Frames(2);
  EXPECT_EQ(log.Count("VideoPlayerShow: Shader not found: tavelo/VideoPlayerShaderNoBackground", LogType::Error), 1);
  // Without its shader the component gives up before making a render target.
  EXPECT_FALSE(noBackground->RenderTarget());

  // Custom keeps the renderer's material; without one the default background serves, with a warning.
  auto* custom = Quad<VideoPlayerShow>(
      [](VideoPlayerShow& s, Video::VideoPlayer*) {
        s.url = "video/intro.mp4";
        s.MaterialType = VideoPlayerMaterialType::Custom;
      },
      true);
  Frames(2);
  EXPECT_EQ(log.Count("VideoPlayerShow: no custom material on the renderer", LogType::Warning), 1);
  ASSERT_TRUE(RendererOf(custom)->sharedMaterial);
  EXPECT_EQ(RendererOf(custom)->sharedMaterial->shaderName(), "tavelo/VideoPlayerShader_GreenBackground");
  EXPECT_EQ(Shown(custom), custom->RenderTarget());
  // A material put on the renderer later must be used by Refresh and not replaced: it receives the
  // render target and is still on the renderer afterwards.
  auto own = std::make_shared<Engine::Material>("Unlit/Texture");
  RendererOf(custom)->sharedMaterial = own;
  custom->Refresh();
  EXPECT_EQ(own->GetTexture("_MainTex"), custom->RenderTarget());
  EXPECT_EQ(RendererOf(custom)->sharedMaterial, own);
}

TEST_F(VideoDisplayTest, VideoPlayerShowLoadingFaults) {
  // Nothing under that name: a warning, and SetCenter without a video size divides by nothing.
  auto* missing = Quad<VideoPlayerShow>([](VideoPlayerShow& s, Video::VideoPlayer*) { s.url = "video/none.mp4"; }, true);
  EXPECT_EQ(log.Count("VideoPlayerShow: Cannot load video, url: video/none.mp4", LogType::Warning), 1);
  missing->SetCenter({0.2f, 0.3f});
  EXPECT_FLOAT_EQ(missing->Center.x, 0.2f);
  // No video was loaded, so the size stays 0 even after SetCenter has run.
  EXPECT_EQ(missing->Size().x, 0.f);

  // Without a player: the required components are missing.
  Quad<VideoPlayerShow>([](VideoPlayerShow&, Video::VideoPlayer*) {}, false);
  EXPECT_EQ(log.Count("VideoPlayerShow: Required components are missing!", LogType::Error), 1);

  // A prepare that never succeeds is reported after 10 seconds, on a listed device with a hint.
  Engine::SystemInfo::deviceModel = "Pixel 8";
  Quad<VideoPlayerShow>(
      [](VideoPlayerShow& s, Video::VideoPlayer* p) {
        s.url = "video/intro.mp4";
        // The failure is injected before the object wakes, so the first prepare already meets it.
        p->InjectPrepareFailure("no decoder");
      },
      true);
  // 95 steps of 0.1 s make 9.5 s, just short of the limit; the next 10 bring it to 10.5 s and past
  // it.
  Frames(95);
  EXPECT_EQ(log.Count("VideoPlayerShow: Video prepare timeout", LogType::Error), 0);
  Frames(10);
  EXPECT_EQ(log.Count("VideoPlayerShow: Video prepare timeout on device Pixel 8, url: video/intro.mp4", LogType::Error), 1);
  EXPECT_EQ(log.Count("VideoPlayerShow Error on device Pixel 8: Prepare timeout, url: video/intro.mp4", LogType::Error), 1);
  EXPECT_EQ(log.Count("VideoPlayerShow Error on device Pixel 8: no decoder, url: video/intro.mp4", LogType::Error), 1);
  // The first quad's player was asked to play with no file: the stand-in's own error.
  EXPECT_EQ(log.Count("VideoPlayerShow Error on device Pixel 8: Cannot open file: , url: video/none.mp4", LogType::Error), 1);
  // Three hints, as many as the device errors counted above: the timeout, the missing decoder and
  // the file that cannot be opened.
  EXPECT_EQ(log.Count("VideoPlayerShow: Problematic device detected, consider using fallback solution", LogType::Warning), 3);
}

TEST_F(VideoDisplayTest, TheDeviceListAndTheEditorUrls) {
  struct Case {
    const char* model;
    // The pairs that differ only in capitals show that the comparison is case-sensitive: "Pixel 8"
    // is listed and "pixel 8" is not, while for "poco x7" it is the lower-case form that is
    // listed.
    bool listed;
  } cases[] = {{"Pixel 8", true}, {"Pixel 8 Pro", true}, {"pixel 8", false}, {"POCO X7", false}, {"poco x7", true}};
  for (const auto& c : cases) {
    Engine::SystemInfo::deviceModel = c.model;
    EXPECT_EQ(VideoPlayerShow::IsProblematicDevice(), c.listed) << c.model;
  }
  EXPECT_EQ(VideoPlayerShow::ProblematicDevices().size(), 18u);
  // Backslashes become slashes and a local path gets the file scheme, while an http url passes
  // through unchanged.
  EXPECT_EQ(VideoPlayerShow::BuildLocalFileUrlForEditor("C:\\v\\a.mp4"), "file://C:/v/a.mp4");
  EXPECT_EQ(VideoPlayerShow::BuildLocalFileUrlForEditor("http://h/a.mp4"), "http://h/a.mp4");
  Engine::Application::streamingAssetsPath = "/pkg";
  // The third slash is the start of the absolute path "/pkg", joined to the converted relative
  // path.
  EXPECT_EQ(VideoPlayerShow::BuildStreamingAssetsVideoUrlForEditor("\\Video\\a.mp4"), "file:///pkg/Video/a.mp4");
}

TEST_F(VideoDisplayTest, VideoPlayerShowUrl1DrivesAPooledPlayer) {
  auto* show = Quad<VideoPlayerShowUrl1>([](VideoPlayerShowUrl1& s, Video::VideoPlayer*) { s.url = "video/intro.mp4"; }, false);
  Video::VideoPlayer* player = show->_videoPlayer.Get();
  ASSERT_TRUE(player);
  // The player lives under the pool's object and not under the quad, so it survives the quad's
  // destruction further down.
  EXPECT_EQ(player->transform()->parent(), VideoPlayerPool::Instance().transform());
  EXPECT_EQ(Shown(show), VideoPlayerHelper::ClearTexture());  // before the first frame
  EXPECT_EQ(RendererOf(show)->sharedMaterial->shaderName(), "tavelo/VideoPlayerShader_Green1Background");
  Frames(6);
  EXPECT_EQ(show->Support()->state, VideoPlayerState::Playing);
  EXPECT_EQ(Shown(show), player->texture());
  auto texture = std::dynamic_pointer_cast<Engine::RenderTexture>(player->texture());
  ASSERT_TRUE(texture);
  // A step of 0.1 s is one frame of the 10 frames a second clip; of the six steps, five delivered
  // a picture.
  EXPECT_EQ(texture->framesReceived(), 5);

  show->SetEnabled(false);
  EXPECT_EQ(show->Support()->state, VideoPlayerState::Pausing);
  EXPECT_FALSE(Shown(show));
  show->SetEnabled(true);  // replayOnEnable: from frame 0
  Frames(2);
  // Playback began again at frame 0, so two steps later the player is only at frame 1.
  EXPECT_EQ(player->frame(), 1);
  show->replayOnEnable = false;
  Frames(3);
  show->SetEnabled(false);
  const int64_t at = player->frame();
  EXPECT_GT(at, 0);
  show->SetEnabled(true);  // resumes where it paused
  Frames(1);
  // One step after enabling, the frame is just one further than at the pause, which rules out a
  // restart from 0.
  EXPECT_EQ(player->frame(), at + 1);

  // The whole quad object goes this time, and the player must come back to the pool inactive and
  // with no frame handler still pointing at the destroyed component.
  Engine::Object::DestroyImmediate(show->gameObject());
  EXPECT_EQ(VideoPlayerPool::Instance().FreeCount(), 1u);
  EXPECT_FALSE(player->gameObject()->activeSelf());
  EXPECT_EQ(player->frameReady.Count(), 0u);
}

TEST_F(VideoDisplayTest, VideoPlayerShow1SizesFromThePixelsAndReturnsItsPlayer) {
  Video::VideoPlayer* own = nullptr;
  // The url differs in capitals from the packaged "video/intro.mp4" and must still load.
  auto* show = Quad<VideoPlayerShow1>([](VideoPlayerShow1& s, Video::VideoPlayer*) { s.url = "Video/Intro.mp4"; }, true, &own);
  EXPECT_FALSE(own->enabled());
  Video::VideoPlayer* player = show->Player();
  // The component's own player is switched off and the one in use comes from the pool, so the two
  // must differ.
  ASSERT_NE(player, own);
  Frames(4);
  EXPECT_TRUE(player->isPlaying());
  const auto mesh = show->GetComponent<Engine::MeshFilter>()->mesh;
  ASSERT_TRUE(mesh);
  // The prepare handler sizes the quad from the clip's 64x32 pixels; the Scale of 10 is not
  // applied here.
  EXPECT_FLOAT_EQ(mesh->vertices[2].x - mesh->vertices[0].x, 64.f);
  EXPECT_FLOAT_EQ(mesh->vertices[2].y - mesh->vertices[0].y, 32.f);
  EXPECT_EQ(Shown(show), player->texture());
  show->SetEnabled(false);
  EXPECT_TRUE(player->isPaused());
  EXPECT_FALSE(Shown(show));
  show->SetEnabled(true);
  // No step is needed in between: the paused player is still prepared, so OnEnable plays it
  // directly.
  EXPECT_TRUE(player->isPlaying());
  Engine::Object::DestroyImmediate(show->gameObject());
  EXPECT_EQ(VideoPlayerPool::Instance().FreeCount(), 1u);
}

TEST_F(VideoDisplayTest, VideoPlayerShowClipShowsFramesAfterTheFirstPreparedFrame) {
  Video::VideoPlayer* player = nullptr;
  auto* show = Quad<VideoPlayerShowClip>(
      [](VideoPlayerShowClip&, Video::VideoPlayer* p) {
        p->source = Video::VideoSource::VideoClip;
        p->clip = std::make_shared<Video::VideoClip>("clip", Video::VideoClipInfo{2.0, 10.0, 16, 16});
      },
      true, &player);
  EXPECT_EQ(player->renderMode, Video::VideoRenderMode::APIOnly);
  EXPECT_EQ(Shown(show), VideoPlayerHelper::ClearTexture());
  // The component never starts its player, so the test has to.
  player->Play();
  Frames(2);
  EXPECT_TRUE(player->isPrepared());
  // The first update with a prepared player shows nothing new, so further steps are run before the
  // texture is checked.
  Frames(2);
  EXPECT_EQ(Shown(show), player->texture());
  Engine::Object::DestroyImmediate(show);
  // Destroying the component stops the player, and a stopped player is no longer prepared.
  EXPECT_FALSE(player->isPrepared());
}

TEST_F(VideoDisplayTest, VideoPlayerShowUrlRestartsAPlayerWhoseFrameStandsStill) {
  Video::VideoPlayer* player = nullptr;
  auto* show = Quad<VideoPlayerShowUrl>(
      [](VideoPlayerShowUrl& s, Video::VideoPlayer* p) {
        s.url = "video/intro.mp4";
        p->source = Video::VideoSource::Url;
      },
      true, &player);
  EXPECT_EQ(player->url, PackagedUrl("video/intro.mp4"));
  int prepares = 0;
  // A restart is a Stop followed by Play and has to prepare again, so this count is 1 after the
  // first load and grows by one with each restart.
  player->prepareCompleted.Add([&](Video::VideoPlayer*) { ++prepares; });
  player->Play();
  Frames(5);
  EXPECT_EQ(Shown(show), player->texture());
  player->Pause();
  // 20 steps are 2 s, twice the stall limit, so a watch that ignored the pause would have
  // restarted the player by now.
  Frames(20);  // paused: never restarted
  EXPECT_EQ(prepares, 1);
  player->Play();
  Engine::Time::timeScale = 0.f;  // the game paused through the time scale: the frame stands, no stall
  Frames(20);
  Engine::Time::timeScale = 1.f;
  EXPECT_EQ(prepares, 1);
  player->SetStalled(true);
  // 14 steps are 1.4 s: enough to pass the 1 s limit once and prepare again, too short for a
  // second restart.
  Frames(14);
  EXPECT_EQ(prepares, 2);  // stopped and played again
  EXPECT_TRUE(player->isPlaying());
  // A time this close to 0 shows that the video began again instead of going on from where it
  // stood.
  EXPECT_LT(player->time(), 0.3);
}

}  // namespace
}  // namespace Halvorn::VideoTest

namespace Halvorn::VideoTest {
namespace {

// Needs no packaged files or shaders, since the clips are made in memory and the picture goes to a
// RawImage.
class VideoPlayerControllerTest : public VideoFixture {};

TEST_F(VideoPlayerControllerTest, StepsThroughItsClipsAndShowsThePicture) {
  auto go = Engine::GameObject::Create("panel");
  auto* player = go->AddComponent<Video::VideoPlayer>().Get();
  auto* image = go->AddComponent<Engine::RawImage>().Get();
  auto* panel = go->AddComponent<VideoPlayerController>().Get();
  panel->OnPreVideo();  // no clips: nothing, no modulo by zero
  panel->OnNextVideo();
  EXPECT_EQ(panel->currentClipIndex, 0);
  // The clips are 8, 9 and 10 pixels wide, so the player's width later tells which one is loaded.
  for (int i = 0; i < 3; ++i)
    panel->videoClips.push_back(
        std::make_shared<Video::VideoClip>("c" + std::to_string(i), Video::VideoClipInfo{1.0, 10.0, 8 + i, 8}));
  // Starting from index 0 of three clips, going back wraps to 2 and going forward wraps to 0; the
  // last two steps move to 1 and back without wrapping.
  struct Step {
    void (VideoPlayerController::*call)();
    int index;
  } steps[] = {{&VideoPlayerController::OnPreVideo, 2},
               {&VideoPlayerController::OnNextVideo, 0},
               {&VideoPlayerController::OnNextVideo, 1},
               {&VideoPlayerController::OnPreVideo, 0}};
  for (const auto& s : steps) {
    (panel->*s.call)();
    EXPECT_EQ(panel->currentClipIndex, s.index);
    EXPECT_EQ(player->clip, panel->videoClips[s.index]);
    // The label names what the next press will do: "暂停" (pause) while playing, "播放" (play) while
    // paused. Changing the clip also starts it, so the label is the pause one after each step.
    EXPECT_EQ(panel->text_PlayOrPause, "暂停");
  }
  Frames(3);
  EXPECT_TRUE(player->isPlaying());
  // The steps ended on clip 0, whose width is 8.
  EXPECT_EQ(player->width(), 8u);
  EXPECT_EQ(image->texture, player->texture());
  panel->OnPlayOrPauseVideo();
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(panel->text_PlayOrPause, "播放");
  panel->OnPlayOrPauseVideo();
  EXPECT_TRUE(player->isPlaying());
  EXPECT_EQ(panel->text_PlayOrPause, "暂停");
}

}  // namespace
}  // namespace Halvorn::VideoTest
