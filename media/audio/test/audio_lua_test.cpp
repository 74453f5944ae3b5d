// The Lua surfaces of the audio facade, the manager and the stand-in's diagnostics.
#include "media/audio/AudioManagerLua.h"
#include "media/audio/WwiseManagerLua.h"
#include "media/audio/test/support/AudioFixture.h"
#include "platform/audio/SoundEngineLua.h"
#include "platform/lua/EngineLua.h"
#include "platform/lua/State.h"
#include "platform/lua/Value.h"

namespace Halvorn::AudioTest {
namespace {

class AudioLuaTest : public AudioFixture {
 protected:
  // Registration runs once for the suite, while each test has its own Lua state and its own
  // manager. The bindings therefore have to find the manager when they are used and must not hold
  // on to one from an earlier test.
  static void SetUpTestSuite() {
    Lua::RegisterEngineLua();
    AudioEngine::RegisterSoundEngineLua();
    RegisterWwiseManagerLua();
    RegisterAudioManagerLua();
  }
  // gtest runs TearDown before it destroys the fixture object, so the manager and the engine are
  // reset while this state still exists.
  Lua::State lua;
};

TEST_F(AudioLuaTest, TheFacadeAsLuaSeesIt) {
  // No facade component has been made yet, and the null pointer must reach Lua as nil.
  EXPECT_TRUE(lua.DoString("return Halvorn.AudioManager.getInstance() == nil")[0].As<bool>());
  Start(false);
  // The order inside the script matters: sfx_build is stopped by name before the playing list is
  // read, which leaves the music first in it, and the bus is asked about only after StopAll.
  auto r = lua.DoString(R"(
    local A = Halvorn.AudioManager
    A.UseFmod = true
    local audio = A.getInstance()
    audio.MusicVolume = 150
    audio.SoundVolume = 20
    local music = audio:PlayMusic("bgm_start")
    local clip = audio:PlayClip("sfx_build")
    audio.ClipMute = true
    local muted = audio:PlayClip("sfx_build")
    audio.ClipMute = false
    audio:PauseSEByEventName("sfx_build")
    audio:ResumeSEByEventName("sfx_build")
    audio:StopSEByEventName("sfx_build")
    audio:PauseMusic() audio:ResumeMusic()
    audio:PauseAll() audio:ResumeAll()
    audio.MusicMute = true
    local playing = AudioEngine.SoundEngine.DescribePlaying()
    audio:StopSE() audio:StopMusic() audio:StopAll()
    audio:SetDebugMode(false)
    return A.UseFmod, audio.MusicVolume, audio.SoundVolume, music ~= 0, clip ~= 0, muted, audio.MusicMute,
           audio.ClipMute, playing, AudioEngine.SoundEngine.IsBusMuted("Music"))");
  ASSERT_EQ(r.size(), 10u);
  EXPECT_TRUE(r[0].As<bool>());
  EXPECT_TRUE(AudioManager::UseFmod);
  // UseFmod is static and the fixture's reset does not touch it, so the value set from Lua is put
  // back here for the tests that follow.
  AudioManager::UseFmod = false;
  // The script set 150, and the manager clamps to 0..100.
  EXPECT_EQ(r[1].As<double>(), 100.0);
  EXPECT_EQ(r[2].As<double>(), 20.0);
  EXPECT_TRUE(r[3].As<bool>());
  EXPECT_TRUE(r[4].As<bool>());
  // A play while effects are muted is refused, which shows as id 0.
  EXPECT_EQ(r[5].As<int64_t>(), 0);
  EXPECT_TRUE(r[6].As<bool>());
  EXPECT_FALSE(r[7].As<bool>());
  // rfind with position 0 is a prefix test; what follows the "#" is left open.
  EXPECT_EQ(r[8].As<std::string>().rfind("bgm_start#", 0), 0u) << r[8].As<std::string>();
  // The mute is read after the music was stopped, so it belongs to the bus and outlives the sound.
  EXPECT_TRUE(r[9].As<bool>());
}

TEST_F(AudioLuaTest, TheManagerAsLuaSeesIt) {
  Start(false);
  // ENDED is a global on purpose: the callback fills it after this chunk has returned, and a later
  // DoString reads it, which a local would not allow.
  auto r = lua.DoString(R"(
    local W = Halvorn.WwiseManager.Instance
    ENDED = {}
    local id = W:PostEvent("sfx_build", W.ListenerSE, 1, function(cookie, kind, playing)
      ENDED[#ENDED + 1] = cookie .. ":" .. kind .. ":" .. tostring(playing ~= 0)
    end, 7)
    local se = W:PlaySESound("sfx_coin", 10, true, false, false)
    local plain = W:PlaySESound("sfx_levelup")
    W:ReduceMusicSound(0.5) W:RecoverMusicSound()
    W:PlayDefaultBgm()
    W:StopSESound()
    return W.Initialized, Halvorn.WwiseManager.common_button, id ~= 0, se ~= 0, plain ~= 0, W:SetSwitch("scene", "city"),
           W:SetState("game_mode", "peace"), W:SetRTPCValue("musicVolume", 30, W.ListenerMusic),
           W:GetRequiredBank("bgm_start"), W:IsBankLoaded("bgm_city"), W:LoadSoundBank("sfx_city"),
           #W:GetExtraSoundBanks(), W:GetExtraSoundBanksPath())");
  ASSERT_EQ(r.size(), 13u);
  // These are the positions that return booleans; 1, 8, 11 and 12 hold strings or a count and are
  // compared on their own below.
  for (int i : {0, 2, 3, 4, 5, 6, 7, 9, 10}) EXPECT_TRUE(r[i].As<bool>()) << i;
  EXPECT_EQ(r[1].As<std::string>(), "ui_click_common");
  EXPECT_EQ(r[8].As<std::string>(), "bgm_city");
  EXPECT_EQ(r[11].As<int64_t>(), 3);
  EXPECT_EQ(r[12].As<std::string>(), "soundbanks/android");
  // End notices are delivered during a frame, so without this step ENDED would still be empty.
  Frames(1, 0.01);
  // The raw event was stopped with the effects: its Lua callback got the notice with its cookie.
  EXPECT_EQ(lua.DoString("return ENDED[1]")[0].As<std::string>(), "7:1:true");
  // Runs the restart order from Lua, CleanWwise and then InitCompoent, after which the manager
  // must report itself initialised again.
  lua.DoString(R"(
    local W = Halvorn.WwiseManager.Instance
    W:StopAll() W:ClearBanks() W:CleanWwise() W:InitCompoent())");
  EXPECT_TRUE(M().Initialized());
}

}  // namespace
}  // namespace Halvorn::AudioTest
