-- The city camera on scripted touches: a drag released into a glide, a drag against the city's
-- edge held back by the area limit, and a building dragged to the screen margin, which scrolls
-- the camera. Logs the camera's path.
local Log = require "game/log"
local V = Engine.Vector3
local City = Halvorn.City
local owned = require "game/owned"

local camera = {}

local function pos(go)
  local p = go.transform.position
  return string.format("(%.2f, %.2f)", p.x, p.z)
end

local function frames(n)
  for _ = 1, n do await(Engine.Task.DelayFrame(1)) end
end

function camera.Start()
  local go = owned.Object(Engine.GameObject.New("CityCamera"))
  go.transform.position = V(0, 10, 0)
  go.transform.eulerAngles = V(90, 0, 0)
  local cam = go:AddComponent("Engine.Camera")
  cam.orthographic = true
  cam.orthographicSize = 5

  local limit = go:AddComponent("Halvorn.City.CameraAreaLimit")
  limit:SetPoints({ V(-8, 0, -8), V(8, 0, -8), V(8, 0, 8), V(-8, 0, 8) })
  local limited = 0
  limit:onCameraLimited("+", function(d)
    if d.sqrMagnitude > 1e-6 then limited = limited + 1 end
  end)

  local drag = go:AddComponent("Halvorn.City.CameraDirectMove")
  drag.touchInvalidHandler = function(_, screen) return screen.y > Engine.Screen.height - 100 end
  local cx, cy = Engine.Screen.width // 2, Engine.Screen.height // 2
  local Input = Engine.Input

  local co = coroutine.create(function()
    Log.Debug("camera: placed at {0}", pos(go))

    -- A drag to the left, released while moving: the camera glides on and slows down.
    Input.SetTouch(0, Engine.Vector2(cx, cy))
    frames(1)
    for i = 1, 6 do
      Input.SetTouch(0, Engine.Vector2(cx - 48 * i, cy))
      frames(1)
    end
    Log.Info("camera: dragged to {0}", pos(go))
    Input.EndTouch(0)
    frames(1)
    for i = 1, 30 do
      frames(1)
      if i % 6 == 0 then Log.Debug("camera: gliding at {0}", pos(go)) end
    end
    Log.Info("camera: the glide has carried it to {0}", pos(go))
    frames(2)

    -- A long drag towards the city's edge: the area limit holds the view inside.
    Input.SetTouch(1, Engine.Vector2(cx, cy))
    frames(1)
    for i = 1, 8 do
      Input.SetTouch(1, Engine.Vector2(cx - 150 * i, cy))
      frames(1)
    end
    Input.CancelTouch(1)
    frames(2)
    Log.Info("camera: against the edge at {0}, limited in {1} frames", pos(go), limited)

    -- A building dragged to the left margin: the camera scrolls while the outline is outside.
    drag.enabled = false
    local track = go:AddComponent("Halvorn.City.CameraTrackMove")
    local margins = City.ScreenOffset()
    local side = City.OffsetValue()
    side.Percent = true
    side.Value = 0.1
    margins.Left, margins.Right, margins.Top, margins.Bottom = side, side, side, side
    track.baseOffset = margins
    track.basicTrackSpeed = Engine.Vector2(200, 200)
    track.addByDistance = Engine.Vector2(2, 2)
    local here = go.transform.position
    local outline = { V(here.x - 0.5, 0, here.z - 0.5), V(here.x + 0.5, 0, here.z - 0.5),
                      V(here.x + 0.5, 0, here.z + 0.5), V(here.x - 0.5, 0, here.z + 0.5) }
    track:SetTrackingTarget(outline, { V(-8, 0, -8), V(8, 0, -8), V(8, 0, 8), V(-8, 0, 8) })
    Input.SetTouch(2, Engine.Vector2(cx, cy))
    frames(1)
    local startX = go.transform.position.x
    for i = 1, 10 do
      Input.SetTouch(2, Engine.Vector2(30 + (i % 2), cy))
      frames(1)
    end
    local building = track.trackingWorldPolygon[1]
    Log.Info("camera: tracking scrolled from x {0} to {1}, the building at ({2}, {3})",
      string.format("%.2f", startX), pos(go), string.format("%.2f", building.x), string.format("%.2f", building.z))
    Input.EndTouch(2)
    frames(2)
    Log.Info("camera: the path ends at {0}", pos(go))
  end)
  local ok, err = coroutine.resume(co)
  if not ok then error(err) end
end

return camera
