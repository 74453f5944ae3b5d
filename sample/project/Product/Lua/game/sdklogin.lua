-- The sample's SDK login: a tourist login, then a product query once logged in. Both answers come
-- back from the native SDK a few frames later as Lua events carrying a statusCode. It also keeps
-- one local reminder scheduled; a tap would come back as "ClickNotify" with its identifier.
local Log = Halvorn.Log
local XLuaEvent = Halvorn.XLuaEvent
local InitSdk = halvornsdk.InitSdk
local cjson = require "CJson"

local M = {}

local function status(answer)
  local ok, t = pcall(cjson.decode, answer)
  if ok and type(t) == "table" then return t end
  return {}
end

function M.Start(run)
  XLuaEvent.AddEvent("onErrorResult", function(answer)
    local t = status(answer)
    Log.Info("sdk login: {0} failed with code {1}", tostring(t.event_name), tostring(t.code))
  end)
  XLuaEvent.AddEvent("Login", function(answer)
    local t = status(answer)
    Log.Info("sdk login: Login statusCode {0}, account {1}", t.statusCode, InitSdk.getAccountId())
    if t.statusCode == "1" then InitSdk.LoadAllSkuDetails("gem_small,gem_large") end
  end)
  XLuaEvent.AddEvent("LoginCancel", function() Log.Info("sdk login: cancelled") end)
  XLuaEvent.AddEvent("SkuDetail", function(answer)
    local t = status(answer)
    Log.Info("sdk login: SkuDetail statusCode {0}", t.statusCode)
  end)
  XLuaEvent.AddEvent("ClickNotify", function(info) Log.Info("sdk login: reminder {0} tapped", info) end)
  if run > 1 then return end
  InitSdk.AutoLogin()
  local notify = NotifyMgr.Instance
  if notify then
    -- The same id replaces an older reminder; one hour from now.
    notify:SendNotify(1, 3600000, "Your city", "The harvest is ready", "", {0.2, 0.6, 0.2, 1}, "notify_icon_big", "",
                      "", "harvest")
    Log.Info("sdk login: reminder scheduled")
  end
end

return M
