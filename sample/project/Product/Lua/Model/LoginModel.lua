-- The login model: the soft restart asks it to let go of what it holds.
local LoginModel = {}

function LoginModel.DisposeAll()
  Halvorn.Log.Info("LoginModel: disposed")
end

return LoginModel
