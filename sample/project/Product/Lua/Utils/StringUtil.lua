-- Text helpers of the sample game; GetI18n is the localisation function the UI texts go through.
local StringUtil = {}

local texts = {
  configI18nSample = { title = "Welcome to {0}" },
  configI18nTips = { gold = "[color=#ffcc00]Gold[/color] buys troops" },
}

-- The text of `key` in the table of type `typeValue`, its "{0}" replaced by `arg`; nil when there
-- is none.
function StringUtil.GetI18n(typeValue, key, arg)
  local t = texts[typeValue]
  local text = t and t[key]
  if text == nil then return nil end
  if arg ~= nil then text = text:gsub("{0}", function() return arg end) end
  return text
end

return StringUtil
