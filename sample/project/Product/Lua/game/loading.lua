-- The loading screen as the game takes it over: the tip of entering the game, the last steps of
-- the progress, one retry alert answered by a tap, then the game closes it.
local Log = require "game/log"
local HULoading = Halvorn.HULoading

local loading = {}

function loading.Start()
  HULoading.Open()
  HULoading.SetLoadingTip("init_game")
  for done = 0, 4 do
    HULoading.SetFileCheckPercent(done, 4)
  end
  Log.Debug("Loading: {0} at {1}", HULoading.formatPercent(HULoading.Progress() / 100), "init_game")
  local screen = HULoading.ins
  Log.Info("Loading: the screen {0} has {1} children, its logo {2}", screen.name, screen.numChildren, screen.m_logo.url)
  HULoading.AlertRetry("The sample asks once", function() Log.Info("Loading: the player tapped Retry") end)
  HULoading.CurrentAlert().m_btnLeft:DispatchClick()
  HULoading.Close()
  Log.Info("Loading: closed {0}", tostring(not HULoading.IsOpen()))
end

return loading
