/*
 * Drives the audio facade and checks the outcome from three sides: its own return values, the
 * manager's records and the sound engine's list of playing events. Start packs the sample project
 * and initialises the facade on "Main", so it comes before any play. Button taps travel through
 * the UI stage to the handlers the facade installs, not by a direct call. Sounds run out only when
 * Frames moves the clock; until then plays pile up in the order they started.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "media/audio/WwiseAudioModule.h"
#include "platform/engine/Time.h"
#include "media/audio/test/support/AudioFixture.h"

namespace Halvorn::AudioTest {
namespace {

class AudioManagerTest : public AudioFixture {};

TEST_F(AudioManagerTest, TheInstanceIsTheComponentWhileItLives) {
  EXPECT_EQ(AudioManager::getInstance(), nullptr);
  AudioManager& audio = Start();
  EXPECT_EQ(AudioManager::getInstance(), &audio);
  // The instance must be gone at once, with no frame in between.
  Engine::Object::DestroyImmediate(main_.Get());
  EXPECT_EQ(AudioManager::getInstance(), nullptr);
}

// Lower order wins. The effect at 500 survives the first tap because 1000 is not below 500; the
// tap then leaves the old order at 1000, and the second tap, equal to it, stops nothing either.
TEST_F(AudioManagerTest, ButtonClicksPlayTheirSoundAsAnExclusiveLowestOrderEffect) {
  Start();
  M().PlaySESound("sfx_build", 500, true, false, false);
  struct Case {
    std::string sound;
    std::vector<std::string> playing;
  } cases[] = {{"", {"sfx_build", "ui_click_common"}}, {"ui_click_confirm", {"sfx_build", "ui_click_common", "ui_click_confirm"}}};
  // No frame runs in this loop, so nothing ends and each case expects the sounds of the one before
  // it as well.
  for (const Case& c : cases) {
    TapButton(c.sound);
    EXPECT_EQ(Playing(), c.playing) << "order 1000 stops nothing after 500";
    EXPECT_EQ(M().OldOrder(), 1000);
  }
  for (const auto& [guid, se] : M().PlayingSE()) {
    EXPECT_FALSE(se.IsRepeat());
    EXPECT_FALSE(se.IsReduceMusic);
  }
  // An empty name given straight to the module plays nothing and the count stays at three, whereas
  // a tap on a button with no sound name plays the common click.
  WwiseAudioModule::PlayButtonSE("");
  EXPECT_EQ(Playing().size(), 3u);
}

TEST_F(AudioManagerTest, ASecondInitLeavesOnePlayPerTap) {
  AudioManager& audio = Start();
  // Handlers added twice would play each tap twice, so both lists must still hold one entry.
  audio.Init();
  EXPECT_EQ(UIPackage::GButton::playSoundByName.size(), 1u);
  EXPECT_EQ(UIPackage::GButton::playDefaultSound.size(), 1u);
  std::vector<std::string> before = Playing();
  TapButton("ui_click_confirm");
  std::vector<std::string> after = Playing();
  EXPECT_EQ(std::count(after.begin(), after.end(), "ui_click_confirm"), 1) << Sound().DescribePlaying();
  EXPECT_EQ(after.size(), before.size() + 1);
  // The facade going takes its handlers with it: a tap then plays nothing.
  Engine::Object::DestroyImmediate(main_.Get());
  EXPECT_TRUE(UIPackage::GButton::playSoundByName.empty());
  EXPECT_TRUE(UIPackage::GButton::playDefaultSound.empty());
}

TEST_F(AudioManagerTest, TapsOnADisabledButtonOrBesideItPlayNothing) {
  Start();
  auto button = std::make_shared<UIPackage::GButton>();
  button->SetSize(100, 40);
  UIPackage::GRoot::inst().AddChild(button);
  // The button is 100 wide and 40 high: x = 150 lies beside it, while (50, 20) is inside.
  EXPECT_FALSE(UIPackage::Stage::Tap(150, 20));
  button->SetEnabled(false);
  UIPackage::Stage::Tap(50, 20);
  EXPECT_TRUE(Playing().empty());
  button->SetEnabled(true);
  // The same tap now sounds, which shows that the silence before came from the disabled state and
  // not from a missed hit.
  UIPackage::Stage::Tap(50, 20);
  EXPECT_EQ(Playing(), std::vector<std::string>{"ui_click_common"});
}

TEST_F(AudioManagerTest, ForwardsToTheManager) {
  AudioManager& audio = Start();
  audio.MusicVolume(150.f);
  EXPECT_EQ(M().MusicVolume(), 100.f);
  audio.SoundVolume(30.f);
  EXPECT_EQ(audio.SoundVolume(), 30.f);
  audio.ClipMute(true);
  EXPECT_TRUE(M().SEMute());
  EXPECT_EQ(audio.PlayClip("sfx_build"), 0) << "effects muted";
  audio.ClipMute(false);
  audio.MusicMute(true);
  EXPECT_TRUE(M().MusicMute());
  audio.MusicMute(false);
  ASSERT_NE(audio.PlayClip("sfx_build"), 0);
  audio.PauseSEByEventName("sfx_build");
  // back() is the play started last, here the clip and further down the music.
  EXPECT_TRUE(Sound().Playing().back().paused);
  audio.ResumeSEByEventName("sfx_build");
  EXPECT_FALSE(Sound().Playing().back().paused);
  audio.StopSEByEventName("sfx_build");
  EXPECT_TRUE(M().PlayingSE().empty());
  audio.PlayClip("sfx_build");
  audio.StopSE();
  EXPECT_TRUE(M().PlayingSE().empty());
  audio.PlayMusic("bgm_start");
  audio.PauseMusic();
  EXPECT_TRUE(Sound().Playing().back().paused);
  audio.ResumeMusic();
  audio.StopMusic();
  EXPECT_FALSE(M().PlayingMusic().IsValid());
  audio.PlayMusic("bgm_start");
  audio.PlayClip("sfx_build");
  audio.StopAll();
  Frames(1, 0.1);
  EXPECT_TRUE(Playing().empty());
  audio.SetDebugMode(false);
  EXPECT_FALSE(M().DebugMode());
}

TEST_F(AudioManagerTest, PlayingIdsWithTheTopBitSetComeBackNegative) {
  AudioManager& audio = Start();
  // The facade returns a signed int while the manager keeps uint32_t. 0x80000000 turns into
  // INT32_MIN and the next id, 0x80000001, into INT32_MIN + 1, so callers must test for 0 and not
  // for a positive value.
  Sound().SetNextPlayingID(0x80000000u);
  EXPECT_EQ(audio.PlayMusic("bgm_start"), INT32_MIN);
  EXPECT_EQ(audio.PlayClip("sfx_build"), INT32_MIN + 1);
  EXPECT_EQ(M().PlayingMusic().PlayingId, 0x80000000u);
}

TEST_F(AudioManagerTest, TheEngineClockRunsOnRealFrameTime) {
  Start();
  ASSERT_NE(M().PlaySESound("sfx_build"), 0u);  // 0.8 s
  Engine::Time::timeScale = 0.f;
  // Seven frames make 0.7 s, short of the 0.8 s sound; two more make 0.9 s, clear of the exact
  // end.
  Frames(7, 0.1);
  EXPECT_EQ(Playing().size(), 1u);
  Frames(2, 0.1);
  // The time scale is static, so it is restored for later tests.
  Engine::Time::timeScale = 1.f;
  EXPECT_TRUE(Playing().empty()) << "audio does not stop with game time";
}

}  // namespace
}  // namespace Halvorn::AudioTest
