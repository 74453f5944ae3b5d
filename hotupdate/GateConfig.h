#pragma once
#include <string>

namespace Halvorn {

class GateConfig {
 public:
  // The packaged build stage name ("Develop" when the "stage" file is missing or empty).
  static std::string Stage();
  // True when the packaged build stage name contains "Production".
  static bool IsProduction();
};

}  // namespace Halvorn
