-- The sample game's entry module: the framework runs it when the game root is created.
local Log = require "game/log"
local main = Halvorn.Main.Instance

-- The data cache on Main survives soft restarts.
local runs = tonumber(main:GetData("sample.runs")) or 0
Log.SetRun(runs + 1)
Log.Info("Init: the sample game starts")

local city = require "game/city"
local storage = require "game/storage"
local ticker = require "game/ticker"
local assets = require "game/assets"
local sound = require "game/sound"
local sdk = require "game/sdk"
local citygrid = require "game/citygrid"
local masks = require "game/masks"
local rtl = require "game/rtl"
local minigames = require "game/minigames"
local login = require "game/login"
local sdklogin = require "game/sdklogin"
local gate = require "game/gate"
local video = require "game/video"
local camera = require "game/camera"
local loading = require "game/loading"
local pools = require "game/pools"
local uiservices = require "game/uiservices"
local release = require "game/release"

main:DelData("sample.runs")
main:SetData("sample.runs", tostring(runs + 1))
Log.Info("Init: run {0} of this process", runs + 1)
release.Start()

city.Start()
storage.Start(runs + 1)
assets.Start()
sound.Start()
sdk.Start(runs + 1)
citygrid.Start()
masks.Start()
rtl.Start()
if runs > 0 then minigames.Start(27) end
if runs > 0 then login.Start(main) end
sdklogin.Start(runs + 1)
gate.Start()
video.Start(runs + 1)
if runs > 0 then camera.Start() end -- the city camera's scripted drags, once the restart is behind
loading.Start()
pools.Start()
uiservices.Start(runs + 1)

-- A scene object with a Lua-driven component; the soft restart tears it down.
local windmill = require("game/owned").Object(Engine.GameObject.New("Windmill"))
Halvorn.LuaBehaviour.AddLuaComponent(windmill, "game/windmill")

-- A soak of many soft restarts: HALVORN_SAMPLE_RESTARTS=N restarts at frame 45 of each of the
-- first N runs, then plays the usual ending.
local soakRestarts = tonumber(os.getenv("HALVORN_SAMPLE_RESTARTS") or "")

ticker.Start(function(frame)
  if soakRestarts then
    if frame == 45 and runs < soakRestarts then
      Log.Info("Init: soak restart {0} of {1}", runs + 1, soakRestarts)
      main:Restart()
      return
    end
    if runs < soakRestarts then return end
  end
  if frame == 60 and runs == 0 then
    Log.Info("Init: {0} frames later the sample game restarts", frame)
    main:Restart()
  elseif frame == 90 and runs > 0 then
    -- Ten times faster game time, so the idle bundles reach their unload deadline soon.
    Log.Info("Init: {0} frames later the sample game waits for the bundle collection", frame)
    Engine.Time.timeScale = 10
  elseif frame >= 240 and runs > 0 and login.Settled() then
    Log.Info("Init: {0} frames later the sample game quits", frame)
    Engine.Application.Quit()
  end
end)

return {}
