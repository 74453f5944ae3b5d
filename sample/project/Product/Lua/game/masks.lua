-- The map masks: fog quads fading into the mask camera's image and blurred into the fog mask,
-- the alliance territory texture from a sample server answer, the world terrain texture from
-- the sample's 600 x 600 terrain grid, mini-map coordinates, and the distortion camera's image
-- as the distortion pass publishes it. The masks are written as PNG files into the document folder.
local Log = require "game/log"
local V = Engine.Vector3
local City = Halvorn.City
local Pipeline = Engine.RenderPipeline
local owned = require "game/owned"

local masks = {}

local MASK_LAYER = 9
local PUZZLE_LAYER = 10
local FX_LAYER = 1  -- "TransparentFX"

-- A sample server answer: fort tile key -> creation time, and -> alliance.
local answer = {
  CreateAt = { ["3000200"] = "30", ["3050200"] = "20", ["3110205"] = "10", ["3080212"] = "5" },
  Pos = { ["3000200"] = "A", ["3050200"] = "A", ["3110205"] = "B", ["3080212"] = "C" },
}

-- Each data image and, beside it, a preview a person can look at (opaque, stretched, enlarged).
local written = {}
local function write(texture, name)
  local path = Pipeline.WritePNG(texture, "masks/" .. name)
  if not path then
    Log.Warning("masks: could not write masks/{0}", name)
    return
  end
  written[#written + 1] = name
  Log.Debug("masks: wrote masks/{0} ({1} x {2})", name, texture.width, texture.height)
  local preview = Pipeline.MaskPreview(texture)
  local previewName = name:gsub("%.png$", "_preview.png")
  if preview and Pipeline.WritePNG(preview, "masks/" .. previewName) then
    Log.Debug("masks: wrote masks/{0} ({1} x {2})", previewName, preview.width, preview.height)
  end
end

local function fogScene()
  -- The scene objects of the masks go at the end of the run (the soft restart keeps the scene).
  owned.Stop(function()
    for _, name in ipairs({ "TestCamera", "FogMask", "FogQuad", "WorldMap", "UVPlane", "PuzzleCamera", "Camera_Dis" }) do
      local old = Engine.GameObject.Find(name)
      if old then Engine.Object.DestroyImmediate(old) end
    end
  end)
  Pipeline.SetLayerName(MASK_LAYER, "BeautyGirl")
  local go = Engine.GameObject.New("TestCamera")
  go.transform.position = V(0, 10, 0)
  go.transform.eulerAngles = V(90, 0, 0)
  local cam = go:AddComponent("Engine.Camera")
  cam.orthographic = true
  cam.orthographicSize = 8
  -- A quarter of the screen each way: the same aspect, a sixteenth of the pixels to draw.
  cam.rect = Engine.Rect(0, 0, 0.25, 0.25)
  local data = go:AddComponent("Engine.CameraRenderData")
  data.cullingMask = 1 << MASK_LAYER

  local quad = Engine.GameObject.New("FogQuad")
  -- The template stays active (clones copy that) and off the mask layer, which is all it draws.
  quad:AddComponent("MeshFilter")
  quad:AddComponent("MeshRenderer")
  local params = go:AddComponent("Halvorn.City.FogCameraParams")
  params.fog_quad = quad
  params.blur_mat = Pipeline.CreateMaterial("Hidden/BoxBlur")
  params.blur_radius = 3
  params.blur_iteration = 2
  params.downSample = 2
  params.gen_fog_mat = Pipeline.CreateMaterial("Halvorn/FogQuad")
  Pipeline.AddFogPass()
  owned.Stop(function() Pipeline.RemoveFeature("FogPass") end)  -- the pipeline outlives the run

  local maskObject = Engine.GameObject.New("FogMask")
  local mask = maskObject:AddComponent("Halvorn.City.GenFogMask")
  return params, mask
end

-- A camera looking down on the fog quads like the mask camera, at a quarter of the screen.
local function downCamera(name, layer, mask, depth)
  local go = Engine.GameObject.New(name)
  go.layer = layer
  go.transform.position = V(0, 10, 0)
  go.transform.eulerAngles = V(90, 0, 0)
  local cam = go:AddComponent("Engine.Camera")
  cam.orthographic = true
  cam.orthographicSize = 4
  cam.depth = depth
  cam.rect = Engine.Rect(0, 0, 0.25, 0.25)
  local data = go:AddComponent("Engine.CameraRenderData")
  data.cullingMask = mask
  return cam, data
end

-- The distortion camera "Camera_Dis" draws the fog quads into a target the distortion pass keeps
-- at the puzzle camera's size and zoom, and publishes as the global texture "urpgrabTex".
local function distortion()
  Pipeline.SetLayerName(PUZZLE_LAYER, "puzzle")
  Pipeline.AddFeature("FX_Disort")
  owned.Stop(function() Pipeline.RemoveFeature("FX_Disort") end)
  local puzzle = downCamera("PuzzleCamera", PUZZLE_LAYER, (1 << PUZZLE_LAYER) | (1 << FX_LAYER), 0)
  puzzle.orthographicSize = 8
  local dis, data = downCamera("Camera_Dis", 0, 1 << MASK_LAYER, 1)
  data.targetTexture = Pipeline.CreateRenderTexture(2, 2, 0)
  -- The first frame gives the distortion camera a target of the right size; the second draws in it.
  Pipeline.RenderFrame()
  Pipeline.RenderFrame()
  local grab = Engine.Shader.GetGlobalTexture("urpgrabTex")
  Log.Info("masks: the distortion camera follows the puzzle camera: {0} x {1}, size {2}",
    grab and grab.width or 0, grab and grab.height or 0, dis.orthographicSize)
  if grab then write(grab, "distortion_grab.png") end
  puzzle.enabled = false
  dis.enabled = false
end

function masks.Start()
  local params, mask = fogScene()
  local co = coroutine.create(function()
    await(Engine.Task.DelayFrame(1))  -- the fog settings start: the mask textures
    local helper = City.WarFogHelper.New(mask, V(6, 0, -6), 1)
    local p = City.WarFogHelper.Index2Pos(10005007)
    Log.Info("masks: tile 10005007 is cell ({0}, {1})", p.x, p.y)
    helper:GenFog({ 2003, 3003, 4003, 3004, 3002 }, false)
    helper:GenFog(6, 6, 4, 3, false)
    for _ = 1, 70 do
      await(Engine.Task.DelayFrame(1))
      Pipeline.RenderFrame()
    end
    Log.Info("masks: fades done, mask camera on: {0}", tostring(mask.render_camera.enabled))
    write(params.target_mask, "fog_unblurred.png")
    write(params.fog_mask, "fog_mask.png")
    distortion()

    local world = Engine.GameObject.New("WorldMap")
    local plane = Engine.GameObject.New("UVPlane")
    plane.transform:SetParent(world.transform)
    plane:AddComponent("MeshRenderer")
    local territory = world:AddComponent("Halvorn.City.AllianceTextureGenerate")
    territory:GenerateAllianceLine(answer)
    write(territory.tex2d, "alliance.png")

    local terrain = City.ReadTexture.Texture
    write(terrain, "terrain.png")
    Log.Info("masks: wrote {0} images with their previews under masks/: {1}", #written, table.concat(written, ", "))
    written = {}

    local s = City.SmallMapCoord.ToSmallMap(Engine.Vector2(10, 20))
    local w = City.SmallMapCoord.ToWorld(s)
    Log.Info("masks: world (10, 20) is mini-map ({0}, {1}), and back ({2}, {3})",
      string.format("%.3f", s.x), string.format("%.3f", s.y), string.format("%.3f", w.x), string.format("%.3f", w.y))
  end)
  local ok, err = coroutine.resume(co)
  if not ok then error(err) end
end

return masks
