// The video helper: the quad mesh, the clear texture, the quality choice in the preference store
// and the resolution of a video's resource path with the quality suffix.
#include "media/video/test/support/VideoFixture.h"

namespace Halvorn::VideoTest {
namespace {

using Engine::Vector2;

// Checks the helper's static functions one at a time: mesh geometry, the shared clear texture, the
// stored quality, path resolution and loading into a player. The last three build on each other,
// since the quality picks the suffix, the suffix goes into the resolved path, and that path
// decides which packaged file the player opens. Quality and clear texture are kept in static
// state, so the tests set the quality they need before they resolve or load.
class VideoPlayerHelperTest : public VideoFixture {};

TEST_F(VideoPlayerHelperTest, TheQuadMesh) {
  // The second argument is the pivot as a fraction of the size. Width 2 with pivot 0.5 puts x from
  // -0.5 * 2 = -1 to 1, and height 1 puts y from -0.5 to 0.5, starting at the lower left corner.
  auto mesh = VideoPlayerHelper::CreateMesh({2.f, 1.f}, {0.5f, 0.5f});
  ASSERT_EQ(mesh->vertices.size(), 4u);
  const Engine::Vector3 expected[] = {{-1, -0.5f, 0}, {1, -0.5f, 0}, {1, 0.5f, 0}, {-1, 0.5f, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(mesh->vertices[i].x, expected[i].x) << i;
    EXPECT_FLOAT_EQ(mesh->vertices[i].y, expected[i].y) << i;
    EXPECT_FLOAT_EQ(mesh->vertices[i].z, 0.f) << i;
  }
  // The two triangles share the diagonal between corners 0 and 2.
  EXPECT_EQ(mesh->triangles, (std::vector<int>{0, 1, 2, 2, 3, 0}));
  ASSERT_EQ(mesh->uv.size(), 4u);
  EXPECT_EQ(mesh->uv[2].x, 1.f);
  EXPECT_EQ(mesh->uv[3].x, 0.f);
  EXPECT_EQ(mesh->uv[3].y, 1.f);
  ASSERT_EQ(mesh->uv2.size(), 4u);
  EXPECT_EQ(mesh->uv2[1].x, 1.f);

  // The same corner rule with size 4 by 2 and pivot (0, 1): x runs from 0 to 4 and y from -1 * 2 =
  // -2 to 0. Only the vertices move; triangles and texture coordinates stay.
  VideoPlayerHelper::SetMeshTransform(*mesh, {4.f, 2.f}, {0.f, 1.f});
  EXPECT_FLOAT_EQ(mesh->vertices[0].x, 0.f);
  EXPECT_FLOAT_EQ(mesh->vertices[0].y, -2.f);
  EXPECT_FLOAT_EQ(mesh->vertices[2].x, 4.f);
  EXPECT_FLOAT_EQ(mesh->vertices[2].y, 0.f);
  EXPECT_EQ(mesh->triangles.size(), 6u);
  EXPECT_EQ(mesh->uv.size(), 4u);
}

TEST_F(VideoPlayerHelperTest, TheClearTextureIsOneTransparentPixelMadeOnce) {
  auto t = VideoPlayerHelper::ClearTexture();
  ASSERT_TRUE(t);
  EXPECT_EQ(t->width(), 1);
  EXPECT_EQ(t->height(), 1);
  EXPECT_EQ(t->GetPixel32(0, 0), 0u);
  EXPECT_EQ(t->applyCount(), 1) << "the pixel reaches the texture once";
  EXPECT_EQ(VideoPlayerHelper::ClearTexture(), t);
  EXPECT_EQ(t->applyCount(), 1);
  auto other = std::make_shared<Engine::Texture2D>(2, 2);
  // A texture already in the field is handed out as it is, so ClearTexture builds one only when
  // the field is empty.
  VideoPlayerHelper::clearTexture = other;
  EXPECT_EQ(VideoPlayerHelper::ClearTexture(), other);
}

TEST_F(VideoPlayerHelperTest, QualityIsReadFromAndKeptInThePreferenceStore) {
  // The store must be filled before the first GetVideoQuality, because later direct writes to it
  // are not noticed.
  Engine::PlayerPrefs::SetString("video_quality", "_low");
  EXPECT_EQ(VideoPlayerHelper::GetVideoQuality(), "_low");  // read on first use
  Engine::PlayerPrefs::SetString("video_quality", "_ignored");
  EXPECT_EQ(VideoPlayerHelper::GetVideoQuality(), "_low");  // changed only by SetVideoQuality
  VideoPlayerHelper::SetVideoQuality("_high");
  EXPECT_EQ(Engine::PlayerPrefs::GetString("video_quality"), "_high");
  EXPECT_EQ(VideoPlayerHelper::GetVideoExtension(false), "_high");
  // An empty quality counts as no choice: the caller's flag then decides between "_mid" and no
  // suffix.
  VideoPlayerHelper::SetVideoQuality("");
  EXPECT_EQ(VideoPlayerHelper::GetVideoExtension(true), "_mid");
  EXPECT_EQ(VideoPlayerHelper::GetVideoExtension(false), "");
}

TEST_F(VideoPlayerHelperTest, PathResolutionWithEachQuality) {
  struct Case {
    std::string stored;
    std::string url;
    bool hasQuality;
    std::string resolved;
  } cases[] = {
      {"", "Video/Intro.MP4", true, "video/intro_mid.mp4"},
      {"_high", "Video/Intro.MP4", true, "video/intro_high.mp4"},
      {"_high", "Video/Intro.MP4", false, "video/intro.mp4"},
      {"", "Video/Intro.MP4", false, "video/intro.mp4"},
      {"", "intro.mp4", true, "intro.mp4"},    // no folder: unchanged
      {"", "/Intro.mp4", true, "/Intro.mp4"},  // the only "/" first: unchanged
      {"", "", true, ""},
      {"", "A/B/Clip", true, "a/b/clip_mid"},  // no extension: the suffix goes at the end
      {"", "A.Dir/Clip.Final.mp4", true, "a.dir/clip.final_mid.mp4"},
  };
  // The suffix goes before the last dot of the file name, so "A.Dir/Clip.Final.mp4" becomes
  // "a.dir/clip.final" + "_mid" + ".mp4". The whole path is lower-cased, except in the rows
  // returned unchanged. The quality is set for every row, as it would otherwise carry over from
  // the row before.
  for (const auto& c : cases) {
    VideoPlayerHelper::SetVideoQuality(c.stored);
    EXPECT_EQ(VideoPlayerHelper::ResolveVideoUrl(c.url, c.hasQuality), c.resolved) << c.url << " " << c.stored;
  }
}

TEST_F(VideoPlayerHelperTest, LoadVideoUrlGivesThePlayerTheResolvedFile) {
  Packaged("video/intro_mid.mp4");
  Packaged("video/intro_high.mp4");
  Packaged("video/intro.mp4");
  auto go = Engine::GameObject::Create("v");
  auto* player = go->AddComponent<Video::VideoPlayer>().Get();
  player->source = Video::VideoSource::Url;
  struct Case {
    std::string stored;
    bool hasQuality;
    std::string file;
  } cases[] = {{"", true, "video/intro_mid.mp4"}, {"_high", true, "video/intro_high.mp4"}, {"_high", false, "video/intro.mp4"}};
  for (const auto& c : cases) {
    // Stopping drops the earlier preparation, so isPrepared below speaks for this row's file
    // alone.
    player->Stop();
    VideoPlayerHelper::SetVideoQuality(c.stored);
    VideoPlayerHelper::LoadVideo_Url(player, "Video/Intro.MP4", c.hasQuality);
    // The url is set within the call, while preparing takes a frame.
    EXPECT_EQ(player->url, PackagedUrl(c.file));
    Frames(1);
    EXPECT_TRUE(player->isPrepared()) << c.file;  // asked to prepare, and the stand-in opens it
  }
  // Neither local nor on demand: nothing happens.
  player->Stop();
  // A marker value shows that a failed load leaves the url alone instead of clearing it.
  player->url = "unchanged";
  VideoPlayerHelper::LoadVideo_Url(player, "video/missing.mp4", false);
  EXPECT_EQ(player->url, "unchanged");
  Frames(1);
  EXPECT_FALSE(player->isPrepared());
  // A path out of the bundle folder is refused.
  VideoPlayerHelper::LoadVideo_Url(player, "../../secret/x.mp4", false);
  EXPECT_EQ(player->url, "unchanged");
  EXPECT_EQ(log.Count("LoadVideo_Url: refused path", Engine::LogType::Error), 1);
  VideoPlayerHelper::LoadVideo_Url(nullptr, "video/intro.mp4", false);  // no player: nothing
}

}  // namespace
}  // namespace Halvorn::VideoTest
