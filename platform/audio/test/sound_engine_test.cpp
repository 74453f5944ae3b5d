/*
 * Runs a SoundEngine on real bank files in a temporary folder. The fixture writes the banks,
 * initialises the engine and adds the folder as a base path; each test then loads what it needs
 * and posts events by the ids set in TestBank. Time moves only through Update, and end notices
 * arrive only through ProcessCallbacks, so the tests call the two in turn and read the delivered
 * notices from `ended`.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/audio/SoundEngine.h"

namespace AudioEngine {
namespace {

namespace fs = std::filesystem;

// Ids are grouped by tens: events from 11, the switch group and its switches from 21, the state
// group from 31, parameters from 41. No id occurs twice, so a lookup in the wrong table cannot
// succeed by chance, and 43 and 99 stay free as unknown ids. Only "boom" has a finite duration.
BankFile TestBank() {
  BankFile b;
  b.name = "sfx";
  b.events = {{11, "boom", 0.5f, "SFX", EventAction::Play},
              {12, "loop", kInfiniteDuration, "Music", EventAction::Play},
              {13, "mute_music", kInfiniteDuration, "Music", EventAction::MuteBus},
              {14, "unmute_music", kInfiniteDuration, "Music", EventAction::UnmuteBus},
              {15, "pause", kInfiniteDuration, "", EventAction::PauseAll},
              {16, "resume", kInfiniteDuration, "", EventAction::ResumeAll}};
  b.switchGroups = {{21, "scene", {{22, "main"}, {23, "city"}}}};
  b.stateGroups = {{31, "mode", {{32, "calm"}}}};
  b.gameParameters = {{41, "musicVolume", "Music"}, {42, "pitch", ""}};
  return b;
}

class SoundEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the folder name keeps test processes that run at the same time from
    // deleting each other's banks in TearDown.
    dir = fs::path(std::getenv("HALVORN_TEST_TMP") ? std::getenv("HALVORN_TEST_TMP") : "/tmp") /
          ("sound_engine_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Write("sfx.bnk", TestBank().Write());
    BankFile init;
    init.name = "Init";
    Write("Init.bnk", init.Write());
    // The magic is right here, so the InvalidFile expected for this bank has to come from the
    // body, whose event id is negative.
    Write("broken.bnk", std::string(BankFile::kMagic) + "{\"events\": [{\"id\": -3}]}");
    engine.Term();
    ASSERT_EQ(engine.Init({"Android", ""}), Result::Success);
    ASSERT_EQ(engine.AddBasePath(dir.string()), Result::Success);
  }
  void TearDown() override {
    engine.Term();
    fs::remove_all(dir);
  }
  void Write(const std::string& name, const std::string& bytes) { std::ofstream(dir / name, std::ios::binary) << bytes; }

  fs::path dir;
  SoundEngine engine;
  std::vector<std::pair<uint64_t, PlayingID>> ended;
  // The callback writes to the fixture through `this`, so it must not run after the fixture is
  // gone. Pairs are appended in order of delivery, which lets a test look at `ended.back()` for
  // the latest notice.
  EventCallback Record() {
    return [this](uint64_t cookie, CallbackType type, const CallbackInfo& info) {
      EXPECT_EQ(type, CallbackType::EndOfEvent);
      ended.emplace_back(cookie, info.playingID);
    };
  }
};

TEST_F(SoundEngineTest, BankFileRoundTrips) {
  std::string error;
  auto back = BankFile::Read(TestBank().Write(), error);
  ASSERT_TRUE(back) << error;
  // Comparing the written bytes covers every field that Write stores; the checks below then look
  // at single values, so a field lost on both sides would still show there.
  EXPECT_EQ(back->Write(), TestBank().Write());
  ASSERT_EQ(back->events.size(), 6u);
  EXPECT_EQ(back->events[2].action, EventAction::MuteBus);
  EXPECT_FLOAT_EQ(back->events[0].duration, 0.5f);
}

TEST_F(SoundEngineTest, BanksLoadByNameAndRefuseWhatIsNotABank) {
  // The cases run in order on one engine. The second "sfx" shows that loading a loaded bank
  // succeeds and adds no second entry, and "../sfx" shows that a name with a path in it is refused
  // for its form, not looked up.
  struct Case {
    std::string name;
    Result result;
  } cases[] = {{"sfx", Result::Success},          {"sfx", Result::Success},
               {"missing", Result::FileNotFound}, {"broken", Result::InvalidFile},
               {"../sfx", Result::InvalidParameter}, {"", Result::InvalidParameter},
               {"a/b", Result::InvalidParameter}};
  for (const Case& c : cases) EXPECT_EQ(engine.LoadBank(c.name), c.result) << c.name;
  EXPECT_EQ(engine.LoadedBanks(), std::vector<std::string>{"sfx"});
  // The argument clears the loaded banks first, so "sfx" is gone afterwards and unloading it
  // reports BankNotLoaded.
  EXPECT_EQ(engine.LoadInitBank(true), Result::Success);
  EXPECT_EQ(engine.LoadedBanks(), std::vector<std::string>{"Init"});
  EXPECT_EQ(engine.UnloadBank("sfx"), Result::BankNotLoaded);
}

TEST_F(SoundEngineTest, OneShotEndsOnTheClockAndInfiniteOnlyWhenStopped) {
  ASSERT_EQ(engine.LoadBank("sfx"), Result::Success);
  ASSERT_EQ(engine.RegisterGameObj(7, "emitter"), Result::Success);
  const PlayingID boom = engine.PostEvent(11, 7, EndOfEvent, Record(), 100);
  const PlayingID loop = engine.PostEvent(12, 7, EndOfEvent, Record(), 200);
  ASSERT_NE(boom, 0u);
  ASSERT_NE(loop, boom);
  engine.Update(0.4);
  engine.ProcessCallbacks();
  EXPECT_TRUE(ended.empty());
  // 0.4 + 0.1 reaches exactly the 0.5 seconds of "boom", so a play ends when its elapsed time
  // equals its duration, not only once it exceeds it.
  engine.Update(0.1);
  EXPECT_FALSE(engine.IsPlaying(boom));
  EXPECT_TRUE(ended.empty()) << "notices wait for ProcessCallbacks";
  engine.ProcessCallbacks();
  EXPECT_EQ(ended, (std::vector<std::pair<uint64_t, PlayingID>>{{100, boom}}));
  engine.Update(1000);
  EXPECT_TRUE(engine.IsPlaying(loop));
  engine.StopPlayingID(loop);
  engine.ProcessCallbacks();
  EXPECT_EQ(ended.back(), (std::pair<uint64_t, PlayingID>{200, loop}));
}

TEST_F(SoundEngineTest, PostsAreRefusedWithoutEventBankOrObject) {
  // The same post is refused here and accepted at the end of the test, once the bank is loaded.
  // kNoGameObject needs no registration, while object 5 does.
  EXPECT_EQ(engine.PostEvent(11, kNoGameObject, 0, nullptr, 0), 0u) << "bank not loaded";
  ASSERT_EQ(engine.LoadBank("sfx"), Result::Success);
  EXPECT_EQ(engine.PostEvent(99, kNoGameObject, 0, nullptr, 0), 0u) << "unknown event";
  EXPECT_EQ(engine.PostEvent(11, 5, 0, nullptr, 0), 0u) << "unregistered object";
  EXPECT_NE(engine.PostEvent(11, kNoGameObject, 0, nullptr, 0), 0u);
  SoundEngine off;
  EXPECT_EQ(off.PostEvent(11, kNoGameObject, 0, nullptr, 0), 0u) << "not initialised";
}

TEST_F(SoundEngineTest, PausedPlaysWaitAndActionsMuteAndPause) {
  ASSERT_EQ(engine.LoadBank("sfx"), Result::Success);
  const PlayingID boom = engine.PostEvent(11, kNoGameObject, 0, nullptr, 0);
  engine.ExecuteActionOnPlayingID(ActionOnEvent::Pause, boom);
  // Five seconds are ten times the length of "boom", so it survives only if a paused play gathers
  // no elapsed time. The global pause below is checked the same way.
  engine.Update(5);
  EXPECT_TRUE(engine.IsPlaying(boom));
  engine.ExecuteActionOnPlayingID(ActionOnEvent::Resume, boom);
  engine.PostEvent(15, kNoGameObject, 0, nullptr, 0);
  EXPECT_TRUE(engine.IsAllPaused());
  engine.Update(5);
  EXPECT_TRUE(engine.IsPlaying(boom));
  engine.PostEvent(16, kNoGameObject, 0, nullptr, 0);
  engine.Update(0.5);
  EXPECT_FALSE(engine.IsPlaying(boom));
  engine.PostEvent(13, kNoGameObject, 0, nullptr, 0);
  EXPECT_TRUE(engine.IsBusMuted("Music"));
  engine.PostEvent(14, kNoGameObject, 0, nullptr, 0);
  EXPECT_FALSE(engine.IsBusMuted("Music"));
  // A step of zero is enough: the action events end although the bank gives them an infinite
  // duration.
  engine.Update(0);
  EXPECT_TRUE(engine.Playing().empty()) << "action events end at the next update";
}

TEST_F(SoundEngineTest, SwitchesStatesAndParametersNeedKnownIds) {
  ASSERT_EQ(engine.RegisterGameObj(7, "music"), Result::Success);
  // The ids are those of TestBank, so only the bank's absence can cause this refusal.
  EXPECT_EQ(engine.SetSwitch(21, 22, 7), Result::IdNotFound) << "its bank is not loaded";
  ASSERT_EQ(engine.LoadBank("sfx"), Result::Success);
  EXPECT_EQ(engine.SetSwitch(21, 23, 7), Result::Success);
  EXPECT_EQ(engine.GetSwitch(21, 7), 23u);
  EXPECT_EQ(engine.SetSwitch(21, 99, 7), Result::IdNotFound);
  EXPECT_EQ(engine.SetSwitch(21, 22, 8), Result::InvalidGameObject);
  EXPECT_EQ(engine.SetState(31, 32), Result::Success);
  EXPECT_EQ(engine.GetState(31), 32u);
  EXPECT_EQ(engine.SetState(21, 22), Result::IdNotFound) << "a switch group is no state group";
  EXPECT_EQ(engine.SetRTPCValue(41, 40.f, 7), Result::Success);
  EXPECT_EQ(engine.GetRTPCValue(41, 7), 40.f);
  // Parameter 41 is bound to "Music", so a value set on object 7 alone still moves the volume of
  // the whole bus. Parameter 42 names no bus and only keeps its value.
  EXPECT_FLOAT_EQ(engine.BusVolume("Music"), 40.f);
  EXPECT_EQ(engine.SetRTPCValue(42, 2.f, kNoGameObject), Result::Success);
  EXPECT_EQ(engine.GetRTPCValue(42, kNoGameObject), 2.f);
  EXPECT_EQ(engine.SetRTPCValue(43, 1.f, 7), Result::IdNotFound);
}

TEST_F(SoundEngineTest, UnregisteringStopsItsPlaysAndListeners) {
  ASSERT_EQ(engine.LoadBank("sfx"), Result::Success);
  ASSERT_EQ(engine.RegisterGameObj(7, "listener"), Result::Success);
  // Object 7 is listener and emitter at once, so unregistering it has to remove this entry as well
  // as its play.
  ASSERT_EQ(engine.SetListener(7, 1, 7, false), Result::Success);
  ASSERT_EQ(engine.Listeners().size(), 1u);
  const PlayingID loop = engine.PostEvent(12, 7, EndOfEvent, Record(), 1);
  ASSERT_EQ(engine.UnregisterGameObj(7), Result::Success);
  EXPECT_FALSE(engine.IsPlaying(loop));
  EXPECT_TRUE(engine.Listeners().empty());
  engine.ProcessCallbacks();
  // A play ended by unregistering still owes its notice, and that is delivered after the object is
  // gone.
  EXPECT_EQ(ended.size(), 1u);
}

TEST_F(SoundEngineTest, PlayingIdsSkipZeroWhenTheyWrap) {
  ASSERT_EQ(engine.LoadBank("sfx"), Result::Success);
  // The counter wraps from UINT32_MAX to 0, but 0 is what PostEvent returns for a refused post, so
  // the next play gets 1.
  engine.SetNextPlayingID(UINT32_MAX);
  EXPECT_EQ(engine.PostEvent(12, kNoGameObject, 0, nullptr, 0), UINT32_MAX);
  EXPECT_EQ(engine.PostEvent(12, kNoGameObject, 0, nullptr, 0), 1u);
}

}  // namespace
}  // namespace AudioEngine
