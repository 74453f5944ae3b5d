/*
 * These tests drive the sound manager through its public calls and check the result in the engine:
 * what is playing, which banks are loaded, and the levels, switches and states that were set. Most
 * begin with Start, and those that need broken resources remove files before it. Time moves only
 * through Frames(count, seconds), so ends of sounds, repeats and the return of lowered music can
 * be placed exactly. The manager keeps its own records of the current music and the running
 * effects, and many checks compare these with the engine's list, since the two must agree after
 * each play, stop or natural end.
 */
#include <cmath>

#include "media/audio/test/support/AudioFixture.h"

namespace Halvorn::AudioTest {
namespace {

using Strings = std::vector<std::string>;

// Adds nothing to the fixture; the separate class gives these tests their own suite name.
class WwiseManagerTest : public AudioFixture {};

TEST_F(WwiseManagerTest, InitBuildsTheRootTwoListenersAndOnlyTheInitBank) {
  Start();
  ASSERT_TRUE(M().Initialized());
  Engine::GameObject* root = M().WwiseGlobal();
  ASSERT_TRUE(root);
  EXPECT_EQ(root->name, "Wwise Global");
  EXPECT_EQ(root->transform()->parent(), main_->transform());
  EXPECT_EQ(M().ListenerMusic()->transform()->parent(), root->transform());
  EXPECT_EQ(M().ListenerSE()->name, "listenerSE");
  // The music listener comes first and is its own emitter, so a sound posted on that object is
  // heard by that object. Neither its number nor its place in the list may change without this
  // test.
  auto listeners = Sound().Listeners();
  ASSERT_EQ(listeners.size(), 2u);
  EXPECT_EQ(listeners[0].listener, Music());
  EXPECT_EQ(listeners[0].emitter, Music());
  EXPECT_EQ(listeners[0].number, 1);
  EXPECT_FALSE(listeners[0].isDefault);
  EXPECT_EQ(listeners[1].number, 2);
  EXPECT_EQ(Sound().LoadedBanks(), Strings{"Init"});
  EXPECT_EQ(Sound().Settings().platform, "Android");
  EXPECT_TRUE(M().IsBankLoaded("Init"));
  EXPECT_TRUE(M().GetExtraSoundBanks().empty()) << "the initialisation bank is not in the list";
  EXPECT_EQ(M().GetExtraSoundBanksPath(), "soundbanks/android");
  EXPECT_EQ(M().GetRequiredBank("sfx_build"), "sfx_city");
  EXPECT_EQ(M().GetRequiredBank("nope"), "");
  EXPECT_TRUE(log.Contains("[wwise] Get Sound Event Failed: nope"));
}

TEST_F(WwiseManagerTest, WithoutSettingsNothingStartsAndAReloadIsOnlyAnError) {
  // The whole folder is removed, so the default settings fail to load first; the next test removes
  // one platform's asset and gets a different error.
  fs::remove_all(ResourcePath("WwiseBundles/Settings"));
  AudioManager& audio = Start();
  EXPECT_FALSE(M().Initialized());
  EXPECT_FALSE(M().WwiseGlobal());
  EXPECT_TRUE(log.Contains("[wwise] Wwise defaultSettings load error."));
  EXPECT_TRUE(log.Contains("[wwise] Wwise init failed."));
  // Plays on a stopped manager return 0, the same value as any refused play, so callers need no
  // separate check.
  EXPECT_EQ(audio.PlayMusic("bgm_start"), 0);
  EXPECT_EQ(audio.PlayClip("sfx_build"), 0);
  EXPECT_EQ(UIPackage::GButton::playDefaultSound.size(), 1u) << "the handlers are installed all the same";
  TapButton("");
  EXPECT_TRUE(Playing().empty());
  // Cleaning twice, and without a start, must do no harm, because the restart path may come here
  // in that state.
  audio.CleanAudios();
  audio.CleanAudios();
  audio.Reload();
  EXPECT_FALSE(M().Initialized());
  EXPECT_TRUE(log.Contains("[wwise] Reload without a started middleware"));
}

TEST_F(WwiseManagerTest, AMissingPlatformSettingsAssetIsLoggedAndLeavesItStopped) {
  fs::remove(ResourcePath("WwiseBundles/Settings/AudioInitSettingsAndroid.asset"));
  Start();
  EXPECT_FALSE(M().Initialized());
  EXPECT_TRUE(log.Contains("[wwise] Wwise androidSettings load error."));
}

TEST_F(WwiseManagerTest, TheSameMusicIsRefusedWhilePlayingAndPlaysAgainOnceEnded) {
  Start();
  const uint32_t first = M().PlayMusic("bgm_start");
  ASSERT_NE(first, 0u);
  EXPECT_EQ(M().PlayMusic("bgm_start"), 0u);
  EXPECT_TRUE(log.Contains("[wwise] bgm_start is playing."));
  EXPECT_EQ(Playing(), Strings{"bgm_start"});

  // Both musics follow the same rule: a name is refused only while its own play still runs.
  const uint32_t jingle = M().PlayMusic("bgm_jingle");  // a one-shot music of 1.5 s
  ASSERT_NE(jingle, 0u);
  EXPECT_FALSE(Sound().IsPlaying(first)) << "the previous music stops";
  EXPECT_EQ(M().PlayMusic("bgm_jingle"), 0u);
  // Twenty frames of 0.1 s make 2 s, enough to outlast the jingle's 1.5 s.
  Frames(20, 0.1);
  EXPECT_TRUE(Playing().empty());
  // The record of the current music outlives the sound. The refusal therefore has to ask whether
  // it is still playing; comparing names alone would block the jingle for good.
  EXPECT_EQ(M().PlayingMusic().EventName, "bgm_jingle");
  EXPECT_NE(M().PlayMusic("bgm_jingle"), 0u) << "a music that has ended plays again";
}

TEST_F(WwiseManagerTest, AFailedMusicPostLeavesThePreviousMusicCurrent) {
  Start();
  const uint32_t id = M().PlayMusic("bgm_start");
  // The old music may be stopped only after the new post has succeeded. In the other order a wrong
  // name would leave silence, and the pause and resume below would have nothing to act on.
  EXPECT_EQ(M().PlayMusic("no_such_music"), 0u);
  EXPECT_TRUE(log.Contains("[wwise] event not exist: no_such_music"));
  EXPECT_TRUE(log.Contains("[wwise] Play music faild: no_such_music"));
  EXPECT_TRUE(Sound().IsPlaying(id));
  EXPECT_EQ(M().PlayingMusic().PlayingId, id);
  M().PauseMusic();
  EXPECT_TRUE(Sound().Playing()[0].paused);
  M().ResumeMusic();
  EXPECT_FALSE(Sound().Playing()[0].paused);
  // StopMusic clears the record as well as the sound, unlike a natural end, which leaves the
  // record in place.
  M().StopMusic();
  EXPECT_TRUE(Playing().empty());
  EXPECT_FALSE(M().PlayingMusic().IsValid());
}

TEST_F(WwiseManagerTest, ExclusiveEffectsStopOthersOnlyWithAStrictlyLowerOrder) {
  Start();
  // A lower number is more important. 500 is below 1000 and stops the first effect; 1000 is not
  // below 500, so both play on. The non-exclusive 0 stops nothing and leaves the stored order at
  // 1000, which is why 800 then clears all three.
  struct Step {
    int32_t order;
    bool exclusive;
    Strings playingAfter;
    // The order of the latest exclusive effect, even when that effect stopped nothing.
    int32_t oldOrderAfter;
  } steps[] = {
      {1000, true, {"sfx_build"}, 1000},
      {500, true, {"sfx_build"}, 500},               // stopped the first
      {1000, true, {"sfx_build", "sfx_build"}, 1000},  // stopped nothing
      {0, false, {"sfx_build", "sfx_build", "sfx_build"}, 1000},
      {800, true, {"sfx_build"}, 800},  // stopped everything
  };
  for (const Step& s : steps) {
    ASSERT_NE(M().PlaySESound("sfx_build", s.order, s.exclusive, false, false), 0u);
    EXPECT_EQ(Playing(), s.playingAfter) << "order " << s.order;
    EXPECT_EQ(M().OldOrder(), s.oldOrderAfter) << "order " << s.order;
    // A stopped effect must leave the manager's records too, or the two counts drift apart.
    EXPECT_EQ(M().PlayingSE().size(), s.playingAfter.size());
  }
}

TEST_F(WwiseManagerTest, ARepeatingEffectSoundsElevenTimesUntilStoppedByName) {
  Start();
  int plays = 0;
  ASSERT_NE(M().PlaySESound("sfx_coin", 1000, true, true, false), 0u);  // 0.1 s each
  uint32_t last = 0;
  for (int frame = 0; frame < 40; ++frame) {
    // Each repeat is a new play with a new id, so a change of id counts as one play. A frame is as
    // long as the sound, so no play falls between two looks.
    for (const auto& p : Sound().Playing())
      if (p.playingID != last) {
        last = p.playingID;
        ++plays;
      }
    Frames(1, 0.1);
  }
  // One first play and ten repeats. Forty frames are 4 s against the 1.1 s needed, so a repeat too
  // many would be seen.
  EXPECT_EQ(plays, 11);
  EXPECT_TRUE(M().PlayingSE().empty());

  ASSERT_NE(M().PlaySESound("sfx_coin", 1000, true, true, false), 0u);
  Frames(2, 0.1);  // the third play is on
  // Ten repeats were left at the start and two are used by now: 10 - 2 = 8.
  ASSERT_EQ(M().PlayingSE().begin()->second.RepeatTime, 8);
  // Stopping takes the record away. If it stayed, the end of the stopped play would start the next
  // repeat.
  M().StopSEByEventName("sfx_coin");
  Frames(5, 0.1);
  EXPECT_TRUE(Playing().empty()) << "the stopped play's notice finds no record";
  EXPECT_TRUE(M().PlayingSE().empty());
}

TEST_F(WwiseManagerTest, DuckingLowersTheMusicUntilTheLastReducingEffectEndsOrStops) {
  Start();
  M().PlayMusic("bgm_start");
  ASSERT_NE(M().PlaySESound("sfx_levelup", 1000, false, false, true), 0u);  // 1.2 s
  // Lowered music runs at 0.4 of the set volume: 100 gives 40 here, and 50 gives 20 further down.
  EXPECT_FLOAT_EQ(*MusicLevel(), 40.f);
  Frames(6, 0.1);
  // The second effect starts at 0.6 s and ends at 1.8 s, the first ends at 1.2 s. At 1.3 s one is
  // still running and the level stays low; at 2.0 s both are over and it returns.
  ASSERT_NE(M().PlaySESound("sfx_levelup", 1000, false, false, true), 0u);
  Frames(7, 0.1);  // the first ended, the second plays on
  EXPECT_FLOAT_EQ(*MusicLevel(), 40.f);
  Frames(7, 0.1);
  EXPECT_FLOAT_EQ(*MusicLevel(), 100.f) << "the last one ended by itself";

  M().MusicVolume(50.f);
  M().PlaySESound("sfx_levelup", 1000, false, false, true);
  EXPECT_FLOAT_EQ(*MusicLevel(), 20.f);
  M().StopSESound();
  // The level goes back to the volume the user set, 50, and not to full. Stopping all effects,
  // stopping by name and being stopped by an exclusive effect must each restore it.
  EXPECT_FLOAT_EQ(*MusicLevel(), 50.f) << "stopping the last ducking effect brings the music back";
  M().PlaySESound("sfx_levelup", 1000, false, false, true);
  M().StopSEByEventName("sfx_levelup");
  EXPECT_FLOAT_EQ(*MusicLevel(), 50.f);
  M().PlaySESound("sfx_levelup", 1000, true, false, true);
  EXPECT_FLOAT_EQ(*MusicLevel(), 20.f);
  // Order 10 is below the 1000 stored by the exclusive play before, so that one stops. The new
  // effect does not lower the music, so nothing holds the level down.
  M().PlaySESound("sfx_build", 10, true, false, false);  // exclusive and higher: stops the ducking one
  EXPECT_FLOAT_EQ(*MusicLevel(), 50.f);
}

TEST_F(WwiseManagerTest, VolumesAreClampedAndSetOnTheirListener) {
  Start();
  // NAN needs its own row: comparisons with it are false, so a plain range check would let it
  // through. It is stored as 0.
  struct Case {
    float in, stored;
  } cases[] = {{150.f, 100.f}, {-5.f, 0.f}, {42.5f, 42.5f}, {NAN, 0.f}, {100.f, 100.f}};
  const uint32_t sfxVolume = M().Loader().GetGameParameter("sfxVolume")->Id;
  for (const Case& c : cases) {
    M().MusicVolume(c.in);
    M().SoundVolume(c.in);
    EXPECT_EQ(M().MusicVolume(), c.stored) << c.in;
    EXPECT_EQ(M().SoundVolume(), c.stored) << c.in;
    EXPECT_EQ(MusicLevel(), c.stored);
    EXPECT_EQ(Sound().GetRTPCValue(sfxVolume, SE()), c.stored);
    // The level set on the listener also reaches the bus, so the game parameter is really
    // connected to it.
    EXPECT_FLOAT_EQ(Sound().BusVolume("Music"), c.stored);
  }
}

TEST_F(WwiseManagerTest, MuteFlagsPostTheirEventsAndEffectMuteRefusesPlays) {
  Start();
  ASSERT_NE(M().PlaySESound("sfx_coin", 1000, false, true, false), 0u);
  M().SEMute(true);
  EXPECT_TRUE(Sound().IsBusMuted("SFX"));
  EXPECT_EQ(M().PlaySESound("sfx_build"), 0u);
  EXPECT_TRUE(log.Contains("[wwise] SEMute."));
  // The coin lasts 0.1 s, so after three frames the sound heard is a repeat begun while muted. The
  // mute flag is tested when a play is requested, not at each repeat.
  Frames(3, 0.1);
  EXPECT_EQ(Playing().back(), "sfx_coin") << "repeats already running go on";
  M().SEMute(false);
  EXPECT_FALSE(Sound().IsBusMuted("SFX"));
  M().MusicMute(true);
  EXPECT_TRUE(Sound().IsBusMuted("Music"));
  EXPECT_NE(M().PlayMusic("bgm_start"), 0u) << "music mute does not refuse music";
  M().MusicMute(false);
  EXPECT_FALSE(Sound().IsBusMuted("Music"));
}

TEST_F(WwiseManagerTest, SwitchesStatesAndParametersByName) {
  Start();
  struct Case {
    const char* group;
    const char* name;
    bool ok;
    // Null when success logs nothing worth checking.
    const char* diagnostic;
  } switches[] = {{"scene", "city", true, nullptr},
                  {"scene", "nowhere", false, "[wwise] Switch nowhere not exist in scene"},
                  {"weather", "rain", false, "[wwise] Switch Group not exist: weather"}};
  for (const Case& c : switches) {
    EXPECT_EQ(M().SetSwitch(c.group, c.name), c.ok) << c.name;
    if (c.diagnostic) {
      EXPECT_TRUE(log.Contains(c.diagnostic)) << c.diagnostic;
    }
  }
  const uint32_t scene = M().Loader().GetSwitchGroup("scene")->Id;
  EXPECT_EQ(Sound().GetSwitch(scene, Music()), M().Loader().GetSwitchGroup("scene")->GetSwitchId("city"));
  EXPECT_FALSE(Sound().GetSwitch(scene, SE())) << "switches act on the music listener only";
  // SetSwitch loads the bank of its group by itself; parameters, tested below, do not.
  EXPECT_TRUE(M().IsBankLoaded("bgm_city")) << "the group's bank was loaded for it";

  // The last row uses a real switch group: the two kinds are looked up in separate tables, so its
  // name is unknown here.
  Case states[] = {{"game_mode", "battle", true, "[wwise] SetState: game_mode battle"},
                   {"game_mode", "war", false, "[wwise] State war not exist in game_mode"},
                   {"scene", "main", false, "[wwise] State Group not exist: scene"}};
  for (const Case& c : states) {
    EXPECT_EQ(M().SetState(c.group, c.name), c.ok) << c.name;
    EXPECT_TRUE(log.Contains(c.diagnostic)) << c.diagnostic;
  }
  const Sound_State* mode = M().Loader().GetStateGroup("game_mode");
  EXPECT_EQ(Sound().GetState(mode->Id), mode->GetSwitchId("battle"));

  EXPECT_FALSE(M().SetRTPCValue("nope", 1.f, M().ListenerSE()));
  EXPECT_TRUE(log.Contains("[wwise] RTPC not exist: nope"));
  // The name is known, but the engine cannot set the parameter until its bank is in. The same call
  // succeeds after LoadSoundBank.
  EXPECT_FALSE(M().SetRTPCValue("build_speed", 2.f, M().ListenerSE())) << "no bank is loaded for a parameter";
  ASSERT_TRUE(M().LoadSoundBank("sfx_city"));
  EXPECT_TRUE(M().SetRTPCValue("build_speed", 2.f, M().ListenerSE()));
  // Sets the scene switch back to "main" from the "city" chosen above, then starts the music.
  M().PlayDefaultBgm();
  EXPECT_EQ(Sound().GetSwitch(scene, Music()), M().Loader().GetSwitchGroup("scene")->GetSwitchId("main"));
  EXPECT_EQ(M().PlayingMusic().EventName, "bgm_start");
}

TEST_F(WwiseManagerTest, BanksLoadWhenFirstNeededAndABrokenBankFailsCleanlyLoggedOnce) {
  Start();
  ASSERT_TRUE(M().LoadSoundBank("pre_common"));
  EXPECT_NE(M().PlayMusic("bgm_start"), 0u);
  EXPECT_EQ(M().GetExtraSoundBanks(), (Strings{"pre_common", "bgm_city"}));
  const std::string bank = env_->pkg + "/Bundles/Android/SoundBanks/Android/sfx_city.bnk";
  // The bytes are kept so that the bank can be put back unchanged for the retry.
  const std::string bytes = TestSupport::ReadRaw(bank);
  fs::remove(bank);
  // Each play tries and fails, giving three general failures, but the engine's error for the bank
  // is written once, so a broken bank cannot flood the log.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(M().PlaySESound("sfx_build"), 0u);
  EXPECT_EQ(log.Count("[wwise] load soundbank error: sfx_city FileNotFound"), 1);
  EXPECT_EQ(log.Count("[wwise] Soundbank load failed."), 3);
  EXPECT_EQ(M().PostEvent("sfx_levelup", M().ListenerSE()), 0u);
  TestSupport::WriteRaw(bank, bytes);  // the bank is tried again at the next use
  EXPECT_NE(M().PlaySESound("sfx_build"), 0u);
  // The bank appears once, after its successful load; the failed tries left no entry.
  EXPECT_EQ(M().GetExtraSoundBanks(), (Strings{"pre_common", "bgm_city", "sfx_city"}));
}

TEST_F(WwiseManagerTest, PauseAllAndResumeAllAreGlobalEvents) {
  Start();
  M().PlayMusic("bgm_start");
  M().PauseAll();
  EXPECT_TRUE(Sound().IsAllPaused());
  M().ResumeAll();
  EXPECT_FALSE(Sound().IsAllPaused());
  M().StopAll();
  // One frame passes before the check, so the stop has been processed.
  Frames(1, 0.1);
  EXPECT_TRUE(Playing().empty());
}

TEST_F(WwiseManagerTest, TheRestartRoadGivesOneRootAndOneNewPairOfListeners) {
  AudioManager& audio = Start();
  audio.PlayMusic("bgm_start");
  audio.PlayClip("sfx_build");
  // This reference turns false when its object is destroyed, which a raw pointer could not show.
  // The root is held as a raw pointer because it outlives the clean-up.
  Engine::Ref<Engine::GameObject> oldMusic = M().ListenerMusic();
  Engine::GameObject* root = M().WwiseGlobal();
  audio.CleanAudios();
  EXPECT_FALSE(M().Initialized());
  EXPECT_FALSE(oldMusic) << "the old listeners are destroyed";
  EXPECT_TRUE(Playing().empty());
  EXPECT_TRUE(Sound().LoadedBanks().empty());
  audio.CleanAudios();
  audio.Reload();
  ASSERT_TRUE(M().Initialized());
  EXPECT_EQ(M().WwiseGlobal(), root);
  // Two children mean that the new listeners replaced the old ones under the same root.
  EXPECT_EQ(root->transform()->childCount(), 2);
  EXPECT_EQ(Sound().Listeners().size(), 2u);
  EXPECT_EQ(Sound().LoadedBanks(), Strings{"Init"});
  // Reload must not add the button handlers again, or one tap would sound twice.
  EXPECT_EQ(UIPackage::GButton::playSoundByName.size(), 1u);
  EXPECT_EQ(UIPackage::GButton::playDefaultSound.size(), 1u);
  EXPECT_NE(audio.PlayMusic("bgm_start"), 0) << "the current music was cleared by the clean-up";
  M().Init(main_->transform());
  EXPECT_EQ(main_->transform()->childCount(), 1) << "a second Init makes no second root";
}

TEST_F(WwiseManagerTest, StopAllBeforeInitDoesNothingAndDebugModeIsAlwaysWritten) {
  // Start is left out on purpose: the calls have to hold before Init.
  M().StopAll();
  EXPECT_EQ(M().PlaySESound("sfx_build"), 0u);
  EXPECT_FALSE(log.Contains("[wwise] Wwise not initialized.")) << "diagnostics are off by default";
  M().SetDebugMode(true);
  // The switch is logged as an error in either direction, so turning diagnostics off is still
  // recorded after they are off.
  EXPECT_EQ(log.Count("[wwise] DebugMode:True", Engine::LogType::Error), 1);
  EXPECT_EQ(M().PlaySESound("sfx_build"), 0u);
  EXPECT_TRUE(log.Contains("[wwise] Wwise not initialized."));
  M().SetDebugMode(false);
  EXPECT_TRUE(log.Contains("[wwise] DebugMode:False"));
}

}  // namespace
}  // namespace Halvorn::AudioTest
