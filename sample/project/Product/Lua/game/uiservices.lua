-- The UI services: a UI package from its bundle, with loaders that show a bundle texture through
-- the shared texture cache, and text references replaced by the localisation hook. The cache's
-- counts are logged before the restart (which clears it) and after.
local Log = require "game/log"
local UI = Halvorn.UI

local uiservices = {}

local function CacheLine(url)
  local entry = UI.CustomGLoader.cached[url]
  local n = 0
  for _ in pairs(UI.CustomGLoader.cached) do n = n + 1 end
  if entry == nil then return string.format("%d entries, %s not held", n, url) end
  return string.format("%d entries, %s held %d times, loaded %s", n, url, entry.refCount, tostring(entry.isLoaded))
end

function uiservices.Start(run)
  if run > 1 then Log.Info("uiservices: texture cache after the restart: {0}", CacheLine("ui/icons/coin")) end
  UI.FguiLoadHelper.Register()
  UI.TextFieldWarper.Init()
  local package = UI.FguiLoadHelper.AddPackage("ui/services", "ui/services/Services.fui", "ui/services/")
  local panel = UIPackage.UIPackage.CreateObject(package.name, "Panel")
  require("game/sdk").ShowAvatar(panel:GetChild("avatar"))
  Log.Info("uiservices: title '{0}' from '{1}', note '{2}'", panel:GetChild("title").displayText,
           panel:GetChild("title").text, panel:GetChild("note").displayText)
  local co = coroutine.create(function()
    local icon, badge = panel:GetChild("icon"), panel:GetChild("badge")
    while icon.texture == nil or badge.texture == nil do await(Engine.Task.DelayFrame(1)) end
    Log.Info("uiservices: both loaders show {0}x{1}, one texture: {2}; texture cache: {3}",
             icon.texture.width, icon.texture.height, icon.texture == badge.texture, CacheLine("ui/icons/coin"))
    if run > 1 then
      panel:Dispose()
      Log.Info("uiservices: panel disposed; texture cache: {0}", CacheLine("ui/icons/coin"))
    end
  end)
  local ok, err = coroutine.resume(co)
  if not ok then error(err) end
end

return uiservices
