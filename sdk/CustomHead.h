#pragma once
// Avatar textures from Base64 image text, cached by the MD5 digest of the image bytes so an
// avatar shown in many places is decoded once. Each is a UI package texture over its engine
// texture, so a UI loader shows it (loader.texture = InitSdk.GetTexture(b64)). Bad Base64, or
// bytes that are not an image the engine reads, give no texture and nothing is cached. Emptied
// when the game restarts: the textures are disposed then, and one handed out before must not be
// used after.
// Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Texture2D.h"
#include "platform/ui/NTexture.h"

namespace halvornsdk {

class CustomHead {
 public:
  static constexpr int32_t Default_Width = 150;
  static constexpr int32_t Default_Height = 150;

  static std::shared_ptr<UIPackage::NTexture> GetTexture(const std::string& content);
  // A cached texture is returned whatever w and h; a new one takes the image's own size.
  static std::shared_ptr<UIPackage::NTexture> CreateTexture(const std::string& content, int32_t w, int32_t h);
  static void CleanCachedTextures();
  // MD5 of the bytes as 32 lower-case hexadecimal digits.
  static std::string GetMD5(std::string_view bytes);

  static size_t CachedCount() { return _cachedTextures.size(); }

 private:
  static inline std::map<std::string, std::shared_ptr<UIPackage::NTexture>> _cachedTextures;
};

}  // namespace halvornsdk
