// Fuzzes a bundle file as the resource side opens it: from disk, at the load offset of the
// bundle's name (the padding before it is never read), its table read first and its entries read
// one by one when loaded.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "core/Util.h"
#include "platform/engine/AssetBundle.h"
#include "tools/fuzz/FuzzSupport.h"

namespace {

// The name whose offset the bundle is read at (the seeds are padded by the same count).
constexpr const char* kBundleName = "ui/icons";

std::string& FilePath() {
  static std::string path;
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Fuzz::Quiet();
  char name[] = "/tmp/bundle_file_fuzz.XXXXXX";
  const int fd = ::mkstemp(name);
  if (fd < 0) std::abort();
  ::close(fd);
  FilePath() = name;
  std::atexit([] { std::remove(FilePath().c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream out(FilePath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) std::abort();
  }
  const auto offset = static_cast<uint64_t>(Halvorn::Util::Offset(kBundleName));
  auto bundle = Engine::AssetBundle::LoadFromFile(FilePath(), offset);
  if (!bundle) return 0;
  for (const std::string& name : bundle->GetAllAssetNames()) bundle->LoadAssetWithSubAssets(name);
  bundle->LoadAllAssets();
  bundle->Unload(true);
  return 0;
}
