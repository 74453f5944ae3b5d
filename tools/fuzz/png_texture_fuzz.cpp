// Fuzzes PNG textures: an image loaded into a texture; its pixels encoded again load back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/engine/Texture2D.h"
#include "tools/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Engine::Texture2D texture(1, 1);
  std::string error;
  if (!texture.LoadImage(Fuzz::Text(data, size), error)) {
    if (texture.width() != 1 || texture.height() != 1) std::abort();  // a failed load changes nothing
    return 0;
  }
  const int w = texture.width(), h = texture.height();
  if (texture.GetRawTextureData().size() != static_cast<size_t>(w) * h * 4) std::abort();
  Engine::Texture2D again(1, 1);
  if (!again.LoadImage(texture.EncodeToPNG(), error) || again.GetRawTextureData() != texture.GetRawTextureData())
    std::abort();
  return 0;
}
