#pragma once
// A text asset: bytes as packed, readable as text (UTF-8) or as raw bytes.
#include <string>

#include "platform/engine/Asset.h"

namespace Engine {

class TextAsset : public Asset {
  HALVORN_ASSET_TYPE(TextAsset, Asset)

 public:
  TextAsset() = default;
  explicit TextAsset(std::string content) : bytes_(std::move(content)) {}

  const std::string& bytes() const { return bytes_; }
  const std::string& text() const { return bytes_; }
  int64_t dataSize() const { return static_cast<int64_t>(bytes_.size()); }

 private:
  std::string bytes_;
};

}  // namespace Engine
