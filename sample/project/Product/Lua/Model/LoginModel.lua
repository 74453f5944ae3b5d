-- The login model: the soft restart asks it to let go of what it holds before the game's
-- de-initialisation runs: its listeners and callbacks, and the game-server connection a login
-- that has not settled still holds open.
local LoginModel = {}

function LoginModel.DisposeAll()
  local loaded = package.loaded["Net/Network"]
  if type(loaded) == "table" then
    loaded.listeners = {}
    loaded.onConnect, loaded.onDisconnect = nil, nil
    local login = package.loaded["game/login"]
    if type(login) == "table" and not login.settled then pcall(loaded.Close) end
  end
  Halvorn.Log.Info("LoginModel: disposed")
end

return LoginModel
