// The timeline track players on the virtual clock: clip order, activation clips, animator
// cross-fades with speed, loops, and tracks without clips.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/engine/FrameDriver.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Timeline.h"
#include "ui/HV_ActivationTrack.h"
#include "ui/HV_AnimationTrack.h"

namespace {

using Engine::Timeline::TimelineAsset;
using nlohmann::json;

// Track 0 unused, track 1 played, track 2 gives the loop length.
std::shared_ptr<TimelineAsset> Asset(json playedClips, double loopEnd) {
  // Passing json::array() as playedClips gives a played track with no clips, while the loop track
  // still has its one clip, from 0 to loopEnd.
  json data = {{"tracks",
                {{{"name", "markers"}},
                 {{"name", "played"}, {"clips", std::move(playedClips)}},
                 {{"name", "loop"}, {"clips", {{{"displayName", "x"}, {"start", 0}, {"end", loopEnd}}}}}}}};
  std::string error;
  // A failed Create stays null through the cast; the expectation then prints the parser's message,
  // and the caller receives the null.
  auto asset = std::dynamic_pointer_cast<TimelineAsset>(TimelineAsset::Create("TimelineAsset", data, error));
  EXPECT_TRUE(asset) << error;
  return asset;
}

class TimelineTrackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Reset is static, so the driver's state is shared between tests; it is cleared before and
    // after each one.
    Engine::FrameDriver::Reset();
    TimelineAsset::Register();
  }
  void TearDown() override { Engine::FrameDriver::Reset(); }
  Engine::FrameDriver driver;
};

TEST_F(TimelineTrackTest, ClipsSortByStartThenEnd) {
  auto go = Engine::GameObject::Create("fx");
  // The object stays inactive until the asset is assigned, because the track reads its clips when
  // it becomes enabled. Activating it first would enable the track without an asset. The other
  // track tests keep the same order.
  go->SetActive(false);
  auto track = go->AddComponent<Halvorn::HV_ActivationTrack>();
  // Given in reverse: a and b both start at 1, so their ends, 1.5 and 2.5, decide, and c follows
  // with its later start.
  track->asset = Asset({{{"displayName", "c"}, {"start", 2}, {"end", 3}},
                        {{"displayName", "b"}, {"start", 1}, {"end", 2.5}},
                        {{"displayName", "a"}, {"start", 1}, {"end", 1.5}}},
                       4);
  go->SetActive(true);
  ASSERT_EQ(track->clips.size(), 3u);
  EXPECT_EQ(track->clips[0].displayName, "a");
  EXPECT_EQ(track->clips[1].displayName, "b");
  EXPECT_EQ(track->clips[2].displayName, "c");
  // The length is the end of the clip on track 2, not the end of the last played clip, which is 3.
  EXPECT_FLOAT_EQ(track->totalTime, 4.f);
  go->SetActive(false);
  EXPECT_TRUE(track->clips.empty());  // disabling forgets the clips
}

TEST_F(TimelineTrackTest, ActivationClipShowsItsObjectInEachLoop) {
  auto shown = Engine::GameObject::Create("shown");
  auto go = Engine::GameObject::Create("fx");
  go->SetActive(false);
  auto track = go->AddComponent<Halvorn::HV_ActivationTrack>();
  track->asset = Asset({{{"displayName", "Active"}, {"start", 1}, {"end", 2}}}, 3);
  track->activeObject = shown;
  go->SetActive(true);
  int shownFrames = 0, loops = 0;
  float previous = 0.f;
  // 40 frames of 0.25 s make 10 s, which is three full loops of 3 s and a part of a fourth.
  for (int frame = 0; frame < 40; ++frame) {
    driver.Step(0.25);
    const float t = track->timers[0];
    // The timer only falls when it wraps, so a value below the previous one marks a new loop.
    if (t < previous) ++loops;
    previous = t;
    // The clip's span includes its start and excludes its end: the timer values 1, 1.25, 1.5 and
    // 1.75 show the object, and 2 hides it. That is four frames a loop, hence at least eight over
    // two loops.
    EXPECT_EQ(shown->activeSelf(), t >= 1.f && t < 2.f) << "timer " << t;
    shownFrames += shown->activeSelf();
  }
  EXPECT_GE(loops, 2);
  EXPECT_GE(shownFrames, 8);
}

TEST_F(TimelineTrackTest, ClipNotNamedActiveBlocksTheClipsAfterIt) {
  auto shown = Engine::GameObject::Create("shown");
  auto go = Engine::GameObject::Create("fx");
  go->SetActive(false);
  auto track = go->AddComponent<Halvorn::HV_ActivationTrack>();
  track->asset = Asset({{{"displayName", "Other"}, {"start", 0}, {"end", 1}},
                        {{"displayName", "Active"}, {"start", 1}, {"end", 2}}},
                       3);
  track->activeObject = shown;
  go->SetActive(true);
  // 5 s of frames take the timer through the second clip's span from 1 to 2, yet the index never
  // leaves the first clip, so "Active" gets no turn.
  for (int frame = 0; frame < 20; ++frame) {
    driver.Step(0.25);
    EXPECT_FALSE(shown->activeSelf()) << "timer " << track->timers[0];
    EXPECT_EQ(track->index, 0);
  }
}

TEST_F(TimelineTrackTest, TrackWithoutClipsHidesAndStops) {
  auto shown = Engine::GameObject::Create("shown");
  auto go = Engine::GameObject::Create("fx");
  go->SetActive(false);
  auto activation = go->AddComponent<Halvorn::HV_ActivationTrack>();
  activation->asset = Asset(json::array(), 3);
  activation->activeObject = shown;
  auto animated = Engine::GameObject::Create("animated");
  auto animation = go->AddComponent<Halvorn::HV_AnimationTrack>();
  animation->asset = Asset(json::array(), 3);
  animation->animator = animated->AddComponent<Engine::Animator>();
  go->SetActive(true);
  // Each track disables itself and hides its target: activeObject for the activation track, the
  // animator's own object for the animation track.
  EXPECT_FALSE(activation->enabled());
  EXPECT_FALSE(shown->activeSelf());
  EXPECT_FALSE(animation->enabled());
  EXPECT_FALSE(animated->activeSelf());
}

// Turns the animator's recorded calls into short strings. A play by name gives "play A"; one
// without a name gives its hash and layer, as in "play#0@1". A fade of 0.2 on layer 1 gives "fade
// B 0.20@1": to_string writes "0.200000", and the first four characters are kept, cut rather than
// rounded.
std::vector<std::string> Calls(const Engine::Animator& a) {
  std::vector<std::string> out;
  for (const auto& c : a.stateCalls) {
    if (c.kind == Engine::Animator::StateCall::Play)
      out.push_back(c.stateName.empty() ? "play#" + std::to_string(c.stateHash) + "@" + std::to_string(c.layer)
                                        : "play " + c.stateName);
    else
      out.push_back("fade " + c.stateName + " " + std::to_string(c.duration).substr(0, 4) + "@" + std::to_string(c.layer));
  }
  return out;
}

TEST_F(TimelineTrackTest, AnimationCrossFadesAtClipStartsAndLoopsFasterWithSpeed) {
  auto go = Engine::GameObject::Create("fx");
  go->SetActive(false);
  auto animator = go->AddComponent<Engine::Animator>();
  auto track = go->AddComponent<Halvorn::HV_AnimationTrack>();
  track->asset = Asset({{{"displayName", "A"}, {"start", 0}, {"end", 1}},
                        {{"displayName", "B"}, {"start", 1}, {"end", 2}, {"blendIn", 0.4}},
                        {{"displayName", "C"}, {"start", 2}, {"end", 3}, {"blendIn", 0.1}}},
                       3);
  track->animator = animator;
  track->layerIndex = 1;
  track->speed = 2.f;
  go->SetActive(true);
  EXPECT_FLOAT_EQ(animator->GetLayerWeight(1), 1.f);
  // Starting takes two calls: the first clip by name, then a nameless play with hash 0 on the
  // track's layer.
  EXPECT_EQ(Calls(*animator), (std::vector<std::string>{"play A", "play#0@1"}));
  // 0.125 s frames at speed 2: 0.25 of timer each, a 3-second loop in 1.5 seconds (12 frames).
  int frames = 0;
  // Runs up to a known point just after the loop start, so that the 12 frames below span one whole
  // loop. The exact comparison works because 0.25 and its multiples have exact float values; the
  // frame limit ends the loop if the value is never met.
  while (track->timers[0] != 0.25f && frames < 10) {
    driver.Step(0.125);
    ++frames;
  }
  animator->stateCalls.clear();
  for (int frame = 0; frame < 12; ++frame) driver.Step(0.125);
  // Blend times shrink with speed: 0.4 / 2 is 0.20 and 0.1 / 2 is 0.05. The wrap repeats the two
  // calls made at the start.
  EXPECT_EQ(Calls(*animator),
            (std::vector<std::string>{"fade B 0.20@1", "fade C 0.05@1", "play A", "play#0@1"}));
  // The named play went to layer 0, while the fades went to layer 1 and left this state alone.
  EXPECT_EQ(animator->CurrentState(0), "A");
}

TEST_F(TimelineTrackTest, AnimationSkipsTheFirstOfTwoClipsStartingTogetherAndHoldsTheLast) {
  auto go = Engine::GameObject::Create("fx");
  go->SetActive(false);
  auto animator = go->AddComponent<Engine::Animator>();
  auto track = go->AddComponent<Halvorn::HV_AnimationTrack>();
  track->asset = Asset({{{"displayName", "A"}, {"start", 0}, {"end", 1}},
                        {{"displayName", "B"}, {"start", 1}, {"end", 1.5}},
                        {{"displayName", "C"}, {"start", 1}, {"end", 2}}},
                       3);
  track->animator = animator;
  go->SetActive(true);
  animator->stateCalls.clear();
  // Stops at 2.75, the first 0.25 step past 2.7 and still short of the wrap at 3, which would add
  // the calls of a new loop.
  for (int frame = 0; frame < 40 && track->timers[0] < 2.7f; ++frame) driver.Step(0.25);
  EXPECT_FLOAT_EQ(track->timers[0], 2.75f);
  // B (same start as C, shorter) is passed over; after C's end C is faded to every frame.
  auto calls = Calls(*animator);
  ASSERT_EQ(calls.size(), 5u);  // at 1, then at 2, 2.25, 2.5 and 2.75
  // No clip has a blendIn and layerIndex is left alone, hence a duration of 0.00 on layer 0.
  for (const auto& c : calls) EXPECT_EQ(c, "fade C 0.00@0");
}

TEST_F(TimelineTrackTest, TimelineJsonRejectsAClipEndingBeforeItStarts) {
  std::string error;
  EXPECT_FALSE(TimelineAsset::Create(
      "TimelineAsset", json{{"tracks", {{{"clips", {{{"displayName", "a"}, {"start", 2}, {"end", 1}}}}}}}}, error));
  EXPECT_FALSE(error.empty());
  // "tracks" must be an array. The error string still holds the first message, so only the null
  // result is checked here.
  EXPECT_FALSE(TimelineAsset::Create("TimelineAsset", json{{"tracks", 3}}, error));
}

}  // namespace
