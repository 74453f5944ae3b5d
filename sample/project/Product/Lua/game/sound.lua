-- Music and effects through the audio facade and the manager, with what the middleware stand-in
-- reports as playing: the music, an effect, an effect that ducks the music, a state and a switch.
local Log = require "game/log"
local SoundEngine = AudioEngine.SoundEngine
local owned = require "game/owned"

local sound = {}

local function report(what)
  -- Without the playing ids, which count on from run to run.
  local playing = SoundEngine.DescribePlaying():gsub("#%d+", "")
  Log.Info("sound: {0}; playing {1}", what, playing)
end

local function frames(n)
  await(Engine.Task.DelayFrame(n))
end

function sound.Start()
  local audio = Halvorn.AudioManager.getInstance()
  local wwise = Halvorn.WwiseManager.Instance
  owned.Stop(function() audio:StopAll() end)
  local co = coroutine.create(function()
    audio.MusicVolume = 80
    local id = audio:PlayMusic("bgm_start")
    report("music bgm_start started (" .. tostring(id ~= 0) .. ")")
    Log.Debug("sound: bgm_start again while it plays gives {0}", audio:PlayMusic("bgm_start"))
    audio:PlayClip("sfx_build")
    report("effect sfx_build")
    frames(30)
    Log.Debug("sound: a second later; playing {0}", SoundEngine.DescribePlaying())
    wwise:PlaySESound("sfx_levelup", 1000, false, false, true)
    Log.Info("sound: sfx_levelup ducks the music to {0}", SoundEngine.BusVolume("Music"))
    frames(45)
    Log.Info("sound: sfx_levelup ended, the music is back at {0}", SoundEngine.BusVolume("Music"))
    Log.Info("sound: state game_mode battle set: {0}, switch scene city set: {1}", wwise:SetState("game_mode", "battle"),
             wwise:SetSwitch("scene", "city"))
    audio:PlayMusic("bgm_battle")
    report("music changed to bgm_battle")
    audio.ClipMute = true
    Log.Info("sound: with effects muted PlayClip gives {0}", audio:PlayClip("ui_click_common"))
    audio.ClipMute = false
  end)
  local ok, err = coroutine.resume(co)
  if not ok then error(err) end
end

return sound
