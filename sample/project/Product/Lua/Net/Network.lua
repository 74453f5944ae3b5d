-- The game's side of the game-server connection. The framework's NetworkManager imports this
-- module when Lua connects and calls OnConnect, OnDisconnect and OnSocket on the main thread,
-- each with the module table first. Game modules connect, send by message name and listen for
-- replies by name here.
local Log = Halvorn.Log

local Network = {
  listeners = {}, -- message name -> function(body, reqId, packetId)
  onConnect = nil,
  onDisconnect = nil,
  nextReqId = 0,
}

local function manager()
  local m = Halvorn.NetworkManager.Instance
  assert(m, "the NetworkManager component is missing")
  return m
end

-- Connects to "host:port"; onConnect and onDisconnect are called when the connection comes up
-- or ends (or fails to come up).
function Network.Connect(address, onConnect, onDisconnect)
  local host, port = string.match(address, "^(.+):(%d+)$")
  assert(host, "a game-server address is HOST:PORT, not " .. tostring(address))
  Network.onConnect, Network.onDisconnect = onConnect, onDisconnect
  manager():ConnectServer(host, tonumber(port))
end

function Network.Listen(name, fn)
  Network.listeners[name] = fn
end

-- Sends one message and returns its request id.
function Network.Send(name, body)
  Network.nextReqId = Network.nextReqId + 1
  manager():SendMessage(body, name, Network.nextReqId)
  return Network.nextReqId
end

function Network.Close()
  manager():Close()
end

function Network.OnConnect(self)
  Log.Info("Network: connected")
  if self.onConnect then self.onConnect() end
end

function Network.OnDisconnect(self)
  Log.Info("Network: disconnected")
  if self.onDisconnect then self.onDisconnect() end
end

function Network.OnSocket(self, packetId, name, reqId, body)
  local fn = self.listeners[name]
  if fn then
    fn(body, reqId, packetId)
  else
    Log.Warning("Network: no listener for {0}", name)
  end
end

return Network
