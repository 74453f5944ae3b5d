-- Assets from the sample's bundles: a text, a texture, a sprite of an atlas, scene objects made
-- from a template (one with a Lua-driven component), all given back when done, so the bundle
-- collection can unload them later; and a pool of scene objects made from the template.
local Log = require "game/log"
local rm = Halvorn.ResMgr.Instance

local assets = {}

function assets.Start()
  local welcome = rm:GetText("texts/welcome"):gsub("%s+$", "")
  local coin = rm:GetTexture("ui/icons/coin")
  local shield = rm:GetAtlasSprite("atlas/icons", "shield")
  Log.Info("assets: text '{0}', texture {1}x{2}, atlas sprite {3}", welcome, coin.width, coin.height, shield.name)

  local house = rm:Instantiate("prefabs/house")
  Log.Info("assets: {0} with {1} parts", house.name, house.transform.childCount)

  -- A template instance that carries a Lua-driven component.
  local mill = Halvorn.LuaBehaviour.Create("prefabs/house", "game/windmill")

  local co = coroutine.create(function()
    local built = await(rm:GetGameObjectAsync("prefabs/house"))
    Log.Debug("assets: built another {0}", built.name)
    Engine.Object.Destroy(built)
    Engine.Object.Destroy(house)
    rm:ReleasePrefab("prefabs/house", 2)
    rm:ReleaseTextAsset("texts/welcome")
    rm:ReleaseTexture("ui/icons/coin")
    rm:ReleaseSpriteAtlas("atlas/icons")
    Log.Info("assets: everything given back; {0} carries a Lua component", mill.name)

    -- Houses that come and go are parked in a pool and reused.
    local pools = Halvorn.ObjectPoolManager.Instance
    pools:CreatePool("houses", 2, "prefabs/house")
    while not pools:IsExistPool("houses") do await(Engine.Task.DelayFrame(1)) end
    local a, b, c = pools:Get("houses"), pools:Get("houses"), pools:Get("houses")
    pools:Release("houses", c)
    local again = pools:Get("houses")
    for _, house in ipairs({a, b, again}) do pools:Release("houses", house) end
    Log.Info("assets: a pool of {0} handed out 3 houses, reused the last parked ({1}), keeps {2} parked",
             pools:GetPool("houses").poolSize, again == c, pools:GetPool("houses").availableCount)
  end)
  local ok, err = coroutine.resume(co)
  if not ok then error(err) end
end

return assets
