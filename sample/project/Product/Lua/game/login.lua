-- The login round trip: connect to the game server the host was given, send a LoginRequest
-- (protocol buffers) and log the LoginReply; the connection stays up, as a game's does, until the
-- game ends (closing it would be reported as a dropped connection). Without a server it only says so.
local Log = require "game/log"
local pb = require "pb"
local Network = require "Net/Network"

local login = { settled = false }

function login.Start(main)
  local address = main:GetData("game_server")
  if address == "" then
    Log.Info("login: no game server given, playing offline")
    login.settled = true
    return
  end
  Log.Info("login: connecting to {0}", address)
  Network.Listen("login", function(body, reqId)
    local reply = pb.decode("sample.LoginReply", body)
    Log.Info("login: reply {0} for request {1}: player {2}, session {3}", reply.code, reqId, reply.player, reply.session)
    login.settled = true
  end)
  Network.Connect(address, function()
    local request = pb.encode("sample.LoginRequest", { account = "halvorn", version = "1.0.0" })
    local reqId = Network.Send("login", request)
    Log.Info("login: sent request {0} ({1} bytes)", reqId, #request)
  end, function()
    Log.Warning("login: disconnected")
    login.settled = true
  end)
end

-- Whether the round trip is over (or was never begun).
function login.Settled()
  return login.settled
end

return login
