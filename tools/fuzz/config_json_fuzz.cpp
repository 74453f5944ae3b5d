// Fuzzes the packaged "config.json" (which a hot update may replace) as GateConfig reads it: the
// stage's section, its values, the backup gates and the URLs made of them.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "hotupdate/GateConfig.h"
#include "tools/fuzz/FuzzApp.h"
#include "tools/fuzz/FuzzSupport.h"

using Halvorn::GateConfig;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  Fuzz::Quiet();
  Fuzz::MaxLen(argc, argv, 65536);
  Fuzz::App::Get().Package("stage", "Production");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fuzz::App::Get().Package("config.json", Fuzz::Text(data, size));
  GateConfig::ResetForTests();
  try {
    GateConfig::GetValue("Gate");
    GateConfig::GetValue("Hotupdate");
    GateConfig::RawGet("WindowsHotupdateUrl");
    GateConfig::IsPreRelease();
    for (const std::string& entry : GateConfig::Hosts()) GateConfig::HostOf(GateConfig::ParseBackupGate(entry));
  } catch (const std::exception&) {
    // a missing or broken file is an error by contract
  }
  return 0;
}
