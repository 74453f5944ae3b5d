-- The sample's use of the SDK layer: the player identity kept by the player data centre, the
-- SDK start-up (sent by the first scene's SDK listener), and one analytics event through the filters.
-- The scripted native SDK writes what it receives to the log ("[native sdk] received ...").
local Log = require "game/log"
local InitSdk = halvornsdk.InitSdk
local SDK = halvornsdk.HalvornSDK

local M = {}

function M.Start(run)
  local udc = InitSdk.UserDataCenter
  Log.Info("sdk: player '{0}' (language {1}) on server '{2}'", udc:GetUserName(), udc:GetLanguage(), udc:GetServerId())
  if run > 1 then return end
  udc:SetUserId("sample-player-1")
  udc:SetServerId("7")
  InitSdk.AFTrackGameEvent("create_role", "role", '{"role_level":"1"}')
  Log.Debug("sdk: device {0}, SDK {1}, system {2}", InitSdk.GetDeviceId(), SDK.getInstance():SDKVersion(),
           InitSdk.getDeviceOS())
end

-- A player's avatar as the SDK hands it over (Base64 of an image file; here a 3x3 PNG), shown in
-- a UI loader through the avatar cache: one texture however often it is asked for.
local AVATAR = "iVBORw0KGgoAAAANSUhEUgAAAAMAAAADCAIAAADZSiLoAAAAEElEQVR4nGM4UaEBQQxYWADDlgypzAWy6gAAAABJRU5ErkJggg=="

function M.ShowAvatar(loader)
  loader.texture = InitSdk.GetTexture(AVATAR)
  Log.Info("sdk: avatar shown in a loader, {0}x{1}, one cached texture: {2}", loader.texture.width,
           loader.texture.height, InitSdk.CreateTexture(AVATAR, 64, 64) == loader.texture)
end

return M
