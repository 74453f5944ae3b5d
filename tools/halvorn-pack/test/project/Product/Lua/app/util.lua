return "util"
