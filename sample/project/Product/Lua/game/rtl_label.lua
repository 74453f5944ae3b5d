-- The Lua class of the right-to-left sample label (game/rtl).
return require("game/rtl").Label
