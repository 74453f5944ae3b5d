// Timeline assets packed from ".playable" files by the packer and loaded from their bundle.
#include <gtest/gtest.h>

#include "platform/engine/Timeline.h"
#include "resources/test/support/BundleFixture.h"

namespace Halvorn::BundleTest {
namespace {

using Engine::Timeline::TimelineAsset;

// Writes ".playable" JSON into a project, runs the packer on it, and then either loads the
// timeline back from its bundle or checks that the packer refused it. SetUp registers the asset
// type and configures a bundle for the fx folder, so a test adds only its own timeline before
// packing.
class TimelineBundleTest : public BundleFixture {
 protected:
  void SetUp() override {
    BundleFixture::SetUp();
    TimelineAsset::Register();
    PutResource("confs/bundle.txt", R"([{"Dir": "Assets/BundleResources/fx", "Strategy": 2}])");
  }
};

TEST_F(TimelineBundleTest, APackedTimelineLoadsWithItsTracksAndClips) {
  PutResource("fx/glow.playable", R"({"tracks": [
      {"name": "markers"},
      {"name": "glow", "clips": [{"displayName": "Active", "start": 0.5, "end": 1.5, "blendIn": 0.25}]},
      {"name": "loop", "clips": [{"displayName": "x", "start": 0, "end": 3}]}]})");
  Pack();
  auto timeline = ResMgr::Instance().GetAsset<TimelineAsset>("fx/glow", LoadQueuePriority::Max, false);
  ASSERT_TRUE(timeline);
  ASSERT_EQ(timeline->GetOutputTracks().size(), 3u);
  // Tracks keep their JSON order, including "markers", which has no clips: glow is 1, loop is 2,
  // and 3 is past the end and gives null.
  const auto* glow = timeline->GetOutputTrack(1);
  ASSERT_TRUE(glow);
  ASSERT_EQ(glow->clips.size(), 1u);
  EXPECT_EQ(glow->clips[0].displayName, "Active");
  EXPECT_DOUBLE_EQ(glow->clips[0].blendInDuration, 0.25);
  EXPECT_DOUBLE_EQ(timeline->GetOutputTrack(2)->end(), 3.0);
  EXPECT_EQ(timeline->GetOutputTrack(3), nullptr);
  ResMgr::Instance().ReleaseAssetByName<TimelineAsset>("fx/glow", 1);
}

TEST_F(TimelineBundleTest, AMalformedTimelineIsRefusedByThePacker) {
  PutResource("fx/bad.playable", R"({"tracks": [{"clips": [{"displayName": "a", "start": 2, "end": 1}]}]})");
  // Built by hand to reach Run's result and the error list, which must name the offending file.
  Pack::Packer packer({project_, env_->pkg, "Android"});
  EXPECT_FALSE(packer.Run());
  ASSERT_FALSE(packer.Errors().empty());
  EXPECT_NE(packer.Errors()[0].find("fx/bad.playable"), std::string::npos) << packer.Errors()[0];
}

}  // namespace
}  // namespace Halvorn::BundleTest
