// Fuzzes host_config (a text asset a hot-updated bundle may carry) through the bounded parse and
// HostConfigData, as HostConfig::LoadHostConfig takes each entry, and each entry's match test.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "hotupdate/HostConfig.h"
#include "platform/engine/BoundedJson.h"
#include "tools/fuzz/FuzzApp.h"
#include "tools/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  Fuzz::Quiet();
  Fuzz::MaxLen(argc, argv, 65536);
  Fuzz::App::Get().Package("stage", "Develop");
  Fuzz::App::Get().Package("config.json", R"({"Develop": {"Gate": "http://gate.invalid"}})");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parsed = Engine::BoundedJson::Parse(Fuzz::Text(data, size));
  if (!parsed.is_array()) return 0;
  std::vector<Halvorn::HostConfigData> entries;
  for (const auto& entry : parsed)
    if (entry.is_object()) entries.emplace_back(entry);
  for (const auto& entry : entries) {
    try {
      entry.Check();
    } catch (const std::exception&) {
      // the stage file's reader, not the entry
    }
  }
  return 0;
}
