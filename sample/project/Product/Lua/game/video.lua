-- A pooled video on a quad: VideoPlayerShowUrl1 takes a player from the pool and plays
-- "Video/Intro.mp4" in the stored quality (intro_mid.mp4), then the sample pauses and resumes it,
-- stalls the player stand-in until the playback support restarts it, and gives the player back
-- by destroying the quad. Every state change of the support is logged.
local Log = require "game/log"
local owned = require "game/owned"

local video = {}

local stateNames = {[0] = "None", [1] = "Playing", [2] = "Pausing", [3] = "Stopped"}

function video.Start(run)
  if run < 2 then return end  -- the first run restarts before a video would end
  local co = coroutine.create(function()
    local quad = owned.Object(Engine.GameObject.New("VideoQuad"))  -- destroying it gives the player back
    quad:SetActive(false)  -- fields first: the component starts playing when it wakes
    quad:AddComponent("MeshFilter")
    quad:AddComponent("MeshRenderer")
    local show = quad:AddComponent("VideoPlayerShowUrl1")
    show.url = "Video/Intro.mp4"
    show.hasQuality = true
    show.Scale = 2
    quad:SetActive(true)
    local player = show._videoPlayer
    local support = player.gameObject:GetComponent("VideoPlayerSupport")
    local last = nil
    local function frames(n)
      for _ = 1, n do
        local s = stateNames[support.state]
        if s ~= last then
          Log.Debug("video: state {0}", s)
          last = s
        end
        await(Engine.Task.DelayFrame(1))
      end
    end
    frames(12)
    Log.Info("video: {0}x{1}, {2} frames, playing: {3}", player.width, player.height, player.frameCount, player.isPlaying)
    support:Pause()
    frames(5)
    Log.Debug("video: paused at frame {0}", support:GetFrame())
    support:Resume(false)
    frames(5)
    player:SetStalled(true)
    Log.Info("video: the player stalls at frame {0}", support:GetFrame())
    while player.stalled do frames(1) end
    Log.Info("video: the stalled player was stopped and played again")
    while not player.isPlaying do frames(1) end
    frames(5)
    Log.Debug("video: playing again, frame {0}", support:GetFrame())
    Engine.Object.Destroy(quad)
    frames(2)
    Log.Info("video: player given back, active: {0}, state {1}", player.gameObject.activeSelf, stateNames[support.state])
  end)
  local ok, err = coroutine.resume(co)
  if not ok then error(err) end
end

return video
