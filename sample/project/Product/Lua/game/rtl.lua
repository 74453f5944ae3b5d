-- Right-to-left text: two lines corrected for drawing (one Arabic, one mixed Arabic, Latin and
-- digits), and an engine UI text that the right-to-left component keeps corrected.
local Log = require "game/log"
local RTLCorrecter = ArabicShaping.RTLCorrecter
local NumberStyles = ArabicShaping.NumberStyles

local rtl = {}

local function CodePoints(text)
  local out = {}
  for _, c in utf8.codes(text) do
    out[#out + 1] = string.format("U+%04X", c)
  end
  return table.concat(out, " ")
end

local lines = {
  { name = "Arabic", text = "مرحبا بكم في المدينة" },          -- Welcome to the city
  { name = "mixed", text = "المستوى 12 في Halvorn (سلام)" },   -- Level 12 in Halvorn (peace)
}

-- A text label whose right-to-left component corrects it from its first frame on.
local Label = {}
Label.__index = Label

function Label.New()
  return setmetatable({ frames = 0 }, Label)
end

function Label:Awake(component)
  self.text = component.gameObject:GetComponent("Engine.UI.Text")
end

function Label:Update()
  self.frames = self.frames + 1
  if self.frames == 2 then
    local shown = self.text.text
    Log.Info("rtl: label shows '{0}' ({1})", shown, CodePoints(shown))
  end
end

function rtl.Start()
  for _, line in ipairs(lines) do
    local corrected = RTLCorrecter.Correct(line.text, true, NumberStyles.Hindu)
    local level = line.name == "Arabic" and Log.Info or Log.Debug
    level("rtl: {0} line '{1}' corrected: '{2}'", line.name, line.text, corrected)
    Log.Debug("rtl: {0} line as code points: {1}", line.name, CodePoints(corrected))
  end

  UIPackage.GRoot.inst.rightToLeft = true
  local go = require("game/owned").Object(Engine.GameObject.New("RtlLabel"))
  go:AddComponent("Engine.UI.Text").text = "<color=#ffcc00>الجيش</color> 350"  -- the army
  go:AddComponent("RTLCorrection")
  Halvorn.LuaBehaviour.AddLuaComponent(go, "game/rtl_label")
end

rtl.Label = Label
return rtl
