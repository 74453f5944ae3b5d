// Fuzzes the bundle reader. An input whose first byte is even is a bundle file as it is; the
// checksums make random bytes fail early there, so an odd first byte makes the rest a list of
// entries (kind, meta, data) that is written into a well-formed bundle first: that reaches the
// decoders of every asset kind (PNG, sprites, atlas pages, materials, templates, manifests), and
// every bundle the writer makes must open.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/engine/AssetBundle.h"

namespace {

// Reads a length-prefixed piece (one byte of length) from the input.
std::string Piece(const uint8_t*& p, const uint8_t* end) {
  if (p == end) return {};
  size_t n = *p++;
  if (n == 255 && end - p >= 2) {  // a longer piece: two more length bytes
    n = p[0] | p[1] << 8;
    p += 2;
  }
  n = std::min<size_t>(n, end - p);
  std::string s(reinterpret_cast<const char*>(p), n);
  p += n;
  return s;
}

std::string Structured(const uint8_t* p, const uint8_t* end) {
  std::vector<Engine::BundleFormat::Entry> entries;
  while (p < end && entries.size() < 16) {
    Engine::BundleFormat::Entry e;
    e.kind = static_cast<Engine::BundleFormat::AssetKind>(1 + *p++ % 8);
    e.name = "e" + std::to_string(entries.size()) + (e.kind == Engine::BundleFormat::AssetKind::Texture ? ".png" : "");
    e.meta = Piece(p, end);
    e.data = Piece(p, end);
    entries.push_back(std::move(e));
  }
  std::string error;
  return Engine::BundleFormat::Write("fuzz", entries, error).value_or("");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t* end = data + size;
  const bool structured = data[0] % 2 != 0;
  std::string bytes = structured ? Structured(data + 1, end) : std::string(reinterpret_cast<const char*>(data + 1), size - 1);
  const bool written = structured && !bytes.empty();
  auto bundle = Engine::AssetBundle::LoadFromMemory(std::move(bytes), "fuzz");
  if (!bundle) {
    if (written) std::abort();  // what the writer makes, the reader opens
    return 0;
  }
  bundle->LoadAllAssets();
  for (const std::string& name : bundle->GetAllAssetNames()) bundle->LoadAssetWithSubAssets(name);
  bundle->Unload(true);
  return 0;
}
