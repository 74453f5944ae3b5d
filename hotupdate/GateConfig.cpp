#include "hotupdate/GateConfig.h"

#include "resources/KResourceModule.h"
#include "resources/ResMgr.h"

namespace Halvorn {

std::string GateConfig::Stage() {
  const std::string s = KResourceModule::IsStreamingAssetsExists(ResMgr::StageFileName)
                            ? KResourceModule::LoadSyncFromStreamingAssets(ResMgr::StageFileName)
                            : std::string();
  auto b = s.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
  auto e = s.find_last_not_of(" \t\r\n");
  if (b == std::string::npos) return "Develop";
  return s.substr(b, e - b + 1);
}

bool GateConfig::IsProduction() { return ResMgr::IsProductionStage(); }

}  // namespace Halvorn
