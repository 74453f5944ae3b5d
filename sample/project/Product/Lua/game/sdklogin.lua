-- The sample's SDK login: a tourist login, then a product query once logged in. Both answers come
-- back from the native SDK a few frames later as Lua events carrying a statusCode; a failed login
-- is tried once more. The platform login relay (SdkModel) is asked too. It also keeps
-- one local reminder scheduled; a tap would come back as "ClickNotify" with its identifier.
local Log = require "game/log"
local XLuaEvent = Halvorn.XLuaEvent
local InitSdk = halvornsdk.InitSdk
local SdkModel = halvornsdk.SdkModel
local cjson = require "CJson"

local M = {}

local function status(answer)
  local ok, t = pcall(cjson.decode, answer)
  if ok and type(t) == "table" then return t end
  return {}
end

function M.Start(run)
  local retried = false
  XLuaEvent.AddEvent("onErrorResult", function(answer)
    local t = status(answer)
    Log.Info("sdk login: {0} failed with code {1}", tostring(t.event_name), tostring(t.code))
  end)
  XLuaEvent.AddEvent("Login", function(answer)
    local t = status(answer)
    Log.Info("sdk login: Login statusCode {0}, account {1}", t.statusCode, InitSdk.getAccountId())
    if t.statusCode == "1" then
      InitSdk.LoadAllSkuDetails("gem_small,gem_large")
    elseif not retried then
      -- A failed login is tried once more; after that the game goes on without an account.
      retried = true
      Log.Info("sdk login: the login failed, trying once more")
      InitSdk.AutoLogin()
    else
      Log.Info("sdk login: still failing; the game goes on as a guest without purchases")
    end
  end)
  -- The older login relay: the native side answers "DoLogin" by calling the Lua event it names.
  XLuaEvent.AddEvent("OnPlatformLogin", function(text)
    SdkModel.LoginInfo = text
    Log.Info("sdk relay: platform login answered, account {0}", SdkModel.AccountId)
  end)
  XLuaEvent.AddEvent("LoginCancel", function() Log.Info("sdk login: cancelled") end)
  XLuaEvent.AddEvent("SkuDetail", function(answer)
    local t = status(answer)
    Log.Debug("sdk login: SkuDetail statusCode {0}", t.statusCode)
  end)
  XLuaEvent.AddEvent("ClickNotify", function(info) Log.Info("sdk login: reminder {0} tapped", info) end)
  if run > 1 then return end
  InitSdk.AutoLogin()
  SdkModel.Instance:CallSDK("DoLogin", '{"luaFun":"OnPlatformLogin"}')
  local notify = NotifyMgr.Instance
  if notify then
    -- The same id replaces an older reminder; one hour from now.
    notify:SendNotify(1, 3600000, "Your city", "The harvest is ready", "", {0.2, 0.6, 0.2, 1}, "notify_icon_big", "",
                      "", "harvest")
    Log.Debug("sdk login: reminder scheduled")
  end
end

return M
