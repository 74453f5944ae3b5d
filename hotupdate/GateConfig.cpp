#include "hotupdate/GateConfig.h"

#include <fstream>
#include <sstream>

#include "platform/engine/Application.h"

namespace Halvorn {

std::string GateConfig::Stage() {
  std::ifstream in(Engine::Application::streamingAssetsPath + "/stage", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string s = ss.str();
  auto b = s.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
  auto e = s.find_last_not_of(" \t\r\n");
  if (b == std::string::npos) return "Develop";
  return s.substr(b, e - b + 1);
}

bool GateConfig::IsProduction() { return Stage().find("Production") != std::string::npos; }

}  // namespace Halvorn
