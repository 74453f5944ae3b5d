-- The sample's log. Run 1 prints every demo line; a later run (after a soft restart) repeats the
-- same demos, so a line it printed word for word in run 1 goes to Debug (shown with --log-level
-- Debug) and only what differs stays at Info. Everything else is Halvorn.Log itself.
local Log = Halvorn.Log
local main = Halvorn.Main.Instance

local KEY = "sample.lines"   -- the data cache survives soft restarts
local SEP = "\30"
local M = setmetatable({}, { __index = Log })
local run = 1
local seen = nil

local function lineKey(fmt, ...)
  local parts = { tostring(fmt) }
  for i = 1, select("#", ...) do parts[#parts + 1] = tostring((select(i, ...))) end
  return table.concat(parts, "\31")
end

-- Which run of this process this is; run 1 starts the record over.
function M.SetRun(n)
  run = n
  seen = nil
  if run == 1 then main:DelData(KEY) end
end

function M.Info(fmt, ...)
  local k = lineKey(fmt, ...)
  if run == 1 then
    local old = main:GetData(KEY)
    main:DelData(KEY)
    main:SetData(KEY, old == "" and k or old .. SEP .. k)
    return Log.Info(fmt, ...)
  end
  if not seen then
    seen = {}
    for line in (main:GetData(KEY) .. SEP):gmatch("(.-)" .. SEP) do seen[line] = true end
  end
  if seen[k] then return Log.Debug(fmt, ...) end
  return Log.Info(fmt, ...)
end

return M
