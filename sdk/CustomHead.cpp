/*
 * Turns Base64 image text into UI textures and shares them through a cache keyed by the digest of
 * the decoded bytes. A failure at any stage returns null before the cache is touched.
 */
#include "sdk/CustomHead.h"

#include <optional>

#include "core/Util.h"

namespace halvornsdk {

namespace {

std::optional<std::string> Decode(const std::string& content) {
  if (content.empty()) return std::nullopt;
  try {
    return Halvorn::Util::FromBase64String(content);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

std::string CustomHead::GetMD5(std::string_view bytes) { return Halvorn::Util::md5ForBytes(bytes); }

// CreateTexture looks in the cache first: a miss is decoded and digested once, not again there.
std::shared_ptr<UIPackage::NTexture> CustomHead::GetTexture(const std::string& content) {
  return CreateTexture(content, Default_Width, Default_Height);
}

std::shared_ptr<UIPackage::NTexture> CustomHead::CreateTexture(const std::string& content, int32_t w, int32_t h) {
  // The text is decoded on every call, even for a cached avatar, because the key comes from the
  // bytes; a hit saves only the image loading.
  auto bytes = Decode(content);
  if (!bytes) return nullptr;
  const std::string digest = GetMD5(*bytes);
  if (auto it = _cachedTextures.find(digest); it != _cachedTextures.end()) return it->second;
  auto texture = std::make_shared<Engine::Texture2D>(w, h);
  std::string error;
  if (!texture->LoadImage(*bytes, error)) return nullptr;  // not an image: nothing to cache
  auto ui = std::make_shared<UIPackage::NTexture>(std::move(texture));
  _cachedTextures.emplace(digest, ui);
  return ui;
}

void CustomHead::CleanCachedTextures() {
  // Disposed explicitly because callers may still hold shared pointers, so clearing the map alone
  // need not release the textures.
  for (auto& [digest, texture] : _cachedTextures) texture->Dispose();
  _cachedTextures.clear();
}

}  // namespace halvornsdk
