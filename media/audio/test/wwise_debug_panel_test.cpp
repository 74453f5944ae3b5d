/*
 * Works the debug panel through its own controls and reads the effect in the manager, the sound
 * engine and the log. Open adds the panel beside the facade on "Main" and runs the frame in which
 * its controls get wired, so clicks and toggles count only after it. Text fields are filled before
 * the click that reads them. Debug mode starts off here, which matters wherever log lines are
 * counted.
 */
#include "media/audio/WwiseDebugPanel.h"
#include "media/audio/test/support/AudioFixture.h"

namespace Halvorn::AudioTest {
namespace {

using Strings = std::vector<std::string>;

class WwiseDebugPanelTest : public AudioFixture {
 protected:
  WwiseDebugPanel& Open() {
    Start(false);
    panel_ = main_->AddComponent<WwiseDebugPanel>();
    Frames(1, 0.01);  // it starts and wires its controls
    return *panel_;
  }
  Engine::Ref<WwiseDebugPanel> panel_;
};

// No frame runs and no facade exists, so these values must come from making the component and not
// from its start.
TEST_F(WwiseDebugPanelTest, MadeWithFullSlidersAndItsTogglesOff) {
  auto go = Engine::GameObject::Create("panel");
  auto panel = go->AddComponent<WwiseDebugPanel>();
  EXPECT_EQ(WwiseDebugPanel::Instance, panel.Get());
  EXPECT_EQ(panel->SEVol.maxValue, 100.f);
  EXPECT_EQ(panel->BgmVol.maxValue, 100.f);
  EXPECT_FALSE(panel->LoopSE.isOn);
  EXPECT_FALSE(panel->ReduceBgm.isOn);
}

TEST_F(WwiseDebugPanelTest, PlaySEIsExclusiveOfOrderOneWithLoopAndDucking) {
  WwiseDebugPanel& p = Open();
  M().PlayMusic("bgm_start");
  TapButton("");  // a button sound: order 1000
  p.SEEventName.text = "sfx_coin";
  p.LoopSE.Set(true);
  p.ReduceBgm.Set(true);
  // Order 1 is below the button sound's 1000, so that effect stops; the music is no effect and
  // plays on at the reduced level.
  p.PlaySE.Click();
  EXPECT_EQ(Playing(), (Strings{"bgm_start", "sfx_coin"})) << "order 1 stopped the button sound";
  EXPECT_FLOAT_EQ(*MusicLevel(), 40.f);
  p.PlaySE.Click();
  EXPECT_EQ(Playing(), (Strings{"bgm_start", "sfx_coin", "sfx_coin"})) << "order 1 again stops nothing";
  int plays = 0;
  uint32_t last = 0;
  p.PlaySE.onClick.clear();  // the second chain is enough
  // Ends both running chains so that the count below sees a single one, started by calling the
  // handler directly.
  M().StopSEByEventName("sfx_coin");
  p.onPlaySE();
  for (int i = 0; i < 40; ++i) {
    // Each repeat has a new playing id, and remembering the last one counts a play once even when
    // it spans several frames. Looking before stepping catches the first play too.
    for (const auto& info : Sound().Playing())
      if (info.eventName == "sfx_coin" && info.playingID != last) {
        last = info.playingID;
        ++plays;
      }
    Frames(1, 0.1);
  }
  // The first play and ten repeats. The 40 frames cover 4 s, and the music being back at 100
  // afterwards shows the chain ended by itself.
  EXPECT_EQ(plays, 11);
  EXPECT_FLOAT_EQ(*MusicLevel(), 100.f);
}

TEST_F(WwiseDebugPanelTest, ControlsDriveTheManager) {
  WwiseDebugPanel& p = Open();
  p.BgmEventName.text = "bgm_start";
  p.PlayBgm.Click();
  EXPECT_EQ(M().PlayingMusic().EventName, "bgm_start");
  p.PauseBgm.Click();
  EXPECT_TRUE(Sound().Playing()[0].paused);
  p.ResumeBgm.Click();
  EXPECT_FALSE(Sound().Playing()[0].paused);
  p.GroupName.text = "scene";
  p.SwitchName.text = "city";
  p.ChangeSwitch.Click();
  const Sound_Switch* scene = M().Loader().GetSwitchGroup("scene");
  // A switch is held per game object, here the music listener, while the state below is asked for
  // without one.
  EXPECT_EQ(Sound().GetSwitch(scene->Id, Music()), scene->GetSwitchId("city"));
  p.GroupName.text = "game_mode";
  p.SwitchName.text = "peace";
  p.ChangeState.Click();
  const Sound_State* mode = M().Loader().GetStateGroup("game_mode");
  EXPECT_EQ(Sound().GetState(mode->Id), mode->GetSwitchId("peace"));
  p.BankName.text = "sfx_city";
  p.LoadBank.Click();
  EXPECT_TRUE(M().IsBankLoaded("sfx_city"));
  p.UnloadBank.Click();
  EXPECT_FALSE(M().IsBankLoaded("sfx_city"));
  p.EventName.text = "sfx_build";
  p.SendEventToSE.Click();
  p.EventName.text = "bgm_battle";
  p.SendEventToMusic.Click();
  auto playing = Sound().Playing();
  // In starting order: bgm_start from the panel's music button at 0, then the two raw events at 1
  // and 2.
  ASSERT_EQ(playing.size(), 3u);
  EXPECT_EQ(playing[1].gameObject, SE());
  EXPECT_EQ(playing[2].gameObject, Music());
  EXPECT_TRUE(M().PlayingSE().empty()) << "raw events are not effect records";
  p.StopBgm.Click();
  // bgm_battle is gone as well, although it was posted raw: stopping the music also ends what was
  // sent to the music listener.
  EXPECT_EQ(Playing(), Strings{"sfx_build"});
  p.StopAll.Click();
  EXPECT_TRUE(Playing().empty());
  p.MuteSE.Set(true);
  EXPECT_TRUE(M().SEMute());
  p.MuteBgm.Set(true);
  EXPECT_TRUE(Sound().IsBusMuted("Music"));
  p.SEVol.Set(140.f);
  EXPECT_EQ(M().SoundVolume(), 100.f);
  p.BgmVol.Set(25.f);
  EXPECT_EQ(M().MusicVolume(), 25.f);
  // Cleared so that the lines found below come from these two clicks; they are written even with
  // debug mode off.
  log.Clear();
  p.DebugOutput.Click();
  p.DebugBank.Click();
  EXPECT_TRUE(log.Contains("Event Name: sfx_build"));
  EXPECT_TRUE(log.Contains("Bank Name: Init"));
}

TEST_F(WwiseDebugPanelTest, InitShowsTheManagersValuesAndPostsTheMuteEventsAgain) {
  WwiseDebugPanel& p = Open();
  M().SoundVolume(30.f);
  M().MusicVolume(60.f);
  M().MusicMute(true);
  const size_t postsBefore = log.Count("[wwise] PostEvent: musicMute");
  // Posts are logged only in debug mode. Switching it on after the mute above keeps that post out
  // of the log, so the one extra line must come from Init.
  M().SetDebugMode(true);
  p.Init();
  EXPECT_EQ(p.SEVol.value, 30.f);
  EXPECT_EQ(p.BgmVol.value, 60.f);
  EXPECT_FALSE(p.MuteSE.isOn);
  EXPECT_TRUE(p.MuteBgm.isOn);
  EXPECT_EQ(log.Count("[wwise] PostEvent: musicMute"), static_cast<int>(postsBefore) + 1);
  // Effects were not muted, and Init posts the matching unmute event instead of skipping it.
  EXPECT_TRUE(log.Contains("[wwise] PostEvent: sfxUnMute"));
}

}  // namespace
}  // namespace Halvorn::AudioTest
