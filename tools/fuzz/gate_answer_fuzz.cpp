// Fuzzes the gate's answer to the update check as GameVersion applies it: every member checked
// before any is taken, then the update type, versions and country set.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "hotupdate/GameVersion.h"
#include "hotupdate/GateConfig.h"
#include "platform/engine/PlayerPrefs.h"
#include "tools/fuzz/FuzzApp.h"
#include "tools/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  Fuzz::Quiet();
  Fuzz::MaxLen(argc, argv, 65536);
  Fuzz::App::Get().Package("config.json", R"({"Develop": {"Gate": "http://gate.invalid", "Hotupdate": "http://cdn.invalid"}})");
  Engine::PlayerPrefs::Open(Fuzz::App::Get().Path("prefs.db"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    Halvorn::GameVersion::ApplyAnswer(std::string(Fuzz::Text(data, size)));
  } catch (const std::exception&) {
    // the environment around the answer (a preference or file), not the answer
  }
  Halvorn::GateConfig::overrides_.clear();
  return 0;
}
